// Value texts, curves and the fader law of the console model, and the text lists it offers.
#include "ConsoleTestSupport.h"
#include "mem_desc_names.h"

#include <cmath>
#include <limits>

using namespace zt4r::test;

namespace {

// Checks how the console model turns stored values into texts, lists and curve values, and how its
// fader law maps positions to values and back. A fixture brings a model to one known frame and
// sample rate, and the tests then call it through its two interfaces. A parameterised test
// compares list lengths and single entries with a table of expected texts. The other tests leave
// the tables' ranges, switch frame and sample rate, search floats back to values and walk the
// whole fader scale. Lists spell Inf where texts carry one sign, so expectations are converted
// before comparing.
const QString kEuro(QChar(0x20AC));

// One row names a table, its expected length, an index and the text at that index. The text spells
// Inf because the sign in kEuro has no Latin-1 code. An empty text marks an index that lies inside
// the list but has no entry, such as 41 of the 48 in table 9.
struct PinnedText {
    int table;
    int count;
    int value;
    const char* text;
};

// Entries worked out from the table descriptions; every table's length is pinned once.
const PinnedText kPinned[] = {
    { 1, 4, 3, "6.1ch" },
    { 2, 127, 0, "L63" },
    { 2, 127, 63, "Center" },
    { 2, 127, 126, "R63" },
    { 3, 1024, 1023, "10.00dB" },
    { 3, 1024, 14, "-99.00dB" },
    { 3, 1024, 13, "-102.0dB" },
    { 3, 1024, 1, "-138.0dB" },
    { 3, 1024, 423, "-20.00dB" },
    { 3, 1024, 823, "0.00dB" },
    { 103, 1024, 1023, "10.00" },
    { 103, 1024, 15, "-96.00" },
    { 13, 1024, 3, "-134.0dB" },
    { 13, 1024, 35, "-102.0dB" },
    { 13, 1024, 36, "-101.5dB" },
    { 13, 1024, 1023, "0.00dB" },
    { 4, 216, 0, "0.02ms" },
    { 4, 216, 215, "2.13 s" },
    { 5, 160, 0, "6ms" },
    { 5, 160, 159, "46.1 s" },
    { 6, 16, 15, "Inf:1" },
    { 7, 181, 0, "-18.0dB" },
    { 7, 181, 180, "0.0dB" },
    { 1000, 181, 0, "0.0dB" },
    { 1000, 181, 1, "+0.1dB" },
    { 1000, 181, 180, "+18.0dB" },
    { 1001, 90, 89, "90dB" },
    { 8, 6, 0, "HARD" },
    { 9, 48, 9, "3.5" },
    { 9, 48, 21, "0.90" },
    { 9, 48, 40, "0.10" },
    { 9, 48, 41, "" },
    { 10, 132, 0, "16.0Hz" },
    { 10, 132, 33, "106Hz" },
    { 10, 132, 73, "1.06kHz" },
    { 10, 132, 113, "10.6kHz" },
    { 10, 132, 127, "23.6kHz" },
    { 10, 132, 128, "" },
    { 14, 7, 6, "SLOT3 9-16" },
    { 15, 121, 1, "IN 1" },
    { 15, 121, 49, "STIN1L" },
    { 15, 121, 57, "SLOT1-1" },
    { 15, 121, 113, "RACK5L(A)" },
    { 15, 121, 120, "RACK8R(B)" },
    { 153, 121, 57, "S1-1" },
    { 153, 121, 120, "R8R(B)" },
    { 16, 183, 30, "MONITOR C" },
    { 16, 183, 31, "DIR CH1" },
    { 16, 183, 182, "CAS CUE R" },
    { 17, 193, 0, "NONE" },
    { 17, 193, 192, "TALKBACK" },
    { 18, 96, 1, "INS CH1" },
    { 18, 96, 95, "INS MON C" },
    { 37, 160, 57, "FXRTN1L" },
    { 37, 160, 65, "INS CH1" },
    { 151, 132, 131, "INS M(C)" },
    { 20, 260, 255, "FF" },
    { 20, 260, 259, "END" },
    { 24, 71, 70, "2TD3R" },
    { 25, 87, 65, "FX1L" },
    { 30, 48, 1, "-90dB" },
    { 30, 48, 27, "-10dB" },
    { 30, 48, 28, "-9dB" },
    { 30, 48, 37, "0dB" },
    { 30, 48, 47, "+10dB" },
    { 31, 258, 1, "-InfdB" },
    { 31, 258, 2, "-96.00dB" },
    { 31, 258, 207, "0.00dB" },
    { 31, 258, 216, "1.87dB" }, // 1.875 dB, the half toward zero
    { 31, 258, 255, "10.00dB" },
    { 31, 258, 256, "" },
    { 115, 83, 16, "OMNI16" },
    { 115, 83, 65, "2TROUT L" },
    { 152, 83, 82, "2TROUT R" },
    { 154, 83, 17, "S1-1" },
    { 154, 83, 82, "2TR R" },
    { 256, 100, 7, "07" },
    { 257, 200, 199, "199" },
    { 258, 3, 0, " - " },
    { 259, 22, 2, "PLAY(LOCATE 1)" },
    { 259, 22, 21, "PLAY(LOCATE20)" },
    { 260, 54, 53, "054 TAPEPAIR" },
    { 1010, 40, 39, "Blank" },
};

class ValueText : public ::testing::Test {
protected:
    // Puts the model into the state the expected texts assume: the larger frame and sample rate 0.
    // Tests that need another frame or rate change it themselves, and since each test gets a new
    // fixture the change ends with that test.
    ValueText()
    {
        m_prefs.set(514, 1);
        api()->MAPI_associate(nullptr, &m_prefs, 0, nullptr);
        api()->MAPI_memAPITask(nullptr); // writes are swept at once, not posted
        xtnd()->MAPI_setModelVariant(true);
        api()->MAPI_setValue(kBackupCurrentFs, kCurrentFs, 0, 0, 2031, 0); // 44.1 kHz
    }
    IMemAPI* api() const { return m_model.api(); }
    IMemAPIxtnd* xtnd() const { return m_model.xtnd(); }
    // The string starts as "unset" so that a call which leaves it alone cannot pass for one that
    // returns an empty text. The status is handed back only when the caller asks for it.
    QString text(int kind, int value, int variant = 0, LONG* result = nullptr)
    {
        QString t = QStringLiteral("unset");
        const LONG r = api()->MAPI_valueToText(0, kind, &t, nullptr, value, variant, 1, 0);
        if (result)
            *result = r;
        return t;
    }

