// CEffectDisp's value texts: the seven text formats and the value lists behind them.
#include "CEffectDisp.h"

#include "ValueTables.h"
#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace EffectTables;

namespace {

// A whole number with d decimals, right-aligned in 6 characters; with a sign "+" when asked.
std::string Fixed(int64_t n, int d, bool plus = false)
{
    // Works on the digits without the sign, so that zeros can be filled in ahead of the point: 5
    // with 2 decimals becomes "005", then "0.05", then "  0.05". The sign is added only after
    // that.
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (d > 0) {
        if (int(digits.size()) <= d)
            digits.insert(0, size_t(d + 1 - int(digits.size())), '0');
        digits.insert(digits.size() - size_t(d), ".");
    }
    if (n < 0)
        digits.insert(0, "-");
    else if (plus && n > 0)
        digits.insert(0, "+");
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), ' ');
    // Keeps the width at exactly 6. A longer text loses its leading characters: 123456 with 3
    // decimals ends as "23.456".
    return digits.substr(digits.size() - 6);
}

// The frequency series of the console's 40 frequencies per decade from 16 Hz, in 5 characters.
std::string SeriesA(int i)
{
    const int n = 8 + i; // 16.0 Hz is mantissa 8 of the first decade
    const int m = ValueTables::frequencyMantissa(n);
    char text[16];
    // Each decade has its own layout for a three-digit mantissa, so that the text is 5 characters
    // wide throughout. i = 0 is in the first decade, i = 32 (n = 40) starts whole numbers, and i =
    // 72 (n = 80) starts the "k" texts.
    switch (n / 40) {
    case 0:
        std::snprintf(text, sizeof text, "%2d.%d ", m / 10, m % 10);
        break;
    case 1:
        std::snprintf(text, sizeof text, "%4d ", m);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%d.%02dk", m / 100, m % 100);
        break;
    default:
        std::snprintf(text, sizeof text, "%2d.%dk", m / 10, m % 10);
        break;
    }
    return text;
}

// 61 texts of 5 characters, to which the users add one space. Lists 42 and 43 show "Thru" in place
// of the first and the last of them.
const char* const kSeriesB[] = { "20.0 ", "22.0 ", "25.0 ", "28.0 ", "32.0 ", "36.0 ", "40.0 ",
    "45.0 ", "50.0 ", "56.0 ", "63.0 ", "70.0 ", "80.0 ", "90.0 ", " 100 ", " 110 ", " 125 ",
    " 140 ", " 160 ", " 180 ", " 200 ", " 225 ", " 250 ", " 280 ", " 315 ", " 355 ", " 400 ",
    " 450 ", " 500 ", " 560 ", " 630 ", " 700 ", " 800 ", " 900 ", "1.00k", "1.10k", "1.20k",
    "1.40k", "1.60k", "1.80k", "2.00k", "2.20k", "2.50k", "2.80k", "3.20k", "3.60k", "4.00k",
    "4.50k", "5.00k", "5.60k", "6.30k", "7.00k", "8.00k", "9.00k", "10.0k", "11.0k", "12.0k",
    "14.0k", "16.0k", "18.0k", "20.0k" };
// SeriesA does not check its index, so the lists whose start is shifted compare with this count
// themselves.
constexpr int kSeriesACount = 135;

// Indexed by the sampling rate index. The limits in lists 4 and 5 use the same order, so all these
// arrays must be changed together.
const double kFsKHz[] = { 44.1, 48, 88.2, 96 };

// Hold and decay times by the sampling frequency: geometric between the range labels' bounds.
std::string TimeText(double ms)
{
    // Shows milliseconds with an "m" below 1000 and plain seconds from there on, dropping decimals
    // as the number grows: 6 is "6.00m", 2130 is "2.13" and 46000 is "46.0".
    char text[16];
    if (ms < 10)
        std::snprintf(text, sizeof text, "%.2fm", ms);
    else if (ms < 100)
        std::snprintf(text, sizeof text, "%.1fm", ms);
    else if (ms < 1000)
        std::snprintf(text, sizeof text, "%.0fm", ms);
    else if (ms < 10000)
        std::snprintf(text, sizeof text, "%.2f", ms / 1000);
    else
        std::snprintf(text, sizeof text, "%.1f", ms / 1000);
    return text;
}

