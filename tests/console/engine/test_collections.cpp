// CCollectionBase: images of the 36 collections and their round trip through the memory, the
// checks that refuse damaged images, validation, recall rules (filters, balance swap, excluded
// change classes, every slice), values inside an image and the factory content.
#include "LibraryFixture.h"
#include "MemoryFixture.h"

#include "mem_col_base.h"
#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;
using zt4r::test::TwoElementDescSet;

namespace {

// One value that a collection image carries: where it lies in the memory and in the image.
struct Covered {
    // channel counts within the element, imageChannel from 0 within the item's part of the image.
    // A value of the caller's channel 1 has channel 1 but imageChannel 0.
    uint32_t element, parameter, channel, imageChannel;
};

// The values of the body items (and the title) of a collection for a caller's channel, worked
// out from its content list.
std::vector<Covered> CoveredValues(
    CMixerMemory& memory, CCollectionBase& collection, uint32_t channel)
{
    std::vector<Covered> out;
    const uint32_t* list = collection.GetContentList();
    const TContentItem* items = ContentItems(list);
    const uint32_t count = ContentItemCount(list);
    for (uint32_t i = 0; i < count; ++i) {
        const TContentItem& item = items[i];
        // Only items a recall writes back are listed, because the round trip expects each listed
        // value to return.
        if (!(item.flags & kItemRecalled) || item.element == kBackupLibraryExtra)
            continue;
        CElement* e = memory.GetElement(item.element);
        // An item without a channel selection starts at channel 0 and covers item.channels
        // channels; the cases below move the start or, for a slice, also change the count.
        uint32_t start = 0, values = item.channels;
        switch (item.flags & kItemChannelSelection) {
        case kItemFromCaller:
            start = channel;
            break;
        case kItemFromDataType:
            start = collection.GetDataType();
            break;
        case kItemSlice:
            // A slice is an equal share of the element's channels. With 40 channels and a divisor
            // of 4 it has 10 values, so slice 1 starts at channel 10.
            values = e->GetChannelCount() / collection.GetChannelDivisor();
            start = channel * values;
            break;
        default:
            break;
        }
        for (uint32_t p = item.firstParameter; p <= item.lastParameter; ++p) {
            for (uint32_t k = 0; k < values; ++k)
                out.push_back({ item.element, p, start + k, k });
        }
    }
    return out;
}

// A pseudo-random value inside the parameter's static range.
int32_t RandomValue(CElement* e, uint32_t parameter, uint32_t& seed)
{
    // A linear congruential step. The seed is passed by reference and moves on with each call, so
    // a given start seed repeats the same values in every run. The lowest four bits are dropped
    // because they repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 4;
    if (e->GetIndex() == kUK_UserLevel)
        return 0; // the administrator: nothing of the recall is locked
    const int64_t low = e->GetStaticParamMin(parameter);
    int64_t high = e->GetStaticParamMax(parameter);
    // An unsigned maximum with all 32 bits set reads as -1 here. With a minimum of 0 its span
    // would wrap to 0 and the modulo would divide by zero, so that case takes any 32-bit value
    // instead.
    if (e->GetIndParamKind(parameter) == kUInt32)
        return high == -1 ? int32_t(r * 2654435761u)
                          : int32_t(uint32_t(low) + r % (uint32_t(high) - uint32_t(low) + 1));
    // The span is worked out in 64 bits, since a full signed range has 4294967296 values and would
    // overflow 32 bits.
    return int32_t(low + int64_t(r % uint64_t(high - low + 1)));
}

// The parameter is the collection's index.
class CollectionRoundTrip : public ::testing::TestWithParam<uint32_t> { };

TEST_P(CollectionRoundTrip, ImageOfTheMemoryRecallsIntoAnEqualMemory)
{
    // The image format alone: the store and recall procedures, which move values on purpose,
    // are spies here.
    BuiltMemory built(&zt4r::test::SpyDescSet());
    CMixerMemory& memory = built.memory();
    CCollectionBase* collection = memory.GetCollections()[GetParam()];
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(collection->IsInitialised());
    // With channel 1 instead of 0, a value of the caller's channel has different positions in
    // memory and image, so a store or recall that mixes them up is noticed.
    const uint32_t channel = 1;
    const uint32_t size = collection->GetImageSize();
    // The checksum adds the image up in 32-bit words, so its size must be a multiple of four.
    ASSERT_EQ(size % 4, 0u);

    // Every value the image carries gets its own value.
    uint32_t seed = 977 + GetParam();
    const std::vector<Covered> covered = CoveredValues(memory, *collection, channel);
    std::vector<int32_t> expected;
    for (const Covered& c : covered) {
        CElement* e = memory.GetElement(c.element);
        ASSERT_EQ(
            e->WriteValueDirect(c.channel, c.parameter, RandomValue(e, c.parameter, seed)), kMemOK)
            << c.element << "/" << c.parameter << " ch " << c.channel;
        // The expected value is what the element reports after the write, not the number that was
        // passed in.
        expected.push_back(e->GetValue(c.channel, c.parameter));
    }
    // Whatever the version element holds, the image names the layout it is written in.
    CElement* version = memory.GetElement(kBackupLibraryVersion);
    ASSERT_EQ(
        version->WriteValueDirect(collection->GetDataType(), 0, version->GetStaticParamMax(0)),
        kMemOK);
    std::vector<uint8_t> image(size);
    ASSERT_EQ(collection->StoreTo(0, channel, image.data(), size), kMemOK);
    EXPECT_EQ(collection->ValidateImage(image.data(), size), kMemOK);
    for (size_t i = 0; i < covered.size(); ++i) {
        int32_t value = 0;
        // Reading single values out of the image checks the layout on its own, before any recall
        // could hide an error that store and recall share.
        ASSERT_EQ(collection->GetImageValue(covered[i].element, covered[i].parameter,
                      covered[i].imageChannel, &value, image.data()),
            kMemOK);
        EXPECT_EQ(value, expected[i]) << covered[i].element << "/" << covered[i].parameter;
    }

    // Back into a memory that holds its start values. The random values keep no console rule
    // (pairs, cue stacks, time codes), so the recall runs with the rules off, as a file load.
    ASSERT_EQ(memory.Reset(true), kMemOK);
    memory.GetElement(0)->SetRuleProcessing(false, true);
    size_t differing = 0;
    for (size_t i = 0; i < covered.size(); ++i) {
        differing += memory.GetElement(covered[i].element)
                         ->GetValue(covered[i].channel, covered[i].parameter)
            != expected[i];
    }
    // Without a difference here, a recall that wrote nothing would pass the comparison below.
    EXPECT_GT(differing, 0u) << "the recall has something to write";
    ASSERT_EQ(collection->Recall(1, channel, kMaskAllClasses, image.data(), size, 1, 1), kMemOK);
    for (size_t i = 0; i < covered.size(); ++i) {
        EXPECT_EQ(memory.GetElement(covered[i].element)
                      ->GetValue(covered[i].channel, covered[i].parameter),
            expected[i])
            << covered[i].element << "/" << covered[i].parameter << " ch " << covered[i].channel;
    }
    std::vector<uint8_t> again(size);
    // The second image must match byte for byte, which also covers the header and the checksum
    // that the value comparison above does not reach.
    ASSERT_EQ(collection->StoreTo(0, channel, again.data(), size), kMemOK);
    EXPECT_EQ(again, image);
}

// Range leaves out its upper bound, so the indices run from 0 to 35.
INSTANTIATE_TEST_SUITE_P(EveryCollection, CollectionRoundTrip, ::testing::Range(0u, 36u));

// ------------------------------------------------------------------------------ damaged images

class CollectionFixture : public ::testing::Test {
protected:
    CMixerMemory& memory() { return m_built.memory(); }
    CCollectionBase* collection(uint32_t index) { return memory().GetCollections()[index]; }
    std::vector<uint8_t> Image(uint32_t index, uint32_t channel, uint32_t extra = 0)
    {
        // The extra bytes lie behind the image; a test that claims a longer image needs them so as
        // to stay inside the buffer. StoreTo is told the whole buffer size and must accept it.
        std::vector<uint8_t> image(collection(index)->GetImageSize() + extra);
        // EXPECT, because the ASSERT macros of GoogleTest return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(
            collection(index)->StoreTo(0, channel, image.data(), uint32_t(image.size())), kMemOK);
        return image;
    }
    static void Resum(std::vector<uint8_t>& image, uint32_t size)
    {
        // Renews the checksum in the last four bytes of the first size bytes, so that a changed
        // image gets past the checksum and meets the check under test. size may be smaller than
        // the vector, and the value is copied as it comes, without a byte swap.
        const uint32_t checksum = ComputeImageChecksum(image.data(), size);
        std::memcpy(image.data() + size - 4, &checksum, 4);
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with a freshly built
    // and reset memory.
    BuiltMemory m_built;
};

// The kinds differ in whether the checksum is renewed afterwards: the two flips leave it wrong on
// purpose, while Shorter, Longer and UnknownVersion make it match again.
enum class Damage { FlipBody, FlipChecksum, Shorter, Longer, UnknownVersion, Tiny };

struct DamageCase {
    Damage damage;
    MemResult recall;
    const char* name;
};

// CollectionFixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedImages : public CollectionFixture,
                      public ::testing::WithParamInterface<DamageCase> { };

TEST_P(DamagedImages, AreRefusedAndChangeNothing)
{
    const uint32_t index = 26; // preferences
    CCollectionBase* prefs = collection(index);
    const uint32_t size = prefs->GetImageSize();
    // The image is taken while the byte is 77, and the memory then goes to 5. A recall that wrote
    // anything in spite of the damage would therefore show up against current.
    memory().GetElement(kSetupPreferenceByte)->WriteValueDirect(3, 0, 77);
    std::vector<uint8_t> image = Image(index, 0, 8);
    const std::vector<uint8_t> before = Image(index, 0);
    memory().GetElement(kSetupPreferenceByte)->WriteValueDirect(3, 0, 5);
    const std::vector<uint8_t> current = Image(index, 0);
    uint32_t used = size;
    switch (GetParam().damage) {
    case Damage::FlipBody:
        // One bit of the second body byte changes and the checksum does not follow, so the sum no
        // longer matches.
        image[kImageHeaderBytes + 1] ^= 0x10;
        break;
    case Damage::FlipChecksum:
        image[size - 1] ^= 0x01;
        break;
    case Damage::Shorter:
        used = size - 4;
        // The new checksum overwrites the last four bytes that remain, so the length is the only
        // thing left to refuse.
        Resum(image, used);
        break;
    case Damage::Longer:
        used = size + 4;
        // With an image of 100 bytes, used is 104 and the checksum goes to bytes 100 to 103,
        // inside the eight spare bytes requested above.
        Resum(image, used);
        break;
    case Damage::UnknownVersion:
        // The checksum is renewed here too; otherwise the case could end in kMemChecksum without
        // showing that the version is checked.
        image[kImageVersionOffset + 1] = 3;
        Resum(image, size);
        break;
    case Damage::Tiny:
        // Eight bytes cannot even hold the header and the checksum, which take 32 bytes in an
        // image without a body.
        used = 8;
        break;
    }
    // The recorder and its callback come after the preparing writes, so an event found in it can
    // only stem from the recall.
    EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    EXPECT_EQ(prefs->Recall(1, 0, kMaskAllClasses, image.data(), used, 1, 1), GetParam().recall);
    EXPECT_TRUE(recorder.events().empty()) << "a refused image raises no event";
    EXPECT_EQ(Image(index, 0), current) << "a refused image changes nothing";
    // Shows that 77 and 5 really give different images; if they did not, the comparison with
    // current would prove nothing.
    EXPECT_NE(before, current);
}

// Both wrong lengths carry a matching checksum but have different results: too short is
// kMemDataSize, too long is kMemOutOfRange. The name of each case becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(Collection, DamagedImages,
    ::testing::Values(DamageCase { Damage::FlipBody, kMemChecksum, "FlipBody" },
        DamageCase { Damage::FlipChecksum, kMemChecksum, "FlipChecksum" },
        DamageCase { Damage::Shorter, kMemDataSize, "Shorter" },
        DamageCase { Damage::Longer, kMemOutOfRange, "Longer" },
        DamageCase { Damage::UnknownVersion, kMemVersion, "UnknownVersion" },
        DamageCase { Damage::Tiny, kMemDataSize, "Tiny" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionFixture, EveryFlippedByteFailsTheChecksum)
{
    const std::vector<uint8_t> image = Image(25, 0);
    std::vector<uint8_t> work(image.size());
    for (size_t i = 0; i < image.size(); ++i) {
        if (i == kImageVersionOffset || i == kImageVersionOffset + 1)
            continue; // a changed version is refused as such
        std::vector<uint8_t> damaged = image;
        // Flipping the top bit of a byte changes its 32-bit word by 2^7, 2^15, 2^23 or 2^31. None
        // of these is 0 modulo 2^32, so a plain sum of words notices each flip, also one in the
        // checksum itself.
        damaged[i] ^= 0x80;
        EXPECT_EQ(collection(25)->CheckAndConvert(
                      damaged.data(), uint32_t(damaged.size()), work.data(), uint32_t(work.size())),
            kMemChecksum)
            << "byte " << i;
    }
    // The counter-check: the undamaged image passes and arrives in work unchanged, so the refusals
    // above are due to the flipped bit.
    EXPECT_EQ(collection(25)->CheckAndConvert(
                  image.data(), uint32_t(image.size()), work.data(), uint32_t(work.size())),
        kMemOK);
    EXPECT_EQ(work, image);
}

TEST_F(CollectionFixture, ChecksumClosesTheImageBigEndian)
{
    const std::vector<uint8_t> image = Image(3, 0); // header and checksum only
    ASSERT_EQ(image.size(), 32u);
    uint32_t sum = 0;
    // The bound leaves out the last word. In 32 bytes the loop adds the seven words at offsets 0
    // to 24, and the checksum sits at 28.
    for (size_t i = 0; i + 4 < image.size(); i += 4)
        sum += uint32_t(image[i] << 24 | image[i + 1] << 16 | image[i + 2] << 8 | image[i + 3]);
    const uint32_t stored
        = uint32_t(image[28] << 24 | image[29] << 16 | image[30] << 8 | image[31]);
    EXPECT_EQ(stored, ~sum);
}

TEST_F(CollectionFixture, ArgumentsOfStoreAndSlices)
{
    std::vector<uint8_t> image(collection(0)->GetImageSize());
    EXPECT_EQ(
        collection(0)->StoreTo(0, 0, image.data(), uint32_t(image.size()) - 2), kMemOutOfRange);
    EXPECT_EQ(collection(0)->StoreTo(0, 0, nullptr, uint32_t(image.size())), kMemNotAvailable);
    // Slices count from 0, so with a divisor of 4 the last valid one is 3.
    EXPECT_EQ(collection(34)->StoreSlice(3), kMemOK);
    EXPECT_EQ(collection(34)->StoreSlice(4), kMemOutOfRange) << "four slices";
    EXPECT_EQ(collection(34)->GetChannelDivisor(), 4u);
    EXPECT_EQ(collection(0)->GetDataType(), 11u);
    EXPECT_EQ(collection(35)->GetDataType(), 46u);
    // This collection is constructed but never given a content list. Recall and ValidateImage get
    // a size of only 4 bytes, yet the answer is kMemNotAvailable: the missing initialisation is
    // reported ahead of the size.
    CCollectionBase uninitialised(&memory());
    EXPECT_EQ(uninitialised.StoreTo(0, 0, image.data(), uint32_t(image.size())), kMemNotAvailable);
    EXPECT_EQ(uninitialised.Recall(1, 0, 1, image.data(), 4, 0, 1), kMemNotAvailable);
    EXPECT_EQ(uninitialised.ValidateImage(image.data(), 4), kMemNotAvailable);
}

// ------------------------------------------------------------------------------ validation

TEST_F(CollectionFixture, ValidationRefusesValuesOutsideTheirRange)
{
    std::vector<uint8_t> image = Image(7, 2); // input EQ of channel 2
    const uint32_t size = uint32_t(image.size());
    ASSERT_EQ(collection(7)->ValidateImage(image.data(), size), kMemOK);
    CElement* eq = memory().GetElement(kInputEQ);
    uint8_t parameter = 0;
    // Looks for a one-byte parameter whose maximum is below 255, so that maximum + 1 still fits
    // into the byte: 254 would become 255, while 255 would wrap to 0. The loop has no end test and
    // relies on the element having such a parameter.
    while (eq->GetIndParamKind(parameter) != kUInt8 || eq->GetStaticParamMax(parameter) >= 255)
        ++parameter;
    std::vector<uint8_t> bad = image;
    ASSERT_EQ(collection(7)->SetImageValue(
                  kInputEQ, parameter, 0, eq->GetStaticParamMax(parameter) + 1, bad.data()),
        kMemOK);
    // SetImageValue is followed by a new checksum, so that the refusal is about the value's range.
    Resum(bad, size);
    EXPECT_EQ(collection(7)->ValidateImage(bad.data(), size), kMemOutOfRange);
    std::vector<uint8_t> variant = image;
    variant[kImageVariantOffset] = 1;
    Resum(variant, size);
    EXPECT_EQ(collection(7)->ValidateImage(variant.data(), size), kMemOutOfRange) << "one variant";
    EXPECT_EQ(collection(7)->ValidateImage(image.data(), size + 4), kMemOutOfRange);
}

TEST_F(CollectionFixture, ValidationLeavesUserDefineKeysUnchecked)
{
    std::vector<uint8_t> image = Image(1, 0);
    const uint32_t size = uint32_t(image.size());
    CElement* keys = memory().GetElement(kSetupUserDefine);
    uint32_t parameter = 0;
    while (keys->GetIndParamKind(parameter) != kUInt8 || keys->GetStaticParamMax(parameter) >= 255)
        ++parameter;
    // 255 lies above the maximum of the parameter just found. The same kind of value makes the EQ
    // image fail, but here validation has to let it pass.
    ASSERT_EQ(
        collection(1)->SetImageValue(kSetupUserDefine, parameter, 5, 255, image.data()), kMemOK);
    Resum(image, size);
    EXPECT_EQ(collection(1)->ValidateImage(image.data(), size), kMemOK);
}

// ------------------------------------------------------------------------------ recall rules

TEST_F(CollectionFixture, RecallWritesOnlyWhatDiffersAndSkipsExcludedClasses)
{
    CElement* prefs = memory().GetElement(kSetupPreferenceByte);
    prefs->WriteValueDirect(2, 0, 40);
    const std::vector<uint8_t> image = Image(26, 0);
    prefs->WriteValueDirect(2, 0, 41);
    // The writes of 40 and 41 may leave change marks of their own. They are cleared after the last
    // write and before the recall, so the marks tested below come from the recall alone.
    for (uint32_t e = 0; e < memory().GetElementCount(); ++e)
        memory().GetElement(e)->ClearAllChanged(kMaskAllClasses);
    EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);

    ASSERT_EQ(
        collection(26)->Recall(1, 0, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 1),
        kMemOK);
    EXPECT_EQ(prefs->GetValue(2, 0), 40);
    EXPECT_TRUE(prefs->TestChanged(2, 0, kMaskObservers, false));
    EXPECT_FALSE(prefs->TestChanged(2, 0, kMaskConsole, false)) << "a recall never marks class 4";
    EXPECT_FALSE(prefs->TestChanged(3, 0, kMaskObservers, false))
        << "unchanged values are not written";
    EXPECT_TRUE(recorder.ofEvent(28).empty()) << "value events are suppressed during a recall";
    // The whole recall is announced by a single event 37, whose first word is the collection's
    // index.
    const auto changed = recorder.ofEvent(37);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].data[0], 26u);
    EXPECT_EQ(changed[0].data[2], 0xFFFFu);
    EXPECT_EQ(changed[0].mask, kMaskAllClasses);

    // The same image again finds nothing to write.
    prefs->ClearAllChanged(kMaskAllClasses);
    ASSERT_EQ(
        collection(26)->Recall(1, 0, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 1),
        kMemOK);
    EXPECT_FALSE(prefs->HasChanged(kMaskObservers));
    EXPECT_EQ(collection(26)->GetExcludedClasses(), kCollectionExcludedClasses);
}

