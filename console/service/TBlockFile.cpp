// TBlockFile: writing, checking and reading the block-image containers of documents.
#include "TBlockFile.h"

#include "BulkBlockDirectory.h"
#include "ConsoleLog.h"
#include "ModelLock.h"
#include "PluvoIMemAPI.h"
#include "QktContainer.h"
#include "mem_types.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QVariant>

using namespace BulkBlocks;

namespace {
// Turns the blocks of one directory table into a container image and back. build walks the table,
// fetches library entries and block images from the model and feeds them to the encoder. check and
// read both go through forEachRecord, which decodes a container, finds a record's row and model
// index and hands them to a visitor. check's visitor only asks the model whether it would take the
// record; read's writes it, after check has passed the whole image. The model lock is held for the
// length of a build, check or read.
constexpr unsigned kDocumentMode = 1;
constexpr short kCurrentDataId = -2;

LONG failWith(QString* reason, LONG code, const QString& why)
{
    if (reason)
        *reason = why;
    return code;
}
} // namespace

TBlockFile::TBlockFile(PluvoIMemAPI& model, int table, uint8_t type, int alsoReads)
    : m_model(model)
    , m_table(table)
    , m_type(type)
    , m_alsoReads(alsoReads)
{
}

QByteArray TBlockFile::readAll(QDataStream& stream)
{
    QIODevice* device = stream.device();
    return device ? device->readAll() : QByteArray();
}

const TBulkBlockRow* TBlockFile::rowOf(unsigned type) const
{
    // The table carries no length: a row of kind kEndKind closes it, so a walk has to stop there
    // before using the row.
    for (const TBulkBlockRow* row = bulkBlockDirectory(m_table); row->kind != kEndKind; ++row) {
        if (unsigned(row->kind) == type)
            return row;
    }
    return nullptr;
}

int TBlockFile::indexOf(const TBulkBlockRow& row, short id)
{
    // This id carries no index, so it stands for the first index of the row's current data. A row
    // without current data gives -1, which forEachRecord turns into a refusal.
    if (id == kCurrentDataId)
        return row.count > 0 ? row.first : -1;
    if (row.id >= 0)
        return id; // an entry number, or current data at its protocol index
    // A memory block record names its sub-block: 0 to count-1, or its index from first on.
    if (id >= 0 && id < row.count)
        return id;
    if (id >= row.first && id < row.first + row.count)
        return id;
    return -1;
}

LONG TBlockFile::buildLibraryRow(
    const TBulkBlockRow& row, CQktDataEncoder& encoder, QString* reason) const
{
    IMemAPI::TLibraryDescription description;
    if (m_model.MAPI_libraryInfo(row.id, 0, nullptr, &description, false, row.kind) != S_OK)
        return failWith(reason, E_FAIL, QStringLiteral("%1: no library").arg(row.title));
    // Every user entry: entry 0 holds the library's initial data.
    const int first = description.firstEntry + description.lastReadOnlyEntry
        + (description.firstEntry == 0 ? 1 : 0);
    // With firstEntry 0 and lastReadOnlyEntry 0 the loop starts at 1; with firstEntry 1 and
    // lastReadOnlyEntry 8 it starts at 9, past the read-only entries.
    for (int entry = first; entry <= description.lastEntry; ++entry) {
        QObject* object = nullptr;
        if (m_model.MAPI_libraryInfo(row.id, entry, &object, nullptr, false, row.kind) != S_OK
            || !object)
            return failWith(reason, E_FAIL,
                QStringLiteral("%1: entry %2 has no library object").arg(row.title).arg(entry));
        QByteArray payload = object->property("lib_buffer").toByteArray();
        // A used entry that cannot be read fails the file: an empty record would clear it.
        if (payload.isEmpty() && object->property("lib_valid").toBool())
            return failWith(reason, E_FAIL,
                QStringLiteral("%1: entry %2 cannot be read").arg(row.title).arg(entry));
        // An unused entry gets a record too, of length 0, so that reading the file empties that
        // entry instead of leaving its old content.
        encoder.SetData(uint8_t(row.kind), short(entry), payload.data(), unsigned(payload.size()));
    }
    return S_OK;
}

LONG TBlockFile::buildBlockRow(
    const TBulkBlockRow& row, CQktDataEncoder& encoder, QString* reason) const
{
    for (int k = 0; k < row.count; ++k) {
        const int index = row.first + k;
        unsigned size = 0;
        // The first call passes no buffer and only learns the size; the second fills a buffer of
        // exactly that size. The lock taken in build spans both.
        LONG result = m_model.MAPI_getBlockData(kDocumentMode, row.id, index, 0, nullptr, 0, &size);
        if (result != S_OK || size == 0)
            return failWith(reason, E_FAIL, QStringLiteral("%1: no block").arg(row.title));
        QByteArray buffer(qsizetype(size), '\0');
        result = m_model.MAPI_getBlockData(kDocumentMode, row.id, index, 0,
            reinterpret_cast<unsigned char*>(buffer.data()), size, nullptr);
        if (result != S_OK)
            return failWith(reason, E_FAIL,
                QStringLiteral("%1: block %2 cannot be read").arg(row.title).arg(index));
        encoder.SetData(
            uint8_t(row.kind), row.id < 0 ? short(k) : kCurrentDataId, buffer.data(), size);
    }
    return S_OK;
}