// Equal ratios between steps: v = 0 gives from and v = last gives to. The last passed in must
// therefore be the highest value of the list, 215 for list 4 and 159 for list 5.
double Geometric(double from, double to, int v, int last)
{
    return from * std::pow(to / from, double(v) / last);
}

// Indexed directly by the value of list 70, which is checked only against the size of that list;
// the two lengths have to agree.
const int kDistances[] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62,
    64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 93, 95, 97, 100, 103, 105, 107, 110,
    113, 115, 117, 120, 123, 125, 127, 130, 133, 135, 137, 140, 143, 145, 147, 150, 153, 155, 157,
    160, 163, 165, 167, 170, 175, 180, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300,
    330, 350, 370, 400, 430, 450, 470, 500, 530, 550, 570, 600, 630, 650, 670, 700, 730, 750, 770,
    800, 850, 900, 950, 1000 };

std::string Position(int v, char negative, char positive)
{
    // Positions are tenths around 3200, with the side as a letter. With 'L' and 'R', 3212 becomes
    // "  R1.2" and 2000 becomes "L120.0".
    const int c = v - 3200;
    if (c == 0)
        return "CENTER  ";
    const int a = std::abs(c);
    char text[16];
    const char side = c < 0 ? negative : positive;
    if (a / 10 < 10)
        std::snprintf(text, sizeof text, "  %c%d.%d", side, a / 10, a % 10);
    else if (a / 10 < 100)
        std::snprintf(text, sizeof text, " %c%2d.%d", side, a / 10, a % 10);
    else
        std::snprintf(text, sizeof text, "%c%3d.%d", side, a / 10, a % 10);
    return text;
}

} // namespace

