// The effect display's dependent rules: linked values of a write, tempo synchronisation, the
// doppler path's nearest point, the computed range labels and switches given any value.
#include "CEffectDisp.h"
#include "ConsoleTestSupport.h"
#include "PluvoCMixerMemory.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace zt4r::test;

namespace {

EffectBlock Block(int type, std::initializer_list<std::pair<int, uint32_t>> values)
{
    EffectBlock b;
    b.type = uint8_t(type);
    b.tempo = 120;
    for (auto [k, v] : values)
        b.values[k] = v;
    return b;
}

TEST(EffectApply, LinkedValuesFollowTheEditedOne)
{
    CEffectDisp display; // detached: the low sampling frequencies
    // Type 49: the expander threshold keeps the compressor's within 120 below (signed).
    EffectBlock dyna = Block(49, { { 8, 300 }, { 14, 100 } });
    display.ApplyValue(0, 8, 500, &dyna, 2);
    EXPECT_EQ(dyna.values[14], 380u);
    // Type 54: linked halves copy the edited half.
    EffectBlock halves = Block(54, { { 12, 1 } });
    display.ApplyValue(0, 3, 5, &halves, 2);
    EXPECT_EQ(halves.values[9], 5u);
    // Type 57: the tape deck keeps t = b + a while its switch is off.
    EffectBlock tape = Block(57, { { 1, 30 }, { 5, 7 } });
    display.ApplyValue(0, 1, 40, &tape, 2);
    EXPECT_EQ(tape.values[12], 47u);
    EXPECT_EQ(tape.values[11], 40u);
    // Type 56: the vintage EQ's frequency is held at 124 at the low sampling frequencies.
    EffectBlock eq = Block(56, {});
    display.ApplyValue(0, 1, 136, &eq, 2);
    EXPECT_EQ(eq.values[1], 124u);
    // Type 41: the loop point is clamped between start and end.
    EffectBlock freeze = Block(41, { { 5, 1000 }, { 6, 500 }, { 7, 700 } });
    display.ApplyValue(0, 7, 2000, &freeze, 2);
    EXPECT_EQ(freeze.values[7], 1000u);
    // Raw start and end beyond the limit: the loop point stays inside what the memory holds.
    EffectBlock rawFreeze = Block(41, { { 5, 900000 }, { 6, 800000 }, { 7, 850000 } });
    display.ApplyValue(0, 6, 700000, &rawFreeze, 2);
    EXPECT_EQ(rawFreeze.values[7], 131000u);
    // A value beyond the count is limited; an index without kind gives 4.
    EffectBlock reverb = Block(0, {});
    display.ApplyValue(0, 1, 5000, &reverb, 2);
    EXPECT_EQ(reverb.values[1], 83u);
    EXPECT_EQ(display.ApplyValue(0, 20, 1, &reverb, 2), CEffectDisp::kNoControl);
}

TEST(EffectText, ListsThatDoNotExistGiveResult4)
{
    CEffectDisp display;
    char text[9];
    EffectBlock b = Block(0, {});
    EXPECT_EQ(display.KindName(70, 0, text), CEffectDisp::kNoControl);
    EXPECT_EQ(display.ValueTextOf(0, Block(70, {}), text), CEffectDisp::kNoControl);
    EXPECT_EQ(display.ValueTextOf(14, b, text), CEffectDisp::kNoControl); // beyond the type's 14
}

TEST(EffectText, FormatsAndListsOfTheValueText)
{
    CEffectDisp display; // detached: 48 kHz, 30 frames per second
    struct Case {
        int type, index;
        uint32_t raw;
        const char* text;
        int32_t result;
    } cases[] = {
        { 7, 0, 123, "  12.3ms", 1 }, // format 0 with one decimal
        { 0, 3, 4, "   0.5  ", 1 }, // offset 1: raw 4 shows 0.5
        { 7, 1, 99, "     0 %", 1 }, // format 1, offset -99: zero has no sign
        { 7, 1, 120, "   +21 %", 1 }, { 0, 7, 101, " ThruHz", 1 }, // list 2 at the count
        { 0, 7, 100, " 16.0kHz", 1 }, // one less: the highest frequency
        { 0, 6, 0, "  ThruHz", 1 }, // list 3 at 0
        { 0, 6, 1, " 21.2 Hz", 1 }, // list 3: v + 4 of the series from 16 Hz
        { 0, 6, 28, "  100 Hz", 1 }, { 0, 6, 68, " 1.00kHz", 1 },
        { 63, 4, 3205, "  R0.5", 1 }, // list 72
        { 63, 4, 3195, "  L0.5", 1 }, { 63, 4, 3200, "CENTER  ", 1 },
        { 62, 20, 95, "003.05", 1 }, // list 69 at 30 frames per second
        { 7, 6, 0, " ----   ", 0x20 }, // format 4: note images, count 14
        { 12, 13, 0, " ----   ", 0x41 }, // count 12
        { 41, 12, 0, "", 0x81 }, // format 5: an image without text
        { 0, 1, 0, "   0.3 s", 1 }, // value table 0
        { 12, 9, 23, "  0.70  ", 1 }, // list 12: the Q values
    };
    for (const Case& c : cases) {
        EffectBlock b = Block(c.type, { { c.index, c.raw } });
        char text[9];
        EXPECT_EQ(display.ValueTextOf(c.index, b, text), c.result) << c.type << "/" << c.index;
        EXPECT_STREQ(text, c.text) << c.type << "/" << c.index;
    }
}

TEST(EffectGeometry, NearestPointAgreesWithABruteForceMinimum)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pos(2200, 4200), angle(0, 359), curve(0, 127);
    for (int round = 0; round < 200; ++round) {
        EffectBlock b = Block(63, {});
        b.values[4] = uint32_t(pos(random));
        b.values[5] = uint32_t(pos(random));
        b.values[6] = uint32_t(angle(random));
        b.values[7] = uint32_t(round == 0 ? 64 : curve(random));
        ASSERT_EQ(CEffectDisp::DopplerNearestPoint(&b), 0);
        const double px = int(b.values[4]) - 3200.0, py = int(b.values[5]) - 3200.0;
        const double theta = (180 - int(b.values[6])) * M_PI / 180;
        const int c = int(b.values[7]);
        const double a = c == 64 ? 0
            : c < 64             ? -0.005 * std::pow(2.0, (-8 - c) * 0.125)
                                 : 0.005 * std::pow(2.0, (c - 136) * 0.125);
        double best = 1e300;
        for (double t = -8000; t <= 8000; t += 0.25) {
            const double h = a * t * t;
            const double x = std::cos(theta) * t - std::sin(theta) * h + px;
            const double y = std::sin(theta) * t + std::cos(theta) * h + py;
            best = std::min(best, std::hypot(x, y));
        }
        const double x = int(b.values[26]) - 6400.0, y = int(b.values[27]) - 6400.0;
        EXPECT_NEAR(std::hypot(x, y), best, 2.0) << "round " << round << " curvature " << c;
    }
}

