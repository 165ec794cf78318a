// The application's pictures by name: plug-ins register the images they embed, and
// NS_Utilities::loadPixmap finds them.
#pragma once

#include <QImage>
#include <QString>

namespace NS_Utilities {

// Registers image under name, replacing an earlier one of that name; a null image removes it.
void registerImage(const QString& name, const QImage& image);
void unregisterImage(const QString& name);

// A collection that serves its images by name when asked (a plug-in's embedded pictures,
// inflated on first use). Asked under the registry's lock, so it needs none of its own.
class IImageSource {
public:
    virtual ~IImageSource() = default;
    // The image of that name, or a null image.
    virtual QImage image(const QString& name) = 0;
};

// Adds a source after the others (adding one that stands changes nothing); the owner removes
// it before it goes.
void addImageSource(IImageSource* source);
void removeImageSource(IImageSource* source);
// Sources standing now.
int imageSourceCount();

// The image registered under name, else the first source's that knows it; a null image when
// there is none (also for an empty name).
QImage registeredImage(const QString& name);

} // namespace NS_Utilities
