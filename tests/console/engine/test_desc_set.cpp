// Self-check of the built-in description set: counts, areas, the telling rows, the names
// against the name directory, ranges, procedure indexes, pool sizes and the initial images.
#include "MemoryFixture.h"

#include "mem_desc_names.h"
#include "mem_names.h"
#include "mem_range_proc.h"
#include "mem_utility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

using zt4r::test::BuiltMemory;

namespace {

const TMemDescSet& Set()
{
    return GetBuiltInDescSet();
}

// Valid just for the words that hold tables of 32-bit records: elements, collections and
// libraries. The content lists, ranges, initial images and procedure tables are cast to their own
// types where they are used.
const uint32_t* Table(EDescWord word)
{
    return static_cast<const uint32_t*>(Set().word[word]);
}

// The array is used without a stored length, so loops over it take their bound from RangeCount().
const TParamRange* Ranges()
{
    return static_cast<const TParamRange*>(Set().word[kDescRanges]);
}

// The highest range id any parameter uses, plus one.
uint32_t RangeCount()
{
    CElementDescParser parser(Table(kDescElements));
    // Range ids start at 0, so the highest id plus one is a loop bound: a highest id of 401 gives
    // 402. With no parameters at all the result stays 0.
    uint32_t count = 0;
    for (uint32_t i = 0; i < parser.Count(); ++i) {
        const uint32_t* record = parser.GetRecord(i);
        for (uint32_t p = 0; p < ElementParamCount(record); ++p)
            count = std::max(count, ParamRangeIndex(record, p) + 1);
    }
    return count;
}

// One parsed line of the directory file; params keeps the order of the file, which is the
// parameter index.
struct DirectoryLine {
    std::string name;
    std::vector<std::string> params;
};

// The name directory as the console documents it: element number -> name and parameters.
std::map<uint32_t, DirectoryLine> ReadDirectory()
{
    std::map<uint32_t, DirectoryLine> out;
    // A file that cannot be opened makes the first getline fail and leaves the map empty, which
    // the caller notices through its check on the number of entries.
    std::ifstream file(ZT4R_NAME_DIRECTORY_FILE);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // Fields are separated by white space: element number, element name, parameter count, then
        // that many parameter names. Names therefore cannot contain blanks.
        uint32_t index = 0, count = 0;
        DirectoryLine entry;
        fields >> index >> entry.name >> count;
        std::string name;
        while (fields >> name)
            entry.params.push_back(name);
        // The count column repeats what the names already show, so a dropped or extra name on a
        // line is reported together with the text of that line.
        EXPECT_EQ(entry.params.size(), count) << line;
        // A repeated element number replaces the earlier line, so a duplicate shows up later as a
        // map with too few entries.
        out[index] = entry;
    }
    return out;
}

// Returns the items of one content entry and stores their number through count, which must not be
// null.
const TContentItem* Items(uint32_t entry, uint32_t* count)
{
    const auto* contents = static_cast<const TContentVersion* const*>(Set().word[kDescContents]);
    // Each entry points to an array of versions; these tests look at the first one.
    const uint32_t* list = contents[entry][0].list;
    *count = ContentItemCount(list);
    return ContentItems(list);
}

// The image layout of a content list, worked out on its own: offsets of every parameter run and
// the size (bits packed, 16/32-bit values aligned to their size, the size rounded to even).
struct LayoutRun {
    uint32_t item, parameter, offset;
};
// A sliced item holds channels / divisor values per parameter, where the divisor is that of the
// collection (entries 20 to 55) or library part that uses the list.
uint32_t DivisorOf(uint32_t entry)
{
    const uint32_t* record = nullptr;
    if (entry >= 20) {
        // Collection records follow the content entries in order from 20 on, so entry 23 belongs
        // to collection 3.
        record = CCollectionDescParser(Table(kDescCollections)).GetRecord(entry - 20);
    } else {
        CLibraryDescParser libraries(Table(kDescLibraries));
        // A library record is two head words followed by seven words per part. The low half of a
        // part's word 1 is its content entry, so the search compares that with the entry wanted
        // and stops after the first library that has it.
        for (uint32_t id = 0; id < libraries.Count() && !record; ++id) {
            const uint32_t* head = libraries.GetRecord(id);
            for (uint32_t p = 0; p < (head[1] & 0xFFFF); ++p) {
                if ((head[2 + 7 * p + 1] & 0xFFFF) == entry)
                    record = head + 2 + 7 * p;
            }
        }
    }
    // Collection records and library parts share the same seven-word form, so bits 16 to 23 of
    // word 5 are the divisor in both. A list without a user, or a divisor of 0, counts as 1,
    // because Layout() divides by the result.
    const uint32_t divisor = record ? (record[5] >> 16) & 0xFF : 1;
    return divisor ? divisor : 1;
}

