// Named addresses over the parameter address directory: what a text binds for a window index,
// the index counts of the entries, bad texts, address tables and the directory's lifetime.
#include "ConsoleTestSupport.h"

#include "CSimpleNotifier.h"
#include "ParamAddressDirectory.h"
#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using zt4r::test::ModelHolder;

// Stands in the element field of a BindingCase. It is negative because 0 is already taken: a gap
// entry resolves to element 0.
constexpr int kUnbound = -1;
// Channel counts of the elements used below.
constexpr int kInputs = 56;
// Must agree with the hex count 10 (16) in the texts below, since the expected indexes of later
// entries are sums of these constants.
constexpr int kMixes = 16;
constexpr int kMatrices = 8;

// One text bound for one window index, and the address it gives (kUnbound: nothing bound).
struct BindingCase {
    // Becomes the test's name suffix through the generator at the end of the table, so it has to
    // be unique and hold only letters, digits and underscores.
    const char* what;
    const char* text;
    // Counts through all entries of the text, not within one: in kEveryEQ, index 60 is the mix
    // entry's fifth, because the input entry takes 0 to 55.
    int index;
    int element, parameter, channel;
};

// All cases share one model, built before the first case and dropped after the last. Each case
// makes its own notifier, which ends with the case while the model still stands.
class NamedAddressBinding : public ::testing::TestWithParam<BindingCase> {
protected:
    static void SetUpTestSuite() { s_model = std::make_unique<ModelHolder>(); }
    // The reset matters beyond this suite: a model left alive would keep the parameter directory
    // in use, and ParameterDirectory below expects to find it gone.
    static void TearDownTestSuite() { s_model.reset(); }
    static inline std::unique_ptr<ModelHolder> s_model;
};

TEST_P(NamedAddressBinding, BindsTheAddressOfTheIndex)
{
    const BindingCase& c = GetParam();
    CSimpleNotifier notifier;
    notifier.setNamedAddress(QString::fromLatin1(c.text));
    // Connecting succeeds even for a text or an index that binds nothing, so the result cannot
    // tell the cases apart; m_connected and memAPIReady do.
    ASSERT_EQ(s_model->api()->MAPI_connectProxy(&notifier, c.index), S_OK);
    if (c.element == kUnbound) {
        EXPECT_EQ(notifier.m_connected, 0);
        EXPECT_FALSE(notifier.memAPIReady());
        return;
    }
    EXPECT_EQ(notifier.m_connected, 1);
    EXPECT_EQ(notifier.element, c.element);
    EXPECT_EQ(notifier.parameter, c.parameter);
    EXPECT_EQ(notifier.channel, c.channel);
}

// The first entry has no count field and takes its element's channel count; each later one begins
// with two hex digits. The indexes run 0 to 55 input, 56 to 71 mix (hex 10), 72 to 79 matrix and
// 80 to 82 stereo, so 83 is the first that binds nothing.
constexpr const char* kEveryEQ
    = "FEkInputEQ/kEQ1F;10FEkMixEQ/kEQ1F;08FEkMatrixEQ/kEQ1F;03FEkStereoEQ/kEQ1F";
// Indexes 0 to 55 are the sends, 56 to 71 a gap, 72 to 79 the stepped matrix level on fixed
// channel 0, and 80 to 82 a gap. Index 74 is the third of the stepped entry, so its parameter is
// kMatrix1Level + 2 * 3.
constexpr const char* kSendsWithGaps
    = "FEkInputToMix/kMix1Level;10FE;0800kMixToMatrix/@kMatrix1Level;03FE;";

