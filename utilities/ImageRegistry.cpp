/*
 * Keeps one table of images and one list of sources, both guarded by the same mutex. A lookup
 * tries the table first and then the sources in the order they were added, so a registered image
 * hides a source's image of the same name.
 */
#include "ImageRegistry.h"

#include <QHash>
#include <QList>
#include <QMutex>

namespace NS_Utilities {

namespace {

QMutex s_lock;
// Built on the first call, so code that registers images during static initialisation finds the
// table ready.
QHash<QString, QImage>& images()
{
    static QHash<QString, QImage> s_images;
    return s_images;
}
QList<IImageSource*>& sources()
{
    static QList<IImageSource*> s_sources;
    return s_sources;
}

} // namespace

void registerImage(const QString& name, const QImage& image)
{
    QMutexLocker lock(&s_lock);
    if (image.isNull())
        images().remove(name);
    else
        images().insert(name, image);
}

void unregisterImage(const QString& name)
{
    QMutexLocker lock(&s_lock);
    images().remove(name);
}

void addImageSource(IImageSource* source)
{
    QMutexLocker lock(&s_lock);
    if (source && !sources().contains(source))
        sources().append(source);
}

void removeImageSource(IImageSource* source)
{
    QMutexLocker lock(&s_lock);
    sources().removeAll(source);
}

int imageSourceCount()
{
    QMutexLocker lock(&s_lock);
    return int(sources().size());
}

QImage registeredImage(const QString& name)
{
    if (name.isEmpty())
        return QImage();
    QMutexLocker lock(&s_lock);
    const auto it = images().constFind(name);
    if (it != images().constEnd())
        return *it;
    for (IImageSource* source : sources()) {
        // The lock is held and is not recursive: a source that called back into the registry from
        // image() would block forever.
        const QImage image = source->image(name);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

} // namespace NS_Utilities
