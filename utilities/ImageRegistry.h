// The application's pictures by name: plug-ins register the images they embed, and
// NS_Utilities::loadPixmap finds them.
#pragma once

#include <QImage>
#include <QString>

namespace NS_Utilities {

// Registers image under name, replacing an earlier one of that name; a null image removes it.
void registerImage(const QString& name, const QImage& image);
void unregisterImage(const QString& name);
// The image registered under name; a null image when there is none.
QImage registeredImage(const QString& name);

} // namespace NS_Utilities