// A relative code adds a base to the index within its entry. The rows pin these bases: FE 0, FD 1,
// F8 2, FC 48, FB 49, FA 56 and F9 57; so FB at index 2 gives channel 49 + 2 = 51. A code such as
// 0E is the channel itself, 14. With "#" both parts move: index 4 gives kMatrix1Level + 4 * 3 on
// channel 4.
INSTANTIATE_TEST_SUITE_P(Table, NamedAddressBinding,
    ::testing::Values(
        // One entry with a relative channel code: the index is the channel.
        BindingCase { "FE_first", "FEkInputEQ/kEQ1F", 0, kInputEQ, kEQ1F, 0 },
        BindingCase { "FE_fifth", "FEkInputEQ/kEQ1F", 5, kInputEQ, kEQ1F, 5 },
        BindingCase { "FE_last", "FEkInputEQ/kEQ1F", kInputs - 1, kInputEQ, kEQ1F, 55 },
        BindingCase { "FE_past_count", "FEkInputEQ/kEQ1F", kInputs, kUnbound, 0, 0 },
        // Fixed channels: the same address for every index.
        BindingCase { "fixed_index0", "00kBackupKeySelect/kKeySelectGEQ", 0, kBackupKeySelect,
            kKeySelectGEQ, 0 },
        BindingCase { "fixed_index30", "00kBackupKeySelect/kKeySelectGEQ", 30, kBackupKeySelect,
            kKeySelectGEQ, 0 },
        BindingCase {
            "fixed_hex", "0EkSetupPreference/kPreference", 3, kSetupPreference, kPreference, 14 },
        // The other relative codes.
        BindingCase { "FC", "FCkInputFader/kFader", 0, kInputFader, kFader, 48 },
        BindingCase { "FB", "FBkInputFader/kFader", 2, kInputFader, kFader, 51 },
        BindingCase {
            "FA", "FAkNameInputChannel/kNameShort1", 1, kNameInputChannel, kNameShort1, 57 },
        BindingCase {
            "F9", "F9kNameInputChannel/kNameShort2", 0, kNameInputChannel, kNameShort2, 57 },
        BindingCase { "FD", "FDkStereoFader/kFader", 0, kStereoFader, kFader, 1 },
        BindingCase { "F8", "F8kStereoFader/kFader", 0, kStereoFader, kFader, 2 },
        // Several entries, names from different elements, index counts in hex.
        BindingCase { "input_EQ", kEveryEQ, 3, kInputEQ, kEQ1F, 3 },
        BindingCase { "mix_EQ", kEveryEQ, kInputs + 4, kMixEQ, kEQ1F, 4 },
        BindingCase { "matrix_EQ", kEveryEQ, kInputs + kMixes + 2, kMatrixEQ, kEQ1F, 2 },
        BindingCase {
            "stereo_EQ", kEveryEQ, kInputs + kMixes + kMatrices + 1, kStereoEQ, kEQ1F, 1 },
        BindingCase { "past_all", kEveryEQ, kInputs + kMixes + kMatrices + 3, kUnbound, 0, 0 },
        BindingCase {
            "first_parameter", "FEkInputEQ;10FEkMixEQ/kEQ1Type", 0, kInputEQ, kEQFlat, 0 },
        BindingCase {
            "second_entry", "FEkInputEQ;10FEkMixEQ/kEQ1Type", kInputs + 3, kMixEQ, kEQ1Type, 3 },
        // "@" steps the parameter by three per index; empty entries are gaps.
        BindingCase { "send", kSendsWithGaps, 3, kInputToMix, kMix1Level, 3 },
        BindingCase { "gap", kSendsWithGaps, kInputs + 2, kUnbound, 0, 0 },
        BindingCase {
            "stepped", kSendsWithGaps, kInputs + kMixes + 2, kMixToMatrix, kMatrix1Level + 6, 0 },
        BindingCase { "last_gap", kSendsWithGaps, kInputs + kMixes + 8, kUnbound, 0, 0 },
        // "#" also covers every index past the element's channels.
        BindingCase {
            "hash", "FEkStereoToMatrix/#kMatrix1Level", 1, kStereoToMatrix, kMatrix1Level + 3, 1 },
        BindingCase { "hash_beyond", "FEkStereoToMatrix/#kMatrix1Level", 4, kStereoToMatrix,
            kMatrix1Level + 12, 4 },
        // The selected-channel parameters count their indexes by their maximum.
        BindingCase { "selected_channel", "FEkBackupKeySelect/kKeySelectSelCh", 5, kBackupKeySelect,
            kKeySelectSelCh, 5 },
        BindingCase { "selected_channel_F6", "F6kBackupKeySelect/kKeySelectSelCh", 5,
            kBackupKeySelect, kKeySelectSelCh, 5 },
        // Bad texts bind nothing.
        BindingCase { "names_case_sensitive", "fekinputeq/keq1f", 0, kUnbound, 0, 0 },
        BindingCase { "unknown_element", "FEkNoSuchElement/kFader", 0, kUnbound, 0, 0 },
        BindingCase { "unknown_parameter", "FEkInputFader/kNoSuchParameter", 0, kUnbound, 0, 0 },
        BindingCase { "bad_hex", "ZZkInputFader/kFader", 0, kUnbound, 0, 0 },
        BindingCase { "bad_count", "FEkInputEQ/kEQ1F;G0FEkMixEQ/kEQ1F", 0, kUnbound, 0, 0 },
        BindingCase { "missing_slash", "FEkInputFaderkFader", 0, kUnbound, 0, 0 },
        BindingCase {
            "empty_entry", "FEkInputFader/kFader;;10FEkMixFader/kFader", 0, kUnbound, 0, 0 },
        BindingCase { "ends_in_count", "FEkInputFader/kFader;1", 0, kUnbound, 0, 0 },
        BindingCase { "empty_name", "FE", 0, kUnbound, 0, 0 },
        BindingCase { "too_short", "F", 0, kUnbound, 0, 0 },
        BindingCase { "empty", "", 0, kUnbound, 0, 0 }),
    [](const auto& info) { return std::string(info.param.what); });

