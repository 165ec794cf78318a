// The bulk block directory: every block of console memory that travels as a bulk dump or is
// stored in a document, with the names the console's function messages give it.
#pragma once

#include <QtGlobal>

// One block row. Rows of tables that never travel have the code '?' and no name.
struct TBulkBlockRow {
    qint32 part; // the library part of a current-data row, 0 otherwise
    qint32 firstEntry; // the library's first entry number (documents)
    const char* title; // display name in progress texts and documents
    qint32 code; // block code of bulk messages (low byte)
    const char* name; // 8-character block name of function messages, or null
    qint16 kind; // record type in documents; kEndKind ends a table
    qint16 id; // a library id, or a negative memory block id
    qint16 number; // bulk index of the first current-data block
    qint16 first; // model index of the first current-data block
    qint16 count; // number of current-data blocks
    quint32 flags;
};

namespace BulkBlocks {
constexpr qint16 kEndKind = 32767;
enum Table { kProtocol = 0, kConsoleFile = 1, kUserKey = 2 };
enum Flags : quint32 {
    kEntriesInDocuments = 0x01,
    kEntriesInFullSync = 0x02,
    kCurrentInFullSync = 0x04,
    kCurrentInDocuments = 0x08,
    kEntriesInSelectiveSync = 0x10,
    kCurrentInSelectiveSync = 0x20,
};
} // namespace BulkBlocks

// The first row of a table: 1 the console file table, 2 the user key table, any other number
// the protocol table. Every table ends with a row of kind kEndKind.
const TBulkBlockRow* bulkBlockDirectory(int table);

// Searches of the protocol table, in order; the first match or null.
const TBulkBlockRow* findBulkBlockById(short id);
// name: 8 characters (no terminator needed); null gives null.
const TBulkBlockRow* findBulkBlockByName(const char* name);
// The row of id whose first <= index < first + count.
const TBulkBlockRow* findBulkBlockByIndex(short id, short index);
