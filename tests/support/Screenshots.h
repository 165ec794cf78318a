// The screenshots of the window tests: the scale tag of their file names, the not-blank count,
// lettering in a part of a grab and the checked save.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace zt4r::test {

// The scale part of a screenshot's file name: "2x" above a device pixel ratio of 1.5, "1x"
// below.
QString scaleTag(qreal ratio);
// The same for the application's device pixel ratio.
QString scaleTag();

// A size in logical pixels as a picture of the ratio has it.
QSize devicePixels(QSize size, qreal ratio);

// The distinct colours on a grid of every step-th pixel: a blank picture has very few.
int distinctColours(const QImage& image, int step);

// Whether the part of a grab under box (in logical pixels; the grab has the ratio) holds
// lettering: a few pixels far brighter than the darkest there.
bool holdsLettering(const QImage& grab, const QRect& box, qreal ratio);

// Saves the image as dir/fileName, making dir first; a failed save fails the test.
void saveScreenshot(const QImage& image, const QString& dir, const QString& fileName);

// Grabs the widget, checks that the grab has the size given and more than 8 colours on a grid
// of every third pixel, and saves it as dir/<prefix>_<state>_<scale>.png.
void shootChecked(
    QWidget& widget, const QString& dir, const QString& prefix, const QString& state, QSize size);

} // namespace zt4r::test