// The parsed entries themselves.
class NamedAddressEntries : public ::testing::Test {
protected:
    struct Resolved {
        LONG result;
        IMemAPI::TAddressList list;
    };
    // The resolver allocates the entries and the caller owns them. The fixture takes them over
    // here, so the pointer in the returned copy stays valid until the test ends; a null pointer
    // from an empty result does no harm.
    Resolved resolve(const char* text)
    {
        Resolved r { 0, {} };
        r.result = m_model.api()->MAPI_resolveNamedAddress(&r.list, QString::fromLatin1(text));
        m_lists.emplace_back(r.list.entries);
        return r;
    }
    IMemAPI* api() const { return m_model.api(); }

    // Declared before m_lists, so the lists are freed first, while the model is still there.
    ModelHolder m_model;
    std::vector<std::unique_ptr<IMemAPI::TSingleAddress[]>> m_lists; // freed with delete[]
};

TEST_F(NamedAddressEntries, CountsComeFromChannelCountsAndHexFields)
{
    const Resolved r = resolve(kSendsWithGaps);
    EXPECT_EQ(r.result, S_OK);
    // An assertion rather than an expectation, because the lines below index the array up to e[3].
    ASSERT_EQ(r.list.count, 4);
    const IMemAPI::TSingleAddress* e = r.list.entries;
    EXPECT_EQ(e[0].indexCount, api()->MAPI_channelCount(kInputToMix, nullptr));
    // The channel code is kept as a signed byte: FE is 254 - 256 = -2. Relative codes are
    // therefore negative, while fixed channels such as 00 stay as they are.
    EXPECT_EQ(e[0].channel, -2);
    EXPECT_EQ(e[1].element, 0); // a gap
    EXPECT_EQ(e[1].firstIndex, kInputs);
    EXPECT_EQ(e[1].indexCount, 16);
    // Each first index is the sum of the counts before it: 56 + 16 = 72 here, and 72 + 8 = 80 for
    // the last entry.
    EXPECT_EQ(e[2].firstIndex, kInputs + 16);
    EXPECT_EQ(e[2].indexCount, 8);
    EXPECT_EQ(e[2].channel, 0);
    EXPECT_EQ(e[2].parameter, -1 - kMatrix1Level);
    EXPECT_EQ(e[3].firstIndex, kInputs + 24);
    EXPECT_EQ(e[3].indexCount, 3);
}