// The 6-character text of list n at v (more for the few lists that fill 8); false when the
// list does not exist or v is outside it.
static bool ListText(int n, int64_t v, const TKind& kind, int fs, int frameRate, std::string* out)
{
    if (n < 1 || n >= kValueLists || kLists[n].size == 0)
        return false;
    const TList& list = kLists[n];
    // A size of 65536 stands for a list without limits: the range check is skipped, and v can then
    // be negative as well.
    const bool anyValue = list.size == 65536;
    if (!anyValue && (v < 0 || v >= int64_t(list.size)))
        return false;
    // Lists made of fixed words end here, before the number formats are considered.
    if (list.words) {
        *out = list.words[v];
        return true;
    }
    const int d = kind.decimals;
    const TTable table = NumberTable(n);
    switch (n) {
    case 1:
        *out = v == 0 ? "   OFF" : Fixed(v - 61, 0);
        return true;
    case 2:
        *out = v == int64_t(kind.count) + kind.offset ? " Thru" : " " + SeriesA(int(v) + 20);
        return v == int64_t(kind.count) + kind.offset || v + 20 < kSeriesACount;
    case 3:
        *out = v == 0 ? "  Thru" : " " + SeriesA(int(v) + 4);
        return true;
    case 10:
    case 13:
    case 14:
    case 27:
    case 39:
    case 56: {
        // Index of the list's first frequency in the series. List 10 starts at 32, the first of
        // the three-digit frequencies.
        const int from = n == 10 ? 32 : n == 13 || n == 39 ? 5 : n == 14 ? 20 : n == 27 ? 10 : 0;
        if (v + from >= kSeriesACount)
            return false;
        *out = " " + SeriesA(int(v) + from);
        return true;
    }
    case 4: {
        static const double kTop[] = { 2130, 1960, 1060, 981 },
                            kBottom[] = { 0.02, 0.02, 0.01, 0.01 };
        *out = " " + TimeText(Geometric(kBottom[fs], kTop[fs], int(v), 215));
        return true;
    }
    case 5: {
        static const double kTop[] = { 46000, 42300, 23000, 21100 }, kBottom[] = { 6, 5, 3, 3 };
        *out = "  " + TimeText(Geometric(kBottom[fs], kTop[fs], int(v), 159));
        return true;
    }
    case 8:
        *out = Fixed(v * 5, d);
        return true;
    case 11:
    case 51:
        *out = Fixed(v * 5, d, true);
        return true;
    case 12: {
        // The Q values of the console's text table 9.
        const QStringList* q = ValueTables::texts(9, 0);
        if (!q || v >= q->size())
            return false;
        *out = q->at(int(v)).rightJustified(6).toStdString();
        return true;
    }
    // Steps of 562.5, with the 5 rounding halves up: v = 1 gives 5630 / 10 = 563.
    case 15:
        *out = Fixed((v * 5625 + 5) / 10, d);
        return true;
    // Divides v by the sampling frequency in kHz, keeping one more decimal place: 480 gives 100 at
    // 48 kHz and 50 at 96 kHz.
    case 28:
        *out = Fixed(int64_t(std::trunc(double(v) * 10 / kFsKHz[fs] + 0.5)), d);
        return true;
    case 41:
        *out = v == 1 ? "   OFF  " : Fixed(v, d, true);
        return true;
    case 42:
        *out = v == 0 ? "  Thru" : " " + std::string(kSeriesB[v]);
        return true;
    case 43:
        *out = v == 60 ? "  Thru" : " " + std::string(kSeriesB[v]);
        return true;
    // The number of decimals depends on the position in the table, because the entries are whole
    // numbers whose scale changes along the way. The limits here must move with the table; lists
    // 48, 60 and 62 work the same way.
    case 44:
        *out = " " + std::string(kSeriesB[v]);
        return true;
    case 46:
        *out = Fixed(-table.entries[v], v < 5 ? 1 : v < 200 ? 2 : 0);
        return true;
    case 48:
        *out = Fixed(table.entries[v], v < 105 ? 3 : 2);
        return true;
    case 60:
        *out = Fixed(table.entries[v], v < 214 ? 3 : 2);
        return true;
    case 62:
        *out = table.entries[v] == 3000 ? std::string("    \x10\x11")
                                        : Fixed(table.entries[v],
                                            v < 86        ? 2
                                                : v < 115 ? 1
                                                          : 0);
        return true;
    // Twelve steps double the value: 0 is 0.50, 12 is 1.00 and 24 is 2.00.
    case 57: {
        char text[16];
        std::snprintf(text, sizeof text, "%6.2f", 0.5 * std::pow(2.0, double(v) / 12));
        *out = text;
        return true;
    }
    case 58:
        *out = Fixed(int16_t(v * 2 - 600), d);
        return true;
    case 63:
        *out = Fixed(int16_t(v * 2 - 200), d);
        return true;
    // Whole seconds and the frames left over. At 30 frames 95 reads "003.05"; the same value reads
    // differently when the frame rate changes.
    case 69: {
        char text[16];
        std::snprintf(text, sizeof text, "%03d.%02d", int(v / frameRate), int(v % frameRate));
        *out = text;
        return true;
    }
    case 70: {
        char text[16];
        std::snprintf(text, sizeof text, "%4dkm", kDistances[v]);
        *out = text;
        return true;
    }
    case 71:
        *out = Fixed(v, d);
        return true;
    case 72:
        *out = Position(int(v), 'L', 'R');
        return true;
    case 73:
        *out = Position(int(v), 'R', 'F');
        return true;
    // 0 means that the rate follows the tempo. In lists 82 and 83 every 125 steps multiply the
    // rate by 10, so 1 is 0.100 and 126 is 1.000; the other two lists take the rate from their
    // table.
    case 82:
    case 83:
    case 89:
    case 91: {
        if (v == 0) {
            *out = "  SYNC  ";
            return true;
        }
        const int64_t rate = n <= 83
            ? int64_t(std::llround(100 * std::pow(10.0, double(v - 1) / 125)))
            : table.entries[v];
        *out = Fixed(rate, 3);
        return true;
    }
    case 84:
    case 85:
    case 86:
    case 87:
    case 93:
        *out = Fixed(4 * v, 2);
        return true;
    case 92:
        *out = Fixed(int64_t(std::floor(100 + 3.6 * double(v) + 0.5)), 2);
        return true;
    case 88:
        *out = Fixed(v * 2 + 4, 0);
        return true;
    // Each value is drawn with two neighbouring character codes, 0x82 and 0x83 for v = 1. They lie
    // outside ASCII, so the text must not be treated as UTF-8.
    case 96:
    case 97:
    case 98: {
        if (v == 0) {
            *out = " ---- ";
            return true;
        }
        *out = "  ";
        *out += char(0x80 + 2 * v);
        *out += char(0x81 + 2 * v);
        *out += "  ";
        return true;
    }
    default:
        return false;
    }
}

