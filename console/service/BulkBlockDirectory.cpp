// The three tables of the bulk block directory and their look-ups.
#include "BulkBlockDirectory.h"

#include <cstring>

using namespace BulkBlocks;

namespace {

// Holds three constant tables of memory blocks and finds rows in the first of them by id, name or
// index. Each table ends with this row, whose kind stops the scans, so a new table needs it as
// well. The searches walk the protocol table from the top and return pointers to static rows,
// which the caller must not free. A row's flags are a sum of Flags bits: 0x36 is both full-sync
// bits (0x02, 0x04) plus both selective-sync bits (0x10, 0x20), while 0x32 leaves current data out
// of the full sync.
constexpr TBulkBlockRow kEnd = { 0, 0, nullptr, '?', nullptr, kEndKind, 0, 0, 0, 0, 0 };

// part, first entry, title, code, name, kind, id, number, first, count, flags
constexpr TBulkBlockRow kProtocolTable[] = {
    { 0, 0, "Mixer Setting", 'S', "MIXERSET", 81, -23, 513, 512, 1, 0x36 },
    { 0, 0, "Output Port", 'S', "OUT_PORT", 82, -24, 514, 512, 1, 0x36 },
    { 0, 0, "Monitor", 'S', "MONITOR_", 83, -25, 515, 512, 1, 0x36 },
    { 0, 0, "MIDI Setting", 'S', "MIDI_SET", 84, -26, 516, 512, 1, 0x36 },
    { 0, 0, "Library Number", 'S', "LIB_NUM_", 18, -29, 517, 512, 1, 0x36 },
    { 0, 0, "Scene", 'M', "SCENE___", 16, 0, 512, 512, 1, 0x36 },
    { 0, 0, "Program Change", 'P', "PRGMCHG_", 96, -5, 512, 512, 1, 0x36 },
    { 0, 0, "Control Change", 'C', "CTRLCHG_", 112, -6, 512, 512, 1, 0x36 },
    { 0, 0, "Guest UDEF Keys", 's', "UDEF_GST", 72, -36, 516, 512, 4, 0x36 },
    { 0, 0, "Admin UDEF Keys", 's', "UDEF_ADM", 70, -35, 520, 512, 4, 0x36 },
    { 0, 0, "Guest User Levels", 's', "UKEY_GST", 74, -32, 526, 512, 1, 0x36 },
    { 0, 0, "Guest Preferences", 's', "PREF_GST", 73, -34, 527, 512, 1, 0x36 },
    { 0, 0, "Admin Preferences", 's', "PREF_ADM", 71, -33, 528, 512, 1, 0x36 },
    { 0, 1, "Input EQ Library", 'Q', "INEQ____", 49, 5, 512, 512, 56, 0x32 },
    { 0, 1, "Dynamics Library", 'Y', "DYNA____", 62, 7, 512, 512, 56, 0x32 },
    { 2, 1, "Dynamics Library", 'Y', "DYNA____", 62, 7, 768, 768, 16, 0x20 },
    { 3, 1, "Dynamics Library", 'Y', "DYNA____", 62, 7, 1024, 1024, 8, 0x20 },
    { 4, 1, "Dynamics Library", 'Y', "DYNA____", 62, 7, 1280, 1280, 3, 0x20 },
    { 1, 1, "Dynamics Library", 'Y', "DYNA____", 62, 7, 1536, 1536, 56, 0x20 },
    { 0, 1, "Effects Library", 'E', "EFFECT__", 52, 9, 512, 512, 4, 0x32 },
    { 0, 0, "GEQ Library", 'F', "GEQ_____", 54, 8, 512, 512, 8, 0x32 },
    { 0, 1, "Output EQ Library", 'q', "OUTEQ___", 60, 6, 768, 768, 16, 0x32 },
    { 1, 1, "Output EQ Library", 'q', "OUTEQ___", 60, 6, 1024, 1024, 8, 0x20 },
    { 2, 1, "Output EQ Library", 'q', "OUTEQ___", 60, 6, 1280, 1280, 3, 0x20 },
    kEnd,
};

// Documents only: memory blocks and the scene as current data, the other libraries' entries.
constexpr TBulkBlockRow memoryRow(const char* title, qint16 kind, qint16 id)
{
    // Flags 9 is 0x01 + 0x08: entries and current data both go into documents.
    return { 0, 0, title, '?', nullptr, kind, id, 512, 512, 1, 9 };
}
constexpr TBulkBlockRow libraryRow(const char* title, qint16 kind, qint16 id, qint32 firstEntry)
{
    // Flags 1 puts just the entries into documents; with a count of 0 the row covers no
    // current-data index.
    return { 0, firstEntry, title, '?', nullptr, kind, id, 0, 0, 0, 1 };
}

constexpr TBulkBlockRow kConsoleFileTable[] = {
    memoryRow("Mixer Setting", 81, -23),
    memoryRow("Output Port", 82, -24),
    memoryRow("Monitor", 83, -25),
    memoryRow("MIDI Setting", 84, -26),
    memoryRow("Program Change", 96, -5),
    memoryRow("Control Change", 112, -6),
    memoryRow("Scene", 16, 0),
    memoryRow("Library Number", 18, -29),
    libraryRow("Input EQ Library", 49, 5, 1),
    libraryRow("Output EQ Library", 60, 6, 1),
    libraryRow("Dynamics Library", 62, 7, 1),
    libraryRow("Effects Library", 52, 9, 1),
    libraryRow("GEQ Library", 54, 8, 0),
    memoryRow("Admin UDEF Keys", 70, -35),
    memoryRow("Admin Preferences", 71, -33),
    memoryRow("Guest User Levels", 74, -32),
    memoryRow("Guest UDEF Keys", 72, -36),
    memoryRow("Guest Preferences", 73, -34),
    kEnd,
};

constexpr TBulkBlockRow userKeyRow(const char* title, qint16 kind, qint16 id, qint16 count)
{
    // The count varies here: with 4, the row covers the model indexes 512 to 515.
    return { 0, 0, title, '?', nullptr, kind, id, 512, 512, count, 9 };
}

constexpr TBulkBlockRow kUserKeyTable[] = {
    userKeyRow("User Level", 64, -31, 1),
    userKeyRow("User Setup Memory", 67, -2, 4),
    userKeyRow("Preference", 69, -27, 1),
    userKeyRow("MIDI Remote", 65, -3, 4),
    userKeyRow("Event List", 32, -7, 1),
    kEnd,
};

} // namespace