TEST_F(NamedAddressEntries, SelectedChannelCountsByItsMaximumAndReadsF6AsFE)
{
    // Read from the model instead of written as a number, so the expectation follows the
    // parameter's own maximum.
    const int maximum = api()->MAPI_getMaxValue(kBackupKeySelect, kKeySelectSelCh, 0, nullptr);
    for (const char* text :
        { "FEkBackupKeySelect/kKeySelectSelCh", "F6kBackupKeySelect/kKeySelectSelCh" }) {
        const Resolved r = resolve(text);
        ASSERT_EQ(r.list.count, 1) << text;
        EXPECT_EQ(r.list.entries[0].indexCount, maximum) << text;
        EXPECT_EQ(r.list.entries[0].channel, -2) << text;
    }
    // Only the first entry reads F6 so.
    const Resolved later
        = resolve("00kBackupKeySelect/kKeySelectGEQ;01F6kBackupKeySelect/kKeySelectSelCh");
    ASSERT_EQ(later.list.count, 2);
    // F6 kept as it stands: 246 - 256 = -10. In a first entry the same code would have come out as
    // -2.
    EXPECT_EQ(later.list.entries[1].channel, -10);
}

// "@" stores -1 - p and "#" stores -1001 - p. Both are negative even for parameter 0, which keeps
// them apart from plain parameters, and the offset of 1000 keeps them apart from each other for
// parameters below 1000.
TEST_F(NamedAddressEntries, StepMarkersAreEncodedInTheParameter)
{
    const Resolved at = resolve("FEkInputToMix/@kMix1Level");
    const Resolved hash = resolve("FEkInputToMix/#kMix1Level");
    EXPECT_EQ(at.list.entries[0].parameter, -1 - kMix1Level);
    EXPECT_EQ(hash.list.entries[0].parameter, -1001 - kMix1Level);
}

// Two kinds of failure differ in what they leave. An unknown name gives E_INVALIDARG but keeps its
// entry, while broken syntax drops the whole list, including sound entries before the break. A
// text of fewer than two characters counts as empty and succeeds.
TEST_F(NamedAddressEntries, ResultsTellWhetherTheTextWasSound)
{
    const struct {
        const char* text;
        LONG result;
        int entries;
    } cases[] = {
        { "FEkInputEQ/kEQ1F", S_OK, 1 },
        { "F8kStereoEQ;", S_OK, 1 }, // a trailing ";" is allowed
        { "", S_OK, 0 },
        { "F", S_OK, 0 },
        { "FE", S_OK, 1 }, // an empty name is a gap, not an error
        { "FEkInputFader/kFader;10FE;", S_OK, 2 },
        { "FEkNoSuchElement/kFader", E_INVALIDARG, 1 },
        { "FEkInputFader/kNoSuchParameter", E_INVALIDARG, 1 },
        { "ZZkInputFader/kFader", E_INVALIDARG, 0 },
        { "FEkInputFader/kFader;;", E_INVALIDARG, 0 },
        { "FEkInputFader/kFader;1", E_INVALIDARG, 0 },
        { "FEkInputFader/kFader;10F", E_INVALIDARG, 0 },
    };
    for (const auto& c : cases) {
        const Resolved r = resolve(c.text);
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_EQ(r.list.count, c.entries) << c.text;
        // The entries pointer is null exactly when the count is 0, so no array comes back for an
        // empty list.
        EXPECT_EQ(r.list.entries == nullptr, c.entries == 0) << c.text;
    }
}

// An unknown element has no channel count to offer, so a first entry without a count field falls
// back to 48 indexes. The entry becomes a gap, and the mix entry behind it still resolves,
// starting at 48.
TEST_F(NamedAddressEntries, AnUnknownFirstNameCoversFortyEightIndexes)
{
    const Resolved r = resolve("FEkNoSuchElement/kFader;10FEkMixFader/kFader");
    ASSERT_EQ(r.list.count, 2);
    EXPECT_EQ(r.list.entries[0].element, 0);
    EXPECT_EQ(r.list.entries[0].parameter, 0);
    EXPECT_EQ(r.list.entries[0].indexCount, 48);
    EXPECT_EQ(r.list.entries[1].element, kMixFader);
    EXPECT_EQ(r.list.entries[1].firstIndex, 48);
}

TEST_F(NamedAddressEntries, NoMoreThanSixteenEntriesAreKept)
{
    // One entry here and sixteen from the loop make seventeen, one over the limit. The call
    // reports the surplus as an error yet returns the first sixteen.
    QString text = QStringLiteral("FEkInputFader/kFader");
    for (int i = 0; i < 16; ++i)
        text += QStringLiteral(";01FEkMixFader/kFader");
    IMemAPI::TAddressList list;
    EXPECT_EQ(api()->MAPI_resolveNamedAddress(&list, text), E_INVALIDARG);
    // The list has to be taken over although the call failed, since it still carries allocated
    // entries.
    m_lists.emplace_back(list.entries);
    EXPECT_EQ(list.count, 16);
}

