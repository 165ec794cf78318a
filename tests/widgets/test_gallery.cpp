// The gallery: every class in each state, from a strip, drawn as a fallback and disabled, saved
// as PNG at 100 % and 200 % under the build tree's screenshots folder.
#include "WidgetTestSupport.h"

#include "CCompCurve.h"
#include "CDial.h"
#include "CEqCurve.h"
#include "CFader.h"
#include "CGateCurve.h"
#include "CImageStrip.h"
#include "CLabelDisplay.h"
#include "CMeter.h"
#include "CNameEditor.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CTransLabel.h"
#include "ImageRegistry.h"
#include "Qt3Shims.h"
#include "StateDisplayWidget.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <functional>

namespace {

QImage render(QWidget* widget, qreal scale)
{
    // The image is sized in device pixels: a 32 by 11 button at scale 2 gets 64 by 22.
    QImage image(widget->size() * scale, QImage::Format_ARGB32);
    // Has to be set before the painter opens on the image. The painter then works in widget
    // coordinates, so the drawing fills the larger image instead of its top left quarter.
    image.setDevicePixelRatio(scale);
    image.fill(QColor(32, 33, 43));
    QPainter painter(&image);
    // DrawWindowBackground is left out on purpose: pixels the widget doesn't paint keep the fill
    // colour, which is what blank() looks for.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Nothing drawn over the background render() starts from.
bool blank(const QImage& image)
{
    // Must stay the same colour as the fill in render(), or an empty picture would count as drawn.
    const QRgb background = QColor(32, 33, 43).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return false;
    // An image without pixels also ends up here, so a widget of zero size is reported as blank.
    return true;
}

// One row of the gallery: a control in one state.
struct Shot {
    // Serves as the caption on the sheet and names the shot in a failure message.
    QString label;
    // Unparented until save() moves it onto its sheet, which then owns and deletes it.
    QWidget* widget;
};

// Registers the test images under the names the cases pass to setCombinedImage(). A case builds
// its widgets, compares renders of them where two states must look different, and hands them to
// save() last, because they don't outlive that call.
class Gallery : public WidgetTest {
protected:
    Gallery()
    {
        // The frame size equals the 32 by 11 buttons of the Buttons case, and the 3 matches its
        // setSubImages(3).
        NS_Utilities::registerImage("gallery_btn.png", makeStrip(32, 11, 3).toImage());
        NS_Utilities::registerImage("gallery_knob_61.png", knobStrip().toImage());
        NS_Utilities::registerImage("gallery_state.png", makeStrip(47, 9, 3).toImage());
        NS_Utilities::registerImage("gallery_box.png", boxImage().toImage());
        window->resize(900, 700);
        // A style sheet on the window would cascade to the popup that the Popups case parents to
        // it.
        window->setStyleSheet({});
    }
    ~Gallery() override
    {
        // Keep this list in step with the constructor, so that no gallery image stays registered
        // after the case.
        for (const char* name :
            { "gallery_btn.png", "gallery_knob_61.png", "gallery_state.png", "gallery_box.png" })
            NS_Utilities::unregisterImage(name);
    }

    // Draws 61 square frames of 25 pixels below each other, 1525 pixels in height, one for each
    // value of the 0 to 60 range the dials use.
    static QPixmap knobStrip()
    {
        QPixmap strip(25, 25 * 61);
        // A new QPixmap has undefined content, so it needs a fill before anything is painted
        // around the round faces.
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 61; ++i) {
            // The 2 pixel margin leaves room for the pen, so a frame doesn't spill into its
            // neighbour.
            const QRectF face(2, 25 * i + 2, 21, 21);
            painter.setBrush(QColor(90, 90, 100));
            painter.setPen(Qt::black);
            painter.drawEllipse(face);
            painter.setPen(QPen(QColor(255, 180, 60), 2));
            // drawArc() counts in sixteenths of a degree, and a negative span runs clockwise. From
            // 225 degrees at the lower left, frame 30 spans -2160, or 135 degrees, and ends at the
            // top; frame 60 spans 270 degrees and ends at the lower right. One step is exactly 72
            // units, so the integer division loses nothing.
            painter.drawArc(face, 225 * 16, -i * 270 * 16 / 60);
        }
        return strip;
    }
    static QPixmap boxImage()
    {
        QPixmap box(55, 9);
        box.fill(QColor(10, 10, 10));
        QPainter painter(&box);
        painter.setPen(QColor(90, 90, 90));
        // A one pixel outline covers one pixel more than the given width and height, so 54 by 8
        // reaches the last column and row of the 55 by 9 box.
        painter.drawRect(0, 0, 54, 8);
        return box;
    }

    // Lays the shots out in a column, saves the sheet at 100 % and 200 %, checks none is blank.
    void save(const QString& name, const std::vector<Shot>& shots)
    {
        // Lives on the stack and becomes the parent of the shots, so their widgets are destroyed
        // when save() returns. Callers must not touch them afterwards.
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        NS_Qt3::setPaletteBackgroundColor(&sheet, QColor(32, 33, 43));
        int y = 4;
        int width = 0;
        for (const Shot& shot : shots) {
            auto* caption = new QLabel(shot.label, &sheet);
            caption->setStyleSheet("color: rgb(200,200,200)");
            caption->setGeometry(4, y, 150, 14);
            // setParent() hides a widget, hence the show() below; without it the sheet would be
            // rendered with an empty row.
            shot.widget->setParent(&sheet);
            shot.widget->move(160, y);
            shot.widget->show();
            // Checked widget by widget, because the captions alone would keep the whole sheet from
            // being blank.
            EXPECT_FALSE(blank(render(shot.widget, 1)))
                << name.toStdString() << " " << shot.label.toStdString() << " is blank";
            // Rows are at least 18 pixels apart so the 14 pixel captions don't touch: an 11 pixel
            // button takes 18, a 138 pixel fader takes 144.
            y += std::max(18, shot.widget->height() + 6);
            width = std::max(width, 164 + shot.widget->width());
        }
        // Only now is the extent known. The width is the 160 pixel caption column plus the widest
        // control and a 4 pixel margin, so a 191 pixel curve gives 355.
        sheet.resize(std::max(width, 240), y);
        QDir().mkpath(ZT4R_SCREENSHOT_DIR);
        for (qreal scale : { 1.0, 2.0 }) {
            // The scale goes in as an integer, giving names such as widgets_CPopup_2x.png.
            const QString file = QStringLiteral("%1/widgets_%2_%3x.png")
                                     .arg(ZT4R_SCREENSHOT_DIR, name)
                                     .arg(int(scale));
            EXPECT_TRUE(render(&sheet, scale).save(file)) << file.toStdString();
        }
    }
};

// Returns an unparented widget, so the caller has to pass it on to an owner, usually the sheet in
// save().
template <typename T> T* sized(QSize size)
{
    auto* widget = new T();
    widget->resize(size);
    return widget;
}

TEST_F(Gallery, Buttons)
{
    auto variant = [](bool strip, bool on, bool enabled, bool disableImage) {
        auto* button = sized<COnOffButton>({ 32, 11 });
        if (strip) {
            button->setCombinedImage(QStringLiteral("gallery_btn.png"));
            button->setSubImages(3);
        } else {
            // Without a strip the button draws itself, and the text gives that fallback something
            // to show.
            button->setText("ON");
        }
        button->setHasDisableImage(disableImage);
        button->setOn(on);
        button->setEnabled(enabled);
        return button;
    };
    COnOffButton* off = variant(false, false, true, false);
    COnOffButton* on = variant(false, true, true, false);
    COnOffButton* stripOff = variant(true, false, true, true);
    COnOffButton* stripOn = variant(true, true, true, true);
    // Rendered before save(), which destroys the buttons. onImage is kept because the disabled
    // button is compared with it too.
    const QImage offImage = render(off, 1), onImage = render(on, 1);
    EXPECT_NE(offImage, onImage);
    EXPECT_NE(render(stripOff, 1), render(stripOn, 1));
    // Differs from the "on" button only in being disabled, so a difference in the picture can only
    // come from that.
    COnOffButton* disabled = variant(false, true, false, false);
    EXPECT_NE(render(disabled, 1), onImage);
    save("COnOffButton",
        { { "fallback off", off }, { "fallback on", on }, { "fallback disabled on", disabled },
            { "strip off", stripOff }, { "strip on", stripOn },
            { "strip disabled (image)", variant(true, false, false, true) },
            { "strip disabled (greyed)", variant(true, true, false, false) } });
}

TEST_F(Gallery, Popups)
{
    auto make = [](bool enabled, bool strip) {
        auto* popup = sized<CPopup>({ 57, 11 });
        popup->setLabels("PRE HPF;PRE EQ;PRE FADER");
        popup->setSelection(2);
        popup->setButtonTextColor(Qt::white);
        if (strip) {
            popup->setCombinedImage(QStringLiteral("gallery_btn.png"));
            popup->setSubImages(3);
        }
        popup->setEnabled(enabled);
        return popup;
    };
    CPopup* open = make(true, false);
    open->setColumnsCount(2);
    open->setLabelSize(64, 16);
    open->setLabels("IN 1;IN 2;IN 3;IN 4;ST IN 1L;ST IN 1R;SLOT 1-1;SLOT 1-2");
    // The numbers add up to the eight labels set above: 4 + 2 + 2.
    open->setGroupOverride("4;2;2");
    window->show();
    // The popup goes into the shown window before it opens. The window thereby owns it, which is
    // why it isn't among the shots below.
    open->setParent(window.get());
    open->show();
    open->dynamicPopup();
    // An assertion that ends the case, since the lines below dereference the list.
    ASSERT_NE(open->openList(), nullptr);
    QWidget* list = open->openList();
    const QImage listImage = render(list, 1);
    EXPECT_FALSE(blank(listImage));
    QDir().mkpath(ZT4R_SCREENSHOT_DIR);
    // The list is saved here by hand, as save() would pull it away from the open popup and onto a
    // sheet.
    for (int scale : { 1, 2 })
        render(list, scale)
            .save(QStringLiteral("%1/widgets_CPopupList_%2x.png")
                      .arg(ZT4R_SCREENSHOT_DIR)
                      .arg(scale));
    // Comes after the last use of the list.
    open->cancel();
    save("CPopup",
        { { "fallback", make(true, false) }, { "strip", make(true, true) },
            { "disabled", make(false, false) } });
}

TEST_F(Gallery, ValueControls)
{
    auto dial = [](bool strip, int value, bool enabled) {
        auto* d = sized<CDial>({ 25, 25 });
        if (strip)
            d->setCombinedImage(QStringLiteral("gallery_knob_61.png"));
        // Set before the value, so acceptNum() already works with 0 to 60, the range that matches
        // the 61 frames.
        d->setRange(0, 60);
        d->acceptNum(value);
        d->setEnabled(enabled);
        return d;
    };
    CDial* low = dial(true, 0, true);
    CDial* high = dial(true, 60, true);
    // The two ends of the range must pick visibly different frames; a strip that is ignored or
    // stuck on one frame fails here.
    EXPECT_NE(render(low, 1), render(high, 1));
    auto fader = [](bool flip, int value, bool enabled) {
        auto* f = sized<CFader>({ 16, 138 });
        f->setFlipValues(flip);
        f->acceptNum(value);
        f->setEnabled(enabled);
        return f;
    };
    save("CDial_CFader",
        { { "dial strip min", low }, { "dial strip max", high },
            { "dial fallback 20", dial(false, 20, true) },
            { "dial fallback disabled", dial(false, 40, false) },
            { "dial strip disabled", dial(true, 40, false) },
            { "fader flipped 800", fader(true, 800, true) },
            { "fader disabled", fader(true, 300, false) } });
}

TEST_F(Gallery, DisplaysAndLabels)
{
    auto display = [](const QString& text, QSize size, bool box, bool enabled) {
        auto* d = sized<CLabelDisplay>(size);
        NS_Qt3::setPaletteForegroundColor(d, Qt::white);
        NS_Qt3::setPaletteBackgroundColor(d, Qt::black);
        if (box)
            d->setCombinedImage(QStringLiteral("gallery_box.png"));
        d->setGreyOnDisable(true);
        d->setText(text);
        d->setEnabled(enabled);
        return d;
    };
    // The longest texts of the value tables fit the window's 9-pixel displays.
    struct Fit {
        const char* text;
        int width;
    };
    for (const Fit& fit : { Fit { "-\u20ACdB", 33 }, Fit { "+18.0dB", 33 }, Fit { "20.0kHz", 33 },
             Fit { "10.00", 33 }, Fit { "-138.00", 50 }, Fit { "+66dB", 55 }, Fit { "L63", 55 } }) {
        // The first text holds a non-ASCII character, which must be decoded into a single one
        // before its width is measured.
        const QString text = QString::fromUtf8(fit.text);
        // The 2 pixels taken off leave one on either side: a 33 pixel display has 31 for its text.
        // The checks below use the same reduced width.
        const QFontMetrics metrics(
            NS_Widgets::fittingFont(QStringLiteral("Tarvik Dot Font 1"), 9, text, fit.width - 2));
        EXPECT_LE(metrics.height(), 10) << fit.text;
        EXPECT_LE(metrics.horizontalAdvance(text), fit.width - 2) << fit.text;
    }

    auto* name = sized<CNameEditor>({ 62, 11 });
    name->setText("KICK");
    name->setFrame(false);
    auto* label = sized<CTransLabel>({ 60, 18 });
    NS_Qt3::setPaletteForegroundColor(label, Qt::white);
    label->setText("CH 12");
    save("CLabelDisplay",
        { { "box s", display("+18.0dB", { 33, 9 }, true, true) },
            { "box l", display("20.0kHz", { 55, 9 }, true, true) },
            { "fallback", display("-138.00", { 50, 9 }, false, true) },
            { "grey when disabled", display("+66dB", { 55, 9 }, true, false) },
            { "name editor", name }, { "trans label", label } });
}

TEST_F(Gallery, MetersStatesAndCurves)
{
    auto meter = [](int selector, quint8 level, QSize size) {
        auto* m = sized<CMeter>(size);
        m->setMeterSelector(selector);
        // The second and fourth bytes carry the levels, the fourth 20 higher but capped at 127:
        // level 10 gives 30, while 120 gives 127 instead of 140.
        const quint8 data[4] = { 0, level, 0, quint8(std::min(127, level + 20)) };
        m->process(data, 0, 0);
        return m;
    };
    CMeter* quiet = meter(4, 10, { 6, 103 });
    CMeter* loud = meter(4, 120, { 6, 103 });
    // Same selector and size, so only the level can make the pictures differ.
    EXPECT_NE(render(quiet, 1), render(loud, 1));
    auto state = [](bool strip, int n, bool enabled) {
        auto* s = sized<StateDisplayWidget>({ 47, 9 });
        if (strip)
            s->setCombinedImage(QStringLiteral("gallery_state.png"));
        s->setSubImages(3);
        s->setValue(n);
        s->setEnabled(enabled);
        return s;
    };
    // Compares neighbouring values of the strip; both widgets are built just for this check and
    // aren't shots.
    EXPECT_NE(render(state(true, 0, true), 1), render(state(true, 1, true), 1));
    auto* eq = sized<CEqCurve>({ 191, 89 });
    auto* gate = sized<CGateCurve>({ 90, 90 });
    auto* comp = sized<CCompCurve>({ 90, 90 });
    // A second curve is needed for the disabled row, since a widget has one parent and one
    // position and so can fill only one row.
    auto* eqOff = sized<CEqCurve>({ 191, 89 });
    eqOff->setEnabled(false);
    save("CMeter_State_Curves",
        { { "meter 10", quiet }, { "meter 120", loud }, { "lamp lit", meter(2, 60, { 6, 5 }) },
            { "lamp dark", meter(2, 0, { 6, 5 }) }, { "reduction", meter(103, 40, { 3, 69 }) },
            { "state strip 0", state(true, 0, true) }, { "state strip 2", state(true, 2, true) },
            { "state fallback 1", state(false, 1, true) },
            { "state disabled", state(true, 1, false) }, { "eq curve", eq },
            { "eq curve disabled", eqOff }, { "gate curve", gate }, { "comp curve", comp } });
}

} // namespace
