// TBlockFile: the body of console files and user key files, a named QKT container of block
// images and library entries in the order of one table of the bulk block directory. Writing
// builds the whole image in memory; reading checks the whole image before it writes anything.
#pragma once

#include "win/wintypes.h"

#include <QByteArray>
#include <QString>

class QDataStream;

#include <cstdint>
#include <functional>

class PluvoIMemAPI;
struct TBulkBlockRow;

class TBlockFile {
public:
    // Reports each record before it is written: its row's display name, id and length.
    using Progress = std::function<void(const QString& title, int id, unsigned length)>;

    // table: a table of the bulk block directory; type: the container's record type, which
    // reading also takes from `alsoReads`.
    TBlockFile(PluvoIMemAPI& model, int table, uint8_t type, int alsoReads = -1);

    // The whole container, or on failure an empty image; 0 or the first failure.
    LONG build(const QByteArray& name, QByteArray* image, QString* reason = nullptr) const;
    // Checks the container, each record's type, id and size and each image, without changing
    // anything: 0, E_FAIL for the container, or the engine's refusal of a record.
    LONG check(const QByteArray& image, QString* reason = nullptr) const;
    // Checks, then writes every record; 0 or the first failure. nameOut receives the 32 name
    // bytes when given.
    LONG read(const QByteArray& image, QString* reason = nullptr,
        const Progress& progress = Progress(), QByteArray* nameOut = nullptr) const;

    // Every byte left on the stream's device (a file is read whole before it is checked).
    static QByteArray readAll(QDataStream& stream);

private:
    // The row of a record type, or null for a type the table does not have.
    const TBulkBlockRow* rowOf(unsigned type) const;
    // The index a record's id stands for, or -1 for an id its row does not have.
    static int indexOf(const TBulkBlockRow& row, short id);
    LONG buildLibraryRow(
        const TBulkBlockRow& row, class CQktDataEncoder& encoder, QString* reason) const;
    LONG buildBlockRow(const TBulkBlockRow& row, CQktDataEncoder& encoder, QString* reason) const;
    // Visits every record; stops at the first non-zero answer of visit.
    LONG forEachRecord(const QByteArray& image, QString* reason,
        const std::function<LONG(const TBulkBlockRow&, int, const unsigned char*, unsigned)>& visit,
        QByteArray* nameOut = nullptr) const;

    PluvoIMemAPI& m_model;
    int m_table;
    uint8_t m_type;
    int m_alsoReads;
};
