// One entry of a plug-in's embedded image table; the table ends with an entry whose data
// pointer is null.
#pragma once

#include <QtGui/qrgb.h>

struct TEmbeddedImage {
    int width;
    int height;
    int depth; // bits per pixel
    const unsigned char* data; // qCompress output: 4-byte big-endian length, then zlib
    unsigned long compressedLength;
    int numColors;
    const QRgb* colorTable;
    bool alpha;
    const char* name; // UTF-8
};