const TBulkBlockRow* bulkBlockDirectory(int table)
{
    switch (table) {
    case kConsoleFile:
        return kConsoleFileTable;
    case kUserKey:
        return kUserKeyTable;
    default:
        return kProtocolTable;
    }
}

// Several rows can share an id, and the earliest wins: id 7 has five rows and gives the one of
// part 0. The other parts are reached through findBulkBlockByIndex.
const TBulkBlockRow* findBulkBlockById(short id)
{
    for (const TBulkBlockRow* row = kProtocolTable; row->kind != kEndKind; ++row) {
        if (row->id == id)
            return row;
    }
    return nullptr;
}

const TBulkBlockRow* findBulkBlockByName(const char* name)
{
    if (!name)
        return nullptr;
    for (const TBulkBlockRow* row = kProtocolTable; row->kind != kEndKind; ++row) {
        // Exactly 8 bytes are compared, so the caller's buffer must have 8 readable bytes.
        if (row->name && std::memcmp(row->name, name, 8) == 0)
            return row;
    }
    return nullptr;
}

// The index selects the part. Id 7 with index 770 skips the part 0 row (512 to 567) and matches
// part 2 (768 to 783); index 568 lies in a gap and gives null.
const TBulkBlockRow* findBulkBlockByIndex(short id, short index)
{
    for (const TBulkBlockRow* row = kProtocolTable; row->kind != kEndKind; ++row) {
        if (row->id == id && row->first <= index && index < row->first + row->count)
            return row;
    }
    return nullptr;
}