class EffectTempo : public ::testing::Test {
protected:
    EffectTempo()
    {
        m_holder.api()->MAPI_associate(nullptr, &m_prefs, 0, nullptr);
        m_holder.api()->MAPI_memAPITask(nullptr);
    }
    CElement** elements() const { return m_holder.model()->mixerMemory()->GetElements(); }
    CEffectDisp* display() const { return m_holder.model()->mixerMemory()->effectDisplay(); }
    void raw(int e, int p, int ch, int v)
    {
        elements()[e]->WriteValueDirect(uint32_t(ch), uint32_t(p), v);
    }
    int value(int p) const { return elements()[kEffect]->GetValue(0, uint32_t(p)); }

    MapPrefs m_prefs;
    ModelHolder m_holder;
};

TEST_F(EffectTempo, TheTempoRescalesSynchronisedDelaysFromTheirBase)
{
    // Mono delay: delay time at index 0 (count 27000), SYNC at index 5.
    raw(kEffect, kEffectType, 0, 7);
    raw(kEffect, kEffectBPM, 0, 120);
    raw(kEffect, kEffectParam1, 0, 3000);
    raw(kEffect, kEffectParam6, 0, 1);
    display()->CopyTempoBase(0);
    EXPECT_EQ(display()->SetControl(0, 66, 60, 2047, 2), CEffectDisp::kOk);
    EXPECT_EQ(value(kEffectBPM), 60);
    EXPECT_EQ(value(kEffectParam1), 6000);
    // The longest base would leave its count: the tempo gives way instead.
    raw(kEffect, kEffectBPM, 0, 120);
    raw(kEffect, kEffectParam1, 0, 20000);
    display()->CopyTempoBase(0);
    display()->SetControl(0, 66, 60, 2047, 2);
    EXPECT_EQ(value(kEffectBPM), 120 * 20000 / 27000);
    EXPECT_EQ(value(kEffectParam1), 27000);
    // SYNC off: the tempo is limited the same way, the delay stays.
    raw(kEffect, kEffectParam6, 0, 0);
    raw(kEffect, kEffectParam1, 0, 3000);
    raw(kEffect, kEffectBPM, 0, 120);
    display()->CopyTempoBase(0);
    display()->SetControl(0, 66, 60, 2047, 2);
    EXPECT_EQ(value(kEffectBPM), 60);
    EXPECT_EQ(value(kEffectParam1), 3000);
}

