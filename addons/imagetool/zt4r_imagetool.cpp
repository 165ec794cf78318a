// zt4r_imagetool: paints a plug-in's pictures from its image list and writes them as the
// plug-in's embedded image table: each image qCompress-ed raw 32-bit rows, names as listed, and
// each once more at twice the size for screens at 200 %, named with "@2x" before the suffix.
//
// Usage: zt4r_imagetool <images.tsv> <output.cpp> <namespace>
// Each line of the list: name, width, height, style, arguments (tab-separated; '#' comments).
// Heights hold every state of a strip, stacked from top to bottom.
#include "ImageNames.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The family the pictures' lettering uses (Debian package fonts-dejavu-core).
const QString kFontFamily = QStringLiteral("DejaVu Sans");

const QColor kWindowBase(22, 23, 30);
const QColor kPanel(32, 33, 43);
const QColor kPanelEdge(62, 64, 80);
const QColor kCaptionText(69, 176, 176);

struct Spec {
    QString name;
    int width = 0;
    int height = 0;
    QString style;
    QString args;
};

QColor namedColour(const QString& name)
{
    static const std::map<QString, QColor> colours {
        { "red", QColor(220, 60, 50) },
        { "green", QColor(70, 200, 90) },
        { "orange", QColor(240, 150, 40) },
        { "yellow", QColor(235, 215, 60) },
        { "cyan", QColor(60, 200, 215) },
        { "blue", QColor(80, 140, 240) },
        { "magenta", QColor(215, 90, 200) },
        { "white", QColor(230, 230, 235) },
        { "grey", QColor(170, 172, 180) },
    };
    const auto it = colours.find(name);
    return it == colours.end() ? QColor(200, 200, 200) : it->second;
}

// A font whose lines fit height pixels and whose text fits width.
QFont fittingFont(int height, const QString& text, int width, bool bold = true)
{
    QFont font(kFontFamily);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    for (int pixels = std::max(5, height); pixels >= 5; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.height() <= height + 2 && metrics.horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(5);
    return font;
}

// One font in which every text fits width and whose lines fit height: the smallest of their
// fitting fonts.
QFont fontFittingAll(int height, const QStringList& texts, int width)
{
    QFont font = fittingFont(height, texts.value(0), width);
    for (const QString& text : texts) {
        const QFont fitted = fittingFont(height, text, width);
        if (fitted.pixelSize() < font.pixelSize())
            font = fitted;
    }
    return font;
}

void drawFittedText(QPainter& p, const QRect& box, const QString& text, const QColor& colour,
    Qt::Alignment align = Qt::AlignCenter)
{
    p.setFont(fittingFont(box.height(), text, box.width() - 1));
    p.setPen(colour);
    p.drawText(box, int(align), text);
}

// A strip of n frames stacked top to bottom: the frame rectangle of state i.
QRect frameRect(const Spec& s, int states, int i)
{
    const int h = s.height / std::max(1, states);
    return QRect(0, i * h, s.width, h);
}

void paintPanel(QPainter& p, const QRect& r, const QString& title = QString())
{
    p.fillRect(r, kPanel);
    p.setPen(kPanelEdge);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!title.isEmpty())
        drawFittedText(p, QRect(r.x() + 4, r.y() + 2, r.width() - 8, 9), title, kCaptionText,
            Qt::AlignLeft | Qt::AlignVCenter);
}

// Buttons: off, on, disabled (three states) or normal, pressed (two); texts per state. A lamp
// whose first state is the lit one names it after the colour (";0").
void paintButton(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int states = a.value(0).toInt();
    // One text for every state, or one per state separated by '|'.
    const QStringList texts = a.value(1).split('|');
    const QColor lit = namedColour(a.value(2));
    const int litState = a.size() > 3 ? a.value(3).toInt() : 1;
    for (int i = 0; i < states; ++i) {
        const QString text = texts.value(i, texts.value(0));
        const QRect r = frameRect(s, states, i);
        const bool on = i == litState;
        const bool disabled = i == 2;
        QColor face = on ? lit : QColor(52, 54, 66);
        if (disabled)
            face = QColor(38, 39, 48);
        p.fillRect(r, face);
        p.setPen(on ? lit.lighter(140) : QColor(92, 95, 112));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QColor ink = on ? QColor(15, 15, 20) : disabled ? QColor(80, 82, 92) : lit;
        drawFittedText(p, r.adjusted(1, 0, -1, 0), text, ink);
    }
}

