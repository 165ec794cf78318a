// The window layout stream and the Qt 3.3 form of its variants.
#include "LayoutStream.h"

#include "GenericEditorLog.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <bit>

namespace LayoutStream {

namespace {

// Type numbers of the Qt 3.3 variant form.
enum Qt3Type : quint32 {
    // The numbers stand in saved streams, so they cannot be renumbered. The gaps are types this
    // codec does not carry: readQt3 treats such a number as corrupt.
    Qt3Invalid = 0,
    Qt3Map = 1,
    Qt3List = 2,
    Qt3String = 3,
    Qt3StringList = 4,
    Qt3Rect = 8,
    Qt3Size = 9,
    Qt3Point = 14,
    Qt3Int = 16,
    Qt3UInt = 17,
    Qt3Bool = 18,
    Qt3Double = 19,
    // Read but never written: qt3TypeOf gives no value this number, and readBytes returns such a
    // string as a plain byte array, which a later write stores as type 29.
    Qt3CString = 20,
    Qt3ByteArray = 29,
    Qt3LongLong = 33,
    Qt3ULongLong = 34,
};

// Odd, so it can never be the byte count of a UTF-16 string. An empty string is written with
// length 0 and so stays distinct from a null one, which isEndKey relies on.
constexpr quint32 kNullLength = 0xFFFFFFFFu;
// Byte runs are read piecewise, so that a length read from a foreign stream allocates no more
// than the bytes that are really there.
constexpr quint32 kReadStep = 1u << 16;

bool isQt3Form(const QDataStream& stream)
{
    return stream.version() < QDataStream::Qt_4_0;
}

bool ok(const QDataStream& stream)
{
    return stream.status() == QDataStream::Ok;
}

void corrupt(QDataStream& stream)
{
    // QDataStream keeps the first failure: setStatus has no effect once the status is no longer
    // Ok, so a ReadPastEnd set earlier survives this call.
    stream.setStatus(QDataStream::ReadCorruptData);
}

// Whether the stream still holds bytes bytes. A stream that cannot tell (a sequential device)
// is read piecewise instead. A claim beyond the end sets ReadPastEnd before anything is
// allocated for it.
bool claimFits(QDataStream& stream, quint64 bytes)
{
    const QIODevice* device = stream.device();
    if (!device || device->isSequential() || bytes <= quint64(device->bytesAvailable()))
        return true;
    stream.setStatus(QDataStream::ReadPastEnd);
    return false;
}

// The fewest bytes one element of a container takes: a string's or a variant's first field.
constexpr quint64 kLeastElementBytes = 4;

// The Qt 3 type number of a value this form carries; Qt3Invalid for an invalid variant, false
// for a type it cannot carry (containers are looked into).
bool qt3TypeOf(const QVariant& value, int depth, quint32& type)
{
    // Depth 0 is the outermost value, so values up to 32 levels down pass and one at level 33
    // fails. The readers apply the same limit, so nesting accepted here can be read back.
    if (depth > kMaxDepth)
        return false;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        type = Qt3Invalid;
        return true;
    case QMetaType::QVariantMap: {
        type = Qt3Map;
        const QVariantMap map = value.toMap();
        quint32 inner;
        // Only the yes or no for the children matters; inner is thrown away, because writeQt3 has
        // each child's type found again through writeVariant. An empty map passes.
        return std::all_of(map.cbegin(), map.cend(),
            [&](const QVariant& v) { return qt3TypeOf(v, depth + 1, inner); });
    }
    case QMetaType::QVariantList: {
        type = Qt3List;
        const QVariantList list = value.toList();
        quint32 inner;
        return std::all_of(list.cbegin(), list.cend(),
            [&](const QVariant& v) { return qt3TypeOf(v, depth + 1, inner); });
    }
    case QMetaType::QString:
        type = Qt3String;
        return true;
    case QMetaType::QStringList:
        type = Qt3StringList;
        return true;
    case QMetaType::QRect:
        type = Qt3Rect;
        return true;
    case QMetaType::QSize:
        type = Qt3Size;
        return true;
    case QMetaType::QPoint:
        type = Qt3Point;
        return true;
    case QMetaType::Int:
        type = Qt3Int;
        return true;
    case QMetaType::UInt:
        type = Qt3UInt;
        return true;
    case QMetaType::Bool:
        type = Qt3Bool;
        return true;
    case QMetaType::Double:
        type = Qt3Double;
        return true;
    case QMetaType::QByteArray:
        type = Qt3ByteArray;
        return true;
    case QMetaType::LongLong:
        type = Qt3LongLong;
        return true;
    case QMetaType::ULongLong:
        type = Qt3ULongLong;
        return true;
    default:
        return false;
    }
}

// A string: its byte count (0xFFFFFFFF for a null string), then UTF-16 in the stream's byte
// order.
void writeString(QDataStream& stream, const QString& text)
{
    if (text.isNull()) {
        stream << kNullLength;
        return;
    }
    stream << quint32(text.size() * 2);
    for (QChar c : text)
        stream << quint16(c.unicode());
}

void writeBytes(QDataStream& stream, const QByteArray& bytes)
{
    stream << quint32(bytes.size());
    stream.writeRawData(bytes.constData(), int(bytes.size()));
}

// The type must be the one qt3TypeOf gave for this value, since it picks both the number and the
// conversion. Children go back through writeVariant, which tests each subtree again from depth 0;
// its result is not needed here, because the outer call has already passed the whole tree and
// looks at the stream's status at the end.
void writeQt3(QDataStream& stream, const QVariant& value, quint32 type)
{
    stream << type;
    switch (type) {
    case Qt3Invalid:
        writeString(stream, QString()); // the form writes a null string after it
        break;
    case Qt3Map: {
        const QVariantMap map = value.toMap();
        stream << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeString(stream, it.key());
            writeVariant(stream, it.value());
        }
        break;
    }
    case Qt3List: {
        const QVariantList list = value.toList();
        stream << quint32(list.size());
        for (const QVariant& v : list)
            writeVariant(stream, v);
        break;
    }
    case Qt3String:
        writeString(stream, value.toString());
        break;
    case Qt3StringList: {
        const QStringList list = value.toStringList();
        stream << quint32(list.size());
        for (const QString& s : list)
            writeString(stream, s);
        break;
    }
    case Qt3Rect: {
        const QRect r = value.toRect();
        // Goes out as corners, and QRect's right edge is left + width - 1: a rectangle at 10,20 of
        // 300 by 200 is written 10, 20, 309, 219.
        stream << qint32(r.left()) << qint32(r.top()) << qint32(r.right()) << qint32(r.bottom());
        break;
    }
    case Qt3Size: {
        const QSize s = value.toSize();
        stream << qint32(s.width()) << qint32(s.height());
        break;
    }
    case Qt3Point: {
        const QPoint p = value.toPoint();
        stream << qint32(p.x()) << qint32(p.y());
        break;
    }
    case Qt3Int:
        stream << qint32(value.toInt());
        break;
    case Qt3UInt:
        stream << quint32(value.toUInt());
        break;
    case Qt3Bool:
        stream << qint8(value.toBool() ? 1 : 0);
        break;
    case Qt3Double:
        stream << std::bit_cast<quint64>(value.toDouble());
        break;
    case Qt3ByteArray:
        writeBytes(stream, value.toByteArray());
        break;
    case Qt3LongLong:
        stream << qint64(value.toLongLong());
        break;
    case Qt3ULongLong:
        stream << quint64(value.toULongLong());
        break;
    }
}

