// The effect model: addresses of control positions, the effect slots, the dependent rules of a
// write and the surround geometry.
#include "CEffectDisp.h"
#include "ConsoleTestSupport.h"
#include "PluvoCMixerMemory.h"
#include "TestSupport.h"
#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_lib_base.h"

#include <cmath>

using namespace zt4r::test;

namespace {

class Effects : public ::testing::Test {
protected:
    Effects()
    {
        api()->MAPI_associate(nullptr, &m_prefs, 0, nullptr);
        api()->MAPI_memAPITask(nullptr); // local writes sweep at once
    }
    IMemAPI* api() const { return m_holder.api(); }
    IMemAPIxtnd* xtnd() const { return m_holder.xtnd(); }
    int value(short e, short p, short ch) const
    {
        return api()->MAPI_getValue(e, p, ch, 0, nullptr);
    }
    PluvoCMixerMemory* memory() const { return m_holder.model()->mixerMemory(); }
    CElement** elements() const { return memory()->GetElements(); }
    // Values the console or a file brings, past the write rules.
    void raw(int e, int p, int ch, int v)
    {
        elements()[e]->WriteValueDirect(uint32_t(ch), uint32_t(p), v);
    }

    MapPrefs m_prefs;
    ModelHolder m_holder;
};

TEST(EffectAddresses, PositionsMapToParametersAndSpecialControls)
{
    struct Case {
        int type;
        unsigned position;
        int result;
        int element, parameter;
    } cases[] = {
        { 0, 0, 1, kEffect, kEffectParam2 }, // the reverbs' first control edits parameter index 1
        { 0, 66, 0, kEffect, kEffectReserved }, // no tempo control without a tempo group
        { 7, 66, 1, kEffect, kEffectBPM },
        { 41, 69, 256, kEffect, kEffectReserved },
        { 0, 40, 0, kEffect, kEffectReserved },
        { 70, 0, 2, kEffect, kEffectReserved },
    };
    for (const Case& c : cases) {
        EffectAddress a;
        EXPECT_EQ(EffectPositionToAddress(c.type, c.position, &a), c.result)
            << c.type << "/" << c.position;
        EXPECT_EQ(a.element, c.element);
        EXPECT_EQ(a.parameter, c.parameter);
    }
    uint8_t first = 0, second = 0;
    EXPECT_EQ(EffectAddressToPosition(41, { kEffect, kEffectParam6 }, &first, &second), 1);
    // The freeze points' second halves: the [SAMPLE] controls of the parameter seven after.
    EffectAddress sample;
    EXPECT_EQ(EffectPositionToAddress(41, second, &sample), 1);
    EXPECT_EQ(sample.parameter, kEffectParam6 + 7);
    EXPECT_EQ(EffectPairFirstPosition(41, second), first);
}

TEST(EffectGeometry, AngleOfFollowsTheBearingInEveryOctant)
{
    EXPECT_EQ(CEffectDisp::AngleOf(1, 0), 90);
    EXPECT_EQ(CEffectDisp::AngleOf(0, -5), 180);
    EXPECT_EQ(CEffectDisp::AngleOf(-1, 200), 360);
    for (int x = -60; x <= 60; x += 7)
        for (int y = -60; y <= 60; y += 5) {
            if (x == 0)
                continue;
            double expected = std::atan2(double(x), double(y)) * 180 / M_PI;
            if (expected < 0)
                expected += 360;
            EXPECT_NEAR(CEffectDisp::AngleOf(x, y) % 360, std::fmod(expected, 360), 1.01)
                << x << "," << y;
        }
}

TEST(EffectGeometry, CubeRootsAgreeWithTheLibrary)
{
    for (double x : { 1e-6, 0.5, 1.0, 2.0, 27.0, -8.0, 1234.5, -1e9 })
        EXPECT_NEAR(
            CEffectDisp::CubeRoot(x), std::cbrt(x), 1e-6 * std::max(1.0, std::fabs(std::cbrt(x))))
            << x;
    EXPECT_EQ(CEffectDisp::CubeRoot(0), 0);
}

TEST(EffectGeometry, FrameLimitsStopAtFrameZero)
{
    EffectBlock b;
    b.type = 63;
    b.values[17] = 1000; // F1 = 1000, far below the 720000 window
    b.values[18] = 0x1FFF;
    b.values[19] = 0x3FFF; // F2 at the top
    CEffectDisp::DopplerFrameLimits(18, &b);
    const uint32_t f2 = (b.values[18] & 0x1FFF) << 14 | b.values[19];
    EXPECT_EQ(f2, 1000u + 720000u);
}

TEST(EffectGeometry, RotationSnapsToItsStep)
{
    CEffectDisp display;
    for (auto [angle, snapped] : { std::pair { 200, 180 }, { 337, 315 }, { 338, 0 } }) {
        EffectBlock b;
        b.type = 64;
        b.values[0] = uint32_t(angle);
        b.values[1] = 7; // 45 degrees
        display.RotationRule(0, &b);
        EXPECT_EQ(b.values[0], uint32_t(snapped)) << angle;
    }
    EffectBlock raw;
    raw.type = 64;
    raw.values[0] = 100;
    raw.values[1] = 200; // a raw step index beyond the table
    display.RotationRule(1, &raw);
    EXPECT_EQ(raw.values[0], 120u);
}

TEST(EffectText, FormatsOfTheValueText)
{
    CEffectDisp display; // detached: the middle sampling frequency
    char text[9];
    EffectBlock b;
    b.type = 7; // mono delay: delay time index 0, 0.1 ms, "ms"
    b.values[0] = 123;
    EXPECT_EQ(display.ValueTextOf(0, b, text), CEffectDisp::kOk);
    EXPECT_STREQ(text, "  12.3ms");
    b.type = 0; // reverb: index 1 is the reverb time from value table 0
    b.values[1] = 83;
    display.ValueTextOf(1, b, text);
    EXPECT_STREQ(text, "  99.0 s");
    b.values[1] = 1000; // raw beyond the count is shown at the count
    display.ValueTextOf(1, b, text);
    EXPECT_STREQ(text, "  99.0 s");
    b.values[10] = 0; // gate level list 1: 0 is OFF
    display.ValueTextOf(10, b, text);
    EXPECT_STREQ(text, "   OFFdB");
}

TEST_F(Effects, TypeNamesAndListPositions)
{
    LONG err = -1;
    int io = 0;
    EXPECT_EQ(xtnd()->MAPI_effectTypeFromName("FREEZE", &io, &err), 41);
    EXPECT_EQ(io, 37);
    EXPECT_EQ(xtnd()->MAPI_effectTypeFromName("freeze", nullptr, &err), -1);
    io = 58;
    EXPECT_EQ(xtnd()->MAPI_effectTypeFromName(nullptr, &io, &err), 45);
    io = 62;
    EXPECT_EQ(xtnd()->MAPI_effectTypeFromName(nullptr, &io, &err), 54);
    QString text;
    EXPECT_EQ(xtnd()->MAPI_effectIOText(&text, 70), LONG(0x80004005));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(xtnd()->MAPI_effectIOText(nullptr, 0), LONG(0x80004005));
    xtnd()->MAPI_effectTypeName(&text, 41);
    EXPECT_EQ(text, QStringLiteral("FREEZE          "));
}

TEST_F(Effects, RackInfoRefusesAUnitOutsideTheRack)
{
    unsigned position = 0;
    unsigned short element = 0, parameter = 0;
    EXPECT_EQ(
        xtnd()->MAPI_rackEffectInfo(nullptr, &position, nullptr, &element, &parameter, 4, nullptr),
        LONG(0x80004005));
    EXPECT_EQ(
        xtnd()->MAPI_rackEffectInfo(nullptr, &position, nullptr, &element, &parameter, 0, nullptr),
        0);
    EXPECT_EQ(element, kEffect);
    EXPECT_EQ(parameter, kEffectParam2);
    EXPECT_EQ(position, 1u);
}

TEST_F(Effects, CrossoverRaisesTheHighOne)
{
    ASSERT_EQ(api()->MAPI_setValue(kEffect, kEffectType, 0, 49, 2047, 0), 0);
    api()->MAPI_setValue(kEffect, kEffectParam22, 0, 40, 2047, 0); // high crossover (index 21)
    api()->MAPI_setValue(kEffect, kEffectParam21, 0, 60, 2047, 0); // low crossover above it
    EXPECT_EQ(value(kEffect, kEffectParam21, 0), 60);
    EXPECT_EQ(value(kEffect, kEffectParam22, 0), 60);
}

TEST_F(Effects, PresetsRecallAsFixedPointsOfTheirRules)
{
    CLibraryBase* library = memory()->GetLibraries()[9];
    for (int entry = 1; entry <= 57; ++entry) {
        ASSERT_EQ(xtnd()->MAPI_recallEffect(entry, 0), 0) << entry;
        const int type = value(kEffect, kEffectType, 0);
        for (int k = 0; k < 32; ++k) {
            int32_t stored = 0;
            ASSERT_EQ(library->GetEntryValue(
                          uint32_t(entry), kEffect, 0, uint32_t(kEffectParam1 + k), &stored),
                0);
            EXPECT_EQ(value(kEffect, short(kEffectParam1 + k), 0), stored)
                << "preset " << entry << " type " << type << " index " << k;
        }
    }
    EXPECT_EQ(xtnd()->MAPI_recallEffect(400, 0), LONG(0x80004005));
}

// Each effect type takes its defaults wherever an effect gets them: the power-on units, the
// type rule (a type chosen or mounted), the type's factory preset, the display's default, the
// memory's default procedure and a control's reset (the model's default value). Each default is
// a fixed point of its type's rules: storing it over another value gives the defaults back.
TEST_F(Effects, EveryTypeTakesItsDefaultsEverywhere)
{
    CEffectDisp* display = memory()->effectDisplay();
    CLibraryBase* library = memory()->GetLibraries()[9];
    const auto defaults = [](int type) { return EffectTables::kDefaults[type]; };
    for (short unit = 0; unit < CEffectDisp::kUnits; ++unit)
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(uint32_t(value(kEffect, short(kEffectParam1 + k), unit)), defaults(0)[k])
                << "power-on unit " << unit << " index " << k;
    constexpr short kUnit = 0;
    for (int type = 67; type >= 0; --type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The console takes the surround and 5.1 types from files and dumps only, past the
        // type rule: those come with their values.
        const bool chosen = api()->MAPI_setValue(kEffect, kEffectType, kUnit, type, 2047, 0) == 0;
        if (!chosen) {
            raw(kEffect, kEffectType, kUnit, type);
            for (int k = 0; k < 32; ++k)
                raw(kEffect, kEffectParam1 + k, kUnit, int(defaults(type)[k]));
        }
        const int entry = CEffectDisp::PresetEntryOf(type);
        EXPECT_EQ(chosen, entry > 0) << "a type that can be chosen has a preset";
        for (int k = 0; k < 32; ++k) {
            const short p = short(kEffectParam1 + k);
            const int32_t d = int32_t(defaults(type)[k]);
            EXPECT_EQ(value(kEffect, p, kUnit), d) << "the type rule, index " << k;
            EXPECT_EQ(elements()[kEffect]->GetDefaultValue(kUnit, p), d) << "index " << k;
            int32_t preset = -1;
            if (entry > 0) {
                ASSERT_EQ(
                    library->GetEntryValue(uint32_t(entry), kEffect, 0, uint32_t(p), &preset), 0);
                EXPECT_EQ(preset, d) << "preset " << entry << " index " << k;
            }
            if (EffectTables::kParamPosition[type][k] != EffectTables::kNone) {
                EXPECT_EQ(api()->MAPI_getDefaultValue(kEffect, p, kUnit, false, nullptr), d)
                    << "the reset of index " << k;
            }
        }
        for (unsigned position = 0; position < 32; ++position) {
            EffectControlInfo info;
            if (display->Query(kUnit, position, &info,
                    CEffectDisp::kQueryValue | CEffectDisp::kQueryDefault
                        | CEffectDisp::kQueryInUse)
                    == CEffectDisp::kOk
                && info.inUse) {
                EXPECT_EQ(info.defaultValue, info.value) << "position " << position;
            }
        }
        // The display writes past the model's interface: under the model lock, as the model's
        // own callers do, so that the sweep of marks does not run beside it.
        api()->MAPI_lock(true);
        EffectBlock start;
        display->ReadState(kUnit, &start);
        for (int k = 0; k < EffectTables::kTypes[type].params; ++k) {
            uint32_t maximum = 0;
            if (display->MaximumOf(type, k, &maximum) != CEffectDisp::kOk
                || EffectTables::kLayout[EffectTables::kTypes[type].group][k] == 142)
                continue; // no kind, or an image of another index's value
            EffectBlock block = start;
            block.values[k] = block.values[k] > 0 ? block.values[k] - 1 : 1;
            display->ApplyValue(kUnit, k, start.values[k], &block, 0);
            for (int i = 0; i < 32; ++i)
                EXPECT_EQ(block.values[i], defaults(type)[i])
                    << "index " << i << " after storing the default of index " << k;
        }
        api()->MAPI_lock(false);
    }
}

TEST_F(Effects, DefaultsComeFromThePresetOfTheType)
{
    CEffectDisp* display = memory()->effectDisplay();
    uint32_t v = 1;
    EXPECT_EQ(display->DefaultOf(0, 1, &v), CEffectDisp::kOk);
    EXPECT_EQ(v, 26u); // the reverb time of preset 1
    EXPECT_EQ(display->DefaultOf(44, 0, &v), CEffectDisp::kOk);
    EXPECT_EQ(v, 26u); // no preset: the type's own 2.9 s, not the type-0 image of entry 0 (20 ms)
    api()->MAPI_setValue(kEffect, kEffectType, 1, 0, 2047, 0);
    EXPECT_EQ(elements()[kEffect]->GetDefaultValue(1, kEffectParam2), 26); // one rule in the memory
    LONG err = -1;
    EXPECT_EQ(api()->MAPI_getDefaultValue(kEffect, kEffectParam2, 1, false, &err), 26);
    EXPECT_EQ(api()->MAPI_getMaxValue(kEffect, kEffectParam2, 1, &err), 83);
}

TEST_F(Effects, AnIncomingParameterWithoutPositionIsRefused)
{
    api()->MAPI_setValue(kEffect, kEffectType, 0, 0, 2047, 0);
    EXPECT_EQ(xtnd()->MAPI_setValueAndAlert(kEffect, kEffectParam20, 0, 5, 2031), -108);
    EXPECT_EQ(xtnd()->MAPI_setValueAndAlert(kEffect, kEffectParam2, 0, 40, 2031), 0);
    EXPECT_EQ(value(kEffect, kEffectParam2, 0), 40);
}

TEST_F(Effects, ValueTextOfEffectParameters)
{
    api()->MAPI_setValue(kEffect, kEffectType, 0, 0, 2047, 0);
    api()->MAPI_setValue(kEffect, kEffectParam2, 0, 83, 2047, 0);
    QString text;
    EXPECT_EQ(api()->MAPI_valueToText(0, 0, &text, nullptr, 0, 0, kEffect, kEffectParam2), 0);
    EXPECT_EQ(text, QStringLiteral("99.0 s"));
    api()->MAPI_setValue(kEffect, kEffectType, 0, 7, 2047, 0);
    api()->MAPI_setValue(kEffect, kEffectBPM, 0, 120, 2047, 0);
    api()->MAPI_valueToText(0, 0, &text, nullptr, 0, 0, kEffect, kEffectBPM);
    EXPECT_EQ(text, QStringLiteral("120 BPM"));
    api()->MAPI_valueToText(0, 0, &text, nullptr, 0, 0, kEffect, kEffectParam20);
    EXPECT_TRUE(text.isEmpty()); // no position for the type
}

TEST_F(Effects, RackRules)
{
    // Freeze limits: the loop point stays between start and end.
    raw(kEffect, kEffectType, 0, 41);
    raw(kEffect, kEffectParam6, 0, 1000);
    raw(kEffect, kEffectParam7, 0, 500);
    raw(kEffect, kEffectParam8, 0, 2000);
    EffectRack::FreezeLimits(elements(), 0);
    EXPECT_EQ(value(kEffect, kEffectParam8, 0), 1000);
    EXPECT_EQ(value(kEffect, kEffectParam13, 0), 1000);
    EXPECT_EQ(value(kEffect, kEffectParam14, 0), 500);
    EXPECT_EQ(value(kEffect, kEffectParam15, 0), 1000);
    // A four-unit type in slot 5 and an ordinary one in slot 6: only unit 0 runs.
    raw(kRackMount, 0, 4, 3);
    raw(kRackMount, 0, 5, 3);
    raw(kEffect, kEffectType, 0, 43);
    raw(kEffect, kEffectType, 1, 0);
    raw(kBackupCurrentFs, kCurrentFs, 0, 0);
    EXPECT_EQ(EffectRack::Configuration(elements()), 4);
    EffectRack::UnitAvailability(elements());
    for (int u = 0; u < 4; ++u)
        EXPECT_EQ(value(kEffect, kEffectUtility, short(u)), u == 0 ? 1 : 0) << u;
    QString name;
    xtnd()->MAPI_rackEffectName(1, &name);
    EXPECT_EQ(name, QStringLiteral("Not Work !! "));
    xtnd()->MAPI_rackEffectName(0, &name);
    EXPECT_EQ(name, QStringLiteral("REVERB 5.1  "));
}

TEST_F(Effects, InputsAndOutputsFollowTheSurroundMode)
{
    QString text;
    for (auto [mode, expected] :
        { std::pair { 1, "1IN/4OUT" }, { 2, "1IN/5OUT" }, { 3, "1IN/6OUT" } }) {
        raw(kSceneSurroundMode, kSurroundMode, 0, mode);
        EXPECT_EQ(xtnd()->MAPI_effectIOText(&text, 62), 0);
        EXPECT_EQ(text, QLatin1String(expected)) << mode;
    }
}

TEST_F(Effects, SceneRecallRunsTheRules)
{
    // A raw tape deck whose copies disagree is put right by the rules after a scene recall.
    raw(kEffect, kEffectType, 2, 57);
    raw(kEffect, kEffectParam2, 2, 30);
    raw(kEffect, kEffectParam6, 2, 7);
    TMemEventRecord record { 1, memory(), { 0, 1, 0, 0, 0, 0 }, 2 };
    memory()->SendEvent(1, 2, record.data, 4);
    EXPECT_EQ(value(kEffect, kEffectParam12, 2), 30);
    EXPECT_EQ(value(kEffect, kEffectParam13, 2), 37);
}

TEST_F(Effects, RackNamesOfEveryKindOfUnit)
{
    struct Case {
        int type, utility;
        const char* name;
    } cases[] = {
        { 0, 1, "REVERB HALL " }, { 0, 0, "Not Work !! " },
        { 53, 1, "            " }, // the named processors show no type name
        { 66, 1, "            " }, { 70, 1, "" }, // a raw type beyond the table
    };
    for (const Case& c : cases) {
        raw(kEffect, kEffectType, 3, c.type);
        raw(kEffect, kEffectUtility, 3, c.utility);
        QString name = QStringLiteral("x");
        EXPECT_EQ(xtnd()->MAPI_rackEffectName(7, &name), 0); // the unit is clamped to 3
        EXPECT_EQ(name, QLatin1String(c.name)) << c.type;
    }
    EXPECT_EQ(xtnd()->MAPI_rackEffectName(0, nullptr), 0);
}

TEST_F(Effects, ASamplingFrequencyBeyondTheTableCountsAsTheMiddleOne)
{
    raw(kRackMount, 0, 4, 3);
    raw(kEffect, kEffectType, 0, 0);
    raw(kEffect, kEffectType, 1, 0);
    raw(kBackupCurrentFs, kCurrentFs, 0, 7); // bit 1 set, but no such frequency
    EffectRack::UnitAvailability(elements());
    for (int u = 0; u < 4; ++u)
        EXPECT_EQ(value(kEffect, kEffectUtility, short(u)), 1) << u;
    EXPECT_EQ(memory()->effectDisplay()->SampleRateIndex(), 1);
}

TEST_F(Effects, ACollectionRecallOfOneUnitRunsItsRules)
{
    raw(kEffect, kEffectType, 1, 57);
    raw(kEffect, kEffectParam2, 1, 12);
    raw(kEffect, kEffectParam6, 1, 3);
    const int before = value(kEffect, kEffectParam13, 1);
    const uint32_t other[4] = { 18, 0, 0xFFFF, 1 };
    memory()->SendEvent(37, 2, other, 4); // another collection: nothing
    EXPECT_EQ(value(kEffect, kEffectParam13, 1), before);
    EXPECT_NE(before, 15);
    const uint32_t unit[4] = { 19, 0, 0xFFFF, 1 };
    memory()->SendEvent(37, 2, unit, 4);
    EXPECT_EQ(value(kEffect, kEffectParam13, 1), 15);
    EXPECT_EQ(value(kEffect, kEffectParam12, 1), 12);
}

} // namespace
