// CElement: value kinds and their storage, range clamps, the checked write with its rule
// procedures, change marks per class, events, void elements and bad arguments.
#include "MemoryFixture.h"

#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;

namespace {

// A small description set with one element per case family.
enum : uint32_t {
    kKinds = 0, // scene, 10 channels, every kind, classes 0-5 and 7-10, 4 change groups
    kUnmarked = 1, // setup, 3 channels, no change classes
    kVoidElement = 2,
    kRules = 3, // backup, 2 channels, procedures on every parameter, related procedure 1
    kOddBits = 4, // scene, 9 channels
};
// Parameter indexes of kKinds, in the order of its Param words in kTestElements; a parameter added
// there must be added here at the same position. The indexes end at 6, so 7 serves as the first
// bad parameter.
enum : uint32_t { kPBit, kPU8, kPS8, kPU16, kPS16, kPU32, kPS32 };
// Parameter indexes of kRules. kPCheck is 0, which is also the index of kUnmarked's single
// parameter; the redirected write in CheckProcedureOutcomes relies on that.
enum : uint32_t { kPCheck, kPValidate, kPRange, kPDefault, kPPlain };

// Each row holds minimum, maximum, default and kind, then the slots of the check, range, default
// and validate procedures, and at the end the start fill. A slot of 0 leaves the test's procedures
// out. Param words refer to a row by its position, so a row inserted in the middle shifts the
// meaning of the later ones. Row 5 spans 0 to -1, which lets a 32-bit unsigned value through
// unclamped: 0xDEADBEEF comes back as written.
const TParamRange kTestRanges[] = {
    { 0, 1, 0, kBit, 0, 0, 0, 0, 0, 0, kFillNone }, // 0
    { 0, 200, 5, kUInt8, 0, 0, 0, 0, 0, 0, kFillDefault }, // 1
    { -63, 63, 0, kInt8, 0, 0, 0, 0, 0, 0, kFillNone }, // 2
    { 0, 1023, 0, kUInt16, 0, 0, 0, 0, 0, 0, kFillMaximum }, // 3
    { -180, 180, -10, kInt16, 0, 0, 0, 0, 0, 0, kFillMinimum }, // 4
    { 0, -1, 0, kUInt32, 0, 0, 0, 0, 0, 0, kFillNone }, // 5
    { -1000, 1000, 7, kInt32, 0, 0, 0, 0, 0, 0, kFillNone }, // 6
    { 0, 100, 0, kUInt8, 1, 0, 0, 0, 0, 0, kFillNone }, // 7 check 1
    { 0, 100, 0, kUInt8, 0, 0, 0, 1, 0, 0, kFillNone }, // 8 validate 1
    { 0, 100, 0, kUInt8, 0, 1, 0, 0, 0, 0, kFillNone }, // 9 range 1
    { 0, 100, 0, kUInt8, 0, 0, 1, 0, 0, 0, kFillNone }, // 10 default 1
};

// Packs the related-procedure slot into the upper 16 bits and the channel count into the lower
// ones: Word1(1, 2) is 0x00010002. A channel count above 0xFFFF would spill into the slot.
constexpr uint32_t Word1(uint32_t rule, uint32_t channels)
{
    return (rule << 16) | channels;
}
// Change groups go in the upper half and the parameter count in the lower. The count must equal
// the number of Param words that follow in kTestElements, because the next element starts right
// after them.
constexpr uint32_t Word2(uint32_t groups, uint32_t params)
{
    return (groups << 16) | params;
}
// Names the change group a parameter belongs to and its row in kTestRanges. Parameters with equal
// group numbers share one class-0 mark per channel, as kPS8 and kPU16 do with group 1.
constexpr uint32_t Param(uint32_t group, uint32_t range)
{
    return (group << 16) | range;
}

// The leading 5 is the number of elements. Each element is then a run of words: area combined with
// its change class mask, Word1, Word2, and one Param per parameter. The runs have different
// lengths, 10 words for kKinds and 4 for kUnmarked, and their order must match the element indexes
// declared above. The mask 0x7BF leaves out bit 6, so class 6 is the one kKinds does not have.
const uint32_t kTestElements[] = {
    5,
    kAreaScene | 0x7BF,
    Word1(0, 10),
    Word2(4, 7),
    Param(0, 0),
    Param(0, 1),
    Param(1, 2),
    Param(1, 3),
    Param(2, 4),
    Param(2, 5),
    Param(3, 6),
    kAreaSetup,
    Word1(0, 3),
    Word2(1, 1),
    Param(0, 1),
    kAreaVoid,
    Word1(0, 4),
    Word2(2, 2),
    Param(0, 1),
    Param(1, 3),
    kAreaBackup | 0x1F,
    Word1(1, 2),
    Word2(5, 5),
    Param(0, 7),
    Param(1, 8),
    Param(2, 9),
    Param(3, 10),
    Param(4, 1),
    kAreaScene | 0x1F,
    Word1(0, 9),
    Word2(2, 2),
    Param(0, 0),
    Param(1, 1),
};

// The test's procedures, in slot 1 of their tables.
MemResult TestCheck(CElement**, TProcRecord* record, uint32_t)
{
    // The written value selects the outcome, so a test picks a result simply by the number it
    // writes. The numbers lie inside row 7's range of 0 to 100 and so reach the procedure
    // unclamped.
    switch (record->value) {
    case 13:
        return kMemProcessedByException;
    case 18:
        return kMemParameterLocked;
    case 3:
        return kMemNotAvailable;
    // Success with an altered record: the caller has to store the record's value, 60, and not the
    // 50 it was asked to write.
    case 50:
        record->value = 60;
        return kMemOK;
    case 70:
        record->element = kUnmarked; // the write goes to another element
        return kMemOK;
    default:
        return kMemOK;
    }
}

MemResult TestValidate(CElement**, TProcRecord* record)
{
    // Odd values are refused and even ones doubled, so the two outcomes can be told apart on
    // reading: 8 gives 16, while 9 stays 9.
    if (record->value % 2)
        return kMemOutOfRange; // the stored value stands
    record->value *= 2;
    return kMemOK;
}

int32_t TestRange(CElement**, TProcRecord* record, int32_t selector)
{
    // Selector 0 asks for the minimum, another selector for the maximum. The maximum depends on
    // the channel, 10 for channel 0 and 11 for channel 1, which proves that the channel reaches
    // the procedure.
    return selector == 0 ? 5 : int32_t(10 + record->channel);
}

int32_t TestDefault(CElement**, CLibraryBase**, uint32_t, uint32_t, uint32_t)
{
    // Lies above row 10's maximum of 100 on purpose, so that limiting the procedure's result to
    // the range shows up as 100.
    return 150;
}

bool TestRelated(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Returning false makes the write fail: SetValue answers kMemSameParameter and the old value
    // stays.
    if (record->value == 77)
        return false;
    // A consequence in another element. The mask of the original write is handed on, and 44 fits
    // the 0 to 200 range of kOddBits' parameter 1.
    if (record->value == 44)
        elements[kRules]->SetRawValue(kOddBits, 0, 1, 44, mask);
    return true;
}

// A description set built from the built-in one with the test's elements, ranges and procedures
// put in. The words of set point into the arrays of this same object, so it must stay in place and
// outlive the memory built from it; a plain copy would still refer to the original's arrays.
struct TestSet {
    TRangeProc range[kRangeProcCount];
    TDefaultProc defaults[kDefaultProcCount];
    TRelatedProc related[kRelatedProcCount];
    TCheckTableEntry check[kCheckProcCount];
    TValidateProc validate[kValidateProcCount];
    TMemDescSet set;