// length bytes, read piecewise; false (status set) when the stream ends first.
bool readRaw(QDataStream& stream, quint32 length, QByteArray& out)
{
    out.clear();
    if (!claimFits(stream, length))
        return false;
    // Grows the buffer by at most 65536 bytes before each read. A length of 150000 is read as
    // 65536, 65536 and 18928; if a sequential device ends early, the buffer has grown no more than
    // one step beyond the data.
    while (quint32(out.size()) < length) {
        const quint32 step = std::min(kReadStep, length - quint32(out.size()));
        const qsizetype at = out.size();
        out.resize(at + step);
        if (stream.readRawData(out.data() + at, int(step)) != int(step)) {
            stream.setStatus(QDataStream::ReadPastEnd);
            out.clear();
            return false;
        }
    }
    return true;
}

QString readString(QDataStream& stream)
{
    quint32 length = 0;
    stream >> length;
    if (!ok(stream) || length == kNullLength)
        return QString();
    if (length % 2) {
        corrupt(stream);
        return QString();
    }
    QByteArray bytes;
    if (!readRaw(stream, length, bytes))
        return QString();
    // UTF-16 in the stream's byte order.
    const int high = stream.byteOrder() == QDataStream::BigEndian ? 0 : 1;
    // high is the place of the upper byte within each pair. For the letter A, big-endian bytes 00
    // 41 with high 0 and little-endian bytes 41 00 with high 1 both give 0x0041.
    QString text(qsizetype(length / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i]
            = QChar(quint16((quint8(bytes[2 * i + high]) << 8) | quint8(bytes[2 * i + 1 - high])));
    return text;
}

// A byte array; a C string drops its closing zero.
QByteArray readBytes(QDataStream& stream, bool cString)
{
    quint32 length = 0;
    stream >> length;
    if (!ok(stream) || length == kNullLength)
        return QByteArray();
    QByteArray bytes;
    if (!readRaw(stream, length, bytes))
        return QByteArray();
    if (cString && bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

// Reads the type number, then the value in that type's form. Unlike the writer it recurses into
// itself and not through the public function, so that depth keeps counting and a deeply nested
// stream cannot exhaust the stack.
QVariant readQt3(QDataStream& stream, int depth)
{
    if (depth > kMaxDepth) {
        corrupt(stream);
        return QVariant();
    }
    quint32 type = 0;
    stream >> type;
    if (!ok(stream))
        return QVariant();
    QVariant value;
    switch (type) {
    case Qt3Invalid:
        readString(stream);
        break;
    case Qt3Map: {
        quint32 count = 0;
        stream >> count;
        // An entry needs a key and a value, at least 4 bytes apiece, so 1000 entries must have
        // 8000 bytes left. The product is 64 bits wide because kLeastElementBytes is, so even the
        // largest count does not wrap round.
        if (!claimFits(stream, 2 * kLeastElementBytes * count))
            break;
        QVariantMap map;
        // The status test ends the loop when the data runs out: on a sequential device claimFits
        // accepts any count, and a false one would otherwise keep the loop busy with failed reads.
        // A repeated key keeps its last value.
        for (quint32 i = 0; i < count && ok(stream); ++i) {
            const QString key = readString(stream);
            const QVariant v = readQt3(stream, depth + 1);
            map.insert(key, v);
        }
        value = map;
        break;
    }
    case Qt3List: {
        quint32 count = 0;
        stream >> count;
        if (!claimFits(stream, kLeastElementBytes * count))
            break;
        QVariantList list;
        for (quint32 i = 0; i < count && ok(stream); ++i)
            list.append(readQt3(stream, depth + 1));
        value = list;
        break;
    }
    case Qt3String:
        value = readString(stream);
        break;
    case Qt3StringList: {
        quint32 count = 0;
        stream >> count;
        if (!claimFits(stream, kLeastElementBytes * count))
            break;
        QStringList list;
        for (quint32 i = 0; i < count && ok(stream); ++i)
            list.append(readString(stream));
        value = list;
        break;
    }
    case Qt3Rect: {
        qint32 l = 0, t = 0, r = 0, b = 0;
        stream >> l >> t >> r >> b;
        value = QRect(QPoint(l, t), QPoint(r, b));
        break;
    }
    case Qt3Size: {
        qint32 w = 0, h = 0;
        stream >> w >> h;
        value = QSize(w, h);
        break;
    }
    case Qt3Point: {
        qint32 x = 0, y = 0;
        stream >> x >> y;
        value = QPoint(x, y);
        break;
    }
    case Qt3Int: {
        qint32 v = 0;
        stream >> v;
        value = int(v);
        break;
    }
    case Qt3UInt: {
        quint32 v = 0;
        stream >> v;
        value = uint(v);
        break;
    }
    case Qt3Bool: {
        qint8 v = 0;
        stream >> v;
        value = v != 0;
        break;
    }
    case Qt3Double: {
        quint64 bits = 0;
        stream >> bits;
        value = std::bit_cast<double>(bits);
        break;
    }
    case Qt3CString:
    case Qt3ByteArray:
        value = readBytes(stream, type == Qt3CString);
        break;
    case Qt3LongLong: {
        qint64 v = 0;
        stream >> v;
        value = qlonglong(v);
        break;
    }
    case Qt3ULongLong: {
        quint64 v = 0;
        stream >> v;
        value = qulonglong(v);
        break;
    }
    default:
        corrupt(stream); // a type no window state is made of
        break;
    }
    // After a failure the fields may hold zeros and a container may be half filled, so nothing of
    // a failed value is handed out. In a nested call the failed status also ends the callers'
    // loops.
    return ok(stream) ? value : QVariant();
}

// The form of Qt 4 and later: the type id of the types above (the same number in Qt 4, 5 and 6),
// from Qt 4.2 on a null flag, then the value in Qt's own form. Read here rather than by Qt's
// operators, which reserve a container's claimed count up front.
QVariant readModern(QDataStream& stream, int depth)
{
    if (depth > kMaxDepth) {
        corrupt(stream);
        return QVariant();
    }
    quint32 type = 0;
    stream >> type;
    // The flag is read only to move past it: a variant marked null comes back as an ordinary value
    // of its type. Streams before Qt 4.2 have no such byte, and reading one there would shift
    // everything after it.
    if (stream.version() >= QDataStream::Qt_4_2) {
        qint8 isNull = 0;
        stream >> isNull;
    }
    if (!ok(stream))
        return QVariant();
    QVariant value;
    switch (type) {
    case QMetaType::UnknownType:
        if (stream.version() < QDataStream::Qt_5_0)
            readString(stream); // Qt 4 wrote a null string after it
        break;
    case QMetaType::Bool: {
        qint8 v = 0;
        stream >> v;
        value = v != 0;
        break;
    }
    case QMetaType::Int: {
        qint32 v = 0;
        stream >> v;
        value = int(v);
        break;
    }
    case QMetaType::UInt: {
        quint32 v = 0;
        stream >> v;
        value = uint(v);
        break;
    }
    case QMetaType::LongLong: {
        qint64 v = 0;
        stream >> v;
        value = qlonglong(v);
        break;
    }
    case QMetaType::ULongLong: {
        quint64 v = 0;
        stream >> v;
        value = qulonglong(v);
        break;
    }
    case QMetaType::Double: {
        double v = 0;
        // Follows the stream's floating-point precision setting, as Qt's operator does in
        // writeVariant, so writer and reader need the same setting.
        stream >> v;
        value = v;
        break;
    }
    case QMetaType::QVariantMap: {
        quint32 count = 0;
        stream >> count;
        if (!claimFits(stream, 2 * kLeastElementBytes * count))
            break;
        QVariantMap map;
        for (quint32 i = 0; i < count && ok(stream); ++i) {
            const QString key = readString(stream);
            const QVariant v = readModern(stream, depth + 1);
            map.insert(key, v);
        }
        value = map;
        break;
    }
    case QMetaType::QVariantList: {
        quint32 count = 0;
        stream >> count;
        if (!claimFits(stream, kLeastElementBytes * count))
            break;
        QVariantList list;
        for (quint32 i = 0; i < count && ok(stream); ++i)
            list.append(readModern(stream, depth + 1));
        value = list;
        break;
    }
    case QMetaType::QString:
        value = readString(stream);
        break;
    case QMetaType::QStringList: {
        quint32 count = 0;
        stream >> count;
        if (!claimFits(stream, kLeastElementBytes * count))
            break;
        QStringList list;
        for (quint32 i = 0; i < count && ok(stream); ++i)
            list.append(readString(stream));
        value = list;
        break;
    }
    case QMetaType::QByteArray:
        value = readBytes(stream, false);
        break;
    case QMetaType::QRect: {
        qint32 l = 0, t = 0, r = 0, b = 0;
        stream >> l >> t >> r >> b;
        value = QRect(QPoint(l, t), QPoint(r, b));
        break;
    }
    case QMetaType::QSize: {
        qint32 w = 0, h = 0;
        stream >> w >> h;
        value = QSize(w, h);
        break;
    }
    case QMetaType::QPoint: {
        qint32 x = 0, y = 0;
        stream >> x >> y;
        value = QPoint(x, y);
        break;
    }
    default:
        corrupt(stream); // a type no window state or preference is made of
        break;
    }
    return ok(stream) ? value : QVariant();
}

// A rectangle whose corners lie within kFarthestCoordinate of the origin, so that sums of its
// coordinates and sizes cannot overflow; a damaged record may hold any number.
QRect withinReach(const QRect& r)
{
    const auto reach
        = [](int v) { return std::clamp(v, -kFarthestCoordinate, kFarthestCoordinate); };
    // Each edge is cut on its own. With the limit 1048576, a left edge of 5000000 and a right edge
    // of 5000799 both become 1048576, which leaves a width of 1.
    return QRect(
        QPoint(reach(r.left()), reach(r.top())), QPoint(reach(r.right()), reach(r.bottom())));
}

bool isEndKey(const QVariant& key)
{
    // writeEnd produces the invalid key. The type is tested before the text because toString gives
    // a null string for a rectangle, say, too, and such a key marks a malformed record, not the
    // end.
    return !key.isValid() || (key.typeId() == QMetaType::QString && key.toString().isNull());
}

} // namespace

bool writeVariant(QDataStream& stream, const QVariant& value)
{
    quint32 type = Qt3Invalid;
    // The test runs before the first byte goes out, so a refused value leaves the stream
    // untouched. A false result can also mean that the stream itself failed, which the last line
    // reports.
    if (!qt3TypeOf(value, 0, type))
        return false; // the reader would refuse it in any version
    if (isQt3Form(stream))
        writeQt3(stream, value, type);
    else
        stream << value;
    return ok(stream);
}

QVariant readVariant(QDataStream& stream)
{
    return isQt3Form(stream) ? readQt3(stream, 0) : readModern(stream, 0);
}

void writeRecord(QDataStream& stream, const LayoutRecord& record)
{
    // The key must not be a null string, which would read back as the end group and hide the
    // records after it.
    writeVariant(stream, QVariant(record.key));
    writeVariant(stream, QVariant(record.geometry));
    // The reader counts in groups of four, so this place must be filled: with it left out, the
    // state would be read as private data and the next record's key as the state.
    if (!writeVariant(stream, record.privateData)) {
        qCWarning(lcComponent) << "Layout: private data of" << record.key
                               << "cannot be saved:" << record.privateData.metaType().name();
        writeVariant(stream, QVariant());
    }
    writeVariant(stream, QVariant(uint(record.state)));
}

void writeEnd(QDataStream& stream)
{
    // Four, not one, because readRecords takes variants four at a time.
    for (int i = 0; i < 4; ++i)
        writeVariant(stream, QVariant());
}

QList<LayoutRecord> readRecords(QDataStream& stream)
{
    QList<LayoutRecord> records;
    while (ok(stream)) {
        // All four are read before the key is judged, so that an end group is consumed whole and
        // the stream stands behind it for whatever follows.
        const QVariant key = readVariant(stream);
        const QVariant geometry = readVariant(stream);
        const QVariant privateData = readVariant(stream);
        const QVariant state = readVariant(stream);
        // A failed read gives an invalid key too, which looks like an end group. The loop ends
        // either way, and the caller tells the two apart by the stream's status.
        if (!ok(stream) || isEndKey(key))
            break;
        // Private data may be of any type or invalid, so it takes no part in the test. writeRecord
        // stores the state as uint; an int is accepted as well.
        const bool isRecord = key.typeId() == QMetaType::QString
            && geometry.typeId() == QMetaType::QRect
            && (state.typeId() == QMetaType::UInt || state.typeId() == QMetaType::Int);
        if (!isRecord) {
            corrupt(stream);
            break;
        }
        records.append(
            { key.toString(), withinReach(geometry.toRect()), privateData, state.toUInt() });
    }
    return records;
}

} // namespace LayoutStream
