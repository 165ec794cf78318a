// The effect value pictures: the note table, the note and sample-position painters, and the
// image source that serves them by name while the plug-in is loaded.
#include "EffectValuePictures.h"

#include "CEmbeddedImageCollection.h"
#include "ImageRegistry.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace NSEffectValuePictures {

namespace {

// The picture numbers: the model adds these to the value of a time note, a rate note and a
// freeze position.
constexpr int kTimeNotes = 0;
constexpr int kRateNotes = 100;
constexpr int kSamplePositions = 200;
// A freeze position counts samples up to this many.
constexpr int kLastSample = 262000;
// Rate note n stands for the note length two places further in the table.
constexpr int kRateNoteShift = 2;

enum TNoteBase {
    kNoNote,
    kDoubleWhole,
    kWhole,
    kHalf,
    kQuarter,
    kEighth,
    kSixteenth,
    kThirtySecond
};

struct TNote {
    int ticks; // the length in 48ths of a quarter note
    TNoteBase base;
    bool dotted;
    bool triplet;
};

// The note lengths in the order of the model's note values.
constexpr TNote kNotes[] = {
    { 0, kNoNote, false, false },
    { 4, kThirtySecond, false, true },
    { 8, kSixteenth, false, true },
    { 12, kSixteenth, false, false },
    { 16, kEighth, false, true },
    { 18, kSixteenth, true, false },
    { 24, kEighth, false, false },
    { 32, kQuarter, false, true },
    { 36, kEighth, true, false },
    { 48, kQuarter, false, false },
    { 72, kQuarter, true, false },
    { 96, kHalf, false, false },
    { 144, kHalf, true, false },
    { 192, kWhole, false, false },
    { 384, kDoubleWhole, false, false },
};
constexpr int kNoteCount = int(std::size(kNotes));

const QColor kInk(Qt::white);

QFont letteringFont(int pixels, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

int flagsOf(TNoteBase base)
{
    switch (base) {
    case kEighth:
        return 1;
    case kSixteenth:
        return 2;
    case kThirtySecond:
        return 3;
    default:
        return 0;
    }
}

// One note, centred in the picture: head, stem and flags as written, a dot after a dotted
// note, a small 3 after a triplet.
void paintNote(QPainter& p, const TNote& note)
{
    if (note.base == kNoNote) {
        p.setFont(letteringFont(9));
        p.setPen(kInk);
        p.drawText(QRectF(QPointF(0, 0), kSize), Qt::AlignCenter, QStringLiteral("----"));
        return;
    }
    const bool open = note.base == kHalf || note.base == kWhole || note.base == kDoubleWhole;
    const bool stem = note.base != kWhole && note.base != kDoubleWhole;
    const int flags = flagsOf(note.base);
    const double headWidth = stem ? 4.6 : 6.4;
    const double headHeight = stem ? 3.4 : 4.4;
    // The width of the whole group, to centre it.
    double width = headWidth + (flags ? 3.4 : 0) + (note.dotted ? 2.6 : 0)
        + (note.triplet ? 4.6 : 0) + (note.base == kDoubleWhole ? 3.0 : 0);
    const double left = (kSize.width() - width) / 2;
    const double headX = left + (note.base == kDoubleWhole ? 1.5 : 0) + headWidth / 2;
    const double headY = stem ? 8.0 : 6.0;

    p.setPen(QPen(kInk, 1.0));
    p.setBrush(open ? Qt::NoBrush : QBrush(kInk));
    p.save();
    p.translate(headX, headY);
    p.rotate(stem ? -20 : 0);
    p.drawEllipse(
        QPointF(0, 0), headWidth / 2 - (open ? 0.5 : 0), headHeight / 2 - (open ? 0.5 : 0));
    p.restore();
    p.setBrush(Qt::NoBrush);
    double right = headX + headWidth / 2;
    if (note.base == kDoubleWhole) {
        for (const double x : { headX - headWidth / 2 - 1.2, headX + headWidth / 2 + 1.2 })
            p.drawLine(QPointF(x, headY - 3), QPointF(x, headY + 3));
        right += 1.5;
    }
    if (stem) {
        const double stemX = headX + headWidth / 2 - 0.6;
        p.drawLine(QPointF(stemX, headY - 0.5), QPointF(stemX, 0.8));
        for (int f = 0; f < flags; ++f) {
            QPainterPath flag;
            const double y = 0.8 + 2.1 * f;
            flag.moveTo(stemX, y);
            flag.cubicTo(stemX + 1.0, y + 1.2, stemX + 3.2, y + 1.6, stemX + 2.8, y + 3.4);
            p.drawPath(flag);
        }
        right = std::max(right, stemX + (flags ? 3.4 : 0));
    }
    if (note.dotted) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(right + 1.6, headY), 0.9, 0.9);
        p.setBrush(Qt::NoBrush);
        right += 2.6;
    }
    if (note.triplet) {
        p.setPen(kInk);
        p.setFont(letteringFont(7));
        p.drawText(QRectF(right + 0.6, 0, 5, 7), Qt::AlignCenter, QStringLiteral("3"));
    }
}

// A freeze position (START, END or LOOP counted in samples): its sample count, lettered as
// the value texts beside it.
void paintSamplePosition(QPainter& p, int sample)
{
    p.setFont(letteringFont(9, false));
    p.setPen(kInk);
    p.drawText(QRectF(QPointF(0, 0), kSize), Qt::AlignCenter, QString::number(sample));
}

// The number in a picture name, -1 for a text that is none.
int pictureNumber(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^zt4r_(\\d{3,6})\\.png$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Serves the pictures by name to everything that looks pictures up in the registry.
class TValuePictureSource : public NS_Utilities::IImageSource {
public:
    QImage image(const QString& name) override { return picture(name); }
};

NSEmbeddedImages::TImageCollectionRegistration<TValuePictureSource> s_source;

} // namespace

bool isPictureName(const QString& text)
{
    return text.startsWith(QLatin1String("zt4r_")) && text.endsWith(QLatin1String(".png"));
}

QImage picture(const QString& name, qreal ratio)
{
    const int number = pictureNumber(name);
    const TNote* note = nullptr;
    int sample = -1;
    if (number >= kTimeNotes && number < kTimeNotes + kNoteCount)
        note = &kNotes[number - kTimeNotes];
    else if (number >= kRateNotes && number + kRateNoteShift < kRateNotes + kNoteCount)
        note = &kNotes[number - kRateNotes + kRateNoteShift];
    else if (number >= kSamplePositions && number <= kSamplePositions + kLastSample)
        sample = number - kSamplePositions;
    if (!note && sample < 0)
        return QImage();
    ratio = std::clamp(ratio, 1.0, 4.0);
    QImage image((QSizeF(kSize) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent); // on the label's own ground
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (note)
        paintNote(p, *note);
    else
        paintSamplePosition(p, sample);
    return image;
}

} // namespace NSEffectValuePictures