// Turns a stored value into at most 8 characters: the type and index select a kind, and the kind's
// format decides between a number, a list text and a scaled table entry. A result other than kOk
// does not always mean failure, since format 4 returns a code together with a text.
int32_t CEffectDisp::ValueTextOf(int index, const EffectBlock& block, char out[9]) const
{
    // The text is empty from the start, so every early return leaves a valid string.
    out[0] = 0;
    const int type = block.type;
    if (type >= kTypeCount || index < 0 || index >= kTypes[type].params)
        return kNoControl;
    const uint16_t kindNumber = kLayout[kTypes[type].group][index];
    if (kindNumber == kNoKind)
        return kNoControl;
    const TKind& kind = kKinds[kindNumber];
    uint32_t raw = 0;
    ValueOf(index, block, &raw);
    // The limit applies before the offset is added, because count measures the steps from the
    // kind's lowest value.
    raw = std::min(raw, kind.count);
    const int64_t v = int64_t(kind.offset) + raw;
    // The low three bits choose the format. Bit 3 sends the number formats 0 and 1 through the
    // kind's table first, with v as the index.
    const int format = kind.format & 7;
    const bool tabled = kind.format & 8;
    std::string text;
    int32_t result = kOk;
    int frameRate = 30;
    if (m_elements) {
        const int32_t rate = m_elements[kSetupTCEventParams]->GetValue(0, 5);
        frameRate = rate == 4 ? 25 : rate == 5 ? 24 : 30;
    }
    auto tableValue = [&](int64_t at, int64_t* value) {
        const TTable table = NumberTable(kind.list);
        if (at < 0 || at >= table.count)
            return false;
        *value = table.entries[at];
        return true;
    };
    switch (format) {
    case 0:
    case 1: {
        int64_t n = v;
        if (tabled && !tableValue(v, &n))
            return kNoControl;
        text = Fixed(n, kind.decimals, format == 1) + kind.unit;
        break;
    }
    case 2:
    case 3:
    case 4:
        if (!ListText(kind.list, v, kind, SampleRateIndex(), frameRate, &text))
            return kNoControl;
        if (format != 3)
            text += kind.unit;
        // The codes depend only on how many steps the kind has. Format 3 differs from 2 and 4 in
        // leaving the unit out.
        if (format == 4)
            result = kind.count == 12 ? 0x41 : (kind.count == 13 || kind.count == 14) ? 0x20 : kOk;
        break;
    case 5:
        return 0x81;
    case 6: {
        if (type < 58 || type > 60)
            return kNoType;
        static const int kBase[] = { 30, 19, 15 };
        // Value 5 is read as a signed byte, so 0xFF counts as -1. For type 58, 30 leaves the table
        // entry unscaled, 29 multiplies it by 0.965 and 32 by 1.035 squared, about 1.071.
        const int d = kBase[type - 58] - int8_t(block.values[5]);
        const double factor = d < 1 ? std::pow(1.035, -d) : std::pow(0.965, d);
        int64_t entry = 0;
        if (!tableValue(v, &entry))
            return kNoControl;
        // The entry is raised tenfold before rounding, so that the scaling keeps one digit more
        // than the table has.
        text = Fixed(int64_t(double(entry) * factor * 10 + 0.5), kind.decimals) + kind.unit;
        break;
    }
    default:
        return kNoControl;
    }
    // Cut to 8 characters, which with the closing zero fill the 9 bytes of out.
    std::snprintf(out, 9, "%s", text.substr(0, 8).c_str());
    return result;
}
