#include "ImageRegistry.h"

#include <QHash>
#include <QMutex>

namespace NS_Utilities {

namespace {

QMutex s_lock;
QHash<QString, QImage>& images()
{
    static QHash<QString, QImage> s_images;
    return s_images;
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

QImage registeredImage(const QString& name)
{
    QMutexLocker lock(&s_lock);
    return images().value(name);
}

} // namespace NS_Utilities
