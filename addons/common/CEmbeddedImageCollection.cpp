#include "CEmbeddedImageCollection.h"

#include <QByteArray>
#include <QVector>

#include <libdeflate.h>

#include <cstring>

namespace NSEmbeddedImages {

namespace {

QImage::Format formatOf(const TEmbeddedImage& entry)
{
    switch (entry.depth) {
    case 32:
        return entry.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    case 8:
        return QImage::Format_Indexed8;
    case 1:
        return QImage::Format_Mono; // big-endian bit order
    default:
        return QImage::Format_Invalid;
    }
}

// The length qCompress puts before its zlib stream: 4 bytes, big-endian.
constexpr size_t kLengthBytes = 4;

size_t declaredLength(const unsigned char* data)
{
    return (size_t(data[0]) << 24) | (size_t(data[1]) << 16) | (size_t(data[2]) << 8)
        | size_t(data[3]);
}

// Decodes the entry's zlib stream in one pass into the image's own rows where they are packed
// as the table's are, else through one buffer of packed rows.
QImage inflate(const TEmbeddedImage& entry)
{
    const QImage::Format format = formatOf(entry);
    if (format == QImage::Format_Invalid || entry.width <= 0 || entry.height <= 0
        || !entry.data || entry.compressedLength <= kLengthBytes)
        return QImage();
    const qsizetype rowBytes = (qsizetype(entry.width) * entry.depth + 7) / 8;
    const size_t rawBytes = size_t(rowBytes) * size_t(entry.height);
    if (declaredLength(entry.data) != rawBytes)
        return QImage();
    QImage image(entry.width, entry.height, format);
    if (image.isNull())
        return QImage();
    const bool packed = image.bytesPerLine() == rowBytes;
    QByteArray rows;
    if (!packed)
        rows.resize(qsizetype(rawBytes));
    auto* out = packed ? image.bits() : reinterpret_cast<unsigned char*>(rows.data());
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor)
        return QImage();
    size_t decoded = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(decompressor,
        entry.data + kLengthBytes, entry.compressedLength - kLengthBytes, out, rawBytes, &decoded);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS || decoded != rawBytes)
        return QImage();
    if (!packed) {
        for (int y = 0; y < entry.height; ++y)
            std::memcpy(image.scanLine(y), rows.constData() + y * rowBytes, size_t(rowBytes));
    }
    if (entry.numColors > 0 && entry.colorTable) {
        QVector<QRgb> colours(entry.colorTable, entry.colorTable + entry.numColors);
        image.setColorTable(colours);
    }
    return image;
}

} // namespace

QImage findEmbeddedImage(const TEmbeddedImage* table, const QString& name)
{
    if (!table || name.isEmpty())
        return QImage();
    const QByteArray wanted = name.toUtf8();
    for (const TEmbeddedImage* entry = table; entry->data; ++entry) {
        if (entry->name && wanted == entry->name)
            return inflate(*entry);
    }
    return QImage();
}

CEmbeddedImageCollection::CEmbeddedImageCollection(const TEmbeddedImage* table)
    : m_table(table)
{
}

QImage CEmbeddedImageCollection::image(const QString& name)
{
    const auto it = m_images.constFind(name);
    if (it != m_images.constEnd())
        return *it;
    if (name.isEmpty())
        return QImage();
    // The registry asks every plug-in's collection in turn, so most questions are for names
    // this table lacks: they are answered from an index of its names, made on the first one.
    if (!m_indexed && m_table) {
        m_indexed = true;
        for (const TEmbeddedImage* entry = m_table; entry->data; ++entry) {
            if (!entry->name)
                continue;
            const TEmbeddedImage*& slot = m_entries[QString::fromUtf8(entry->name)];
            if (!slot)
                slot = entry; // the first of a name holds, as a scan of the table finds it
        }
    }
    const auto entry = m_entries.constFind(name);
    if (entry == m_entries.constEnd())
        return QImage();
    const QImage image = inflate(**entry);
    if (!image.isNull())
        m_images.insert(name, image);
    return image;
}

} // namespace NSEmbeddedImages