LONG TBlockFile::build(const QByteArray& name, QByteArray* image, QString* reason) const
{
    image->clear();
    ModelLock lock(&m_model);
    CQktDataEncoder encoder;
    QByteArray nameBytes = name.left(Qkt::kNameBytes);
    if (!encoder.Start(nameBytes.data(), unsigned(nameBytes.size()), m_type))
        return failWith(reason, E_FAIL, QStringLiteral("unknown container type"));
    for (const TBulkBlockRow* row = bulkBlockDirectory(m_table); row->kind != kEndKind; ++row) {
        if (!(row->flags & (kEntriesInDocuments | kCurrentInDocuments)))
            continue;
        LONG result = S_OK;
        // A row can have both parts: its entries go first, then its current data, which is left
        // out once an entry has failed.
        if (row->id >= 0 && (row->flags & kEntriesInDocuments))
            result = buildLibraryRow(*row, encoder, reason);
        if (result == S_OK && row->count > 0 && (row->flags & kCurrentInDocuments))
            result = buildBlockRow(*row, encoder, reason);
        if (result != S_OK)
            return result;
    }
    unsigned size = 0;
    // The image is set only here, so an early return leaves it empty. The bytes are copied because
    // the encoder ends with this method.
    const void* bytes = encoder.End(&size);
    *image = QByteArray(static_cast<const char*>(bytes), qsizetype(size));
    return S_OK;
}

LONG TBlockFile::forEachRecord(const QByteArray& image, QString* reason,
    const std::function<LONG(const TBulkBlockRow&, int, const unsigned char*, unsigned)>& visit,
    QByteArray* nameOut) const
{
    CQktDataDecoder decoder;
    char name[Qkt::kNameBytes] = {};
    if (!decoder.Start(name, const_cast<char*>(image.constData()), unsigned(image.size()), 0))
        return failWith(reason, E_FAIL, QStringLiteral("not a record container"));
    // The type is one byte, 0 to 255, so the default m_alsoReads of -1 matches no container and
    // only m_type is accepted.
    const int fileType = quint8(image.at(Qkt::kRecordTypeOffset));
    if (fileType != m_type && fileType != m_alsoReads)
        return failWith(reason, E_FAIL,
            QStringLiteral("container of type %1, not %2").arg(fileType).arg(m_type));
    // read asks for the name only on its second pass, so a file refused by check leaves the
    // caller's name untouched.
    if (nameOut)
        *nameOut = QByteArray(name, Qkt::kNameBytes);
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    while (const void* data = decoder.GetData(&type, &id, &size)) {
        const TBulkBlockRow* row = rowOf(type);
        if (!row)
            continue; // a record of a type the document does not hold is ignored
        const int index = indexOf(*row, id);
        // This also catches a negative id that indexOf passes through for a library row, such as
        // -1.
        if (index < 0)
            return failWith(reason, kMemOutOfRange,
                QStringLiteral("%1: record id %2 out of range").arg(row->title).arg(id));
        const LONG result = visit(*row, index, static_cast<const unsigned char*>(data), size);
        if (result != S_OK)
            return result;
    }
    // GetData returns null at the proper end as well as at a broken record; IsComplete tells the
    // two apart. The test comes after the visits, so a visitor that writes needs a checking pass
    // before it.
    if (!decoder.IsComplete())
        return failWith(reason, E_FAIL, QStringLiteral("truncated or malformed record"));
    // Bytes after the container's end are no part of the document; they are left unread.
    if (decoder.EndOfData() < unsigned(image.size()))
        qCWarning(lcConsole) << image.size() - decoder.EndOfData()
                             << "bytes after the end of the file's records ignored";
    return S_OK;
}

LONG TBlockFile::check(const QByteArray& image, QString* reason) const
{
    ModelLock lock(&m_model);
    return forEachRecord(image, reason,
        [&](const TBulkBlockRow& row, int index, const unsigned char* data, unsigned size) {
            QString why;
            const LONG result = m_model.checkBlockData(row.id, index, data, size, &why);
            if (result != S_OK)
                return failWith(reason, result, QStringLiteral("%1: %2").arg(row.title, why));
            return LONG(S_OK);
        });
}

LONG TBlockFile::read(
    const QByteArray& image, QString* reason, const Progress& progress, QByteArray* nameOut) const
{
    // Held over both passes, so that the model does not change between check and write. check
    // takes the lock again inside, so the lock has to nest on one thread.
    ModelLock lock(&m_model);
    const LONG checked = check(image, reason);
    if (checked != S_OK)
        return checked;
    QSet<qint16> seen;
    LONG first = S_OK;
    // The result is dropped: check has already walked this image without error, and the visitor
    // returns S_OK even after a failed write so that the remaining records are still written.
    forEachRecord(
        image, nullptr,
        [&](const TBulkBlockRow& row, int index, const unsigned char* data, unsigned size) {
            seen.insert(row.kind);
            if (progress)
                progress(QString::fromLatin1(row.title), index, size);
            const LONG result = m_model.MAPI_setBlockData(
                row.id, index, 0, const_cast<unsigned char*>(data), size, true);
            // Only the first failure sets the code and the reason; later ones do not replace it.
            if (result != S_OK && first == S_OK) {
                first = result;
                failWith(reason, result,
                    QStringLiteral("%1: record %2 not written").arg(row.title).arg(index));
            }
            return LONG(S_OK);
        },
        nameOut);
    for (const TBulkBlockRow* row = bulkBlockDirectory(m_table); row->kind != kEndKind; ++row) {
        if (!seen.contains(row->kind))
            qCInfo(lcConsole) << "the file holds no" << row->title << "records; kept as they were";
    }
    return first;
}
