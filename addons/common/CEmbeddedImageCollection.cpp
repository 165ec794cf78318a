#include "CEmbeddedImageCollection.h"

#include <QByteArray>
#include <QVector>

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

QImage inflate(const TEmbeddedImage& entry)
{
    const QImage::Format format = formatOf(entry);
    if (format == QImage::Format_Invalid || entry.width <= 0 || entry.height <= 0)
        return QImage();
    const QByteArray raw = qUncompress(entry.data, qsizetype(entry.compressedLength));
    const qsizetype rowBytes = (qsizetype(entry.width) * entry.depth + 7) / 8;
    if (raw.size() != rowBytes * entry.height)
        return QImage();
    QImage image(entry.width, entry.height, format);
    if (image.isNull())
        return QImage();
    for (int y = 0; y < entry.height; ++y)
        std::memcpy(image.scanLine(y), raw.constData() + y * rowBytes, size_t(rowBytes));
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
    const QImage image = findEmbeddedImage(m_table, name);
    if (!image.isNull())
        m_images.insert(name, image);
    return image;
}

} // namespace NSEmbeddedImages