TEST_F(CollectionFixture, RecallOfEveryChannelFillsEverySlice)
{
    CElement* keys = memory().GetElement(kBackupUserDefineAdmin);
    const uint32_t perSlice = keys->GetChannelCount() / 4;
    // Only the channels of slice 1 get the values 1 to perSlice; the other slices keep what the
    // reset gave them, so they can match only if the recall fills them.
    for (uint32_t k = 0; k < perSlice; ++k)
        keys->WriteValueDirect(perSlice + k, 1, int32_t(k + 1));
    const std::vector<uint8_t> slice1 = Image(34, 1);
    ASSERT_EQ(
        collection(34)->Recall(1, kAllChannels, 0, slice1.data(), uint32_t(slice1.size()), 1, 1),
        kMemOK);
    // With 10 channels to a slice, channel 23 is the fourth of its slice and must hold 23 % 10 + 1
    // = 4.
    for (uint32_t c = 0; c < keys->GetChannelCount(); ++c)
        EXPECT_EQ(keys->GetValue(c, 1), int32_t(c % perSlice + 1)) << "channel " << c;
}

TEST_F(CollectionFixture, ImageValues)
{
    std::vector<uint8_t> image = Image(7, 0);
    int32_t value = 0;
    CElement* eq = memory().GetElement(kInputEQ);
    uint32_t gain = 0;
    // A signed 16-bit parameter is needed for the sign check: -20 is stored as 0xFFEC and would
    // read back as 65516 without sign extension.
    while (eq->GetIndParamKind(gain) != kInt16)
        ++gain;
    EXPECT_EQ(collection(7)->SetImageValue(kInputEQ, gain, 0, -20, image.data()), kMemOK);
    // Writing the value the image already holds is answered with kMemSameParameter, so a caller
    // must not take each result other than kMemOK for a failure.
    EXPECT_EQ(
        collection(7)->SetImageValue(kInputEQ, gain, 0, -20, image.data()), kMemSameParameter);
    EXPECT_EQ(collection(7)->GetImageValue(kInputEQ, gain, 0, &value, image.data()), kMemOK);
    EXPECT_EQ(value, -20) << "signed kinds read back sign-extended";
    EXPECT_EQ(collection(7)->GetImageValue(kInputEQ, gain, 1, &value, image.data()), kMemOutOfRange)
        << "the image holds one channel";
    // kMixEQ is not part of this collection's image, so even parameter 0 on channel 0 is out of
    // range.
    EXPECT_EQ(collection(7)->GetImageValue(kMixEQ, 0, 0, &value, image.data()), kMemOutOfRange);
    EXPECT_EQ(collection(7)->GetImageValue(kInputEQ, gain, 0, &value, nullptr), kMemNotAvailable);
    // The checksum is not renewed after this change, and the result still names the version.
    image[kImageVersionOffset + 1] = 9;
    EXPECT_EQ(collection(7)->GetImageValue(kInputEQ, gain, 0, &value, image.data()), kMemVersion);
}