    // Declared before the model because the model is given a pointer to it. Members are destroyed
    // in reverse order, so the preferences outlive the model.
    MapPrefs m_prefs;
    ModelHolder m_model;
};

class PinnedValueText : public ValueText, public ::testing::WithParamInterface<PinnedText> { };

} // namespace

TEST_P(PinnedValueText, EntryAndLength)
{
    const PinnedText& p = GetParam();
    QStringList list;
    // Stops here if the table is unknown, since the length and the text would then mean nothing.
    ASSERT_EQ(api()->MAPI_stringList(p.table, &list), S_OK);
    EXPECT_EQ(list.size(), p.count);
    QString expected = QString::fromLatin1(p.text);
    // Turns the Latin-1 spelling into what a text shows: "Inf:1" becomes the sign followed by
    // ":1". The search is case-sensitive, so names such as "INS CH1" stay as they are.
    const qsizetype at = expected.indexOf(QLatin1String("Inf"));
    if (at >= 0)
        expected.replace(at, 3, kEuro);
    EXPECT_EQ(text(p.table, p.value), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryTable, PinnedValueText, ::testing::ValuesIn(kPinned));

TEST_F(ValueText, InfBecomesTheSingleSignOnlyInTexts)
{
    EXPECT_EQ(text(3, 0), QStringLiteral("-") + kEuro + QStringLiteral("dB"));
    // Four characters, the minus, the sign and "dB", where the list entry "-InfdB" has six.
    EXPECT_EQ(text(3, 0).size(), 4);
    EXPECT_EQ(text(-9, -70), QStringLiteral("-") + kEuro + QStringLiteral("dB"));
    QStringList list;
    api()->MAPI_stringList(3, &list);
    EXPECT_EQ(list.first(), QStringLiteral("-InfdB"));
}

TEST_F(ValueText, DirectKinds)
{
    // These negative kinds work the text out of the number itself. Kind -8 counts tenths and cuts
    // toward zero, so 25 gives +2dB and -25 gives -2dB. Kind -3 counts down from 10, so 4 gives
    // +6dB and 12 gives -2dB.
    const struct {
        int kind, value;
        const char* text;
    } rows[] = {
        { -10, 50, "50%" },
        { -9, -20, "-20dB" },
        { -8, 25, "+2dB" },
        { -8, -25, "-2dB" },
        { -7, 15, "+1.5" },
        { -6, 150, "1.50ms" },
        { -5, -15, "-1.5dB" },
        { -4, 15, "1.5dB" },
        { -3, 4, "+6dB" },
        { -3, 12, "-2dB" },
        { -2, 7, "7ms" },
        { -1, -3, "-3dB" },
    };
    for (const auto& r : rows)
        EXPECT_EQ(text(r.kind, r.value), QString::fromLatin1(r.text)) << r.kind << " " << r.value;
}

TEST_F(ValueText, OutsideATableOrWithoutOne)
{
    LONG result = 0;
    // Table 2 has 127 entries, so -1 and 127 lie just outside it. Both give an empty text, and the
    // call still succeeds; an unknown table instead gives the plain number together with an error.
    EXPECT_EQ(text(2, -1, 0, &result), QString());
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(text(2, 127, 0, &result), QString());
    EXPECT_EQ(text(999, 42, 0, &result), QStringLiteral("42"));
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(api()->MAPI_valueToText(0, 3, nullptr, nullptr, 5, 0, 1, 0), S_OK);

    // Starts with an old entry so that the failing call can be seen to empty the list.
    QStringList list { QStringLiteral("old") };
    EXPECT_EQ(api()->MAPI_stringList(999, &list), E_INVALIDARG);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(api()->MAPI_stringList(3, nullptr), E_INVALIDARG);
}

TEST_F(ValueText, VariantsFollowTheFrameAndTheSampleRate)
{
    // Index 40 has a name in the larger frame and dashes in the smaller one, while index 31 keeps
    // its name in both. The list keeps its positions, so an index means the same channel in either
    // frame.
    EXPECT_EQ(text(23, 40), QStringLiteral("CH41"));
    xtnd()->MAPI_setModelVariant(false);
    EXPECT_EQ(text(23, 40), QStringLiteral("----"));
    EXPECT_EQ(text(23, 31), QStringLiteral("CH32"));
    QStringList list;
    api()->MAPI_stringList(23, &list);
    EXPECT_EQ(list.at(40), QStringLiteral("----"));

    // Asked variants pick the surface order; the frame does not.
    EXPECT_EQ(text(17, 38, 1), QStringLiteral("DIR CH25"));
    EXPECT_EQ(text(17, 38, 0), QStringLiteral("DIR CH2"));

    // The same index stands for a shorter time at a higher rate: from rate 0 to rate 2 the last
    // long entry falls from 46.1 s to 23.0 s. At rate 3 the last short entry drops below a second
    // and changes its unit to ms.
    const struct {
        int fs;
        const char* shortLast;
        const char* longFirst;
        const char* longLast;
    } rates[] = {
        { 0, "2.13 s", "6ms", "46.1 s" },
        { 1, "1.96 s", "5ms", "42.3 s" },
        { 2, "1.07 s", "3ms", "23.0 s" },
        { 3, "980ms", "3ms", "21.2 s" },
    };
    for (const auto& r : rates) {
        api()->MAPI_setValue(kBackupCurrentFs, kCurrentFs, 0, r.fs, 2031, 0);
        // Makes sure the rate has taken effect, as the texts below would otherwise be checked
        // against the wrong row.
        ASSERT_EQ(api()->MAPI_getValue(kBackupCurrentFs, kCurrentFs, 0, 0, nullptr), r.fs);
        EXPECT_EQ(text(4, 215), QString::fromLatin1(r.shortLast)) << r.fs;
        EXPECT_EQ(text(5, 0), QString::fromLatin1(r.longFirst)) << r.fs;
        EXPECT_EQ(text(5, 159), QString::fromLatin1(r.longLast)) << r.fs;
    }
}

TEST_F(ValueText, FromFloat)
{
    // A table curve gives the index of the nearest entry and stops at the last one with a text:
    // 99999 on curve 10 gives 127, because 128 is blank. The other curves calculate and cut toward
    // zero: 1.25 on -8 is 12.5 tenths and gives 12, and 4.0 on -3 gives 10 - 4 = 6.
    const struct {
        int curve;
        float x;
        int value;
    } rows[] = {
        { 10, 10300.0f, 113 }, // 10000 and 10600 equally far: the larger wins
        { 10, 5.0f, 0 },
        { 10, 99999.0f, 127 },
        { 10, 1060.0f, 73 },
        { 30, -92.5f, 1 }, // -95 and -90 equally far
        { 30, -200.0f, 0 },
        { 9, 3.4f, 9 }, // descending: 3.5 is nearer than 3.2
        { 9, 100.0f, 0 },
        { 9, 0.01f, 40 },
        { 3, 10.0f, 1023 },
        { 3, -141.0f, 0 },
        { 103, -20.0f, 423 },
        { -6, 1.5f, 150 },
        { -3, 4.0f, 6 },
        { -8, 1.25f, 12 },
        { -4, -1.25f, -12 },
        { 77, 7.9f, 7 },
        { 77, -7.9f, -7 },
    };
    for (const auto& r : rows)
        EXPECT_EQ(api()->MAPI_valueFromFloat(r.curve, r.x, 0), r.value) << r.curve << " " << r.x;
}

TEST_F(ValueText, FromFloatOfNumbersWithoutAValueIsClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    // NaN compares false with everything, so neither a search nor a range check settles it by
    // itself. The result is pinned to 0 for calculated and table curves alike.
    for (int curve : { -8, -6, -3, 77, 3, 9, 10, 30 })
        EXPECT_EQ(api()->MAPI_valueFromFloat(curve, nan, 0), 0) << curve;
    // Converting a float outside the range of int is undefined in C++, so calculated curves have
    // to stop at the limits of int. Table curves stop at their first and last usable index
    // instead.
    EXPECT_EQ(api()->MAPI_valueFromFloat(-8, inf, 0), max);
    EXPECT_EQ(api()->MAPI_valueFromFloat(-8, -inf, 0), min);
    EXPECT_EQ(api()->MAPI_valueFromFloat(77, 1e30f, 0), max);
    // This curve subtracts from 10, so a hugely negative input ends at the upper limit.
    EXPECT_EQ(api()->MAPI_valueFromFloat(-3, -1e30f, 0), max);
    EXPECT_EQ(api()->MAPI_valueFromFloat(10, inf, 0), 127);
    EXPECT_EQ(api()->MAPI_valueFromFloat(10, -inf, 0), 0);
}

TEST_F(ValueText, FaderLawIsMonotonicWithItsEndsForEveryControlSize)
{
    // The argument goes in as the highest position n and comes out as the value, so it is set
    // again before each call. With n = 1 there are two positions, giving 0 and 1023.
    for (unsigned n = 1; n <= 255; ++n) {
        unsigned previous = 0;
        for (unsigned p = 0; p <= n; ++p) {
            unsigned io = n;
            ASSERT_EQ(api()->MAPI_positionToFaderValue(&io, kInputFader, 0, int(p)), S_OK);
            ASSERT_GE(io, previous) << n << " " << p;
            ASSERT_LE(io, 1023u);
            previous = io;
            if (p == 0) {
                ASSERT_EQ(io, 0u) << n;
            }
        }
        ASSERT_EQ(previous, 1023u) << n;
        unsigned before = 0;
        // The way back squeezes 1024 values into at most 256 positions, so neighbours often share
        // one. The order may therefore stand still but never fall, and the ends must land on 0 and
        // n.
        for (int v = 0; v <= 1023; ++v) {
            unsigned io = n;
            ASSERT_EQ(api()->MAPI_faderValueToPosition(&io, kMixFader, 0, v), S_OK);
            ASSERT_GE(io, before) << n << " " << v;
            before = io;
            if (v == 0) {
                ASSERT_EQ(io, 0u);
            }
        }
        ASSERT_EQ(before, n);
    }
}

TEST_F(ValueText, FaderLawRefusesWhatIsNoFader)
{
    unsigned io = 255;
    EXPECT_EQ(api()->MAPI_positionToFaderValue(&io, kInputPan, 0, 10), E_FAIL);
    EXPECT_EQ(api()->MAPI_faderValueToPosition(&io, kInputPan, 0, 10), E_FAIL);
    // A refused call leaves the caller's number untouched.
    EXPECT_EQ(io, 255u);
    for (short fader : { kInputFader, kMixFader, kMatrixFader, kStereoFader, kDCAFader }) {
        io = 255;
        EXPECT_EQ(api()->MAPI_positionToFaderValue(&io, fader, 0, 128), S_OK) << fader;
    }
    // A control without positions: refused, and nothing is divided by its zero.
    io = 0x100; // only the low byte is the number of positions
    EXPECT_EQ(api()->MAPI_positionToFaderValue(&io, kInputFader, 0, 5), E_INVALIDARG);
    EXPECT_EQ(io, 0x100u);
    // In this direction zero positions are no error: even the highest value lands on position 0.
    io = 0;
    EXPECT_EQ(api()->MAPI_faderValueToPosition(&io, kInputFader, 0, 1023), S_OK);
    EXPECT_EQ(io, 0u);
}