// Walks the items and their parameters in list order and returns the image size in bytes. With
// runs given, it also records the start of each parameter's values, which the other tests use to
// find single values in an image. It shares no code with the memory's own layout, so the two can
// be compared.
uint32_t Layout(uint32_t entry, std::vector<LayoutRun>* runs = nullptr)
{
    CElementDescParser parser(Table(kDescElements));
    uint32_t count;
    const TContentItem* items = Items(entry, &count);
    const uint32_t divisor = DivisorOf(entry);
    uint32_t offset = 0, pendingBits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* record = parser.GetRecord(items[i].element);
        // A sliced item takes its number of values from the element's channels and the divisor: 56
        // channels with divisor 4 give 14 values. Other items state their number themselves.
        const uint32_t values = (items[i].flags & kItemChannelSelection) == kItemSlice
            ? ElementChannels(record) / divisor
            : items[i].channels;
        for (uint32_t p = items[i].firstParameter; p <= items[i].lastParameter; ++p) {
            // The low seven bits of the kind are the width of one value in bytes; a width of 0
            // means single bits.
            const uint32_t size = Ranges()[ParamRangeIndex(record, p)].kind & 0x7F;
            // A run never shares a byte with the run before it, even when both are bits. After 11
            // bits, one full byte and 3 pending bits, the next run starts at the third byte.
            if (pendingBits) {
                ++offset;
                pendingBits = 0;
            }
            // Rounds up to a multiple of the value size: offset 5 becomes 8 for a 32-bit value and
            // 6 for a 16-bit one.
            if (size)
                offset = (offset + size - 1) / size * size;
            // Recorded after padding and alignment, so the offset is that of the run's first
            // value.
            if (runs)
                runs->push_back({ i, p, offset });
            if (size) {
                offset += size * values;
            } else {
                offset += values / 8;
                pendingBits = values % 8;
            }
        }
    }
    // The last run may also end inside a byte, and that byte belongs to the image.
    if (pendingBits)
        ++offset;
    return (offset + 1) / 2 * 2;
}

// Image values have their high byte first, whatever the byte order of the host: the bytes 02 0B
// read as 523. Size may be at most 4.
uint32_t ReadBigEndian(const uint8_t* p, uint32_t size)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The checksum is the last whole 32-bit word that lies on a multiple of 4, which need not be the
// end of the image: a size of 30 puts it at offset 24. It is copied in host byte order, unlike the
// fields read with ReadBigEndian(). The size must be at least 4.
bool ChecksumHolds(const uint8_t* image, uint32_t size)
{
    uint32_t stored;
    std::memcpy(&stored, image + (size & ~3u) - 4, 4);
    return stored == ComputeImageChecksum(image, size);
}

} // namespace

TEST(DescriptionSet, HasTheConsolesCounts)
{
    CElementDescParser elements(Table(kDescElements));
    CCollectionDescParser collections(Table(kDescCollections));
    CLibraryDescParser libraries(Table(kDescLibraries));
    EXPECT_EQ(elements.Count(), 530u);
    EXPECT_EQ(collections.Count(), 36u);
    EXPECT_EQ(libraries.Count(), 11u);
    EXPECT_EQ(libraries.PartCount(), 20u);

    // The four arrays are indexed by library id. Word 0 of a library record holds the last entry
    // number (low half) and the first shown entry (high half); word 1 holds the number of parts
    // (low half) and of read-only entries (high half). The parts add up to the 20 checked above.
    const uint32_t lastEntries[11] = { 300, 1, 1, 199, 199, 199, 199, 199, 199, 199, 1 };
    const uint32_t firstShown[11] = { 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0 };
    const uint32_t parts[11] = { 1, 1, 1, 1, 3, 1, 3, 5, 2, 1, 1 };
    const uint32_t readOnly[11] = { 0, 0, 0, 0, 0, 40, 3, 41, 0, 57, 0 };
    for (uint32_t id = 0; id < 11; ++id) {
        const uint32_t* head = libraries.GetRecord(id);
        EXPECT_EQ(head[0] & 0xFFFF, lastEntries[id]) << id;
        EXPECT_EQ(head[0] >> 16, firstShown[id]) << id;
        EXPECT_EQ(head[1] & 0xFFFF, parts[id]) << id;
        EXPECT_EQ(head[1] >> 16, readOnly[id]) << id;
        for (uint32_t p = 0; p < parts[id]; ++p)
            EXPECT_EQ(head[2 + 7 * p + 5] & 0xFFFF, id) << "data type of library " << id;
    }
    // Data types number the libraries first, 0 to 10, and the collections after them, so
    // collection 0 has type 11 and collection 35 has type 46.
    for (uint32_t c = 0; c < 36; ++c)
        EXPECT_EQ(collections.GetRecord(c)[5] & 0xFFFF, 11 + c);

    // An index at the count yields the first record.
    EXPECT_EQ(elements.GetDesc(530), elements.GetDesc(0));
    EXPECT_EQ(collections.GetDesc(36), collections.GetDesc(0));
    EXPECT_EQ(libraries.GetDesc(11), libraries.GetDesc(0));
}

