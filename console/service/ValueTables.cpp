// The value tables: text tables each built from its runs on its first use, the value curves,
// the nearest point search and the fader law.
#include "ValueTables.h"

#include <QHash>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ValueTables {

namespace {

// ---- Building blocks ---------------------------------------------------------------------

// Appends format(i) for i = first..last; the format takes one %d.
void run(QStringList& out, const char* format, int first, int last)
{
    // With first greater than last nothing is appended. A width in the format pads with a space,
    // so "IN%2d" gives "IN 1" but "IN48".
    for (int i = first; i <= last; ++i)
        out << QString::asprintf(format, i);
}

// Appends format(i) for every i, each followed by format2(i): "STIN1L", "STIN1R", ...
void pairs(QStringList& out, const char* format, const char* format2, int first, int last)
{
    for (int i = first; i <= last; ++i)
        out << QString::asprintf(format, i) << QString::asprintf(format2, i);
}

// Appends empty texts, which lengthen a table without moving the entries before them.
void blanks(QStringList& out, int count)
{
    for (int i = 0; i < count; ++i)
        out << QString();
}

// The order of 48 channels on the alternative surface layout: 1, 25, 2, 26 .. 24, 48.
QList<int> interleavedChannels()
{
    QList<int> order;
    for (int k = 1; k <= 24; ++k)
        order << k << k + 24;
    return order;
}

// Both orders append 48 texts, so whatever the caller adds afterwards sits at the same index in
// either variant. Only the channel behind an index differs: the second text is channel 2 in plain
// order and channel 25 in interleaved order.
void channels(QStringList& out, const char* format, bool interleaved)
{
    if (!interleaved) {
        run(out, format, 1, 48);
        return;
    }
    for (int c : interleavedChannels())
        out << QString::asprintf(format, c);
}

// A number scaled by 10^decimals, written with that many decimals, without floating point.
QString fixed(int scaled, int decimals, bool plus)
{
    int unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    // The sign is kept apart from the digits because integer division would lose it: -5 with one
    // decimal gives 0 and 5, and only the separate sign makes that "-0.5". Zero gets no sign, even
    // with plus set.
    const int magnitude = scaled < 0 ? -scaled : scaled;
    QString sign
        = scaled < 0 ? QStringLiteral("-") : (plus && scaled > 0 ? QStringLiteral("+") : QString());
    QString text = sign + QString::number(magnitude / unit);
    // The remainder is padded on the left with zeros, otherwise 1005 with two decimals would read
    // "10.5" instead of "10.05".
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(magnitude % unit).rightJustified(decimals, u'0');
    return text;
}

// ---- Fader levels ------------------------------------------------------------------------

struct TLevelSegment {
    // The segments of a law must stand in ascending order of this value, because levelOf keeps the
    // last one that the fader value has reached.
    int first; // fader value where the segment starts
    int level; // its level in 1/100 dB
    int step; // 1/100 dB per fader value
};

// The console's fader law: -138 dB at value 1 to +10 dB at 1023.
constexpr TLevelSegment kFaderLaw[] = {
    { 1, -13800, 300 },
    { 15, -9600, 100 },
    { 33, -7800, 20 },
    { 223, -4000, 10 },
    { 423, -2000, 5 },
};

// The second fader law (text table 13): -138 dB to 0 dB.
constexpr TLevelSegment kFaderLaw2[] = {
    { 1, -13800, 200 },
    { 3, -13400, 100 },
    { 35, -10200, 50 },
    { 83, -7800, 20 },
    { 223, -5000, 10 },
    { 423, -3000, 5 },
};

// Level in 1/100 dB, by a straight line from the start of the segment holding the value. Value 100
// lies in the first law's segment from 33: -7800 + 67 * 20 = -6460, or -64.60 dB. Zero and
// negative values give kMinusInfinity. There is no upper limit: a value above 1023 continues the
// last segment's slope.
template <size_t N> int levelOf(const TLevelSegment (&law)[N], int value)
{
    if (value <= 0)
        return kMinusInfinity;
    const TLevelSegment* segment = &law[0];
    for (const TLevelSegment& s : law) {
        if (value >= s.first)
            segment = &s;
    }
    return segment->level + (value - segment->first) * segment->step;
}

// A fader level as text: one decimal at -100 dB and below, two above; no plus sign.
QString levelText(int hundredths, bool unit)
{
    const QString suffix = unit ? QStringLiteral("dB") : QString();
    // The marker is tested before any scaling, so that it is not written out as a number.
    if (hundredths == kMinusInfinity)
        return QStringLiteral("-Inf") + suffix;
    // Dividing by 10 loses nothing here, since both laws move in multiples of 50 at these levels:
    // -10250 becomes "-102.5", while -9900 takes the other branch and becomes "-99.00".
    if (hundredths <= -10000)
        return fixed(hundredths / 10, 1, false) + suffix;
    return fixed(hundredths, 2, false) + suffix;
}

// The index in the list is the fader value itself, so entry 0 is the "-Inf" text.
template <size_t N> QStringList faderTexts(const TLevelSegment (&law)[N], bool unit)
{
    QStringList out;
    for (int v = 0; v < kFaderValues; ++v)
        out << levelText(levelOf(law, v), unit);
    return out;
}

// ---- Times ---------------------------------------------------------------------------------

constexpr int kSampleRates[kMaxVariants] = { 44100, 48000, 88200, 96000 };

// Sample counts rising ever more steeply from first to last over count entries, each at least
// minStep above the one before.
QList<int> sampleSeries(int count, int first, int last, int minStep, double steepness)
{
    QList<int> out;
    const int steps = count - 1;
    // What remains of the range after every step has received its minStep; the curve spreads this
    // remainder. For 216 entries from 1 to 94080 with minStep 1 it is 94080 - 1 - 215 = 93864.
    const double rest = double(last - first - steps * minStep);
    for (int i = 0; i < steps; ++i) {
        // Runs from 0 at i = 0 towards 1 at i = steps. steepness must not be 0, which would divide
        // zero by zero.
        const double curve = std::expm1(steepness * i / steps) / std::expm1(steepness);
        out << first + i * minStep + int(std::floor(rest * curve));
    }
    // The end point is added as given rather than computed, so floating-point rounding cannot
    // shift it.
    out << last;
    return out;
}

// Each limit is tested on the rounded number, so the choice of decimals agrees with what is
// printed. 9.996 ms rounds to 1000 hundredths, fails the first test and is written "10.0ms"
// instead of "10.00ms"; likewise 999.6 ms becomes "1.00 s".
QString shortTime(double ms)
{
    if (std::round(ms * 100) < 1000)
        return QString::asprintf("%.2fms", ms);
    if (std::round(ms * 10) < 1000)
        return QString::asprintf("%.1fms", ms);
    if (std::round(ms) < 1000)
        return QString::asprintf("%.0fms", ms);
    return QString::asprintf("%.2f s", ms / 1000);
}

// Uses the same test on rounded numbers as shortTime, but with whole milliseconds below one
// second, and one decimal from 10 s up: 9.996 s gives "10.0 s".
QString longTime(double ms)
{
    if (std::round(ms) < 1000)
        return QString::asprintf("%.0fms", ms);
    const double s = ms / 1000;
    if (std::round(s * 100) < 1000)
        return QString::asprintf("%.2f s", s);
    return QString::asprintf("%.1f s", s);
}

// Converts sample counts to milliseconds at the given rate; 441 samples at 44100 are 10 ms. The
// factor 1000.0 makes the division a floating-point one and so keeps the fractions.
QStringList timeTexts(const QList<int>& samples, int rate, QString (*format)(double))
{
    QStringList out;
    for (int n : samples)
        out << format(n * 1000.0 / rate);
    return out;
}

// ---- Frequencies ---------------------------------------------------------------------------

// Mantissas of one decade in 1/100.
constexpr int kMantissas[40] = { 100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200,
    212, 224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475, 500, 530, 560, 600,
    630, 670, 710, 750, 800, 850, 900, 950 };
constexpr int kFrequencyCount = 128;
// Index into kMantissas where the table starts, in the decade from 10 Hz. The last of the 128
// entries is n = 8 + 127 = 135, that is decade 3 and mantissa 236, or 23.6 kHz.
constexpr int kFirstMantissa = 8; // 16.0 Hz

// n / 40 is the decade and n % 40 the mantissa. The same mantissa 160 reads "16.0Hz", "160Hz",
// "1.60kHz" or "16.0kHz", so only the decimal point and the unit change with the decade.
QString frequencyText(int entry)
{
    const int n = kFirstMantissa + entry;
    const int m = kMantissas[n % 40];
    switch (n / 40) {
    case 0:
        return fixed(m, 1, false) + QStringLiteral("Hz");
    case 1:
        return QString::number(m) + QStringLiteral("Hz");
    case 2:
        return fixed(m, 2, false) + QStringLiteral("kHz");
    default:
        return fixed(m, 1, false) + QStringLiteral("kHz");
    }
}

// The number in Hz behind frequencyText for the same entry; the two must use the same offset and
// decades. Entry 0 gives 1.60 * 10^1 = 16 Hz.
float frequency(int entry)
{
    const int n = kFirstMantissa + entry;
    return float(kMantissas[n % 40] / 100.0 * std::pow(10.0, 1 + n / 40));
}

// ---- Other levels --------------------------------------------------------------------------

const char* const kQValues[] = { "10.0", "9.0", "8.0", "7.0", "6.3", "5.6", "5.0", "4.5", "4.0",
    "3.5", "3.2", "2.8", "2.5", "2.2", "2.0", "1.8", "1.6", "1.4", "1.2", "1.1", "1.0", "0.90",
    "0.80", "0.70", "0.63", "0.56", "0.50", "0.45", "0.40", "0.35", "0.32", "0.28", "0.25", "0.22",
    "0.20", "0.18", "0.16", "0.14", "0.12", "0.11", "0.10" };

// Levels of table 30 after its minus infinity: -90 dB to +10 dB in ever finer steps.
QList<int> meterLevels()
{
    // Each run starts one of its own steps above the end of the run before, so no level appears
    // twice. The runs give 7, 10, 10 and 20 values, 47 in all.
    QList<int> out;
    for (int db = -90; db <= -60; db += 5)
        out << db;
    for (int db = -57; db <= -30; db += 3)
        out << db;
    for (int db = -28; db <= -10; db += 2)
        out << db;
    for (int db = -9; db <= 10; ++db)
        out << db;
    return out;
}

// Table 31: points (entry, dB) joined by straight lines, in 1/100 dB with halves rounded
// toward zero.
QStringList trimTexts()
{
    static const int kPoints[][2] = { { 2, -96 }, { 3, -90 }, { 11, -50 }, { 23, -40 }, { 43, -30 },
        { 79, -20 }, { 105, -15 }, { 143, -10 }, { 179, -5 }, { 207, 0 }, { 255, 10 } };
    QStringList out { QStringLiteral("-InfdB"), QStringLiteral("-InfdB") };
    for (int e = 2; e <= 255; ++e) {
        int k = 0;
        // Finds the segment whose end is at or after e. The bound on k keeps kPoints[k + 1] inside
        // the array. An entry that is itself a point ends its segment, and either neighbour would
        // give the same level.
        while (k + 2 < int(std::size(kPoints)) && e > kPoints[k + 1][0])
            ++k;
        const int e0 = kPoints[k][0], e1 = kPoints[k + 1][0];
        const int a = kPoints[k][1] * 100, b = kPoints[k + 1][1] * 100;
        const int span = e1 - e0;
        // Interpolation kept as an integer fraction over span. Entry 12 lies between (11, -50) and
        // (23, -40): -5000 * 12 + 1000 * 1 = -59000, over 12.
        const int numerator = a * span + (b - a) * (e - e0);
        int q = numerator / span; // toward zero
        const int r = numerator % span;
        // The remainder has the sign of the numerator, hence abs. For -59000 / 12, q is -4916 and
        // r is -8; 16 > 12 moves q away from zero to -4917, written "-49.17dB". An exact half
        // fails the test and leaves q as it is.
        if (2 * std::abs(r) > span)
            q += numerator < 0 ? -1 : 1;
        out << fixed(q, 2, false) + QStringLiteral("dB");
    }
    blanks(out, 2);
    return out;
}

// Whole decibels with a plus sign above zero: "-57dB", "0dB", "+10dB".
QString signedDb(int db)
{
    return fixed(db, 0, true) + QStringLiteral("dB");
}

// ---- Port and source names -----------------------------------------------------------------

void stereoInputs(QStringList& out, const char* prefix)
{
    // The formats are held in named variables because pairs receives plain pointers into them. The
    // prefix becomes part of a printf format, so it must not contain a percent sign.
    const QByteArray l = QByteArray(prefix) + "STIN%dL";
    const QByteArray r = QByteArray(prefix) + "STIN%dR";
    pairs(out, l.constData(), r.constData(), 1, 4);
}

// Racks 1 to 4 are labelled A and B, racks 5 to 8 L(A) and R(B). Either way a rack takes two
// entries, 16 in total.
void racks(QStringList& out, bool shortForm)
{
    pairs(out, shortForm ? "R%dA" : "RACK%dA", shortForm ? "R%dB" : "RACK%dB", 1, 4);
    pairs(out, shortForm ? "R%dL(A)" : "RACK%dL(A)", shortForm ? "R%dR(B)" : "RACK%dR(B)", 5, 8);
}

void slotRuns(QStringList& out, int count, bool shortForm)
{
    for (int s = 1; s <= count; ++s) {
        // Only the slot number is filled in here; the "%d" left at the end is the port, which run
        // replaces with 1 to 16.
        const QByteArray f
            = (shortForm ? QByteArray("S") : QByteArray("SLOT")) + QByteArray::number(s) + "-%d";
        run(out, f.constData(), 1, 16);
    }
}

// An entry's index is its position in this sequence: NONE 0, IN 1 to 48, STIN 49 to 56, slots 57
// to 104, racks 105 to 120. Adding or moving a run shifts all entries after it. The other name
// lists below depend on their order in the same way.
QStringList inputSources(bool shortForm)
{
    QStringList out { QStringLiteral("NONE") };
    run(out, "IN%2d", 1, 48);
    stereoInputs(out, "");
    slotRuns(out, 3, shortForm);
    racks(out, shortForm);
    return out;
}

// The direct outs start at entry 31, after NONE, 16 mixes, 8 matrices, three ST/MONO and three
// MONITOR entries; the CAS group starts at 154.
QStringList outputPatchSources()
{
    QStringList out { QStringLiteral("NONE") };
    run(out, "MIX%d", 1, 16);
    run(out, "MATRIX%d", 1, 8);
    out << QStringLiteral("ST L") << QStringLiteral("ST R") << QStringLiteral("MONO(C)");
    out << QStringLiteral("MONITOR L") << QStringLiteral("MONITOR R")
        << QStringLiteral("MONITOR C");
    run(out, "DIR CH%d", 1, 48);
    run(out, "INS CH%d", 1, 48);
    run(out, "INS MIX%d", 1, 16);
    run(out, "INS MTRX%d", 1, 8);
    out << QStringLiteral("INS STL") << QStringLiteral("INS STR") << QStringLiteral("INS M(C)");
    run(out, "CAS MIX%d", 1, 16);
    run(out, "CAS MTRX%d", 1, 8);
    out << QStringLiteral("CAS STL") << QStringLiteral("CAS STR") << QStringLiteral("CAS M(C)");
    out << QStringLiteral("CAS CUE L") << QStringLiteral("CAS CUE R");
    return out;
}

// The insert points of the larger frame (table 18 without its "NONE").
QStringList insertPoints(bool interleaved)
{
    // Gives 95 texts without a leading "NONE", because busSources and insertSources embed the list
    // in the middle of their own. A change here therefore moves the later entries of tables 17, 18
    // and 37.
    QStringList out;
    channels(out, "INS CH%d", interleaved);
    stereoInputs(out, "INS ");
    run(out, "INS MIX%d", 1, 24);
    run(out, "INS MTRX%d", 1, 8);
    out << QStringLiteral("INS STAL") << QStringLiteral("INS STAR") << QStringLiteral("INS STBL")
        << QStringLiteral("INS STBR");
    out << QStringLiteral("INS MON L") << QStringLiteral("INS MON R")
        << QStringLiteral("INS MON C");
    return out;
}

// The insert points occupy entries 93 to 187, so MONITOR L is 188 and TALKBACK 192 in both
// variants.
QStringList busSources(bool interleaved)
{
    QStringList out { QStringLiteral("NONE") };
    run(out, "MIX%d", 1, 24);
    run(out, "MATRIX%d", 1, 8);
    out << QStringLiteral("ST AL") << QStringLiteral("ST AR") << QStringLiteral("ST BL")
        << QStringLiteral("ST BR");
    channels(out, "DIR CH%d", interleaved);
    stereoInputs(out, "DIR ");
    out << insertPoints(interleaved);
    out << QStringLiteral("MONITOR L") << QStringLiteral("MONITOR R")
        << QStringLiteral("MONITOR C");
    out << QStringLiteral("OSC") << QStringLiteral("TALKBACK");
    return out;
}

// The insert points follow 65 entries: NONE, 48 channels, 8 stereo inputs and 8 effect returns.
QStringList insertSources(bool interleaved)
{
    QStringList out { QStringLiteral("NONE") };
    channels(out, "CH%d", interleaved);
    stereoInputs(out, "");
    pairs(out, "FXRTN%dL", "FXRTN%dR", 1, 4);
    out << insertPoints(interleaved);
    return out;
}

QStringList channelSources()
{
    QStringList out { QStringLiteral("NONE") };
    run(out, "CH%d", 1, 48);
    stereoInputs(out, "");
    run(out, "INS CH%d", 1, 48);
    run(out, "INS MIX%d", 1, 16);
    run(out, "INS MTRX%d", 1, 8);
    out << QStringLiteral("INS STL") << QStringLiteral("INS STR") << QStringLiteral("INS M(C)");
    return out;
}

QStringList channelNames(bool small)
{
    QStringList out;
    run(out, "CH%2d", 1, 48);
    if (small) {
        // Channels 33 to 48 are overwritten rather than left out, so that STIN1L stays at index 48
        // in both variants. There is no "NONE" in this list, hence c - 1.
        for (int c = 33; c <= 48; ++c)
            out[c - 1] = QStringLiteral("----");
    }
    stereoInputs(out, "");
    run(out, "MIX%2d", 1, 16);
    run(out, "MATRIX%d", 1, 8);
    out << QStringLiteral("ST L") << QStringLiteral("ST R") << QStringLiteral("MONO(C)");
    return out;
}

// With effects, 16 FX entries come between the slots and the 2TD ports, so "2TD1L" is entry 65 in
// table 24 but 81 in table 25. The same index must not be carried from one to the other.
QStringList slotPorts(bool effects)
{
    QStringList out { QStringLiteral("NONE") };
    for (int s = 1; s <= 4; ++s) {
        const QByteArray f = "S" + QByteArray::number(s) + "-%d";
        run(out, f.constData(), 1, 16);
    }
    if (effects)
        pairs(out, "FX%dL", "FX%dR", 1, 8);
    pairs(out, "2TD%dL", "2TD%dR", 1, 3);
    return out;
}

// The position of the two-track pair decides the indices after the slots: placed first, it is at
// 65 and the racks start at 67; placed last, the racks start at 65 and the pair is at 81.
QStringList outputPorts(bool twoTrackLast, bool shortForm)
{
    QStringList out { QStringLiteral("NONE") };
    run(out, "OMNI%2d", 1, 16);
    slotRuns(out, 3, shortForm);
    const QStringList twoTrack = shortForm
        ? QStringList { QStringLiteral("2TR L"), QStringLiteral("2TR R") }
        : QStringList { QStringLiteral("2TROUT L"), QStringLiteral("2TROUT R") };
    if (!twoTrackLast)
        out << twoTrack;
    racks(out, shortForm);
    if (twoTrackLast)
        out << twoTrack;
    return out;
}

// The number in each text is one more than its index: entry 0 is "001 REVERB HALL".
const char* const kEffectNames[] = { "001 REVERB HALL", "002 REVERB ROOM", "003 REVERB STAGE",
    "004 REVERB PLATE", "005 EARLY REF.", "006 GATE REVERB", "007 REVERSE GATE", "008 MONO DELAY",
    "009 STEREO DELAY", "010 MOD.DELAY", "011 DELAY LCR", "012 ECHO", "013 CHORUS", "014 FLANGE",
    "015 SYMPHONIC", "016 PHASER", "017 AUTO PAN", "018 TREMOLO", "019 HQ.PITCH", "020 DUAL PITCH",
    "021 ROTARY", "022 RING MOD.", "023 MOD.FILTER", "024 DISTORTION", "025 AMP SIMULATE",
    "026 DYNA FILTER", "027 DYNA FLANGE", "028 DYNA PHASER", "029 REV+CHORUS", "030 REV->CHORUS",
    "031 REV+FLANGE", "032 REV->FLANGE", "033 REV+SYMPHO", "034 REV->SYMPHO", "035 REV->PAN",
    "036 DELAY+ER", "037 DELAY->ER", "038 DELAY+REV", "039 DELAY->REV", "040 DIST->DELAY",
    "041 MULTI FILTER", "042 FREEZE", "043 ST REVERB", "044 M.BAND DYNA", "045 M.BAND COMP",
    "046 AMB-7 HALL", "047 AMB-7 ROOM", "048 AMB-7 PLATE", "049 SQZ-184", "050 SQZ-184S",
    "051 SQZ-318", "052 SQZ-318S", "053 TONESHAPE283", "054 TAPEPAIR" };

const char* const kIconNames[] = { "Kick", "Snare", "Hi-Hat", "Tom", "DrumKit", "Perc.", "A.Bass",
    "Strings", "E.Bass", "A.Guitar", "E.Guitar", "BassAmp", "GuitarAmp", "Trumpet", "Trombone",
    "Saxophone", "Piano", "Organ", "Keyboard", "Male", "Female", "Choir", "Dynamic", "Condenser",
    "Wireless", "Podium", "Wedge", "2way", "In-Ear", "Effector", "Media1", "Media2", "VTR", "Mixer",
    "PC", "Processor", "Audience", "Star1", "Star2", "Blank" };

template <size_t N> QStringList list(const char* const (&names)[N])
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// ---- The tables ----------------------------------------------------------------------------

struct TTextTable {
    // Variants from count upwards stay empty; texts uses count to keep callers away from them.
    QStringList variants[kMaxVariants];
    int count = 0; // variants present
};

TTextTable one(QStringList texts)
{
    TTextTable t;
    t.variants[0] = std::move(texts);
    t.count = 1;
    return t;
}

TTextTable two(QStringList a, QStringList b)
{
    TTextTable t;
    t.variants[0] = std::move(a);
    t.variants[1] = std::move(b);
    t.count = 2;
    return t;
}

// The table of one id, none (no variants) for an id without one. Each is built on its first
// use: a start shows a few of them.
TTextTable buildTextTable(int id)
{
    switch (id) {
    case 1:
        return one({ QStringLiteral("STEREO"), QStringLiteral("3-1ch"), QStringLiteral("5.1ch"),
            QStringLiteral("6.1ch") });
    case 2: {
        QStringList pan;
        // Builds 127 entries: L63 down to L1 at 0 to 62, Center at 63, R1 to R63 at 64 to 126.
        for (int i = 63; i >= 1; --i)
            pan << QStringLiteral("L%1").arg(i);
        pan << QStringLiteral("Center");
        run(pan, "R%d", 1, 63);
        return one(pan);
    }
    case 3:
        return one(faderTexts(kFaderLaw, true));
    case 103:
        return one(faderTexts(kFaderLaw, false));
    case 13:
        return one(faderTexts(kFaderLaw2, true));
    case 4:
    case 5: {
        // The sample counts are the same for every rate and only their texts differ, with variant
        // v belonging to kSampleRates[v]. The last entry of table 4, 94080 samples, reads "2.13 s"
        // at 44100 but "980ms" at 96000.
        const bool shortTimes = id == 4;
        const QList<int> samples = shortTimes ? sampleSeries(216, 1, 94080, 1, 8.0)
                                              : sampleSeries(160, 256, 2032000, 48, 7.0);
        TTextTable t;
        for (int v = 0; v < kMaxVariants; ++v)
            t.variants[v]
                = timeTexts(samples, kSampleRates[v], shortTimes ? &shortTime : &longTime);
        t.count = kMaxVariants;
        return t;
    }
    case 6:
        return one({ QStringLiteral("1:1"), QStringLiteral("1.1:1"), QStringLiteral("1.3:1"),
            QStringLiteral("1.5:1"), QStringLiteral("1.7:1"), QStringLiteral("2:1"),
            QStringLiteral("2.5:1"), QStringLiteral("3:1"), QStringLiteral("3.5:1"),
            QStringLiteral("4:1"), QStringLiteral("5:1"), QStringLiteral("6:1"),
            QStringLiteral("8:1"), QStringLiteral("10:1"), QStringLiteral("20:1"),
            QStringLiteral("Inf:1") });
    case 7: {
        // From "-18.0dB" at entry 0 to "0.0dB" at entry 180, so an entry e stands for (e - 180) /
        // 10 dB.
        QStringList cut;
        for (int tenths = -180; tenths <= 0; ++tenths)
            cut << fixed(tenths, 1, false) + QStringLiteral("dB");
        return one(cut);
    }
    case 1000: {
        QStringList boost;
        for (int tenths = 0; tenths <= 180; ++tenths)
            boost << fixed(tenths, 1, true) + QStringLiteral("dB");
        return one(boost);
    }
    case 1001: {
        QStringList range;
        // The range starts at 1, so the entry is one less than the decibels shown.
        run(range, "%ddB", 1, 90);
        return one(range);
    }
    case 8:
        return one({ QStringLiteral("HARD"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5") });
    case 9: {
        QStringList q = list(kQValues);
        // Brings the 41 values to 48 texts. Curve 9 has only the 41 real points, so a text index
        // above 40 has no point there.
        blanks(q, 7);
        return one(q);
    }
    case 10: {
        QStringList f;
        for (int i = 0; i < kFrequencyCount; ++i)
            f << frequencyText(i);
        // The four blanks have no counterpart in curve 10, which ends after kFrequencyCount
        // points.
        blanks(f, 4);
        return one(f);
    }
    case 14:
        return one({ QStringLiteral("NONE"), QStringLiteral("SLOT1 1- 8"),
            QStringLiteral("SLOT1 9-16"), QStringLiteral("SLOT2 1- 8"),
            QStringLiteral("SLOT2 9-16"), QStringLiteral("SLOT3 1- 8"),
            QStringLiteral("SLOT3 9-16") });
    case 15:
        return one(inputSources(false));
    case 153:
        return one(inputSources(true));
    case 16:
        return one(outputPatchSources());
    case 17:
        return two(busSources(false), busSources(true));
    case 18: {
        QStringList a { QStringLiteral("NONE") }, b { QStringLiteral("NONE") };
        a << insertPoints(false);
        b << insertPoints(true);
        return two(a, b);
    }
    case 37:
        return two(insertSources(false), insertSources(true));
    case 151:
        return one(channelSources());
    case 20: {
        QStringList hex;
        for (int i = 0; i < 256; ++i)
            hex << QString::asprintf("%02X", i);
        hex << QStringLiteral("SW") << QStringLiteral("ENC/FAD") << QStringLiteral("NOP")
            << QStringLiteral("END");
        return one(hex);
    }
    case 23:
        return two(channelNames(false), channelNames(true));
    case 24:
        return one(slotPorts(false));
    case 25:
        return one(slotPorts(true));
    case 30: {
        // One entry for minus infinity and 47 levels; buildCurves gives curve 30 the same 48
        // entries in the same order.
        QStringList levels { QStringLiteral("-InfdB") };
        for (int db : meterLevels())
            levels << signedDb(db);
        return one(levels);
    }
    case 31:
        return one(trimTexts());
    case 115:
    case 150:
        return one(outputPorts(false, false));
    case 152:
        return one(outputPorts(true, false));
    case 154:
        return one(outputPorts(true, true));
    case 256: {
        QStringList a;
        run(a, "%02d", 0, 99);
        return one(a);
    }
    case 257: {
        QStringList b;
        run(b, "%03d", 0, 199);
        return one(b);
    }
    case 258:
        return one({ QStringLiteral(" - "), QStringLiteral("MMC"), QStringLiteral("RS422") });
    case 259: {
        QStringList transport { QStringLiteral("PLAY"), QStringLiteral("STOP") };
        // LOCATE n is at index n + 1, behind PLAY and STOP.
        run(transport, "PLAY(LOCATE%2d)", 1, 20);
        return one(transport);
    }
    case 260:
        return one(list(kEffectNames));
    case 1010:
        return one(list(kIconNames));
    default:
        return {};
    }
}

// The table of an id, built once; null for an id without one. Tables never move once built.
const TTextTable* textTable(int id)
{
    static std::mutex lock;
    static std::unordered_map<int, std::unique_ptr<const TTextTable>> tables;
    // Held while a table is built too, so two threads cannot build the same one. The mutex is not
    // recursive: buildTextTable must not call textTable or texts.
    std::lock_guard hold(lock);
    auto it = tables.find(id);
    if (it == tables.end()) {
        auto table = std::make_unique<const TTextTable>(buildTextTable(id));
        // An id without a table is stored as null, so later calls find it without building again.
        // The map holds pointers, which is why its growth leaves the tables where they are.
        it = tables.emplace(id, table->count > 0 ? std::move(table) : nullptr).first;
    }
    return it->second.get();
}

using TCurves = QHash<int, QList<float>>;

TCurves buildCurves()
{
    TCurves c;
    QList<float> fader;
    // faderLevel(0) is kMinusInfinity, so the first point is that marker divided by 100. Curves 3
    // and 103 are equal because their text tables differ only in the unit.
    for (int v = 0; v < kFaderValues; ++v)
        fader << float(faderLevel(v) / 100.0);
    c.insert(3, fader);
    c.insert(103, fader);
    QList<float> q;
    // The points come from the same strings as table 9, so text and number agree. They fall from
    // 10 to 0.1; nearestIndex accepts a descending list.
    for (const char* text : kQValues)
        q << QString::fromLatin1(text).toFloat();
    c.insert(9, q);
    QList<float> f;
    for (int i = 0; i < kFrequencyCount; ++i)
        f << frequency(i);
    c.insert(10, f);
    // -95 takes the place of "-InfdB", keeping the list finite and ascending. A search for a level
    // below -92.5 dB, halfway to -90, then lands on entry 0.
    QList<float> meter { -95.0f };
    for (int db : meterLevels())
        meter << float(db);
    c.insert(30, meter);
    return c;
}

} // namespace

int frequencyMantissa(int n)
{
    // The % operator keeps the sign of n, so 40 is added and the remainder taken again: n = -1
    // gives index 39, mantissa 950.
    return kMantissas[((n % 40) + 40) % 40];
}

// Null for an id without a table. A variant outside the table's range falls back to the first, so
// tables with a single variant can be asked with any variant number. The pointer stays valid
// because tables are neither changed nor removed once stored.
const QStringList* texts(int id, int variant)
{
    const TTextTable* table = textTable(id);
    if (!table)
        return nullptr;
    if (variant < 0 || variant >= table->count)
        variant = 0;
    return &table->variants[variant];
}

const QList<float>* curve(int id)
{
    // The first call builds all curves; C++ makes this initialisation safe between threads.
    // Nothing changes the hash afterwards, so pointers into it stay valid.
    static const TCurves curves = buildCurves();
    const auto it = curves.constFind(id);
    return it == curves.constEnd() ? nullptr : &*it;
}

// Index of the point closest to x. The points must run in one direction throughout, since a binary
// search finds the place. An empty list and a NaN both give 0, so the caller must check for an
// empty list before using the index.
int nearestIndex(const QList<float>& points, float x)
{
    const int n = int(points.size());
    if (n == 0 || std::isnan(x))
        return 0;
    // Judged by the first two points alone. A single point counts as descending, which still ends
    // at index 0.
    const bool ascending = n > 1 && points[1] > points[0];
    // The first point beyond x.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const bool beyond = ascending ? points[mid] > x : points[mid] < x;
        if (beyond)
            hi = mid;
        else
            lo = mid + 1;
    }
    // No point lies beyond x, so the last one is nearest.
    if (lo == n)
        return n - 1;
    // At the start of the list there is no earlier point; using lo itself makes both distances
    // equal, and the result is 0.
    const int before = lo > 0 ? lo - 1 : lo;
    const double dAfter = std::fabs(double(points[lo]) - x);
    const double dBefore = std::fabs(double(points[before]) - x);
    if (dAfter < dBefore)
        return lo;
    if (dBefore < dAfter)
        return before;
    // At equal distance the larger value wins, whichever way the list runs. With 10.0 and 9.0, x =
    // 9.5 gives the index of 10.0; with -57 and -54, x = -55.5 gives that of -54.
    return points[lo] > points[before] ? lo : before;
}

int faderLevel(int value)
{
    return levelOf(kFaderLaw, value);
}

namespace {

// The fader's travel: 5046 units in four segments of different slope.
// 5046 travel units in 1/16384 of a unit, divided by the 16 the result is multiplied by.
constexpr uint64_t kUnitsScaled = 5167104;

// Slopes 2, 6, 3 and 6 units per value. The pieces meet at 246, 2046 and 2646 units, and value
// 1023 gives 5046.
int travel(unsigned v)
{
    if (v <= 123)
        return int(2 * v);
    if (v <= 423)
        return int(6 * v) - 492;
    if (v <= 623)
        return int(3 * (v + 259));
    return int(6 * v) - 1092;
}

// Rounds to the nearest whole number, halves upwards.
uint64_t roundedDiv(uint64_t x, uint64_t d)
{
    return (x + d / 2) / d;
}

} // namespace

unsigned faderPositionToValue(int position, int steps)
{
    // Only the low 8 bits count, for position as well: 256 steps become 0 and give value 0.
    const uint64_t n = uint64_t(steps) & 0xFF;
    if (n == 0)
        return 0;
    const uint64_t p = uint64_t(position) & 0xFF;
    // Travel in 1/16384 unit. Each block below inverts one piece of travel(): its limit is the
    // piece's length and its divisor the slope, both times 16384, as in 246 * 16384 = 4030464 and
    // 2 * 16384 = 32768. Position 64 of 128 gives 41336832; less the first two pieces, 7815168
    // remain, and 423 + 7815168 / 49152 = 582.
    uint64_t x = ((p * kUnitsScaled) / n) * 16;
    if (x <= 4030464)
        return unsigned(roundedDiv(x, 32768));
    x -= 4030464;
    if (x <= 29491200)
        return unsigned(123 + roundedDiv(x, 98304));
    x -= 29491200;
    if (x <= 9830400)
        return unsigned(423 + roundedDiv(x, 49152));
    x -= 9830400;
    if (x <= 39321600)
        return unsigned(623 + roundedDiv(x, 98304));
    // Reached when position is greater than steps; the result stays at the top value.
    return kFaderValues - 1;
}

int faderValueToPosition(unsigned value, int steps)
{
    const int n = steps & 0xFF;
    const int s = travel(value & 0xFFFF);
    // Full travel is handled apart, because the formula below would give n + 1 for it.
    if (s >= 5046)
        return n;
    // Divides the travel into n + 1 equal parts and rounds down, so positions run from 0 to n.
    // Value 582 with 128 steps has travel 2523: 129 * 2523 / 5046 = 64.5, giving 64, the position
    // faderPositionToValue turns into 582.
    return int((int64_t(n) + 1) * s / 5046);
}

} // namespace ValueTables