TEST_F(CollectionFixture, FactoryContentAndTheResetOfCollections)
{
    for (uint32_t c = 0; c < 36; ++c) {
        // Only these three collections have factory content; the others must say so instead of
        // reporting success.
        const MemResult expected = (c == 30 || c == 32 || c == 33) ? kMemOK : kMemNotAvailable;
        EXPECT_EQ(collection(c)->RestoreFactoryData(kAllChannels, 0), expected)
            << "collection " << c;
    }
    CElement* prefs = memory().GetElement(kBackupPreferenceByteGuest);
    // 99 differs from the start value, so the 2 read below can only come from the reset.
    prefs->WriteValueDirect(4, 0, 99);
    ASSERT_EQ(memory().Reset(true), kMemOK);
    EXPECT_EQ(prefs->GetValue(4, 0), 2); // the start value of preference byte 4
}

TEST(CollectionFilters, KeepWhatTheirLibraryMayRecall)
{
    BuiltMemory built;
    CElement** elements = built.memory().GetElements();
    // The words of a description set are untyped pointers, so the filter table has to be cast to
    // its procedure type before a filter can be called by number.
    const auto* filters
        = static_cast<const TFilterProc*>(built.memory().GetDescSet().word[kDescFilters]);
    struct Case {
        uint32_t filter, element;
        bool keeps;
    };
    // Filters 2 to 5 each drop one kind of pair flag. The cases that keep an element show that the
    // same filter passes a fader or another kind's pair flag, and that filter 0 passes even
    // kInputPair.
    const Case cases[] = { { 2, kInputPair, false }, { 2, kInputFader, true },
        { 3, kMixPair, false }, { 3, kInputPair, true }, { 4, kMatrixPair, false },
        { 5, kStereoPair, false }, { 5, kMixPair, true }, { 0, kInputPair, true } };
    for (const Case& c : cases)
        EXPECT_EQ(filters[c.filter](elements, c.element, 0, 0, 0), c.keeps)
            << c.filter << "/" << c.element;
    // Filter 1 goes by the recall mark of the channel: marked channel 3 is held back, unmarked
    // channel 4 passes.
    elements[kInputFader]->SetRecallMark(3, 0, true);
    EXPECT_FALSE(filters[1](elements, kInputFader, 0, 3, 0));
    EXPECT_TRUE(filters[1](elements, kInputFader, 0, 4, 0));
}