TEST(DescriptionSet, ElementsLieInTheirAreas)
{
    CElementDescParser parser(Table(kDescElements));
    for (uint32_t i = 0; i < parser.Count(); ++i) {
        // The areas are consecutive blocks of element numbers, so inserting an element moves the
        // later borders and these numbers must move with it.
        const uint32_t expected = i <= 161 ? kAreaScene
            : i <= 294                     ? kAreaSetup
            : i <= 465                     ? kAreaBackup
                                           : kAreaVoid;
        const uint32_t* record = parser.GetRecord(i);
        EXPECT_EQ(ElementArea(record), expected) << "element " << i;
        EXPECT_EQ(record[0] & 0x07000000u, 0u) << "element " << i;
        // The class mask has eleven usable bits, 0 to 10.
        EXPECT_EQ(ElementClassMask(record) & ~0x7FFu, 0u) << "element " << i;
        EXPECT_EQ(ElementClassMask(record) & (1u << 6), 0u) << "class 6 is kept by no element";
        // Void elements belong to no class. In the other areas an empty mask is accepted too, but
        // a mask with any class in it must include both classes named below.
        if (expected == kAreaVoid) {
            EXPECT_EQ(ElementClassMask(record), 0u) << "element " << i;
        } else if (ElementClassMask(record) != 0) {
            // Observed and sent: classes 1 and 4.
            EXPECT_EQ(ElementClassMask(record) & 0x12u, 0x12u) << "element " << i;
        }
        EXPECT_GE(ElementChannels(record), 1u);
        EXPECT_LE(ElementChannels(record), 2000u);
        EXPECT_GE(ElementGroupCount(record), 1u);
        EXPECT_LE(ElementGroupCount(record), 71u);
        EXPECT_LE(ElementParamCount(record), 88u);
        // A group number must be below the element's own group count, not just below the overall
        // maximum of 71.
        for (uint32_t p = 0; p < ElementParamCount(record); ++p)
            EXPECT_LT(ParamGroup(record, p), ElementGroupCount(record)) << i << "/" << p;
    }
}