void paintArrow(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int states = a.value(0).toInt();
    const bool left = a.value(1) == "left";
    for (int i = 0; i < states; ++i) {
        const QRect r = frameRect(s, states, i);
        p.fillRect(r, i ? QColor(80, 84, 100) : QColor(48, 50, 62));
        p.setPen(QColor(92, 95, 112));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QPointF c = QRectF(r).center();
        QPolygonF tri;
        const double dx = left ? -4 : 4;
        tri << QPointF(c.x() + dx, c.y()) << QPointF(c.x() - dx, c.y() - 6)
            << QPointF(c.x() - dx, c.y() + 6);
        p.setPen(Qt::NoPen);
        p.setBrush(i ? QColor(255, 255, 255) : QColor(190, 192, 200));
        p.drawPolygon(tri);
        p.setBrush(Qt::NoBrush);
    }
}

// Filter shapes of the EQ band buttons.
void paintGlyph(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int states = a.value(0).toInt();
    const QString shape = a.value(1);
    for (int i = 0; i < states; ++i) {
        const QRect r = frameRect(s, states, i);
        const bool on = i == 1;
        p.fillRect(r, on ? QColor(235, 215, 60) : QColor(52, 54, 66));
        p.setPen(QColor(92, 95, 112));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const double x0 = r.left() + 2, x1 = r.right() - 1.5;
        const double yHigh = r.top() + 3.5, yLow = r.bottom() - 2.5, yMid = r.center().y() + 0.5;
        QPainterPath path;
        if (shape == "shelf_h") {
            path.moveTo(x0, yMid + 2);
            path.lineTo(r.center().x(), yMid + 2);
            path.lineTo(x1, yHigh);
        } else if (shape == "shelf_l") {
            path.moveTo(x0, yHigh);
            path.lineTo(r.center().x(), yMid + 2);
            path.lineTo(x1, yMid + 2);
        } else if (shape == "lpf") {
            path.moveTo(x0, yHigh + 1);
            path.lineTo(r.center().x() + 1, yHigh + 1);
            path.lineTo(x1, yLow);
        } else { // hpf
            path.moveTo(x0, yLow);
            path.lineTo(r.center().x() - 1, yHigh + 1);
            path.lineTo(x1, yHigh + 1);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        QColor ink = on ? QColor(15, 15, 20) : QColor(200, 202, 210);
        if (i == 2)
            ink = QColor(80, 82, 92);
        p.setPen(QPen(ink, 1.4));
        p.drawPath(path);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void paintSelector(QPainter& p, const Spec& s)
{
    const int states = s.args.toInt();
    for (int i = 0; i < states; ++i) {
        const QRect r = frameRect(s, states, i);
        p.fillRect(r, i ? QColor(40, 70, 110) : QColor(18, 30, 48));
        p.setPen(QColor(90, 120, 170));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        QPolygonF tri;
        const double cx = r.right() - 7, cy = r.center().y() + 0.5;
        tri << QPointF(cx - 4, cy - 2) << QPointF(cx + 4, cy - 2) << QPointF(cx, cy + 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 210, 230));
        p.drawPolygon(tri);
        p.setBrush(Qt::NoBrush);
    }
}

// A knob strip: n positions from fully left (-135 degrees) to fully right (+135).
void paintKnob(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int positions = a.value(0).toInt();
    const QColor ring = namedColour(a.value(1));
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < positions; ++i) {
        const QRectF r = frameRect(s, positions, i);
        p.fillRect(r, kPanel);
        const QPointF c = r.center();
        const double radius = r.width() / 2.0 - 1.5;
        const QRectF arcBox(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
        p.setPen(QPen(QColor(60, 62, 76), 2));
        p.drawArc(arcBox, 225 * 16, -270 * 16);
        const double fraction = positions > 1 ? double(i) / (positions - 1) : 0.0;
        p.setPen(QPen(ring, 2));
        if (i > 0)
            p.drawArc(arcBox, 225 * 16, int(-270 * 16 * fraction));
        p.setPen(QPen(QColor(20, 20, 26), 1));
        p.setBrush(QColor(88, 90, 104));
        p.drawEllipse(c, radius - 3, radius - 3);
        p.setBrush(Qt::NoBrush);
        const double angle = (-135.0 + 270.0 * fraction) * M_PI / 180.0;
        const QPointF tip(
            c.x() + std::sin(angle) * (radius - 3), c.y() - std::cos(angle) * (radius - 3));
        p.setPen(QPen(QColor(245, 245, 250), 1.6));
        p.drawLine(c, tip);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void paintThumb(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor base = namedColour(s.args);
    g.setColorAt(0, base.lighter(120));
    g.setColorAt(0.5, base.darker(160));
    g.setColorAt(1, base.darker(110));
    p.fillRect(r, g);
    p.setPen(QColor(20, 20, 24));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(250, 250, 250));
    p.drawLine(1, r.center().y(), r.right() - 1, r.center().y());
}

void paintMeter(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    const QString kind = s.args;
    if (kind == "lamp") {
        p.fillRect(r, QColor(235, 60, 50));
        return;
    }
    if (kind == "off") {
        p.fillRect(r, QColor(28, 34, 30));
    } else if (kind == "level") {
        QLinearGradient g(r.bottomLeft(), r.topLeft());
        g.setColorAt(0, QColor(40, 200, 70));
        g.setColorAt(0.7, QColor(220, 220, 50));
        g.setColorAt(1, QColor(240, 50, 40));
        p.fillRect(r, g);
    } else {
        p.fillRect(r, kind == "gate" ? QColor(80, 210, 110) : QColor(245, 150, 40));
    }
    // Segment gaps every three rows.
    if (s.height > 10) {
        p.setPen(QColor(10, 12, 10));
        for (int y = 2; y < s.height; y += 3)
            p.drawLine(0, y, s.width - 1, y);
    }
}

void paintTrack(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    p.fillRect(r, kPanel);
    p.fillRect(QRect(r.center().x() - 1, 4, 3, s.height - 8), QColor(8, 8, 10));
    p.setPen(QColor(90, 92, 104));
    for (int i = 0; i <= 10; ++i) {
        const int y = 9 + (s.height - 19) * i / 10;
        p.drawLine(1, y, 4, y);
        p.drawLine(s.width - 5, y, s.width - 2, y);
    }
}

void paintBox(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    p.fillRect(r, Qt::black);
    p.setPen(QColor(48, 50, 60));
    p.drawLine(0, 0, 0, r.bottom());
    p.drawLine(r.right(), 0, r.right(), r.bottom());
}

// Lines one under another in box, centred, in one font that fits them all.
void drawFittedLines(QPainter& p, const QRect& box, const QStringList& lines, const QColor& colour)
{
    const int count = std::max(1, int(lines.size()));
    const int lineHeight = box.height() / count;
    const QFont font = fontFittingAll(lineHeight, lines, box.width() - 1);
    p.setFont(font);
    p.setPen(colour);
    const int pitch = std::min(lineHeight, QFontMetrics(font).height() + 2);
    const int top = box.y() + (box.height() - count * pitch) / 2;
    for (int i = 0; i < count; ++i)
        p.drawText(QRect(box.x(), top + i * pitch, box.width(), pitch), Qt::AlignCenter, lines[i]);
}

// Several captions side by side in r: text@x@width, comma-separated; '|' breaks a text into
// lines.
void drawPlacedTexts(QPainter& p, const QRect& r, const QString& parts)
{
    for (const QString& part : parts.split(',')) {
        const QStringList f = part.split('@');
        const QRect box(r.x() + f.value(1).toInt(), r.y(), f.value(2).toInt(), r.height());
        if (f.value(0).contains('|'))
            drawFittedLines(p, box, f.value(0).split('|'), kCaptionText);
        else
            drawFittedText(p, box, f.value(0), kCaptionText);
    }
}

// Captions: one text per state ('|'), centred, or placed as the labels' texts are.
void paintCaption(QPainter& p, const Spec& s)
{
    const int split = s.args.indexOf(';');
    const int states = s.args.left(split).toInt();
    const QStringList texts = s.args.mid(split + 1).split('|');
    for (int i = 0; i < states; ++i) {
        const QRect r = frameRect(s, states, i);
        p.fillRect(r, kPanel);
        const QString text = texts.value(i, texts.value(0));
        if (text.contains('@'))
            drawPlacedTexts(p, r, text);
        else
            drawFittedText(p, r, text, kCaptionText);
    }
}

// Several captions side by side: text@x@width, comma-separated.
void paintLabels(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    p.fillRect(r, kPanel);
    drawPlacedTexts(p, r, s.args);
}

// Lit cells, the highlight of a header strip: colour;text@x@width[@y@height],...; each cell
// (the full height unless y and height are given) filled with the named colour, its text dark.
void paintLitCells(QPainter& p, const Spec& s)
{
    const int split = s.args.indexOf(';');
    const QColor lit = namedColour(s.args.left(split));
    p.fillRect(QRect(0, 0, s.width, s.height), kPanel);
    for (const QString& part : s.args.mid(split + 1).split(',')) {
        const QStringList f = part.split('@');
        const QRect cell(f.value(1).toInt(), f.value(3).toInt(), f.value(2).toInt(),
            f.size() > 4 ? f.value(4).toInt() : s.height);
        p.fillRect(cell, lit);
        drawFittedText(p, cell, f.value(0), QColor(15, 15, 20));
    }
}

// A ball: a shaded disc of a named colour on a clear ground.
void paintBall(QPainter& p, const Spec& s)
{
    const QColor lit = namedColour(s.args);
    QRadialGradient shade(QPointF(s.width * 0.35, s.height * 0.35), s.width * 0.6);
    shade.setColorAt(0, lit.lighter(160));
    shade.setColorAt(1, lit.darker(130));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QRectF(1, 1, s.width - 2, s.height - 2));
}

// Row captions one under another: pitch;text,text,...; each text in a band pitch pixels down
// from the last.
void paintRows(QPainter& p, const Spec& s)
{
    p.fillRect(QRect(0, 0, s.width, s.height), kPanel);
    const int split = s.args.indexOf(';');
    const int pitch = s.args.left(split).toInt();
    const QStringList texts = s.args.mid(split + 1).split(',');
    for (int i = 0; i < texts.size(); ++i)
        drawFittedText(
            p, QRect(0, i * pitch, s.width, std::min(pitch, 21)), texts[i], kCaptionText);
}

// Column headings written upwards: text@x@width, comma-separated; each reads from the
// bottom of its column to the top.
void paintUpward(QPainter& p, const Spec& s)
{
    p.fillRect(QRect(0, 0, s.width, s.height), kPanel);
    for (const QString& part : s.args.split(',')) {
        const QStringList f = part.split('@');
        const int x = f.value(1).toInt();
        const int w = f.value(2).toInt();
        p.save();
        p.translate(x, s.height);
        p.rotate(-90);
        drawFittedText(p, QRect(2, 0, s.height - 4, w), f.value(0), kCaptionText,
            Qt::AlignLeft | Qt::AlignVCenter);
        p.restore();
    }
}

void paintNumber(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    p.fillRect(r, kPanel);
    drawFittedText(p, r, s.args, QColor(225, 225, 230));
}

void paintGrid(
    QPainter& p, const QRect& r, int columns, int rows, const QColor& back, const QColor& line)
{
    p.fillRect(r, back);
    p.setPen(line);
    for (int i = 1; i < columns; ++i) {
        const int x = r.left() + r.width() * i / columns;
        p.drawLine(x, r.top(), x, r.bottom());
    }
    for (int i = 1; i < rows; ++i) {
        const int y = r.top() + r.height() * i / rows;
        p.drawLine(r.left(), y, r.right(), y);
    }
}

// The EQ graph: the active state on top, the switched-off state below it.
void paintEq(QPainter& p, const Spec& s)
{
    for (int i = 0; i < 2; ++i) {
        const QRect r = frameRect(s, 2, i);
        const int dim = i ? 170 : 100;
        paintGrid(p, r, 8, 6, QColor(12, 20, 34).darker(dim), QColor(36, 52, 74).darker(dim));
        p.setPen(QColor(70, 100, 130).darker(dim));
        p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
}

void paintDynamics(QPainter& p, const Spec& s)
{
    const QRect r(0, 0, s.width, s.height);
    paintGrid(p, r, 6, 6, QColor(12, 20, 34), QColor(36, 52, 74));
    p.setPen(QPen(QColor(60, 80, 110), 1, Qt::DashLine));
    p.drawLine(r.bottomLeft(), r.topRight());
}

// The channel icon strip: categories side by side, each a tile with a pictogram on top and
// room for the channel's label and name below it.
void paintIcons(QPainter& p, const Spec& s)
{
    const int categories = s.args.toInt();
    const int w = s.width / categories;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int c = 0; c < categories; ++c) {
        const QRect r(c * w, 0, w, s.height);
        p.fillRect(r, QColor(20, 34, 56));
        p.setPen(QColor(60, 90, 140));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QColor hue = QColor::fromHsv((c * 360 / categories * 7) % 360, 150, 230);
        p.setPen(Qt::NoPen);
        p.setBrush(hue);
        const QRectF glyph(r.center().x() - 6, r.top() + 2, 12, 12);
        switch (c % 4) {
        case 0:
            p.drawEllipse(glyph);
            break;
        case 1:
            p.drawRect(glyph.adjusted(1, 1, -1, -1));
            break;
        case 2: {
            QPolygonF tri;
            tri << QPointF(glyph.center().x(), glyph.top()) << glyph.bottomLeft()
                << glyph.bottomRight();
            p.drawPolygon(tri);
            break;
        }
        default:
            p.drawRoundedRect(glyph.adjusted(2, 0, -2, 0), 3, 3);
            break;
        }
        p.setBrush(Qt::NoBrush);
        p.fillRect(QRect(r.left() + 5, r.top() + 37, 62, 11), QColor(20, 64, 112));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

// EQ handles: one small ring per sub-image.
void paintHandles(QPainter& p, const Spec& s)
{
    const int count = s.args.toInt();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < count; ++i) {
        const QRectF r = frameRect(s, count, i);
        p.fillRect(r, QColor(12, 20, 34));
        p.setPen(QPen(QColor::fromHsv(i * 40 % 360, 170, 250), 1.5));
        p.setBrush(QColor(12, 20, 34));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setBrush(Qt::NoBrush);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A dynamics section: its panel with a title; columns past the panel width stay window base.
void paintSection(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int panelWidth = a.value(1).toInt();
    p.fillRect(QRect(0, 0, s.width, s.height), kWindowBase);
    paintPanel(p, QRect(0, 0, panelWidth, s.height));
    drawFittedText(p, QRect(16, 9, 90, 11), QStringLiteral("DYNAMICS %1").arg(a.value(0)),
        kCaptionText, Qt::AlignLeft | Qt::AlignVCenter);
}

// A scale of captions in one font, each centred in its box: x,y,pitch,w,h,dy,texts ('|'
// between texts); text i's box is w x h at x + i * pitch, y + (i % 2) * dy, so that neighbours
// may take turns on two rows.
void paintScale(QPainter& p, const QStringList& f)
{
    const int x = f.value(0).toInt();
    const int y = f.value(1).toInt();
    const int pitch = f.value(2).toInt();
    const QSize box(f.value(3).toInt(), f.value(4).toInt());
    const int dy = f.value(5).toInt();
    const QStringList texts = f.value(6).split('|');
    p.setFont(fontFittingAll(box.height(), texts, box.width() - 1));
    p.setPen(kCaptionText);
    for (int i = 0; i < texts.size(); ++i)
        p.drawText(QRect(QPoint(x + i * pitch, y + (i % 2) * dy), box), Qt::AlignCenter, texts[i]);
}

// The window: base colour, panels (P:x,y,w,h), captions (T:x,y,w,h,text) and scales (S:, see
// paintScale).
void paintWindow(QPainter& p, const Spec& s)
{
    p.fillRect(QRect(0, 0, s.width, s.height), kWindowBase);
    for (const QString& item : s.args.split(';')) {
        const QStringList f = item.mid(2).split(',');
        const QRect r(
            f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt());
        if (item.startsWith("P:"))
            paintPanel(p, r);
        else if (item.startsWith("T:"))
            drawFittedText(p, r, f.value(4), kCaptionText, Qt::AlignLeft | Qt::AlignVCenter);
        else if (item.startsWith("S:"))
            paintScale(p, f);
    }
}

// A light plate for dark text; with a count of states ("3"), one plate per state, the third
// (a button's pressed state) a shade darker.
void paintPlate(QPainter& p, const Spec& s)
{
    const int states = std::max(1, s.args.toInt());
    for (int i = 0; i < states; ++i) {
        const QRect r = frameRect(s, states, i);
        p.fillRect(r, i == 2 ? QColor(196, 198, 204) : QColor(226, 227, 231));
        p.setPen(QColor(172, 174, 182));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// A rack module's face, one frame per state: "kind;state|state|..." where a state holds one
// digit per row of fader slots (1 lit, 0 dimmed) and may end in ":text", a caption at the top:
// kind "faders1" has one row (slots 13-53), "faders2" two (5-28 and 32-55); "plain" only the
// face, dimmed for 0; "lamp" a red lamp, dark for 0; "knob" a fader knob, grey for 0.
void paintRackModule(QPainter& p, const Spec& s)
{
    const int split = s.args.indexOf(';');
    const QString kind = s.args.left(split);
    const QStringList states = s.args.mid(split + 1).split('|');
    const int count = int(states.size());
    for (int i = 0; i < count; ++i) {
        const QRect r = frameRect(s, count, i);
        const QString lit = states.at(i).section(':', 0, 0);
        const QString caption = states.at(i).section(':', 1);
        const bool anyLit = lit.contains('1');
        if (kind == "lamp") {
            p.fillRect(r, anyLit ? QColor(235, 60, 50) : QColor(70, 30, 30));
            continue;
        }
        if (kind == "knob") {
            p.fillRect(r, anyLit ? QColor(230, 232, 240) : QColor(96, 98, 108));
            p.setPen(anyLit ? QColor(40, 120, 230) : QColor(60, 62, 72));
            p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
            continue;
        }
        p.fillRect(r, anyLit ? QColor(30, 44, 62) : QColor(24, 26, 32));
        p.setPen(anyLit ? QColor(90, 130, 180) : QColor(60, 62, 72));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const int rows = kind == "faders2" ? 2 : kind == "faders1" ? 1 : 0;
        for (int row = 0; row < rows; ++row) {
            const bool on = row < lit.size() && lit.at(row) == '1';
            const int top = rows == 1 ? 16 : row == 0 ? 8 : 35;
            const int bottom = rows == 1 ? 50 : row == 0 ? 28 : 55;
            p.setPen(on ? QColor(120, 170, 230) : QColor(70, 72, 84));
            p.drawLine(r.left() + 4, r.top() + (top + bottom) / 2, r.right() - 4,
                r.top() + (top + bottom) / 2);
            p.setPen(on ? QColor(15, 18, 24) : QColor(34, 36, 42));
            for (int b = 1; b <= 31; ++b)
                p.drawLine(
                    r.left() + 8 * b + 3, r.top() + top, r.left() + 8 * b + 3, r.top() + bottom);
        }
        if (!caption.isEmpty())
            drawFittedText(
                p, QRect(r.x() + 2, r.y() + 4, r.width() - 4, 14), caption, kCaptionText);
    }
}

// A time grid per zoom step, one frame each: "steps;rows"; the longer the step, the denser
// its vertical lines.
void paintTimeGrid(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int steps = std::max(1, a.value(0).toInt());
    const int rows = std::max(1, a.value(1).toInt());
    for (int i = 0; i < steps; ++i) {
        const QRect r = frameRect(s, steps, i);
        paintGrid(p, r, 4 + i, rows, QColor(12, 20, 34), QColor(36, 52, 74));
    }
}

// A horizontal level bar per state: "states;colour", state i lit to i / (states - 1).
void paintLevelBar(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const int states = std::max(2, a.value(0).toInt());
    const QColor lit = namedColour(a.value(1));
    for (int i = 0; i < states; ++i) {
        const QRect r = frameRect(s, states, i);
        p.fillRect(r, QColor(28, 34, 30));
        p.fillRect(QRect(r.x(), r.y(), r.width() * i / (states - 1), r.height()), lit);
    }
}

// A patch grid's port strip: cells 13 pixels wide, 14 and 15 pixels apart in turn, numbered
// from 1 in each group: state;colour;group sizes (comma-separated). State "on" lights every
// cell in the colour.
void paintPortStrip(QPainter& p, const Spec& s)
{
    const QStringList a = s.args.split(';');
    const bool lit = a.value(0) == "on";
    const QColor colour = namedColour(a.value(1));
    p.fillRect(QRect(0, 0, s.width, s.height), QColor(51, 51, 51));
    int x = 0;
    int cell = 0;
    for (const QString& group : a.value(2).split(',')) {
        const int count = group.toInt();
        for (int n = 1; n <= count; ++n, ++cell) {
            const QRect r(x, 0, 13, s.height);
            p.fillRect(r, lit ? colour : QColor(28, 29, 36));
            drawFittedText(p, r, QString::number(n), lit ? QColor(15, 15, 20) : colour);
            x += cell % 2 == 0 ? 14 : 15;
        }
    }
}

// Headings over a patch grid's port strip: band height;text@x@width,...; each heading in the
// band above the strip, with a rule along its width.
void paintPortHeadings(QPainter& p, const Spec& s)
{
    const int split = s.args.indexOf(';');
    const int band = s.args.left(split).toInt();
    p.fillRect(QRect(0, 0, s.width, s.height), kPanel);
    for (const QString& part : s.args.mid(split + 1).split(',')) {
        const QStringList f = part.split('@');
        const int x = f.value(1).toInt();
        const int w = f.value(2).toInt();
        drawFittedText(p, QRect(x, 2, w, band - 8), f.value(0), kCaptionText);
        p.setPen(kCaptionText.darker(150));
        p.drawLine(x + 1, band - 4, x + w - 2, band - 4);
        p.drawLine(x + 1, band - 4, x + 1, band - 1);
        p.drawLine(x + w - 2, band - 4, x + w - 2, band - 1);
    }
}

void paintPanelStyle(QPainter& p, const Spec& s)
{
    paintPanel(p, QRect(0, 0, s.width, s.height), s.args);
}

const std::map<QString, std::function<void(QPainter&, const Spec&)>>& painters()
{
    static const std::map<QString, std::function<void(QPainter&, const Spec&)>> table {
        { "panel", paintPanelStyle },
        { "plate", paintPlate },
        { "button", paintButton },
        { "arrow", paintArrow },
        { "glyph", paintGlyph },
        { "selector", paintSelector },
        { "knob", paintKnob },
        { "thumb", paintThumb },
        { "meter", paintMeter },
        { "track", paintTrack },
        { "box", paintBox },
        { "caption", paintCaption },
        { "labels", paintLabels },
        { "upward", paintUpward },
        { "ball", paintBall },
        { "rows", paintRows },
        { "number", paintNumber },
        { "eq", paintEq },
        { "dynamics", paintDynamics },
        { "icons", paintIcons },
        { "handles", paintHandles },
        { "section", paintSection },
        { "window", paintWindow },
        { "rackmodule", paintRackModule },
        { "litcells", paintLitCells },
        { "timegrid", paintTimeGrid },
        { "levelbar", paintLevelBar },
        { "portstrip", paintPortStrip },
        { "portheadings", paintPortHeadings },
    };
    return table;
}

bool readList(const QString& path, QList<Spec>& out, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    int lineNumber = 0;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split('\t');
        Spec s;
        s.name = f.value(0);
        s.width = f.value(1).toInt();
        s.height = f.value(2).toInt();
        s.style = f.value(3);
        s.args = f.value(4);
        if (f.size() < 4 || s.width <= 0 || s.height <= 0 || !painters().count(s.style)) {
            error = QStringLiteral("%1:%2: bad image line").arg(path).arg(lineNumber);
            return false;
        }
        out << s;
    }
    return true;
}

void writeBytes(QTextStream& out, const QByteArray& bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0)
            out << "\n    ";
        out << "0x" << QString::number(quint8(bytes[i]), 16).rightJustified(2, '0') << ',';
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: zt4r_imagetool <images.tsv> <output.cpp> <namespace>\n");
        return 2;
    }
    QList<Spec> specs;
    QString error;
    if (!readList(QString::fromLocal8Bit(argv[1]), specs, error)) {
        std::fprintf(stderr, "zt4r_imagetool: %s\n", qPrintable(error));
        return 1;
    }

    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "zt4r_imagetool: cannot write %s\n", argv[2]);
        return 1;
    }
    const QString ns = QString::fromLatin1(argv[3]);
    QTextStream out(&file);
    out << "// Written by zt4r_imagetool from " << QFile::decodeName(argv[1]).section('/', -1)
        << "; do not edit.\n#include \"TEmbeddedImage.h\"\n\nnamespace {\n";
    // Each picture at 1x, then at 2x: the same painting on an image of twice the pixels.
    struct Painted {
        QString name;
        int width;
        int height;
    };
    QList<Painted> painted;
    for (const Spec& s : std::as_const(specs)) {
        for (const int ratio : { 1, 2 }) {
            QImage image(s.width * ratio, s.height * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(kPanel);
            {
                QPainter painter(&image);
                painters().at(s.style)(painter, s);
            }
            // Raw rows, top first, one QRgb per pixel in the machine's byte order, no padding.
            QByteArray raw;
            raw.reserve(image.width() * image.height() * 4);
            for (int y = 0; y < image.height(); ++y)
                raw.append(
                    reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
            const QByteArray stored = qCompress(raw, 9);
            out << "const unsigned char image" << painted.size() << "[] = {";
            writeBytes(out, stored);
            out << "\n};\n";
            painted.append({ ratio == 1 ? s.name : NS_Utilities::twiceTheSizeName(s.name),
                image.width(), image.height() });
        }
    }
    out << "} // namespace\n\nnamespace " << ns << " {\n\n"
        << "extern const TEmbeddedImage embeddedImageTable[] = {\n";
    for (int i = 0; i < painted.size(); ++i) {
        const Painted& p = painted[i];
        out << "    { " << p.width << ", " << p.height << ", 32, image" << i << ", sizeof image"
            << i << ", 0, nullptr, false, \"" << p.name << "\" },\n";
    }
    out << "    { 0, 0, 0, nullptr, 0, 0, nullptr, false, nullptr },\n};\n\n} // namespace " << ns
        << "\n";
    out.flush();
    if (!file.commit()) {
        std::fprintf(stderr, "zt4r_imagetool: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