// A memory whose only collection uses one of the library parts' content lists, so that the
// recall rules of those lists can be seen on a collection.
struct OneCollectionSet {
    // The first word is the number of collections, here 1, followed by a single record.
    uint32_t table[1 + kCollectionRecordWords];
    TMemDescSet set;

    // content selects the content list and filter the entry in the filter table. flags is shifted
    // into the top byte of a packed word, so only its low eight bits survive.
    OneCollectionSet(uint32_t content, uint32_t filter, uint32_t flags)
        : table { 1, 0, content, filter, 0, 0, (flags << 24) | (1u << 16) | 11u, 0 }
        , set(GetBuiltInDescSet())
    {
        // The set points into this object, so the object has to outlive the memory built from it,
        // and a copy would still point at the first object's table.
        set.word[kDescCollections] = table;
    }
};

TEST(CollectionRecall, BalanceSwapWritesThePartnerChannel)
{
    OneCollectionSet one(6, 0, 0); // the stereo part of the output channel library
    BuiltMemory built(&one.set);
    CCollectionBase* stereo = built.memory().GetCollections()[0];
    ASSERT_TRUE(stereo->IsInitialised());
    CElement* balance = built.element(kStereoBalance);
    built.element(kStereoPair)->WriteValueDirect(0, kPair, 1); // a balance needs a pair
    built.element(kStereoPair)->WriteValueDirect(1, kPair, 1);
    balance->WriteValueDirect(0, kBalance, 10);
    std::vector<uint8_t> image(stereo->GetImageSize());
    ASSERT_EQ(stereo->StoreTo(0, 0, image.data(), uint32_t(image.size())), kMemOK);
    // Back to 0, so that a 10 found after the recall must come from the image.
    balance->WriteValueDirect(0, kBalance, 0);
    stereo->SetBalanceSwap(true);
    ASSERT_EQ(
        stereo->Recall(1, 0, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 1), kMemOK);
    // The image was stored from channel 0 and is recalled for channel 0, but the swap puts its 10
    // on channel 1; channel 0 then follows as the partner with -10.
    EXPECT_EQ(balance->GetValue(1, kBalance), 10);
    EXPECT_EQ(balance->GetValue(0, kBalance), -10) << "a pair's balance moves against its partner";
}