TEST(DescriptionSet, TellingRows)
{
    CElementDescParser parser(Table(kDescElements));
    const TParamRange* r = Ranges();

    // Range 0 has the same minimum, maximum and default, so this parameter is a constant, 56,
    // equal to the channel count checked for the input elements below.
    const uint32_t* modules = parser.GetRecord(kNumModules);
    EXPECT_EQ(ElementArea(modules), kAreaScene);
    EXPECT_EQ(ElementChannels(modules), 1u);
    EXPECT_EQ(ElementParamCount(modules), 13u);
    EXPECT_EQ(ElementGroupCount(modules), 13u);
    EXPECT_EQ(ParamRangeIndex(modules, 0), 0u);
    EXPECT_EQ(ParamRangeIndex(modules, 3), 2u);
    EXPECT_EQ(r[0].kind, kUInt16);
    EXPECT_EQ(r[0].minimum, 56);
    EXPECT_EQ(r[0].maximum, 56);
    EXPECT_EQ(r[0].defaultValue, 56);
    EXPECT_EQ(r[0].startFill, kFillDefault);
    EXPECT_EQ(r[2].minimum, 16);
    EXPECT_EQ(r[2].maximum, 16);

    const uint32_t* inputPair = parser.GetRecord(kInputPair);
    EXPECT_EQ(ElementClassMask(inputPair), 0x1Fu);
    EXPECT_EQ(ElementChannels(inputPair), 56u);
    EXPECT_EQ(ElementRuleKind(inputPair), 79u);
    // Stops the test here on a mismatch, since the next line reads parameter 0.
    ASSERT_EQ(ElementParamCount(inputPair), 1u);
    EXPECT_EQ(ParamRangeIndex(inputPair, 0), 44u);
    EXPECT_EQ(r[44].kind, kBit);
    EXPECT_EQ(r[44].minimum, 0);
    EXPECT_EQ(r[44].maximum, 1);
    EXPECT_EQ(r[44].check, 26);

    const uint32_t* inputEQ = parser.GetRecord(kInputEQ);
    EXPECT_EQ(ElementChannels(inputEQ), 56u);
    EXPECT_EQ(ElementParamCount(inputEQ), 23u);
    EXPECT_EQ(ElementGroupCount(inputEQ), 11u);

    const uint32_t* library = parser.GetRecord(kBackupLibrary);
    EXPECT_EQ(ElementArea(library), kAreaBackup);
    EXPECT_EQ(ElementChannels(library), 11u);
    EXPECT_EQ(ElementParamCount(library), 13u);
    // Both entry numbers share one range for all libraries, so its maximum of 300 is the last
    // entry of the largest library, library 0.
    EXPECT_EQ(ParamRangeIndex(library, kLibNow), 401u);
    EXPECT_EQ(ParamRangeIndex(library, kLibLast), 401u);
    EXPECT_EQ(r[401].kind, kUInt16);
    EXPECT_EQ(r[401].minimum, 0);
    EXPECT_EQ(r[401].maximum, 300);
    EXPECT_EQ(r[401].rangeProc, 15);
    EXPECT_EQ(r[401].defaultProc, 9);

    const uint32_t* meter = parser.GetRecord(kMeterInputRaw);
    EXPECT_EQ(ElementArea(meter), kAreaVoid);
    EXPECT_EQ(ElementChannels(meter), 56u);
    EXPECT_EQ(ElementParamCount(meter), 9u);

    const uint32_t* fader = parser.GetRecord(kInputFader);
    EXPECT_EQ(ParamRangeIndex(fader, kFader), 57u);
    EXPECT_EQ(r[57].kind, kUInt16);
    EXPECT_EQ(r[57].minimum, 0);
    EXPECT_EQ(r[57].maximum, 1023);
    EXPECT_EQ(r[57].defaultValue, 0);
    EXPECT_EQ(r[57].pairRole, 3);

    // The effect's title ranges spell "Reverb Hall     "; then the tempo.
    const uint32_t* effect = parser.GetRecord(kEffect);
    std::string title;
    // Sixteen characters are spread over four 32-bit parameters with consecutive ranges. Each
    // default is unpacked from its highest byte down: 0x52657665 gives 52 65 76 65, which is
    // "Reve".
    for (uint32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(ParamRangeIndex(effect, kTitle1 + t), 216u + t);
        const TParamRange& word = r[216 + t];
        EXPECT_EQ(word.kind, kUInt32);
        EXPECT_EQ(word.minimum, 0);
        // Compared without sign, because the field is signed while the kind is not.
        EXPECT_EQ(uint32_t(word.maximum), 0x7E7E7E7Eu);
        for (int shift = 24; shift >= 0; shift -= 8)
            title += char((uint32_t(word.defaultValue) >> shift) & 0xFF);
    }
    EXPECT_EQ(title, "Reverb Hall     ");
    EXPECT_EQ(r[216].defaultValue, 0x52657665);
    EXPECT_EQ(ParamRangeIndex(effect, kEffectBPM), 220u);
    EXPECT_EQ(r[220].kind, kInt16);
    EXPECT_EQ(r[220].minimum, 25);
    EXPECT_EQ(r[220].maximum, 300);
    EXPECT_EQ(r[220].defaultValue, 120);
}

TEST(DescriptionSet, NamesAndCountsEqualTheNameDirectory)
{
    const auto directory = ReadDirectory();
    // Stops at once on a missing or incomplete file, so the loop below does not pass over elements
    // simply because they were not listed.
    ASSERT_EQ(directory.size(), 529u) << "the directory lists every element but 294";
    CElementDescParser parser(Table(kDescElements));
    uint32_t total = 0;
    for (uint32_t i = 0; i < 530; ++i) {
        const uint32_t count = ElementParamCount(parser.GetRecord(i));
        total += count;
        // Checked for each element, including the unlisted one, before the loop skips to the next
        // number.
        EXPECT_EQ(GetDirectoryParameterCount(i), count) << "element " << i;
        const auto line = directory.find(i);
        if (line == directory.end())
            continue;
        EXPECT_STREQ(GetElementName(i), line->second.name.c_str());
        // The counts must agree before the names are indexed by p.
        ASSERT_EQ(count, line->second.params.size()) << line->second.name;
        for (uint32_t p = 0; p < count; ++p) {
            EXPECT_STREQ(GetParameterName(i, p), line->second.params[p].c_str()) << i << "/" << p;
            // An address code has the parameter in the high half and the element in the low half:
            // parameter 3 of element 7 is 0x00030007.
            EXPECT_EQ(kParameterAddressDirectory[i].params[p].code, (p << 16) | i);
        }
        // The parameter array of a listed element ends with one more slot, a null name and a code
        // of all ones, so it can be walked without knowing the count.
        EXPECT_EQ(kParameterAddressDirectory[i].params[count].name, nullptr);
        EXPECT_EQ(kParameterAddressDirectory[i].params[count].code, 0xFFFFFFFFu);
    }
    // Element 294 is kBackupNavigation with its two channel-code parameters.
    EXPECT_STREQ(GetElementName(294), "kBackupNavigation");
    EXPECT_EQ(ElementChannels(parser.GetRecord(294)), 8u);
    EXPECT_EQ(ElementParamCount(parser.GetRecord(294)), 2u);
    // 2468 parameters come from the listed elements and 2 from element 294.
    EXPECT_EQ(total, 2468u + 2u);
}

