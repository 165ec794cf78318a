// The window layout stream: one record of four variants per editor window (key, geometry,
// private data, window state), closed by an end group of four invalid variants. Streams of a
// version before Qt 4 carry the variants in the Qt 3.3 form, which this codec writes and reads
// itself; later versions carry Qt's own form, written by Qt's operators and read here. Either
// reader refuses a length or count that claims more than the stream holds before it allocates.
#pragma once

#include <QDataStream>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

// One saved window.
struct LayoutRecord {
    QString key; // "<kind>;<class id>"
    QRect geometry; // frame position in the workspace, window size
    QVariant privateData; // the window's own state; invalid when it has none
    quint32 state = 0; // the frame's Qt::WindowStates
};

namespace LayoutStream {

// Writes one record. Private data that the stream cannot carry is written as an invalid
// variant (and logged), so that the stream stays readable.
void writeRecord(QDataStream& stream, const LayoutRecord& record);
// Writes the end group.
void writeEnd(QDataStream& stream);

// Reads records up to the end group (a group whose key is invalid or a null string). A stream
// that ends early or holds something else ends the read there: the complete records before
// it are returned and the stream's status tells the failure. Each geometry comes back with
// its coordinates cut to kFarthestCoordinate either side of the origin.
QList<LayoutRecord> readRecords(QDataStream& stream);

// Farther than any workspace reaches, near enough that no sum of coordinates overflows.
inline constexpr int kFarthestCoordinate = 1 << 20;

// One variant in the stream's form, of the types a window's state and a preference are made of
// (invalid, map, list, string, string list, rect, size, point, int, uint, bool, double,
// byte array (and the Qt 3.3 C string), 64-bit integers); writing another type gives false and
// writes nothing. Reading an unknown type, a malformed value or containers nested deeper than
// kMaxDepth sets the status ReadCorruptData, a claim beyond the stream's end ReadPastEnd; both
// give an invalid variant.
bool writeVariant(QDataStream& stream, const QVariant& value);
QVariant readVariant(QDataStream& stream);

inline constexpr int kMaxDepth = 32;

} // namespace LayoutStream