TEST_F(EffectTempo, RawTempoAndBaseNeverDivideByZero)
{
    raw(kEffect, kEffectType, 0, 12); // chorus: a rate and its note
    raw(kEffect, kEffectParam13, 0, 1); // SYNC
    raw(kEffect, kEffectBPM, 0, 0);
    raw(kBackupEffect, kEffectTempoBaseBPM, 0, 0);
    EXPECT_EQ(display()->SetControl(0, 66, 0, 2047, 2) & ~CEffectDisp::kRefused, CEffectDisp::kOk);
    EXPECT_EQ(display()->SetControl(0, 0, 400, 2047, 2) & ~CEffectDisp::kRefused, CEffectDisp::kOk);
}

TEST_F(EffectTempo, OnlyTheEditedValueCarriesTheConsoleClass)
{
    raw(kEffect, kEffectType, 0, 54); // linked halves
    raw(kEffect, kEffectParam13, 0, 1);
    elements()[kEffect]->ClearAllChanged(16);
    EXPECT_EQ(display()->SetControl(0, 3, 5, 2047, 2), CEffectDisp::kOk);
    EXPECT_TRUE(elements()[kEffect]->TestChanged(0, kEffectParam4, 16, false));
    EXPECT_EQ(value(kEffectParam10), 5); // the linked half follows ...
    EXPECT_FALSE(elements()[kEffect]->TestChanged(0, kEffectParam10, 16, false)); // ... unsent
}

TEST_F(EffectTempo, ABlockWriteComparesOnlyWithItsOwnUnit)
{
    raw(kEffect, kEffectType, 0, 0);
    raw(kEffect, kEffectType, 1, 0);
    raw(kEffect, kEffectParam2, 1, 40);
    EffectBlock other;
    display()->ReadBlock(1, &other, 14); // unit 1 holds 40
    EffectBlock block = other;
    EXPECT_EQ(display()->WriteBlock(0, block, 2047, 2), CEffectDisp::kOk);
    EXPECT_EQ(value(kEffectParam2), 40); // unit 0 took it although unit 1 already had it
}