TEST(DescriptionSet, RangesFitTheirKinds)
{
    const uint32_t count = RangeCount();
    EXPECT_GT(count, 401u);
    for (uint32_t i = 0; i < count; ++i) {
        const TParamRange& r = Ranges()[i];
        SCOPED_TRACE("range " + std::to_string(i));
        // 64-bit bounds, so that they can hold the limits of any kind without wrapping.
        int64_t low, high;
        switch (r.kind) {
        case kBit:
            low = 0, high = 1;
            break;
        case kUInt8:
            low = 0, high = 0xFF;
            break;
        case kUInt16:
            low = 0, high = 0xFFFF;
            break;
        case kInt8:
            low = -128, high = 127;
            break;
        case kInt16:
            low = -32768, high = 32767;
            break;
        // For kUInt32 these bounds go unused, as its limits are compared in the branch below.
        case kUInt32:
        case kInt32:
            low = INT32_MIN, high = INT32_MAX;
            break;
        default:
            FAIL() << "unknown kind " << int(r.kind);
        }
        // Limits are stored in signed fields, so an unsigned 32-bit value with its top bit set
        // would read as negative and appear smaller than 0. The casts restore the unsigned order.
        if (r.kind == kUInt32) {
            EXPECT_LE(uint32_t(r.minimum), uint32_t(r.defaultValue));
            EXPECT_LE(uint32_t(r.defaultValue), uint32_t(r.maximum));
        } else {
            EXPECT_LE(r.minimum, r.defaultValue);
            EXPECT_LE(r.defaultValue, r.maximum);
            EXPECT_GE(r.minimum, low);
            EXPECT_LE(r.maximum, high);
        }
        EXPECT_LE(r.startFill, kFillDefault);
        EXPECT_LT(r.pairGroup, kPairGroupCount);
        EXPECT_LE(r.pairRole, 24);
        EXPECT_NE(r.pairGroup, 1) << "no range carries the input pair group";
    }
}

TEST(DescriptionSet, ProcedureIndexesLieInTheirTables)
{
    // The constants named Limit are themselves accepted indexes, hence the less-or-equal here,
    // while those named Count are one past the last index and need a strict comparison.
    for (uint32_t i = 0; i < RangeCount(); ++i) {
        const TParamRange& r = Ranges()[i];
        EXPECT_LE(r.check, kCheckProcLimit) << i;
        EXPECT_NE(r.check, 14) << "check procedure 14 is given nowhere";
        EXPECT_LE(r.rangeProc, kRangeProcLimit) << i;
        EXPECT_LE(r.defaultProc, kDefaultProcLimit) << i;
        EXPECT_LE(r.validate, kValidateProcLimit) << i;
    }
    CElementDescParser elements(Table(kDescElements));
    for (uint32_t i = 0; i < elements.Count(); ++i)
        EXPECT_LE(ElementRuleKind(elements.GetRecord(i)), kRelatedProcLimit);

    // Serves collections and library parts alike, since both use the same seven words. Words 3 and
    // 4 each pack two procedure indexes, with the one run before the store or recall in the high
    // half and the one run after it in the low half.
    auto checkRecord = [](const uint32_t* r, const std::string& what) {
        EXPECT_LT(r[1] & 0xFFFF, kContentEntryCount) << what;
        EXPECT_LE(r[2] & 0xFFFF, kFilterLimit) << what;
        EXPECT_LT(r[2] >> 16, kInitialDataCount) << what;
        EXPECT_LT(r[3] >> 16, kPreStoreProcCount) << what;
        EXPECT_LT(r[3] & 0xFFFF, kPostStoreProcCount) << what;
        EXPECT_LT(r[4] >> 16, kPreRecallProcCount) << what;
        EXPECT_LT(r[4] & 0xFFFF, kPostRecallProcCount) << what;
        const uint32_t divisor = (r[5] >> 16) & 0xFF;
        EXPECT_TRUE(divisor == 1 || divisor == 4 || divisor == 6) << what;
    };
    CCollectionDescParser collections(Table(kDescCollections));
    for (uint32_t c = 0; c < collections.Count(); ++c)
        checkRecord(collections.GetRecord(c), "collection " + std::to_string(c));
    CLibraryDescParser libraries(Table(kDescLibraries));
    for (uint32_t id = 0; id < libraries.Count(); ++id) {
        const uint32_t* head = libraries.GetRecord(id);
        for (uint32_t p = 0; p < (head[1] & 0xFFFF); ++p)
            checkRecord(head + 2 + 7 * p, "library " + std::to_string(id));
    }

    // Every slot of every table holds a procedure; word 14 is word 13's table from entry 2.
    auto allSet = [](const void* table, uint32_t count) {
        const auto* slots = static_cast<void* const*>(table);
        for (uint32_t i = 0; i < count; ++i) {
            if (!slots[i])
                return false;
        }
        return true;
    };
    EXPECT_TRUE(allSet(Set().word[kDescRangeProcs], kRangeProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescDefaultProcs], kDefaultProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescRelatedProcs], kRelatedProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescCheckProcs], kCheckProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescValidateProcs], kValidateProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescFilters], kFilterCount));
    EXPECT_TRUE(allSet(Set().word[kDescPreStoreProcs], kPreStoreProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescPostStoreProcs], kPostStoreProcCount));
    EXPECT_TRUE(allSet(Set().word[kDescPostRecallProcs], kPostRecallProcCount));
    // The two words point into one array, so moving or inserting a post-store procedure from index
    // 2 on also changes what the pre-recall indexes select.
    EXPECT_EQ(Set().word[kDescPreRecallProcs],
        static_cast<const TPreRecallProc*>(Set().word[kDescPostStoreProcs]) + 2);
}

