// The patch list CSV format as tables: the five files and the code runs they are built from.
#include "PatchCsvFormat.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace NSPatchCsv {

namespace {

// How a run of codes is spelt: its text alone; the text and a number filling four characters
// ("CH 1", "CH10"); the text, the number and L and R ("ST1L", "ST1R"); the text and a hex digit
// ("GEQA"); the text, the number and " A" and " B" ("R1 A", "R1 B").
enum TRunStyle { kSingle, kNumbered, kLeftRight, kHexDigit, kAB };

struct TCodeRun {
    TRunStyle style;
    const char* text;
    int first;
    int last;
};

enum TTable {
    kInputDestinations,
    kInsertDestinations,
    kInputSources,
    kOutputPorts,
    kOutputSources,
    kTableCount
};

constexpr TCodeRun kInputDestinationRuns[]
    = { { kNumbered, "CH", 1, 48 }, { kLeftRight, "ST", 1, 4 }, { kLeftRight, "FX", 1, 4 } };
constexpr TCodeRun kInsertDestinationRuns[]
    = { { kNumbered, "IC", 1, 48 }, { kLeftRight, "IS", 1, 4 }, { kLeftRight, "IF", 1, 4 } };
// Indexed by the input patch value: 0 none, 1-48 inputs, 49-56 stereo inputs, 57-120 slot
// inputs, 121-136 effect returns, 137-148 graphic EQs, 149-158 two-track inputs.
constexpr TCodeRun kInputSourceRuns[] = { { kSingle, "NONE", 0, 0 }, { kNumbered, "AD", 1, 48 },
    { kLeftRight, "AD", 1, 4 }, { kNumbered, "S1", 1, 16 }, { kNumbered, "S2", 1, 16 },
    { kNumbered, "S3", 1, 16 }, { kNumbered, "S4", 1, 16 }, { kLeftRight, "FX", 1, 8 },
    { kHexDigit, "GEQ", 1, 12 }, { kLeftRight, "2D", 1, 3 }, { kLeftRight, "2A", 1, 2 } };
// The output ports in the order the output patch pop-ups list them: omni outputs, the outputs
// of slots 1 to 3, the rack inputs, the two-track outputs.
constexpr TCodeRun kOutputPortRuns[] = { { kNumbered, "OM", 1, 16 }, { kNumbered, "S1", 1, 16 },
    { kNumbered, "S2", 1, 16 }, { kNumbered, "S3", 1, 16 }, { kAB, "R", 1, 8 },
    { kSingle, "2T L", 0, 0 }, { kSingle, "2T R", 0, 0 } };
// Indexed by the output patch value: none, mix 1-16, matrix 1-8, stereo L, R, mono, monitor L,
// R, C, direct outs 1-48, insert outs of channels 1-48, mix 1-16, matrix 1-8, stereo L, R,
// mono, cascade outs of mix 1-16, matrix 1-8, stereo L, R, mono and cue L, R.
constexpr TCodeRun kOutputSourceRuns[] = { { kSingle, "NONE", 0, 0 }, { kNumbered, "MX", 1, 16 },
    { kNumbered, "MT", 1, 8 }, { kSingle, "ST L", 0, 0 }, { kSingle, "ST R", 0, 0 },
    { kSingle, "MONO", 0, 0 }, { kSingle, "MONL", 0, 0 }, { kSingle, "MONR", 0, 0 },
    { kSingle, "MONC", 0, 0 }, { kNumbered, "DR", 1, 48 }, { kNumbered, "IC", 1, 48 },
    { kNumbered, "IM", 1, 16 }, { kNumbered, "IT", 1, 8 }, { kSingle, "ISTL", 0, 0 },
    { kSingle, "ISTR", 0, 0 }, { kSingle, "ISTC", 0, 0 }, { kNumbered, "CM", 1, 16 },
    { kNumbered, "CT", 1, 8 }, { kSingle, "CSTL", 0, 0 }, { kSingle, "CSTR", 0, 0 },
    { kSingle, "CSTC", 0, 0 }, { kSingle, "CUEL", 0, 0 }, { kSingle, "CUER", 0, 0 } };

struct TRunTable {
    const TCodeRun* runs;
    int count;
};
constexpr TRunTable kRunTables[kTableCount] = {
    { kInputDestinationRuns, int(std::size(kInputDestinationRuns)) },
    { kInsertDestinationRuns, int(std::size(kInsertDestinationRuns)) },
    { kInputSourceRuns, int(std::size(kInputSourceRuns)) },
    { kOutputPortRuns, int(std::size(kOutputPortRuns)) },
    { kOutputSourceRuns, int(std::size(kOutputSourceRuns)) },
};

// Names: element kNameInputChannel, words kNameShort1 and kNameShort2; the channels are named by
// the codes of the input patch's destinations.
constexpr TNameRows kInputNames { 147, 0, 0, 48, 32, kInputDestinations };
constexpr TNameRows kStereoNames { 147, 0, 48, 8, 8, kInputDestinations };
constexpr TNameRows kEffectNames { 147, 0, 56, 8, 8, kInputDestinations };

// The codes that stand for what the 32-channel frame lacks: CH33-CH48 and IC33-IC48 as
// destinations, AD33-AD48 as input sources, DR33-DR48 and IC33-IC48 as output sources.
struct TCodeRange {
    int table;
    int first;
    int last;
};
constexpr TCodeRange kLackedOn32[] = {
    { kInputDestinations, 32, 47 },
    { kInsertDestinations, 32, 47 },
    { kInputSources, 33, 48 },
    { kOutputSources, 63, 78 },
    { kOutputSources, 111, 126 },
};

// kPatchInInput and kPatchInInsertInput, parameter kPatchIn.
constexpr TPatchGroup kInputGroups[] = {
    { 138, 0, 0, kInputDestinations, 0, kInputSources },
    { 139, 0, 0, kInsertDestinations, 0, kInputSources },
};
// kPatchOutOmniOutSrc, kPatchOutSlotOutSrc (16 outputs a slot), kPatchOutRackSrc (2 inputs a
// rack), kPatchOutD2trSrc.
constexpr TPatchGroup kOutputGroups[] = {
    { 149, 0, 0, kOutputPorts, 0, kOutputSources },
    { 150, 0, 15, kOutputPorts, 16, kOutputSources },
    { 151, 0, 1, kOutputPorts, 64, kOutputSources },
    { 152, 0, 0, kOutputPorts, 80, kOutputSources },
};

constexpr TFileFormat kFiles[kFileCount] = {
    { "INNAME.CSV", "IN,NAME", 489, &kInputNames, nullptr, 0 },
    { "STNAME.CSV", "ST,NAME", 89, &kStereoNames, nullptr, 0 },
    { "FXNAME.CSV", "FX,NAME", 89, &kEffectNames, nullptr, 0 },
    { "INPATCH.CSV", "IN PATCH,SOURCE", 2503, nullptr, kInputGroups, int(std::size(kInputGroups)) },
    { "OUTPATCH.CSV", "OUT PATCH,SOURCE", 1525, nullptr, kOutputGroups,
        int(std::size(kOutputGroups)) },
};

void appendRun(QList<QByteArray>& codes, const TCodeRun& run)
{
    const QByteArray text(run.text);
    if (run.style == kSingle) {
        codes << text;
        return;
    }
    for (int n = run.first; n <= run.last; ++n) {
        const QByteArray number = QByteArray::number(n);
        switch (run.style) {
        case kNumbered:
            codes << text + number.rightJustified(kCodeLength - text.size(), ' ');
            break;
        case kLeftRight:
            codes << text + number + 'L' << text + number + 'R';
            break;
        case kHexDigit:
            codes << text + QByteArray::number(n, 16).toUpper();
            break;
        case kAB:
            codes << text + number + " A" << text + number + " B";
            break;
        case kSingle:
            break;
        }
    }
}

struct TTables {
    QList<QByteArray> codes[kTableCount];
    QHash<QByteArray, int> values[kTableCount];
    TTables()
    {
        for (int t = 0; t < kTableCount; ++t) {
            for (int r = 0; r < kRunTables[t].count; ++r)
                appendRun(codes[t], kRunTables[t].runs[r]);
            for (int v = 0; v < codes[t].size(); ++v)
                values[t].insert(codes[t].at(v), v);
        }
    }
};

const TTables& tables()
{
    static const TTables t;
    return t;
}

} // namespace

const TFileFormat& fileFormat(int index)
{
    return kFiles[std::clamp(index, 0, kFileCount - 1)];
}

const QList<QByteArray>& codeTable(int table)
{
    static const QList<QByteArray> none;
    return table >= 0 && table < kTableCount ? tables().codes[table] : none;
}

int valueOfCode(int table, const QByteArray& code)
{
    return table >= 0 && table < kTableCount ? tables().values[table].value(code, -1) : -1;
}

bool lackedOn32(int table, int index)
{
    return std::any_of(std::begin(kLackedOn32), std::end(kLackedOn32),
        [&](const TCodeRange& r) { return r.table == table && index >= r.first && index <= r.last; });
}

int groupRowCount(const TPatchGroup& group, int channelCount)
{
    const int perChannel = group.lastParameter - group.firstParameter + 1;
    const int codes = int(codeTable(group.destinationTable).size()) - group.firstDestination;
    return std::clamp(channelCount * perChannel, 0, std::max(codes, 0));
}

} // namespace NSPatchCsv