TEST(CollectionRecall, FilterKeepsThePairFlag)
{
    OneCollectionSet one(3, 2, 0); // the input channel library's list with its filter
    BuiltMemory built(&one.set);
    CCollectionBase* input = built.memory().GetCollections()[0];
    built.element(kInputPair)->WriteValueDirect(5, kPair, 1);
    built.element(kInputFader)->WriteValueDirect(5, kFader, 600);
    std::vector<uint8_t> image(input->GetImageSize());
    ASSERT_EQ(input->StoreTo(0, 5, image.data(), uint32_t(image.size())), kMemOK);
    // Both values go to 0 after the store, while the image carries a pair flag of 1 and a fader of
    // 600. The fader's return shows that the recall ran, and the flag's 0 that the filter held it
    // back.
    built.element(kInputPair)->WriteValueDirect(5, kPair, 0);
    built.element(kInputFader)->WriteValueDirect(5, kFader, 0);
    ASSERT_EQ(
        input->Recall(1, 5, kMaskAllClasses, image.data(), uint32_t(image.size()), 1, 1), kMemOK);
    EXPECT_EQ(built.element(kInputFader)->GetValue(5, kFader), 600);
    EXPECT_EQ(built.element(kInputPair)->GetValue(5, kPair), 0) << "filter 2 keeps the pair flag";
}