TEST(DescriptionSet, ContentListsFrameEveryImage)
{
    CElementDescParser parser(Table(kDescElements));
    for (uint32_t entry = 0; entry < kContentEntryCount; ++entry) {
        SCOPED_TRACE("content entry " + std::to_string(entry));
        uint32_t count;
        const TContentItem* items = Items(entry, &count);
        // Four header items and the checksum are the least a list can hold; the fixed indexes
        // below depend on it.
        ASSERT_GE(count, 5u);
        const uint32_t header[4] = { kBackupLibraryTitle, kBackupLibraryVersion,
            kBackupLibraryAttribute, kBackupLibraryExtra };
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(items[i].element, header[i]);
        EXPECT_EQ(items[count - 1].element, kBackupLibraryCheckSum);
        EXPECT_EQ(items[count - 1].flags & kItemValues, 0) << "only the checksum item lacks bit 15";
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_LT(items[i].element, 530u);
            const uint32_t* record = parser.GetRecord(items[i].element);
            EXPECT_LE(items[i].firstParameter, items[i].lastParameter);
            EXPECT_LT(items[i].lastParameter, ElementParamCount(record));
            // An item may hold fewer channels than its element has, but not more.
            EXPECT_LE(items[i].channels, ElementChannels(record));
            EXPECT_NE(ElementArea(record), kAreaVoid);
            if (i + 1 < count) {
                EXPECT_NE(items[i].flags & kItemValues, 0);
            }
        }
        std::vector<LayoutRun> runs;
        const uint32_t size = Layout(entry, &runs);
        // The four header items make up nine parameter runs, 0 to 8, so run 9 is the first one of
        // the body.
        EXPECT_EQ(runs[9].offset, 28u) << "the body starts after the 28-byte header";
        // This is the same position that ChecksumHolds() reads from, so layout and checksum test
        // agree on where the word lies.
        EXPECT_EQ(runs.back().offset, (size & ~3u) - 4) << "the checksum is the last word";
    }
    // The scene list mirrors the scene area: 4 header items, elements 0 to 161, the checksum.
    uint32_t count;
    const TContentItem* scene = Items(0, &count);
    // 4 header items, 162 elements and 1 checksum make 167.
    ASSERT_EQ(count, 167u);
    for (uint32_t e = 0; e < 162; ++e) {
        EXPECT_EQ(scene[4 + e].element, e);
        EXPECT_EQ(scene[4 + e].channels, ElementChannels(parser.GetRecord(e)));
    }
}