TEST_F(EffectTempo, SurroundSettersWriteTheirParameters)
{
    raw(kEffect, kEffectType, 0, 63);
    // F2 starts far above F1: setting F1 low pulls F2 down to F1 and keeps it at frame 0 or more.
    raw(kEffect, 29, 0, 0x1FFF);
    raw(kEffect, 30, 0, 0x3FFF);
    EXPECT_EQ(display()->SetControl(0, 104, 1000, 2047, 2), CEffectDisp::kOk);
    EffectControlInfo info;
    display()->Query(0, 104, &info, CEffectDisp::kQueryValue);
    EXPECT_EQ(info.value, 1000);
    display()->Query(0, 105, &info, CEffectDisp::kQueryValue);
    EXPECT_EQ(info.value, 1000);
    // The three-way pad: 94 writes 2, 95 0, 96 1; another value is refused.
    EXPECT_EQ(display()->SetControl(0, 94, 1, 2047, 2), CEffectDisp::kOk);
    EXPECT_EQ(value(19), 2);
    EXPECT_EQ(display()->SetControl(0, 95, 2, 2047, 2), CEffectDisp::kNoControl);
    display()->Query(0, 94, &info, CEffectDisp::kQueryValue | CEffectDisp::kQueryInUse);
    EXPECT_EQ(info.value, 1);
    // A type without the control: in use 0 with result 1, else 2.
    raw(kEffect, kEffectType, 0, 0);
    info.inUse = 1;
    EXPECT_EQ(display()->Query(0, 94, &info, CEffectDisp::kQueryInUse), CEffectDisp::kOk);
    EXPECT_EQ(info.inUse, 0);
    EXPECT_EQ(display()->Query(0, 94, &info, CEffectDisp::kQueryValue), CEffectDisp::kNoType);
    EXPECT_EQ(display()->MarkControlChanged(0, 70, 2), CEffectDisp::kNoType);
    raw(kEffect, kEffectType, 0, 41);
    EXPECT_EQ(display()->MarkControlChanged(0, 70, 2), CEffectDisp::kNoControl);
}

// The switch at position 107 (type 64) is on while parameter 40 is 0: a value of 1 or more
// switches it on, any other off, down to the smallest number there is.
TEST_F(EffectTempo, TheSwitchOfParameterFortyTakesEveryValue)
{
    raw(kEffect, kEffectType, 0, 64);
    const struct {
        int32_t value;
        int32_t stored;
    } cases[] = { { std::numeric_limits<int32_t>::min(), 1 }, { -1, 1 }, { 0, 1 }, { 1, 0 },
        { 2, 0 }, { std::numeric_limits<int32_t>::max(), 0 } };
    for (const auto& c : cases) {
        raw(kEffect, 40, 0, 1 - c.stored);
        EXPECT_EQ(display()->SetControl(0, 107, c.value, 2047, 2), CEffectDisp::kOk) << c.value;
        EXPECT_EQ(value(40), c.stored) << c.value;
        EffectControlInfo info;
        display()->Query(0, 107, &info, CEffectDisp::kQueryValue);
        EXPECT_EQ(info.value, 1 - c.stored) << c.value;
    }
}

TEST_F(EffectTempo, NoteValuesNameTheirPictures)
{
    raw(kEffect, kEffectType, 0, 7); // mono delay: the note at index 6, position 6
    raw(kEffect, kEffectParam7, 0, 3);
    EffectControlInfo info;
    EXPECT_EQ(display()->Query(0, 6, &info, 0xFFFF), 0x21);
    QString text;
    m_holder.api()->MAPI_valueToText(0, 0, &text, nullptr, 0, 0, kEffect, kEffectParam7);
    EXPECT_EQ(text, QStringLiteral("zt4r_003.png"));
}

TEST_F(EffectTempo, RoomSizeLabelsOfTheAmbienceReverbs)
{
    raw(kEffect, kEffectType, 0, 58);
    EffectControlInfo info;
    raw(kEffect, kEffectParam6, 0, 0);
    display()->Query(0, 0, &info, CEffectDisp::kQueryTop | CEffectDisp::kQueryBottom);
    ASSERT_TRUE(info.topLabel && info.bottomLabel);
    EXPECT_STREQ(info.topLabel, "10.30");
    EXPECT_STREQ(info.bottomLabel, "0.10");
    raw(kEffect, kEffectParam6, 0, 28);
    display()->Query(0, 0, &info, CEffectDisp::kQueryTop | CEffectDisp::kQueryBottom);
    EXPECT_STREQ(info.topLabel, "27.94");
    EXPECT_STREQ(info.bottomLabel, "0.28");
}

} // namespace
