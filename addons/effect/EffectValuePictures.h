// The pictures the console model names for the effect values it shows as pictures
// ("zt4r_NNN.png"): the note lengths of the times (0-14) and of the rates (100-112) that follow
// the tempo, and the freeze positions counted in samples (200 and on). Painted when asked,
// in the look of the value labels they fill.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace NSEffectValuePictures {

// The size a picture fills, in logical pixels: a generic dial's value label.
constexpr QSize kSize(45, 11);

// Whether a value text is the name of a picture.
bool isPictureName(const QString& text);

// The picture of that name, painted for a device pixel ratio; a null image for a name that
// names no picture of an effect value.
QImage picture(const QString& name, qreal ratio = 1.0);

} // namespace NSEffectValuePictures