TEST(DescriptionSet, PoolsHoldTheWholeMemory)
{
    BuiltMemory built;
    ASSERT_EQ(built.initResult(), kMemOK);
    CMixerMemory& memory = built.memory();
    EXPECT_EQ(memory.GetPoolUsage(1), 0u) << "no allocation fell back to the heap";
    // Compares strictly, so a sub-pool filled to its last byte fails as well.
    for (const TSubPool* sub = CMixerMemory::GetSubPools();
         sub != CMixerMemory::GetSubPools() + CMixerMemory::kSubPoolCount; ++sub)
        EXPECT_LT(memory.GetPoolUsage(sub->category), sub->capacity) << std::hex << sub->category;

    // The storage the libraries and collections take when they are built.
    CLibraryDescParser libraries(Table(kDescLibraries));
    CCollectionDescParser collections(Table(kDescCollections));
    // Sums are kept in 64 bits so that entries times slot size cannot wrap.
    uint64_t sceneStorage = 0, libraryStorage = 0, extra = 0, images = 0;
    for (uint32_t id = 0; id < libraries.Count(); ++id) {
        const uint32_t* head = libraries.GetRecord(id);
        // Only writable entries need storage, because entry 0 and the read-only ones come from the
        // initial images. Library 5 has a last entry of 199 and 40 read-only entries, which leaves
        // 159.
        const uint32_t entries = (head[0] & 0xFFFF) - (head[1] >> 16);
        uint32_t slot = 0;
        uint32_t flags = 0;
        for (uint32_t p = 0; p < (head[1] & 0xFFFF); ++p) {
            const uint32_t* part = head + 2 + 7 * p;
            // All parts of a library are budgeted with one slot size, that of its largest part,
            // rounded up to a multiple of 4.
            slot = std::max(slot, (Layout(part[1] & 0xFFFF) + 3) & ~3u);
            // Each part overwrites the value, so the flags of the last part decide for the whole
            // library. Bit 0x04 then selects the pool that its entries count against.
            flags = part[5] >> 24;
            extra += part[6];
        }
        (flags & 0x04 ? sceneStorage : libraryStorage) += uint64_t(entries) * slot;
        // One buffer is always needed and the flag bits add more: 0x18 gives 1 + 1 + 2 = 4
        // buffers.
        const uint32_t buffers = 1 + (flags & 0x08 ? 1 : 0) + (flags & 0x10 ? 2 : 0)
            + (flags & 0x20 ? 1 : 0) + (flags & 0x40 ? 2 : 0);
        // The second term is one bit for each entry number from 0 to the last, rounded up to
        // bytes: a last entry of 300 means 301 bits, or 38 bytes.
        extra += uint64_t(buffers) * slot + ((head[0] & 0xFFFF) + 8) / 8;
    }
    for (uint32_t c = 0; c < collections.Count(); ++c) {
        images += (Layout(collections.GetRecord(c)[1] & 0xFFFF) + 3) & ~3u;
        extra += collections.GetRecord(c)[6];
    }
    EXPECT_LT(sceneStorage, CMixerMemory::GetPoolCapacity(kCategorySceneLibrary));
    EXPECT_LT(libraryStorage, CMixerMemory::GetPoolCapacity(kCategoryLibrary));
    EXPECT_LT(extra, CMixerMemory::GetPoolCapacity(kCategoryExtraBuffers));
    // The collections' work images are carved from the buffer-table pool when the memory is built.
    EXPECT_GE(memory.GetPoolUsage(kCategoryBufferTables), images);
    EXPECT_LT(memory.GetPoolUsage(kCategoryBufferTables),
        CMixerMemory::GetPoolCapacity(kCategoryBufferTables));
}