    TestSet()
    {
        const TMemDescSet& builtIn = GetBuiltInDescSet();
        // Starting from a full copy keeps the words that are not replaced below at their built-in
        // values.
        set = builtIn;
        // The procedure tables are copied before slot 1 is changed, which leaves the built-in
        // tables untouched for the tests that use them.
        std::memcpy(range, builtIn.word[kDescRangeProcs], sizeof(range));
        std::memcpy(defaults, builtIn.word[kDescDefaultProcs], sizeof(defaults));
        std::memcpy(related, builtIn.word[kDescRelatedProcs], sizeof(related));
        std::memcpy(check, builtIn.word[kDescCheckProcs], sizeof(check));
        std::memcpy(validate, builtIn.word[kDescValidateProcs], sizeof(validate));
        // Slot 1 in each table is what the 1s in kTestRanges rows 7 to 10 and in Word1(1, 2) refer
        // to. A different slot here would need the same change there.
        range[1] = TestRange;
        defaults[1] = TestDefault;
        related[1] = TestRelated;
        check[1].check = TestCheck;
        validate[1] = TestValidate;
        set.word[kDescElements] = kTestElements;
        set.word[kDescRanges] = kTestRanges;
        set.word[kDescRangeProcs] = range;
        set.word[kDescDefaultProcs] = defaults;
        set.word[kDescRelatedProcs] = related;
        set.word[kDescCheckProcs] = check;
        set.word[kDescValidateProcs] = validate;
    }
};

// Builds a fresh memory from the test set for each test, already reset to defaults. The marks left
// by initialisation are still present, so tests that look at marks clear them first.
class ElementTest : public ::testing::Test {
protected:
    ElementTest()
        : m_built(&m_set.set)
    {
    }
    CElement* E(uint32_t index) { return m_built.element(index); }
    CMixerMemory& memory() { return m_built.memory(); }
    // The stored bytes of one channel's value, from the memory's own copy.
    std::string Stored(uint32_t element, uint32_t parameter, uint32_t channel)
    {
        CElement* e = E(element);
        // Holds the largest parameter read through Stored: 10 channels of 4 bytes, 40 in all.
        // CopyParamBuffer would report kMemNotEnoughBuffer for a larger one.
        uint8_t buffer[64] = {};
        EXPECT_EQ(e->CopyParamBuffer(parameter, buffer, sizeof(buffer)), kMemOK);
        // Zero for the bit kind, whose channels share bytes. The loop below then prints the single
        // byte that contains the channel: channel 9 is in byte 9 >> 3 = 1.
        const uint32_t size = e->GetIndParamSize(parameter);
        std::string hex;
        char text[4];
        for (uint32_t i = 0; i < (size ? size : 1); ++i) {
            std::snprintf(
                text, sizeof(text), "%02X", buffer[(size ? channel * size : channel >> 3) + i]);
            hex += text;
        }
        return hex;
    }