// 0xFFFF in the element marks a record as unresolved. The resolver works from the front and ends
// at the first record without that mark, which is why record 4 keeps its 0xFFFF.
TEST(AddressTable, ResolvesInPlaceOnce)
{
    ModelHolder model;
    // A writable array, unlike the literals in the other records, because the name is altered
    // further down.
    char text[] = "kPatchInInput/kPatchIn";
    IMemAPI::TSymbolicAddress table[] = {
        { text, 0xFFFF, 0 },
        { "kInputFader", 0xFFFF, 7 },
        { "kNoSuchElement/kFader", 0xFFFF, 7 },
        { "kMixFader/kFader", 12, 34 }, // already resolved: the resolver stops here
        { "kStereoFader/kFader", 0xFFFF, 0 },
        { nullptr, 0, 0 },
    };
    ASSERT_EQ(model.api()->MAPI_resolveAddressTable(table), S_OK);
    EXPECT_EQ(table[0].element, kPatchInInput);
    EXPECT_EQ(table[0].parameter, kPatchIn);
    EXPECT_EQ(table[1].element, kInputFader); // the element's first parameter
    EXPECT_EQ(table[1].parameter, 0);
    // An unknown name is written as 0, 0 over the 7 set above. That also removes the 0xFFFF mark,
    // so the name is not looked up again.
    EXPECT_EQ(table[2].element, 0);
    EXPECT_EQ(table[2].parameter, 0);
    EXPECT_EQ(table[3].element, 12);
    EXPECT_EQ(table[4].element, 0xFFFF);

    text[1] = 'X'; // resolving again reads nothing: every record is resolved
    // This call ends at record 0, whose element is no longer 0xFFFF. Had it read the altered name,
    // kPatchInInput would have been lost.
    ASSERT_EQ(model.api()->MAPI_resolveAddressTable(table), S_OK);
    EXPECT_EQ(table[0].element, kPatchInInput);
    EXPECT_EQ(model.api()->MAPI_resolveAddressTable(nullptr), E_FAIL);
}

// The directory is counted by its users: the model holds one use, so the test's own acquire makes
// 2 and its release goes back to 1. The exact numbers require that no other model is alive in the
// process.
TEST(ParameterDirectory, LivesWhileAModelUsesIt)
{
    TNamedParameter found;
    EXPECT_FALSE(lookupNamedParameter(found, "kEffect", "kEffectType"));
    {
        ModelHolder model;
        EXPECT_EQ(acquireParameterDirectory(), 2);
        EXPECT_EQ(releaseParameterDirectory(), 1);
        ASSERT_TRUE(lookupNamedParameter(found, "kEffect", "kEffectType"));
        EXPECT_EQ(found.element, kEffect);
        EXPECT_EQ(found.parameter, 10);
        ASSERT_TRUE(lookupNamedParameter(found, "kBackupKeySelect", "kKeySelectEff"));
        EXPECT_EQ(found.parameter, 36);
        // Without a parameter name the lookup gives the element's first parameter, 0.
        ASSERT_TRUE(lookupNamedParameter(found, "kMeterEffectSigma", nullptr));
        EXPECT_EQ(found.element, kMeterEffectSigma);
        EXPECT_EQ(found.parameter, 0);
        // Values that neither lookup would produce, so that a failed lookup writing to its result
        // would show.
        found = { 7, 7 };
        EXPECT_FALSE(lookupNamedParameter(found, "kEffect", "keffecttype"));
        EXPECT_FALSE(lookupNamedParameter(found, "kNoSuchElement", nullptr));
        EXPECT_EQ(found.element, 7); // untouched
    }
    // The holder's end gave back the last use, and with it the directory went.
    EXPECT_FALSE(lookupNamedParameter(found, "kEffect", "kEffectType"));
    EXPECT_EQ(releaseParameterDirectory(), 0); // an unpaired release changes nothing
}

} // namespace