TEST(DescriptionSet, InitialImagesAreSoundAndHoldTheDefaults)
{
    const auto* initial = static_cast<const uint8_t* const*>(Set().word[kDescInitialData]);
    // Index 0 stands for no initial image, which is why library parts must have an index of at
    // least 1 and collections with 0 are skipped below.
    EXPECT_EQ(initial[0], nullptr);
    CElementDescParser parser(Table(kDescElements));
    CLibraryDescParser libraries(Table(kDescLibraries));
    // The effect's default type, needed to work out which parameter defaults its initial image
    // should hold.
    const int32_t effectType
        = Ranges()[ParamRangeIndex(parser.GetRecord(kEffect), kEffectType)].defaultValue;
    uint32_t seen = 0;
    for (uint32_t id = 0; id < libraries.Count(); ++id) {
        const uint32_t* head = libraries.GetRecord(id);
        // Entry 0 comes first, followed by the read-only entries, so library 5 with 40 of them has
        // 41 images per part.
        const uint32_t imagesPerPart = (head[1] >> 16) + 1;
        for (uint32_t p = 0; p < (head[1] & 0xFFFF); ++p) {
            const uint32_t* part = head + 2 + 7 * p;
            const uint32_t index = part[2] >> 16;
            ASSERT_GE(index, 1u);
            ASSERT_NE(initial[index], nullptr);
            ++seen;
            const uint32_t size = Layout(part[1] & 0xFFFF);
            for (uint32_t k = 0; k < imagesPerPart; ++k) {
                // Images of one part follow each other directly, at a distance of the plain layout
                // size and not of the rounded slot size used for the pools.
                const uint8_t* image = initial[index] + k * size;
                SCOPED_TRACE("library " + std::to_string(id) + " part " + std::to_string(p)
                    + " entry " + std::to_string(k));
                EXPECT_TRUE(ChecksumHolds(image, size));
                EXPECT_EQ(ReadBigEndian(image + 16, 2), 0u) << "version";
                EXPECT_EQ(image[19], p) << "variant";
                EXPECT_EQ(ReadBigEndian(image + 24, 4), id == 0 ? 523u : 28u);
                // Only entry 0 carries this title; the read-only entries have titles of their own
                // choosing, which are not compared.
                if (k == 0) {
                    EXPECT_EQ(
                        std::string(reinterpret_cast<const char*>(image), 16), "Initial Data    ");
                }
            }
            // Entry 0's values are the parameters' defaults; an effect unit's are those of the
            // type it holds.
            std::vector<LayoutRun> runs;
            Layout(part[1] & 0xFFFF, &runs);
            uint32_t count;
            const TContentItem* items = Items(part[1] & 0xFFFF, &count);
            for (const LayoutRun& run : runs) {
                const TContentItem& item = items[run.item];
                // Header and checksum items hold values particular to the image instead of
                // parameter defaults. The test relies on their element numbers forming one block
                // from title to checksum.
                if (item.element >= kBackupLibraryTitle && item.element <= kBackupLibraryCheckSum)
                    continue;
                const TParamRange& r
                    = Ranges()[ParamRangeIndex(parser.GetRecord(item.element), run.parameter)];
                const uint32_t width = r.kind & 0x7F;
                // The offset is that of the run's first value, so the first channel is checked for
                // each parameter.
                const uint8_t* value = initial[index] + run.offset;
                // What these 32 parameters default to depends on the effect type, so the default
                // in their range is not the value to expect.
                const bool effectParameter = item.element == kEffect
                    && run.parameter >= kEffectParam1 && run.parameter <= kEffectParam32;
                const int32_t expected = effectParameter
                    ? EffectStaticDefault(nullptr, effectType, run.parameter)
                    : r.defaultValue;
                if (width) {
                    // Cuts a negative default down to the stored width: -1 in 16 bits is expected
                    // as 0xFFFF. Width 4 is handled apart because shifting a 32-bit value by 32 is
                    // undefined.
                    const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
                    EXPECT_EQ(ReadBigEndian(value, width), uint32_t(expected) & mask)
                        << item.element << "/" << run.parameter;
                } else {
                    // Bit runs are filled from the lowest bit, so the first channel is bit 0.
                    EXPECT_EQ(value[0] & 1, expected ? 1 : 0)
                        << item.element << "/" << run.parameter;
                }
            }
        }
    }
    EXPECT_EQ(seen, 20u);
    CCollectionDescParser collections(Table(kDescCollections));
    for (uint32_t c = 0; c < collections.Count(); ++c) {
        const uint32_t index = collections.GetRecord(c)[2] >> 16;
        if (!index)
            continue;
        ++seen;
        EXPECT_TRUE(ChecksumHolds(initial[index], Layout(collections.GetRecord(c)[1] & 0xFFFF)));
    }
    // The 20 library parts plus the 3 collections that have an initial image.
    EXPECT_EQ(seen, 23u);
}

TEST(DescriptionSet, SceneInitialImageMirrorsTheSceneArea)
{
    BuiltMemory built;
    ASSERT_EQ(built.initResult(), kMemOK);
    const auto* initial = static_cast<const uint8_t* const*>(Set().word[kDescInitialData]);
    CLibraryDescParser libraries(Table(kDescLibraries));
    // Skips the two head words to reach the first part, the only one library 0 has.
    const uint32_t* scenePart = libraries.GetRecord(0) + 2;
    const uint8_t* image = initial[scenePart[2] >> 16];
    const uint32_t size = Layout(scenePart[1] & 0xFFFF);
    const uint32_t sceneBytes = built.memory().GetPoolUsage(kCategoryScene);
    // Header and scene bytes are padded to a multiple of 4, then the checksum word follows: 1001
    // scene bytes would give 1029, padded to 1032, and a size of 1036. Anything else allocated in
    // the scene pool would break this equality.
    EXPECT_EQ(size, ((28 + sceneBytes + 3) & ~3u) + 4);
    EXPECT_LT(size, 4484000u / 300) << "300 scene entries fit the scene library's pool";
    // A comparison of raw bytes, so the freshly built area and the image must agree in element
    // order, padding and byte order as well as in values.
    EXPECT_EQ(std::memcmp(image + 28, built.memory().GetPoolBase(kCategoryScene), sceneBytes), 0)
        << "the reset scene area equals the body of scene entry 0";
}
