// IStream implementations: over a byte array in memory and over a file.
#pragma once

#include "win/objidl.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A new stream (count 1) over a copy of initial, positioned at its start, readable and writable.
IStream* CreateStreamOnByteArray(const QByteArray& initial = QByteArray());

// The bytes a stream from CreateStreamOnByteArray holds now; a null array for other streams.
QByteArray ByteArrayOfStream(IStream* stream);

// A new stream (count 1) over the file at path opened with mode; null when it cannot be opened.
IStream* CreateStreamOnFile(const QString& path, QIODevice::OpenMode mode);