    // Must be declared before m_built, which is constructed from its address and has to be
    // destroyed first.
    TestSet m_set;
    BuiltMemory m_built;
};

// ------------------------------------------------------------------------------ value kinds

struct KindCase {
    // Also supplies the name of the generated test, so it must remain unique after its punctuation
    // has been replaced.
    const char* what;
    uint32_t parameter;
    uint32_t channel;
    int32_t written;
    // Range limits apply to the value as the parameter's kind sees it: 0x80000000 survives in a
    // u32 but is a large negative number in an s32 and becomes -1000.
    int32_t read; // the value read back: clamped, sign-extended
    const char* stored; // the stored bytes, most significant first
};

class ValueKinds : public ElementTest, public ::testing::WithParamInterface<KindCase> { };

TEST_P(ValueKinds, StoreBigEndianAndClampToTheRange)
{
    const KindCase& c = GetParam();
    // The written value differs from the default in each case, even after clamping; otherwise the
    // write would answer kMemSameParameter and not kMemOK.
    ASSERT_EQ(E(kKinds)->SetValue(c.channel, c.parameter, c.written, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(E(kKinds)->GetValue(c.channel, c.parameter), c.read);
    EXPECT_EQ(E(kKinds)->GetValidValue(c.channel, c.parameter), c.read);
    EXPECT_EQ(Stored(kKinds, c.parameter, c.channel), c.stored);
    // Neighbouring channels are untouched.
    const uint32_t other = c.channel ? c.channel - 1 : c.channel + 1;
    // The neighbour still has its reset value. This matters most for bits, where channel 9 is
    // compared with channel 8 in the same byte: setting one bit must not disturb the others.
    EXPECT_EQ(E(kKinds)->GetValue(other, c.parameter), E(kKinds)->GetIndParamDefault(c.parameter));
}

// Expected bytes are the two's complement of the clamped value. For example -500 is raised to
// -180, and 65536 - 180 = 65356 is FF4C; for a bit, 5 is cut to 1 and channel 9 sets bit 9 & 7 =
// 1, giving 02.
const KindCase kKindCases[] = {
    { "u8", kPU8, 0, 0x7F, 0x7F, "7F" },
    { "u8 above the maximum", kPU8, 3, 250, 200, "C8" },
    { "s8 negative", kPS8, 4, -2, -2, "FE" },
    { "s8 below the minimum", kPS8, 9, -100, -63, "C1" },
    { "u16", kPU16, 2, 0x0234, 0x0234, "0234" },
    { "u16 above the maximum", kPU16, 5, 5000, 1023, "03FF" },
    { "s16 minus two", kPS16, 1, -2, -2, "FFFE" },
    { "s16 below the minimum", kPS16, 8, -500, -180, "FF4C" },
    { "u32 takes its top bit", kPU32, 6, int32_t(0x80000000u), int32_t(0x80000000u), "80000000" },
    { "u32 any word", kPU32, 0, int32_t(0xDEADBEEFu), int32_t(0xDEADBEEFu), "DEADBEEF" },
    { "s32 the same bits clamped", kPS32, 7, int32_t(0x80000000u), -1000, "FFFFFC18" },
    { "s32 above the maximum", kPS32, 2, 123456, 1000, "000003E8" },
    { "bit channel 9: bit 1 of byte 1", kPBit, 9, 5, 1, "02" },
    { "bit channel 0", kPBit, 0, 1, 1, "01" },
    { "bit channel 7", kPBit, 7, 1, 1, "80" },
};

// GoogleTest accepts only letters, digits and underscores in these names, so other characters
// become '_'.
INSTANTIATE_TEST_SUITE_P(Table, ValueKinds, ::testing::ValuesIn(kKindCases), [](const auto& info) {
    std::string name = info.param.what;
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST_F(ElementTest, KindSizesAndBufferGeometry)
{
    CElement* e = E(kKinds);
    // A size of 0 is how the bit kind is recognised; its unit size is still 1, since the smallest
    // amount it can be moved in is one byte.
    EXPECT_EQ(e->GetIndParamSize(kPBit), 0u);
    EXPECT_EQ(e->GetParamUnitSize(kPBit), 1u);
    EXPECT_EQ(e->GetParamBufferSize(kPBit), 2u); // 10 channels, 8 to a byte
    EXPECT_EQ(e->GetParamBufferSize(kPS16), 20u);
    EXPECT_EQ(e->GetParamBytes(kPU32, 3), 12u);
    // Bits round up to whole bytes: 9 channels need 2 bytes, while three u32 channels above take 3
    // * 4 = 12.
    EXPECT_EQ(e->GetParamBytes(kPBit, 9), 2u);
    // The sum of the seven parameter buffers, 142 bytes, with no padding between them.
    EXPECT_EQ(e->GetValueBytes(), 2u + 10 + 10 + 20 + 20 + 40 + 40);
    EXPECT_EQ(E(kOddBits)->GetParamBufferSize(0), 2u);
    // An unknown parameter gives zeros rather than an error code, as these calls return plain
    // numbers.
    EXPECT_EQ(e->GetIndParamKind(99), 0);
    EXPECT_EQ(e->GetParamUnitSize(99), 0u);
}

TEST_F(ElementTest, RewritingTheStoredValueIsRefusedWithoutEvent)
{
    EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    CElement* e = E(kKinds);
    ASSERT_EQ(e->SetValue(1, kPU16, 900, kMaskAllClasses, 0), kMemOK);
    // Drops the events of the first write, so the count below covers only the writes that follow.
    recorder.clear();
    EXPECT_EQ(e->SetValue(1, kPU16, 900, kMaskAllClasses, 0), kMemSameParameter);
    EXPECT_EQ(e->SetValue(1, kPU16, 2000, kMaskAllClasses, 0), kMemOK); // stores the maximum
    // Clamping comes before the comparison: 2000 becomes 1023, which is already stored, so the
    // write is refused although 2000 itself never was in memory.
    EXPECT_EQ(e->SetValue(1, kPU16, 2000, kMaskAllClasses, 0), kMemSameParameter);
    // Of the three writes since the clear, just the one that changed 900 to 1023 sends event 28;
    // the refused ones are silent.
    EXPECT_EQ(recorder.ofEvent(28).size(), 1u);
    // A u8 value stores its low byte: 256 + 5 equals a stored 5.
    EXPECT_EQ(e->StoreValueIfChanged(0, kPU8, 256 + 5, 0), kMemSameParameter);
}

TEST(ElementStartFill, FillsMinimumMaximumOrDefaultBeforeReset)
{
    TestSet set;
    // The false argument leaves out the reset, so the fill chosen by the last column of
    // kTestRanges is still visible. With the reset, kPU16 would read 0 and not 1023.
    BuiltMemory built(&set.set, false);
    CElement* e = built.element(kKinds);
    for (uint32_t c = 0; c < 10; ++c) {
        EXPECT_EQ(e->GetValue(c, kPU8), 5); // default
        EXPECT_EQ(e->GetValue(c, kPU16), 1023); // maximum
        EXPECT_EQ(e->GetValue(c, kPS16), -180); // minimum
    }
}

TEST_F(ElementTest, ResetGivesEveryValueItsDefault)
{
    // The defaults differ from the start fill for kPU16 (0 against 1023) and kPS16 (-10 against
    // -180), so these reads show that the reset really overwrote it.
    for (uint32_t c = 0; c < 10; ++c) {
        EXPECT_EQ(E(kKinds)->GetValue(c, kPU16), 0);
        EXPECT_EQ(E(kKinds)->GetValue(c, kPS16), -10);
        EXPECT_EQ(E(kKinds)->GetValue(c, kPS32), 7);
    }
    EXPECT_EQ(E(kUnmarked)->GetValue(2, 0), 5);
}

// ------------------------------------------------------------------------------ reading

TEST_F(ElementTest, ValidValueFallsBackToDefaultsOutsideTheRange)
{
    CElement* e = E(kKinds);
    EXPECT_EQ(e->GetValidValue(10, kPS32), 7) << "a channel beyond the element: the static default";
    EXPECT_EQ(e->GetValidValue(0, 7), 0) << "a parameter beyond the element: 0";
    // A stored value outside the range reads as the default (raw reads return it).
    ASSERT_EQ(e->StoreValue(3, kPU8, 250, 0), kMemOK);
    EXPECT_EQ(e->GetValidValue(3, kPU8), 5);
    // The third argument asks for the stored value even when it is outside the range.
    EXPECT_EQ(e->GetValidValue(3, kPU8, true), 250);
    // Out of range means the default 5 here too, not the nearest limit 200.
    EXPECT_EQ(e->GetRangedValue(3, kPU8), 5);
}

TEST_F(ElementTest, RangeDefaultAndValidateProcedures)
{
    CElement* e = E(kRules);
    // Starts at a value the procedure cannot return, so a minimum that was not written would be
    // noticed.
    int32_t minimum = -1;
    // The maximum is the return value and the minimum goes through the pointer. For channel 1
    // TestRange gives 10 + 1 = 11.
    EXPECT_EQ(e->GetRange(&minimum, kPRange, 1), 11);
    EXPECT_EQ(minimum, 5);
    // The static limits come from the table row and ignore the procedure.
    EXPECT_EQ(e->GetStaticParamMax(kPRange), 100);
    // 50 lies inside the row's 0 to 100, so the 11 read back can come only from the procedure's
    // limit.
    EXPECT_EQ(e->SetValue(1, kPRange, 50, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValue(1, kPRange), 11) << "clamped to the procedure's maximum";
    EXPECT_EQ(e->GetDefaultValue(0, kPDefault), 100) << "the procedure's 150 limited to the range";
    // This one reads the row's default, 0, without running the default procedure.
    EXPECT_EQ(e->GetIndParamDefault(kPDefault), 0);
    ASSERT_EQ(e->SetValue(0, kPValidate, 8, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValidValue(0, kPValidate), 16) << "the validate procedure's value";
    ASSERT_EQ(e->SetValue(0, kPValidate, 9, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValidValue(0, kPValidate), 9)
        << "refused by the validate procedure: stored value";
}

// ------------------------------------------------------------------------------ the checked write

TEST_F(ElementTest, CheckProcedureOutcomes)
{
    EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    CElement* e = E(kRules);
    // Initialisation marks class 1, and without this clear the test for an unmarked refused write
    // below would find that old mark.
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);

    EXPECT_EQ(e->SetValue(0, kPCheck, 13, kMaskAllClasses, 2), kMemOK)
        << "-19 is reported as success";
    EXPECT_EQ(e->GetValue(0, kPCheck), 0) << "... and nothing is stored";

    // The lock result is passed on to the caller and also announced with event 55, which carries
    // the mode, 1, and the full mask of the refused write.
    EXPECT_EQ(e->SetValue(0, kPCheck, 18, kMaskAllClasses, 1), kMemParameterLocked);
    ASSERT_EQ(recorder.ofEvent(55).size(), 1u);
    EXPECT_EQ(recorder.ofEvent(55)[0].data[0], 1u) << "event 55 carries the write's mode";
    EXPECT_EQ(recorder.ofEvent(55)[0].mask, kMaskAllClasses);

    EXPECT_EQ(e->SetValue(0, kPCheck, 3, kMaskAllClasses, 0), kMemNotAvailable);
    EXPECT_EQ(e->GetValue(0, kPCheck), 0);
    EXPECT_FALSE(e->TestChanged(0, kPCheck, 2, false)) << "a refused write marks nothing";

    EXPECT_EQ(e->SetValue(1, kPCheck, 50, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValue(1, kPCheck), 60) << "the procedure rewrote the value";

    // TestCheck changes the record's element but not its channel or parameter, so 70 goes to
    // channel 1, parameter 0 of kUnmarked. That address exists there and its range goes up to 200.
    EXPECT_EQ(e->SetValue(1, kPCheck, 70, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValue(1, kPCheck), 60) << "redirected: this element keeps its value";
    EXPECT_EQ(E(kUnmarked)->GetValue(1, kPCheck), 70) << "the element the record names took it";

    // Without rule processing the procedures do not run.
    e->SetRuleProcessing(false, true);
    EXPECT_EQ(e->SetValue(0, kPCheck, 13, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValue(0, kPCheck), 13);
}

TEST_F(ElementTest, RelatedProcedureRefusesOrWritesConsequences)
{
    CElement* e = E(kRules);
    // kPPlain has no check procedure, so the related procedure alone decides here. Its refusal is
    // reported as kMemSameParameter, and the default 5 remains.
    EXPECT_EQ(e->SetValue(0, kPPlain, 77, kMaskAllClasses, 0), kMemSameParameter);
    EXPECT_EQ(e->GetValue(0, kPPlain), 5);
    EXPECT_EQ(e->SetValue(0, kPPlain, 44, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValue(0, kPPlain), 44);
    EXPECT_EQ(E(kOddBits)->GetValue(0, 1), 44) << "the consequence the procedure wrote";
    // RunRelated hands back the value it was given, even 77, which TestRelated turns down.
    EXPECT_EQ(e->RunRelated(kRules, 0, kPPlain, 77, 0), 77);
}

// ------------------------------------------------------------------------------ change marks

class ChangeClasses : public ElementTest, public ::testing::WithParamInterface<uint32_t> { };

TEST_P(ChangeClasses, AWriteMarksOnlyTheClassesOfItsMask)
{
    const uint32_t k = GetParam();
    CElement* e = E(kKinds);
    // Marks left from initialisation would otherwise make classes 0, 1 and 3 look marked by the
    // write.
    e->ClearAllChanged(kMaskAllClasses);
    ASSERT_FALSE(e->HasChanged(1u << k));
    ASSERT_EQ(e->SetValue(4, kPS8, 9, 1u << k, 0), kMemOK);
    for (uint32_t other = 0; other < kChangeClassCount; ++other) {
        // Class 6 is missing from kKinds' mask 0x7BF, so a write for it succeeds but leaves no
        // mark. For the other classes exactly the written one is set.
        EXPECT_EQ(e->TestChanged(4, kPS8, 1u << other, false), other == k && k != 6)
            << "class " << other;
        EXPECT_EQ(e->HasChanged(1u << other), other == k && k != 6) << "class " << other;
    }
    EXPECT_FALSE(e->TestChanged(3, kPS8, 1u << k, false)) << "another channel";
    // Class 0 marks the change group: kPU16 shares kPS8's group.
    EXPECT_EQ(e->TestChanged(4, kPU16, 1u << k, false), k == 0);
    // The last argument true clears the mark after reporting it, so the next call finds nothing.
    EXPECT_EQ(e->TestChanged(4, kPS8, 1u << k, true), k != 6);
    EXPECT_FALSE(e->TestChanged(4, kPS8, 1u << k, false)) << "cleared by the test";
    EXPECT_FALSE(e->HasChanged(1u << k)) << "the class is dropped with its last mark";
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, ChangeClasses, ::testing::Range(0u, uint32_t(kChangeClassCount)));

TEST_F(ElementTest, MarkOperations)
{
    CElement* e = E(kKinds);
    // A mask of 0 names no class, which is an error for an element that has classes.
    EXPECT_EQ(e->SetAllChanged(0), kMemOutOfRange);
    EXPECT_EQ(e->ClearAllChanged(0), kMemOutOfRange);
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);
    // Mask 0x6 is classes 1 and 2; the loop then finds all 10 * 7 addresses marked for class 1.
    EXPECT_EQ(e->SetAllChanged(0x6), kMemOK);
    for (uint32_t c = 0; c < 10; ++c) {
        for (uint32_t p = 0; p < 7; ++p)
            EXPECT_TRUE(e->TestChanged(c, p, 2, false));
    }
    EXPECT_FALSE(e->HasChanged(0x8));
    EXPECT_EQ(e->ClearChanged(9, kPS32, 0x6), kMemOK);
    EXPECT_FALSE(e->TestChanged(9, kPS32, 4, false));
    // One cleared address out of 70 leaves the class marked; it is dropped only when its last mark
    // goes.
    EXPECT_TRUE(e->HasChanged(4));
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);

    // Class 0 is tested first: with only a class-0 mark, mask 0x7FF tests true.
    ASSERT_EQ(e->SetChanged(2, kPU8, 1), kMemOK);
    EXPECT_TRUE(e->TestChanged(2, kPU8, 0x7FF, false));
    // 0x7FE is the mask above without class 0, so the class-0 mark no longer counts.
    EXPECT_FALSE(e->TestChanged(2, kPU8, 0x7FE, false));
    // A mask sharing no class with the element marks nothing and succeeds.
    EXPECT_EQ(e->SetChanged(2, kPU8, 1u << 6), kMemOK);
    EXPECT_EQ(e->SetChanged(2, kPU8, 0), kMemOutOfRange);

    // A write of the checked write's own slot, not through SetValue, is not marked.
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);
    // SetValueChecked stores the value but does not mark it; marking is added by SetValue.
    ASSERT_EQ(e->SetValueChecked(1, kPU8, 99, kMaskAllClasses, 0), kMemOK);
    EXPECT_FALSE(e->HasChanged(kMaskAllClasses));
}

TEST_F(ElementTest, AnElementWithoutClassesKeepsNoMarks)
{
    CElement* e = E(kUnmarked);
    // Unlike kKinds, this element accepts a mask of 0: having no classes leads to success whatever
    // the mask.
    EXPECT_EQ(e->SetAllChanged(0), kMemOK);
    EXPECT_EQ(e->SetAllChanged(kMaskAllClasses), kMemOK);
    EXPECT_EQ(e->SetChanged(0, 0, 2), kMemOK);
    EXPECT_FALSE(e->TestChanged(0, 0, kMaskAllClasses, false));
    EXPECT_FALSE(e->HasChanged(kMaskAllClasses));
    // The value itself is still stored normally; only the marking has no effect.
    EXPECT_EQ(e->SetValue(1, 0, 9, kMaskAllClasses, 0), kMemOK);
    EXPECT_FALSE(e->HasChanged(kMaskAllClasses));
}

TEST(ElementInit, InitMarksClassesZeroOneAndThree)
{
    TestSet set;
    // Nothing is cleared here, since the marks left by building the memory are what is tested.
    // Masks 1, 2 and 8 are classes 0, 1 and 3.
    BuiltMemory built(&set.set);
    CElement* e = built.element(kKinds);
    EXPECT_TRUE(e->HasChanged(1));
    EXPECT_TRUE(e->HasChanged(2));
    EXPECT_TRUE(e->HasChanged(8));
    EXPECT_FALSE(e->HasChanged(4));
    EXPECT_FALSE(e->HasChanged(16));
}

// ------------------------------------------------------------------------------ events

TEST_F(ElementTest, EventsReachTheCallbacksOfTheirClasses)
{
    EventRecorder recorder;
    // The two callbacks listen to separate classes. The write below uses 0x12, classes 1 and 4, so
    // the one registered for class 9 must stay silent.
    memory().RegisterCallback(kMaskConsole, EventRecorder::Callback);
    memory().RegisterCallback(1u << 9, EventRecorder::SecondCallback);
    CElement* e = E(kKinds);
    ASSERT_EQ(e->SetValue(6, kPS16, -77, 0x12, 0), kMemOK);

    // Event 28 reports the stored value, and its data is value, element, parameter and channel. It
    // carries the mask exactly as the writer gave it.
    const auto stored = recorder.ofEvent(28);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].memory, &memory());
    EXPECT_EQ(int32_t(stored[0].data[0]), -77);
    EXPECT_EQ(stored[0].data[1], kKinds);
    EXPECT_EQ(stored[0].data[2], kPS16);
    EXPECT_EQ(stored[0].data[3], 6u);
    EXPECT_EQ(stored[0].mask, 0x12u);
    const auto marked = recorder.ofEvent(27);
    ASSERT_EQ(marked.size(), 1u);
    // Event 27 has the marked classes as its first word: the write's mask reduced to the classes
    // the element has. Here 0x12 & 0x7BF is still 0x12.
    EXPECT_EQ(marked[0].data[0], 0x12u & 0x7BFu);
    EXPECT_EQ(marked[0].data[1], kKinds);
    EXPECT_EQ(marked[0].data[2], kPS16);
    EXPECT_EQ(marked[0].data[3], 6u);
    EXPECT_EQ(recorder.secondCalls(), 0u) << "a callback of other classes hears nothing";

    // Suppressed notifications send nothing; switching rule processing sends event 32.
    recorder.clear();
    e->SuppressNotify(true);
    // A new value is needed, as repeating -77 would be refused and send no event anyway.
    ASSERT_EQ(e->SetValue(6, kPS16, -78, 0x12, 0), kMemOK);
    EXPECT_TRUE(recorder.events().empty());
    e->SuppressNotify(false);
    // Suppression must be lifted first for event 32 to be heard. Its data word is the new state, 0
    // for off.
    e->SetRuleProcessing(false, true);
    ASSERT_EQ(recorder.ofEvent(32).size(), 1u);
    EXPECT_EQ(recorder.ofEvent(32)[0].data[0], 0u);
    EXPECT_EQ(recorder.ofEvent(32)[0].mask, kMaskAllClasses);
}

TEST_F(ElementTest, ChannelBytesCopyRunsWithEventsAndMarks)
{
    EventRecorder recorder;
    memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback);
    CElement* e = E(kKinds);
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);
    // Two big-endian words for channel 2: the letters become the u32 0x4B69636B, and 0, 0, 0, 5
    // becomes the s32 5.
    const uint8_t bytes[] = { 'K', 'i', 'c', 'k', 0, 0, 0, 5 };
    ASSERT_EQ(e->SetChannelBytes(2, kPU32, kPS32, bytes, 0x2, 0), kMemOK);
    EXPECT_EQ(uint32_t(e->GetValue(2, kPU32)), 0x4B69636Bu);
    EXPECT_EQ(e->GetValue(2, kPS32), 5);
    // One event per parameter of the run, not one for the whole copy.
    EXPECT_EQ(recorder.ofEvent(28).size(), 2u);
    EXPECT_TRUE(e->TestChanged(2, kPU32, 2, false));
    // One byte more than the run: GetChannelBytes ends the copied bytes with a zero so that they
    // can be used as text.
    uint8_t back[9];
    ASSERT_EQ(e->GetChannelBytes(2, kPU32, kPS32, back), kMemOK);
    EXPECT_EQ(std::memcmp(back, bytes, 8), 0);
    EXPECT_EQ(back[8], 0);
    recorder.clear();
    // Unlike SetValue, an unchanged run answers kMemOK and not kMemSameParameter; only the missing
    // events show that nothing was copied.
    ASSERT_EQ(e->SetChannelBytes(2, kPU32, kPS32, bytes, 0x2, 0), kMemOK);
    EXPECT_TRUE(recorder.ofEvent(28).empty()) << "equal bytes are not copied again";
}

// ------------------------------------------------------------------------------ arrays

TEST_F(ElementTest, ParamArraysRoundTripInNativeOrder)
{
    CElement* e = E(kKinds);
    // The alignment matters twice: arrays at an odd address are refused, and the back + 1 byte
    // case further down has to be certainly misaligned.
    alignas(4) int16_t values[10];
    for (int16_t i = 0; i < 10; ++i)
        values[i] = int16_t(i * 30 - 150);
    ASSERT_EQ(e->SetParamArray(kPS16, sizeof(values), values, kMaskAllClasses), kMemOK);
    alignas(4) int16_t back[10] = {};
    ASSERT_EQ(e->GetParamArray(kPS16, sizeof(back), back), kMemOK);
    EXPECT_EQ(std::memcmp(values, back, sizeof(values)), 0);
    // The array is in the processor's byte order but memory keeps big-endian: channel 0 holds
    // -150, and 65536 - 150 is FF6A.
    EXPECT_EQ(Stored(kKinds, kPS16, 0), "FF6A");

    const uint8_t bits[2] = { 0x05, 0x02 }; // channels 0, 2 and 9
    ASSERT_EQ(e->SetParamArray(kPBit, 2, bits, kMaskAllClasses), kMemOK);
    EXPECT_EQ(e->GetValue(2, kPBit), 1);
    EXPECT_EQ(e->GetValue(9, kPBit), 1);
    EXPECT_EQ(e->GetValue(8, kPBit), 0);

    // One byte short of the 20 that ten 16-bit values need.
    EXPECT_EQ(e->SetParamArray(kPS16, sizeof(values) - 1, values, 0), kMemNotEnoughBuffer);
    // 64 bytes are more than the 40 required, so the refusal comes from the odd address and not
    // from the size.
    EXPECT_EQ(
        e->SetParamArray(kPU32, 64, reinterpret_cast<uint8_t*>(back) + 1, 0), kMemNotAvailable);
    EXPECT_EQ(e->GetParamArray(7, 64, back), kMemOutOfRange);
    EXPECT_EQ(e->CopyParamBuffer(kPS16, back, 19), kMemNotEnoughBuffer);
}

// ------------------------------------------------------------------------------ void elements, bad
// arguments

TEST_F(ElementTest, VoidElementsReadZeroAndStoreNothing)
{
    CElement* e = E(kVoidElement);
    EXPECT_TRUE(e->IsVoid());
    EXPECT_EQ(e->GetValueBytes(), 0u);
    for (uint32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(e->GetValue(c, 0), 0);
        EXPECT_EQ(e->GetValidValue(c, 1), 0);
    }
    EXPECT_EQ(e->GetStaticParamMax(1), 1023) << "void elements keep their ranges";
    // The indexes are valid, so the answer is kMemNotAvailable: the element has no storage.
    // kMemOutOfRange is kept for bad indexes.
    EXPECT_EQ(e->SetValue(0, 1, 500, kMaskAllClasses, 0), kMemNotAvailable);
    EXPECT_EQ(e->StoreValue(0, 0, 1, 0), kMemNotAvailable);
    uint8_t zeros[8];
    // Filled with a nonzero pattern so that the zero read below proves the call wrote to the
    // buffer.
    std::memset(zeros, 0xAA, sizeof(zeros));
    EXPECT_EQ(e->GetParamArray(0, sizeof(zeros), zeros), kMemOK);
    EXPECT_EQ(zeros[0], 0);
    EXPECT_EQ(e->SetParamArray(0, sizeof(zeros), zeros, 0), kMemNotAvailable);
}

TEST_F(ElementTest, BadIndexesGiveErrorCodes)
{
    CElement* e = E(kKinds);
    // 10 is the first channel past the end; the huge ones catch index arithmetic that overflows or
    // compares as signed before the bounds are checked.
    const uint32_t badChannels[] = { 10, 11, 0x7FFFFFFF, 0xFFFFFFFF };
    for (uint32_t c : badChannels) {
        EXPECT_EQ(e->SetValue(c, kPU8, 1, kMaskAllClasses, 0), kMemOutOfRange);
        EXPECT_EQ(e->SetValueChecked(c, kPU8, 1, kMaskAllClasses, 0), kMemOutOfRange);
        EXPECT_EQ(e->StoreValue(c, kPU8, 1, 0), kMemOutOfRange);
        EXPECT_EQ(e->GetValue(c, kPU8), 0);
        EXPECT_EQ(e->SetChanged(c, kPU8, 2), kMemOutOfRange);
        EXPECT_EQ(e->MarkChanged(c, kPU8, 2), kMemOutOfRange);
        EXPECT_EQ(e->ClearChanged(c, kPU8, 2), kMemOutOfRange);
        EXPECT_FALSE(e->TestChanged(c, kPU8, 2, true));
        EXPECT_FALSE(e->TestRecallMark(c, kPU8));
        uint8_t bytes[8] = {};
        EXPECT_EQ(e->GetChannelBytes(c, kPU32, kPU32, bytes), kMemOutOfRange);
        EXPECT_EQ(e->SetChannelBytes(c, kPU32, kPU32, bytes, 2, 0), kMemOutOfRange);
        uint32_t offset, size, bit;
        EXPECT_EQ(e->GetValueLocation(c, kPU8, &offset, &size, &bit), kMemOutOfRange);
        EXPECT_EQ(e->SetRawValue(kKinds, c, kPU8, 1, 2), kMemOutOfRange);
        // Raw mode skips the range clamp, never the indexes.
        e->SetRawMode(true);
        EXPECT_EQ(e->SetValueChecked(c, kPU8, 1, 0, 2), kMemOutOfRange);
        EXPECT_EQ(e->SetChanged(c, kPU8, 2), kMemOutOfRange);
        // Switched off again so that the next channel's calls run in the ordinary mode.
        e->SetRawMode(false);
    }
    const uint32_t badParams[] = { 7, 88, 0xFFFF, 0xFFFFFFFF };
    for (uint32_t p : badParams) {
        EXPECT_EQ(e->SetValue(0, p, 1, kMaskAllClasses, 0), kMemOutOfRange);
        EXPECT_EQ(e->GetValidValue(0, p), 0);
        EXPECT_EQ(e->GetStaticParamMin(p), 0);
        EXPECT_EQ(e->GetDefaultValue(0, p), 0);
        EXPECT_EQ(e->GetParamBytes(p, 4), 0u);
        EXPECT_EQ(e->SetChannelBytes(0, 0, p, reinterpret_cast<const uint8_t*>("abcdefgh"), 2, 0),
            kMemOutOfRange);
    }
    // 5 is the first index past the test set's elements.
    const uint32_t badElements[] = { 5, 530, 0xFFFFFFFF };
    for (uint32_t element : badElements) {
        EXPECT_EQ(memory().GetElement(element), nullptr);
        EXPECT_EQ(e->SetRawValue(element, 0, 0, 1, 2), kMemOutOfRange);
    }
    // Both parameters exist, but kPS32 is 6 and kPU32 is 5, so the run is backwards and is refused
    // rather than treated as empty.
    EXPECT_EQ(
        e->SetChannelBytes(0, kPS32, kPU32, reinterpret_cast<const uint8_t*>("abcdefgh"), 2, 0),
        kMemOutOfRange)
        << "first after last";
}

// ------------------------------------------------------------------------------ clients and recall
// marks

TEST_F(ElementTest, RecallMarksExistInTheSceneAreaOnly)
{
    CElement* scene = E(kOddBits);
    scene->SetRecallMark(8, 1, true);
    EXPECT_TRUE(scene->TestRecallMark(8, 1));
    // The neighbouring parameter of the same channel shows that a single mark was set.
    EXPECT_FALSE(scene->TestRecallMark(8, 0));
    scene->SetAllRecallMarks(true);
    EXPECT_TRUE(scene->TestRecallMark(0, 0));
    scene->SetAllRecallMarks(false);
    EXPECT_FALSE(scene->TestRecallMark(8, 1));
    CElement* backup = E(kRules);
    // Setting a mark outside the scene area is ignored without an error, and the test that follows
    // reads false.
    backup->SetRecallMark(0, 0, true);
    EXPECT_FALSE(backup->TestRecallMark(0, 0));
}

// A span of marks of one channel or of every channel: the input EQ's 23 parameters hold whole
// bytes inside one channel's span, the direct out's 3 have the channels' rows straddle bytes.
TEST(RecallMarkSpans, ASpanChangesExactlyItsParametersOfItsChannels)
{
    BuiltMemory built;
    // A marker of this test alone: it selects SetRecallMarksOfEveryChannel and is not passed to
    // SetRecallMarks as a channel.
    constexpr uint32_t kEvery = 0xFFFFFFFF;
    struct Span {
        uint32_t channel, first, last;
    };
    // Besides ordinary spans there are ones whose last parameter lies beyond the element, which
    // are cut at its end, and ones that must change nothing: first after last, first beyond the
    // element, and a channel that does not exist.
    const Span spans[]
        = { { 0, 0, 0 }, { 1, 0, 6 }, { 1, 1, 5 }, { 2, 3, 17 }, { 3, 0, 0xFFFFFFFF }, { 4, 9, 30 },
              { 5, 6, 6 }, { 6, 5, 4 }, { 7, 0xFFFFFFF0, 0xFFFFFFFF }, { 0xFFFF, 0, 3 },
              { kEvery, 0, 0xFFFFFFFF }, { kEvery, 1, 1 }, { kEvery, 2, 20 }, { kEvery, 5, 4 } };
    for (CElement* e : { built.element(kInputEQ), built.element(kInputDirectOut) }) {
        ASSERT_TRUE(e->IsSceneArea());
        const uint32_t params = e->GetParamCount();
        for (const Span& span : spans) {
            for (const bool on : { true, false }) {
                // All marks start in the opposite state, so a mark missed inside the span and one
                // changed outside it both show up.
                e->SetAllRecallMarks(!on);
                if (span.channel == kEvery)
                    e->SetRecallMarksOfEveryChannel(span.first, span.last, on);
                else
                    e->SetRecallMarks(span.channel, span.first, span.last, on);
                for (uint32_t c = 0; c < e->GetChannelCount(); ++c) {
                    for (uint32_t p = 0; p < params; ++p) {
                        // The expected result is worked out mark by mark, independent of how the
                        // spans are written. As p stops at the parameter count, 0 to 6 on the
                        // direct out's three parameters means all of them.
                        const bool inside = (span.channel == kEvery || c == span.channel)
                            && p >= span.first && p <= span.last;
                        ASSERT_EQ(e->TestRecallMark(c, p), inside ? on : !on)
                            << "element " << e->GetIndex() << " of " << params
                            << " parameters, span " << span.channel << ":" << span.first << "-"
                            << span.last << ", mark " << c << "/" << p;
                    }
                }
            }
        }
    }
}

TEST_F(ElementTest, ValueLocationsCountFromTheMainSceneBase)
{
    CElement* e = E(kKinds);
    uint32_t offset, size, bit;
    // kKinds is the first scene element and its bits come first: channel 9 is byte 1, bit 1. The
    // size of 0 tells the caller to use the bit number.
    ASSERT_EQ(e->GetValueLocation(9, kPBit, &offset, &size, &bit), kMemOK);
    EXPECT_EQ(offset, 1u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(bit, 1u);
    ASSERT_EQ(e->GetValueLocation(0, kPU8, &offset, &size, &bit), kMemOK);
    EXPECT_EQ(offset, 2u);
    ASSERT_EQ(e->GetValueLocation(1, kPU16, &offset, &size, &bit), kMemOK);
    // 2 bytes of bits, 10 of u8 and 10 of s8 come before kPU16, and channel 0 takes 2 more: offset
    // 24.
    EXPECT_EQ(offset, 2u + 10 + 10 + 2);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(e->GetMainBase() + offset, memory().GetPoolBase(kCategoryScene) + offset);
    // Offsets count from the scene base, so an element of the backup area has none.
    EXPECT_EQ(E(kRules)->GetValueLocation(0, 0, &offset, &size, &bit), kMemOutOfRange);
}

TEST_F(ElementTest, AClientBaseElsewhereReadsAndWritesAnotherCopy)
{
    CElement* e = E(kKinds);
    const uint32_t bytes = memory().GetPoolUsage(kCategoryScene);
    // A full copy of the scene pool, as the element finds its values at the same offsets from
    // whichever base it is given. The copy must live as long as the base points into it.
    std::vector<uint8_t> copy(
        memory().GetPoolBase(kCategoryScene), memory().GetPoolBase(kCategoryScene) + bytes);
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);
    // From here on reads and writes of this element go to the copy, until the main base is set
    // again below.
    e->SetClientBase(copy.data(), false);
    EXPECT_FALSE(e->IsMainClient());
    ASSERT_EQ(e->SetValue(3, kPU16, 321, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(e->GetValue(3, kPU16), 321);
    EXPECT_FALSE(e->HasChanged(kMaskAllClasses))
        << "a client away from the main base marks nothing";
    // Setup and backup elements are never relocated.
    ASSERT_EQ(E(kUnmarked)->SetValue(0, 0, 17, 0, 0), kMemOK);
    e->SetClientBase(e->GetMainBase(), false);
    EXPECT_EQ(e->GetValue(3, kPU16), 0) << "the memory itself is unchanged";
    EXPECT_EQ(E(kUnmarked)->GetValue(0, 0), 17);
    uint32_t offset, size, bit;
    ASSERT_EQ(e->GetValueLocation(3, kPU16, &offset, &size, &bit), kMemOK);
    // Shows where the write went: 321 is 0x0141, stored as 01 41 at offset 2 + 10 + 10 + 6 = 28 of
    // the copy.
    EXPECT_EQ((copy[offset] << 8) | copy[offset + 1], 321);
    EXPECT_EQ(e->SetClientBaseToSceneEntry(1), kMemNotAvailable) << "no scene library to point at";
}

// ------------------------------------------------------------------------------ the built-in set

TEST(BuiltInElements, SceneWritesMarkTheSceneEdited)
{
    BuiltMemory built;
    CElement* library = built.element(kBackupLibrary);
    // The flag has to start at 0, and the two writes that leave it alone come before the fader
    // write, because once it is 1 they could no longer prove anything.
    ASSERT_EQ(library->GetValue(0, kLibEditFlag), 0);
    ASSERT_EQ(built.element(kSceneComment)->SetValue(0, 0, 0x41424344, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(library->GetValue(0, kLibEditFlag), 0) << "the comment is exempt";
    ASSERT_EQ(built.element(kSetupPairMode)->SetValue(0, 0, 1, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(library->GetValue(0, kLibEditFlag), 0) << "setup values never mark the scene";
    ASSERT_EQ(built.element(kInputFader)->SetValue(5, kFader, 823, kMaskAllClasses, 0), kMemOK);
    EXPECT_EQ(library->GetValue(0, kLibEditFlag), 1);
    // The flag is itself written with change marks, so listeners of class 1 learn that the scene
    // was edited.
    EXPECT_TRUE(library->TestChanged(0, kLibEditFlag, 2, false));
}

TEST(BuiltInElements, TextRunsOfANameAndItsWords)
{
    BuiltMemory built;
    CElement* names = built.element(kNameInputChannel);
    ASSERT_EQ(names->GetChannelCount(), 64u);
    // Channel 63 is the last of 64. Eight characters fill two 4-byte parameters exactly, with no
    // room for a terminator in memory.
    ASSERT_EQ(names->SetChannelBytes(63, kNameShort1, kNameShort2,
                  reinterpret_cast<const uint8_t*>("Kick In "), kMaskAllClasses, 0),
        kMemOK);
    EXPECT_EQ(uint32_t(names->GetValidValue(63, kNameShort1)), 0x4B69636Bu);
    char back[9];
    ASSERT_EQ(
        names->GetChannelBytes(63, kNameShort1, kNameShort2, reinterpret_cast<uint8_t*>(back)),
        kMemOK);
    // The ninth byte is the zero added by GetChannelBytes, without which this comparison would run
    // past the text.
    EXPECT_STREQ(back, "Kick In ");
}

// The marked addresses of a large element, found through its summary of marked words: in
// channel order, across word boundaries and classes, gone once cleared, all after a mark of all.
TEST(BuiltInElements, NextChangedFindsEveryMarkedAddressInChannelOrder)
{
    BuiltMemory built;
    CElement* e = built.element(kInputToMix);
    const uint32_t params = e->GetParamCount();
    const uint32_t channels = e->GetChannelCount();
    ASSERT_GT(params * channels, 2000u) << "an element of many 64-bit words";
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);
    // Collects all marked addresses for a mask. NextChanged takes channel and parameter as the
    // place to start and overwrites them with what it found, including the start itself, so the
    // loop has to step one address on before the next call or it would find the same mark forever.
    // After the last parameter it wraps to the next channel.
    const auto all = [&](uint32_t mask) {
        std::vector<std::pair<uint32_t, uint32_t>> found;
        uint32_t channel = 0, parameter = 0;
        while (e->NextChanged(mask, channel, parameter)) {
            found.emplace_back(channel, parameter);
            if (++parameter == params) {
                parameter = 0;
                ++channel;
            }
        }
        return found;
    };
    EXPECT_TRUE(all(kMaskAllClasses).empty());

    // Addresses at the first bit, at both sides of a 64-bit word, far apart, and the last.
    const uint32_t bits[] = { 0, 63, 64, 1000, 1001, params * channels - 1 };
    std::vector<std::pair<uint32_t, uint32_t>> marked;
    for (uint32_t bit : bits) {
        marked.emplace_back(bit / params, bit % params);
        // Address 64, entry 2 of marked, gets a different class from the rest, so a search by one
        // mask must skip marks of the other.
        const uint32_t mask = bit == 64 ? kMaskConsole : kMaskObservers;
        ASSERT_EQ(e->SetChanged(bit / params, bit % params, mask), kMemOK);
    }
    // The list matches because the addresses were marked in ascending order, which is channel
    // order; the search merges both classes into one sequence.
    EXPECT_EQ(all(kMaskObservers | kMaskConsole), marked);
    EXPECT_EQ(all(kMaskConsole), (std::vector<std::pair<uint32_t, uint32_t>> { marked[2] }));

    // Clears the observer marks one by one. Entry 2 has just the console mark, which this mask
    // leaves in place.
    for (const auto& [channel, parameter] : marked)
        e->TestChanged(channel, parameter, kMaskObservers, true);
    EXPECT_FALSE(e->HasChanged(kMaskObservers)) << "the class is dropped with its last mark";
    EXPECT_EQ(all(kMaskObservers | kMaskConsole),
        (std::vector<std::pair<uint32_t, uint32_t>> { marked[2] }));

    ASSERT_EQ(e->SetAllChanged(kMaskObservers), kMemOK);
    // The total also shows that no address past the last one is reported, although the last 64-bit
    // word may be only partly used.
    EXPECT_EQ(all(kMaskObservers).size(), size_t(params * channels));
    ASSERT_EQ(e->ClearAllChanged(kMaskAllClasses), kMemOK);
    EXPECT_TRUE(all(kMaskAllClasses).empty());
    EXPECT_FALSE(e->HasChanged(kMaskAllClasses));
}

} // namespace