TEST(CollectionRecall, SceneImageCopiesDirectlyAndRepairsTheModuleCount)
{
    OneCollectionSet one(0, 0, kCollectionSceneImage); // the scene list
    BuiltMemory built(&one.set);
    CCollectionBase* scene = built.memory().GetCollections()[0];
    ASSERT_TRUE(scene->IsInitialised());
    std::vector<uint8_t> image(scene->GetImageSize());
    built.element(kInputFader)->WriteValueDirect(7, kFader, 321);
    ASSERT_EQ(scene->StoreTo(0, 0, image.data(), uint32_t(image.size())), kMemOK);

    // An out-of-range module count is repaired in the image, not refused.
    ASSERT_EQ(scene->SetImageValue(kNumModules, kInputModuleNum, 0, 60, image.data()), kMemOK);
    const uint32_t size = uint32_t(image.size());
    const uint32_t checksum = ComputeImageChecksum(image.data(), size);
    // The edited image needs a matching checksum, or validation would stop there and not get to
    // the module count.
    std::memcpy(image.data() + size - 4, &checksum, 4);
    // Validation works on the caller's own buffer and can rewrite it: the 60 set above reads back
    // as 56 below. Code that needs the original bytes has to keep a copy.
    EXPECT_EQ(scene->ValidateImage(image.data(), size), kMemOK);
    int32_t modules = 0;
    scene->GetImageValue(kNumModules, kInputModuleNum, 0, &modules, image.data());
    EXPECT_EQ(modules, 56);
    std::vector<uint8_t> work(size);
    EXPECT_EQ(scene->CheckAndConvert(image.data(), size, work.data(), size), kMemOK)
        << "the repaired image carries a new checksum";

    // The recall copies the values without events and marks them.
    built.element(kInputFader)->WriteValueDirect(7, kFader, 0);
    // Cleared after the last write, so that the mark tested below is the one RecallDirect sets.
    built.element(kInputFader)->ClearAllChanged(kMaskAllClasses);
    EventRecorder recorder;
    built.memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    // RecallDirect is given no image size, so the buffer must already hold a complete image; here
    // CheckAndConvert has just accepted it.
    ASSERT_EQ(scene->RecallDirect(1, 0, 0, kMaskObservers, image.data()), kMemOK);
    EXPECT_EQ(built.element(kInputFader)->GetValue(7, kFader), 321);
    EXPECT_TRUE(built.element(kInputFader)->TestChanged(7, kFader, kMaskObservers, false));
    EXPECT_TRUE(recorder.ofEvent(28).empty());
}

TEST(CollectionBuild, ForeignDescriptionSetLeavesCollectionsUninitialised)
{
    const TMemDescSet set = TwoElementDescSet();
    // Init succeeds even though no collection can be used. The collection pointers still exist, so
    // code has to ask IsInitialised() and not rely on the result of Init or on a null pointer.
    BuiltMemory built(&set);
    ASSERT_EQ(built.initResult(), kMemOK);
    for (uint32_t c = 0; c < built.memory().GetCollectionCount(); ++c)
        EXPECT_FALSE(built.memory().GetCollections()[c]->IsInitialised());
}

} // namespace
