// The gallery of the strip controls and containers: each class in its states, from a strip,
// as a fallback and disabled, saved as PNG at 100 % and 200 % under the screenshots folder.
#include "WidgetTestSupport.h"

#include "CAnimMenu.h"
#include "CCompositeAux.h"
#include "CDial.h"
#include "CFader.h"
#include "CFrame.h"
#include "CGEQCurve.h"
#include "CGrid.h"
#include "CHotspotLabel.h"
#include "CListWidge.h"
#include "CPixmapMeter.h"
#include "CPixmapSwitcher.h"
#include "CPullDownMenu.h"
#include "CQKTabWidget.h"
#include "CReverbGraph.h"
#include "CSelectButton.h"
#include "CTextSlider.h"
#include "CThresholdMeter.h"
#include "ImageRegistry.h"
#include "QWidgetStack.h"
#include "Qt3Shims.h"
#include "StateDisplayBit.h"

#include <QDir>
#include <QLabel>
#include <QPainter>

#include <memory>

namespace {

// Background of each picture here. blank() looks for pixels that differ from it, and save() gives
// the sheet the same colour, so a widget that paints nothing cannot be told from the sheet.
const QColor kSheet(32, 33, 43);

// The image has size times scale pixels and carries the scale as its device pixel ratio, so the
// widget goes on painting in its own coordinates: a 20 by 10 key at scale 2 gives 40 by 20 pixels,
// drawn at the finer resolution rather than enlarged.
QImage render(QWidget* widget, qreal scale)
{
    QImage image(widget->size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(kSheet);
    QPainter painter(&image);
    // DrawWindowBackground is left out on purpose: a widget that does not fill its own background
    // lets kSheet show through, and blank() depends on that.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The picture of a widget made only for a comparison, which goes with it.
QImage renderAndDrop(QWidget* widget, qreal scale)
{
    // The picture is complete before the owner goes out of scope and deletes the widget. The
    // pointer passed in is dead afterwards, so it must not go into a Shot as well.
    const std::unique_ptr<QWidget> owned(widget);
    return render(widget, scale);
}

// Compares exact colours, so a single pixel off kSheet is enough to count as drawn. An image
// without pixels never enters the loops and counts as blank, which makes a widget of zero size
// fail in save() too.
bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kSheet.rgb())
                return false;
    return true;
}

// One row of a sheet. The pointer is handed over: save() makes the widget a child of its sheet and
// it dies with it, so a widget belongs in one Shot only.
struct Shot {
    QString label;
    QWidget* widget;
};

// A send picture: a column with a lamp at the top, lit or dark, and a pre or post mark.
QPixmap sendPicture(bool on, bool pre, bool nail)
{
    QPixmap picture(8, 25);
    picture.fill(QColor(20, 22, 26));
    QPainter painter(&picture);
    painter.fillRect(1, 1, 6, 3, on ? QColor(90, 230, 90) : QColor(50, 60, 50));
    painter.fillRect(1, 22, 6, 2, pre ? QColor(230, 160, 50) : QColor(80, 110, 160));
    // The bar takes rows 5 to 20, between the lamp in rows 1 to 3 and the mark in rows 22 and 23.
    // No flag paints over another, so each combination of the three gives a picture of its own.
    if (nail)
        painter.fillRect(3, 5, 2, 16, QColor(200, 200, 200));
    return picture;
}

// Each test builds widgets with small maker lambdas, checks with EXPECT_NE that states which
// should look different do, and then gives the widgets to save(). The comparisons have to come
// first, because save() deletes what it is given. The strips are registered by name before a test
// body runs, so the makers can refer to them by that name alone.
class StripGallery : public WidgetTest {
protected:
    StripGallery()
    {
        // The strip measures follow the widgets that use them: 20 by 10 with 3 pictures is the
        // size of the key and its setSubImages(3), and 6 by 8 with 8 pictures matches a row of
        // eight lamps 48 pixels wide.
        NS_Utilities::registerImage("gallery2_btn.png", makeStrip(20, 10, 3).toImage());
        NS_Utilities::registerImage("gallery2_on.png", makeStrip(6, 8, 8).toImage());
        NS_Utilities::registerImage("gallery2_gate.png", makeStrip(6, 40, 4).toImage());
        window->resize(900, 700);
    }
    ~StripGallery() override
    {
        // The registry is reached through free functions and outlasts the fixture, so the names
        // are taken out again. This list must stay in step with the constructor's.
        for (const char* name : { "gallery2_btn.png", "gallery2_on.png", "gallery2_gate.png" })
            NS_Utilities::unregisterImage(name);
    }

    // Stacks the shots in one column with captions at the left, checks each for being blank, and
    // writes the same sheet at both scales. The checks are EXPECTs, so one blank widget does not
    // keep the sheet from being written.
    void save(const QString& name, const std::vector<Shot>& shots)
    {
        // The sheet lives on the stack and becomes the parent of each shot's widget, so leaving
        // this method deletes them together with the captions. Pointers a test still holds are
        // dangling from then on.
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        NS_Qt3::setPaletteBackgroundColor(&sheet, kSheet);
        int y = 4;
        int width = 0;
        for (const Shot& shot : shots) {
            auto* caption = new QLabel(shot.label, &sheet);
            caption->setStyleSheet("color: rgb(200,200,200)");
            caption->setGeometry(4, y, 150, 14);
            // Changing the parent puts a widget at (0, 0) and hides it, so move() and show() have
            // to come after setParent(), not before.
            shot.widget->setParent(&sheet);
            shot.widget->move(160, y);
            shot.widget->show();
            EXPECT_FALSE(blank(render(shot.widget, 1)))
                << name.toStdString() << " " << shot.label.toStdString() << " is blank";
            // A row is at least 18 pixels high so that the 14-pixel caption never runs into the
            // next one. A slider of height 9 takes 18, a meter of height 40 takes 46.
            y += std::max(18, shot.widget->height() + 6);
            width = std::max(width, 164 + shot.widget->width());
        }
        // The size is known only after the loop. Width is the widget's left edge of 160 plus its
        // own width plus a margin of 4, so a 571-pixel curve makes a sheet of 735; 240 is the
        // least, for sheets of narrow widgets.
        sheet.resize(std::max(width, 240), y);
        // QImage::save() does not create folders, so the path is made first; mkpath() also
        // succeeds when it is already there.
        QDir().mkpath(ZT4R_SCREENSHOT_DIR);
        for (qreal scale : { 1.0, 2.0 }) {
            // The scale goes into the name as a whole number, giving for example
            // widgets_CGrid_1x.png and widgets_CGrid_2x.png. Two save() calls with the same name
            // would overwrite each other's files.
            const QString file = QStringLiteral("%1/widgets_%2_%3x.png")
                                     .arg(ZT4R_SCREENSHOT_DIR, name)
                                     .arg(int(scale));
            EXPECT_TRUE(render(&sheet, scale).save(file)) << file.toStdString();
        }
    }
};

TEST_F(StripGallery, SelectKeysAndHotspotLabels)
{
    auto key = [](bool strip, bool on, bool enabled) {
        auto* button = new CSelectButton;
        button->resize(20, 10);
        // The strip key gets its picture by the name the fixture registered. The other key gets
        // only a text, which leaves it to the drawing the class does without a picture.
        if (strip) {
            button->setCombinedImage(QStringLiteral("gallery2_btn.png"));
            button->setSubImages(3);
        } else {
            button->setText("SEL");
        }
        button->setOn(on);
        button->setEnabled(enabled);
        return button;
    };
    auto label = [](const QString& text, bool enabled) {
        auto* l = new CHotspotLabel;
        l->resize(24, 11);
        // The sheet is nearly black, so the text is given a light colour to be readable on it; the
        // other text widgets here do the same.
        l->setStyleSheet("color: white");
        l->setText(text);
        l->setEnabled(enabled);
        return l;
    };
    // On and off must differ in both ways of drawing. Size and enabled state are equal within each
    // pair, so only setOn() can make the difference.
    EXPECT_NE(render(key(false, false, true), 1), render(key(false, true, true), 1));
    EXPECT_NE(render(key(true, false, true), 1), render(key(true, true, true), 1));
    save("CSelectButton",
        { { "fallback off", key(false, false, true) }, { "fallback on", key(false, true, true) },
            { "strip off", key(true, false, true) }, { "strip on", key(true, true, true) },
            { "disabled", key(false, true, false) } });
    save("CHotspotLabel",
        { { "channel 12", label("12", true) }, { "channel ST3L", label("ST3L", true) },
            { "disabled", label("48", false) } });
}

TEST_F(StripGallery, ThresholdMetersAndLampRows)
{
    auto meter = [this](bool strip, bool on, quint8 reduction) {
        auto* m = new CThresholdMeter(window.get());
        m->resize(6, 40);
        m->setStateAddress("FEkInputDynamics1/kDynaOn");
        m->setThresholdAddress("FEkInputDynamics1/kDynaThreshold");
        m->setNamedAddress("FEkMeterInput/kMeterInDYN1GR");
        if (strip)
            m->setCombinedImage(QStringLiteral("gallery2_gate.png"));
        // The wanted state travels with the widget instead of being applied here, because the
        // meter has no channel yet. The loop below connects it first and then sends the state.
        return std::pair { m, std::pair { on, reduction } };
    };
    std::vector<std::pair<CThresholdMeter*, std::pair<bool, quint8>>> meters
        = { meter(false, false, 0), meter(false, true, 60), meter(true, false, 0),
              meter(true, true, 20), meter(true, true, 120) };
    for (size_t i = 0; i < meters.size(); ++i) {
        CThresholdMeter* m = meters[i].first;
        // Each on a channel of its own, so each has its own processor state.
        model.MAPI_connectProxy(m, int(i));
        model.consoleChange(54, 0, short(i), meters[i].second.first ? 1 : 0);
        // The second byte falls as the reduction rises: 0 gives 127, 60 gives 67 and 120 gives 7.
        // The data goes straight into process(), so the meter shows it without waiting for the
        // model to deliver anything.
        const quint8 data[4] = { 0, quint8(127 - meters[i].second.second), 0, 0 };
        m->process(data, 0, 0);
    }
    // The first pair differs in the on state and in the reduction. The second pair is on in both
    // meters, 20 against 120, so there the reduction alone has to change the picture.
    EXPECT_NE(render(meters[0].first, 1), render(meters[1].first, 1));
    EXPECT_NE(render(meters[3].first, 1), render(meters[4].first, 1));
    save("CThresholdMeter",
        { { "fallback, off", meters[0].first }, { "fallback, on, 60", meters[1].first },
            { "strip, off", meters[2].first }, { "strip, on, 20", meters[3].first },
            { "strip, on, over threshold", meters[4].first } });

    auto lamps = [](bool strip, quint32 bits, bool enabled) {
        auto* l = new StateDisplayBit;
        l->resize(48, 8);
        if (strip) {
            l->setOnImage(QStringLiteral("gallery2_on.png"));
            // The off picture is the on strip turned upside down, so lit and dark lamps differ
            // without a further registered image. It is passed as a pixmap, while the on picture
            // goes in by name, so both ways of setting one are used.
            l->setOffImage(makeStrip(6, 8, 8).transformed(QTransform().scale(1, -1)));
        }
        l->setBits(bits);
        l->setEnabled(enabled);
        return l;
    };
    // Bit n is lamp n + 1: 0x05 has bits 0 and 2 set, lamps 1 and 3, and 0xA0 has bits 5 and 7,
    // lamps 6 and 8. Two lamps are lit in each, so the pictures can differ only by which ones.
    EXPECT_NE(render(lamps(false, 0x05, true), 1), render(lamps(false, 0xA0, true), 1));
    save("StateDisplayBit",
        { { "fallback 1 and 3", lamps(false, 0x05, true) },
            { "fallback 6 and 8", lamps(false, 0xA0, true) },
            { "strip 1 and 3", lamps(true, 0x05, true) }, { "strip none", lamps(true, 0, true) },
            { "disabled", lamps(false, 0x05, false) } });
}

TEST_F(StripGallery, TextSlidersDialsAndFaders)
{
    auto slider = [](int value, bool enabled, const QString& match) {
        auto* s = new CTextSlider;
        s->resize(55, 9);
        s->setStyleSheet("color: white");
        s->setRange(0, 6000);
        // The value is held in tenths: with the divisor 10 and one decimal, 15 reads 1.5, 250
        // reads 25.0 and the maximum 6000 reads 600.0. The range is set before the value, so 6000
        // is within it when it arrives.
        s->setRangeDivisor(10);
        s->setFormat("%.1f");
        s->setValueLabel("s");
        s->setMatchLabel(match);
        s->acceptNum(value);
        s->setEnabled(enabled);
        return s;
    };
    EXPECT_NE(render(slider(15, true, {}), 1), render(slider(6000, true, "----"), 1));
    auto dial = [](bool inverted, bool notchesHidden, int value) {
        auto* d = new CDial;
        d->resize(25, 25);
        d->setRange(0, 60);
        d->setInverted(inverted);
        d->setNotchesHidden(notchesHidden);
        d->acceptNum(value);
        return d;
    };
    // 15 is a quarter of the range 0 to 60, so inverting moves the pointer to the mirrored place.
    // The middle value 30 would look the same both ways and prove nothing.
    EXPECT_NE(render(dial(false, false, 15), 1), render(dial(true, false, 15), 1));
    EXPECT_NE(render(dial(false, false, 15), 1), render(dial(false, true, 15), 1));
    auto fader = [](bool drawnDisabled) {
        auto* f = new CFader;
        f->resize(16, 80);
        f->setRange(0, 100);
        f->acceptNum(70);
        // This changes only the drawing: the fader stays enabled, which is why the gallery shows
        // it apart from the disabled widgets.
        f->useDisabledImage(drawnDisabled);
        return f;
    };
    EXPECT_NE(render(fader(false), 1), render(fader(true), 1));
    save("CTextSlider",
        { { "1.5 s", slider(15, true, {}) },
            { "at the maximum: match", slider(6000, true, "----") },
            { "600.0 s without match", slider(6000, true, {}) },
            { "disabled", slider(250, false, {}) } });
    save("CDial_additions",
        { { "dial 15", dial(false, false, 15) }, { "inverted 15", dial(true, false, 15) },
            { "notches hidden", dial(false, true, 15) }, { "fader", fader(false) },
            { "fader drawn disabled", fader(true) } });
}

TEST_F(StripGallery, SendBlocks)
{
    // Builds a send block on a channel of its own, the index, so that the values of one block do
    // not show in another. Collapsed is a bit mask of layers: 0x6 has bits 1 and 2 set, which
    // folds layers 2 and 3.
    auto block = [this](int children, quint8 collapsed, bool pictures, bool enabled, int index) {
        auto* composite = new CCompositeAux(window.get());
        composite->resize(54, 161);
        composite->setNamedAddress("FEkInputToMix/kMix%1Level");
        composite->setAddressingMode(1);
        composite->setNumChildren(children);
        composite->setHeaderHeight(14);
        composite->setHeaderList(children > 8 ? "4;4;4;4" : "4;4");
        // Header and layer lists need the same number of entries. The four layers of the 16-send
        // block add up to 40 + 40 + 40 + 41 = 161, the height set above; the two of the 8-send
        // block add up to 81.
        composite->setLayerList(children > 8 ? "40;40;40;41" : "40;41");
        if (pictures) {
            // Each row holds the three flags of sendPicture() in its order, and the row number is
            // the index of the send image. The six rows are all different, so a wrong index shows
            // in the picture.
            const bool states[6][3]
                = { { true, false, false }, { false, true, false }, { true, true, false },
                      { false, false, false }, { false, false, true }, { false, true, true } };
            for (int i = 0; i < 6; ++i)
                composite->setSendImage(i, sendPicture(states[i][0], states[i][1], states[i][2]));
        }
        composite->setFixed(true, 2, 2);
        model.MAPI_connectWidgets(composite, index);
        for (int send = 0; send < children; ++send) {
            // Each send has three parameters in a row, the level being the last: send 0 uses 3, 4
            // and 5, send 1 uses 6, 7 and 8, and send 15 ends at 50. The step of 3 keeps them from
            // overlapping.
            const short level = short(5 + 3 * send);
            const int top = model.MAPI_getMaxValue(66, level, short(index), nullptr);
            // The levels rise evenly to the model's own maximum: with 16 sends the first gets a
            // sixteenth and the last the full value. Multiplying before dividing keeps the steps,
            // which whole-number division would otherwise lose.
            model.consoleChange(66, level, short(index), top * (send + 1) / children);
            // The two switches follow different rhythms, modulo 3 here and modulo 2 below, so the
            // first four sends already show each combination of the two.
            model.consoleChange(66, short(level - 2), short(index), send % 3 != 0);
            model.consoleChange(66, short(level - 1), short(index), send % 2);
        }
        composite->setLayerCollapsed(collapsed);
        composite->setEnabled(enabled);
        return composite;
    };
    CCompositeAux* open = block(16, 0, false, true, 0);
    CCompositeAux* folded = block(16, 0x6, false, true, 1);
    // The heights are compared while both blocks are alive, before save() takes them. Folding has
    // to shrink the widget itself, not just empty the layers.
    EXPECT_LT(folded->height(), open->height());
    save("CCompositeAux",
        { { "16 sends, fallback", open }, { "layers 2 and 3 folded", folded },
            { "16 sends, pictures", block(16, 0, true, true, 2) },
            { "8 sends, pictures", block(8, 0, true, true, 3) },
            { "disabled", block(8, 0, true, false, 4) } });
}

TEST_F(StripGallery, TabsAndFrames)
{
    auto tabs = [](int current, bool enabledSecond) {
        auto* t = new CQKTabWidget;
        t->resize(330, 60);
        NS_Qt3::setPaletteBackgroundColor(t, QColor(51, 51, 51));
        t->setAutoFillBackground(true);
        t->setTabWidth(100);
        t->setAnchor(true);
        t->setTitleString("SCENE;LIBRARY;PATCH");
        t->setTabEnabled(1, enabledSecond);
        auto* stack = new QWidgetStack(t);
        stack->setGeometry(4, 24, 322, 32);
        // The pages get the ids 0 to 2, the same numbers as the tabs, so the index in tabChanged
        // can go to raiseWidget() unchanged.
        for (int i = 0; i < 3; ++i) {
            auto* page = new QLabel(QStringLiteral("page %1").arg(i + 1));
            page->setStyleSheet("color: white");
            stack->addWidget(page, i);
        }
        // Connected before changeTab(), or the stack would miss the change and the third tab would
        // stand above another page. raiseWidget() is overloaded, hence the explicit choice of the
        // int version.
        QObject::connect(
            t, &CQKTabWidget::tabChanged, stack, qOverload<int>(&QWidgetStack::raiseWidget));
        t->changeTab(current);
        return t;
    };
    EXPECT_NE(render(tabs(0, true), 1), render(tabs(2, true), 1));
    auto frame = [](int round, bool shape) {
        auto* f = new CFrame;
        f->resize(80, 40);
        f->setXRnd(round);
        f->setYRnd(round);
        // Two of the three frames have no QFrame shape at all, and save() rejects a blank picture,
        // so CFrame has to draw something of its own for them.
        f->setFrameShape(shape ? QFrame::Box : QFrame::NoFrame);
        f->setStyleSheet("color: rgb(200,200,200)");
        return f;
    };
    save("CQKTabWidget",
        { { "first tab", tabs(0, true) }, { "third tab", tabs(2, true) },
            { "second disabled", tabs(0, false) } });
    save("CFrame",
        { { "square", frame(0, false) }, { "round 30", frame(30, false) },
            { "round 30, box", frame(30, true) } });
}

TEST_F(StripGallery, Grids)
{
    auto grid = [this](bool multi, bool enabled, bool cursor) {
        auto* g = new CGrid(window.get());
        // The horizontal count is the number of rows and the vertical count the number of columns,
        // so this grid is 8 rows of 16 cells. The list of line heights has one entry for each row.
        g->setHorCount(8);
        g->setVerCount(16);
        g->setGridHeights("2,2,2,4,2,2,2,4,");
        if (multi) {
            g->setMultiMode(1);
            g->setNamedAddress("FEkInputMute/kMuteAssign1");
        } else {
            g->setOrientation(1);
            g->setNamedAddress("FEkPatchInInput/kPatchIn");
        }
        // Column, row, width and height: this greys out columns 12 to 15 of rows 0 and 1. The
        // cells switched on below in those two rows lie in columns 0, 2 and 5, outside the block.
        g->setDisabledRects("(12, 0, 4, 2)");
        g->resize(g->sizeHint());
        model.MAPI_connectWidgets(g, 0);
        if (!multi) {
            // A line for each channel, with 1 as the value of its first column, so column n stands
            // for value n + 1. The lines are appended after the grid is connected, as in the grid
            // tests.
            for (short channel = 0; channel < 8; ++channel)
                g->appendAddress(138, 0, channel, 1, 0);
        }
        for (int i = 0; i < 8; ++i) {
            // The multi grid gets a diagonal, row i with column 2i. The patch grid gets one value
            // in each row: 5i modulo 16 puts the eight cells in columns 0, 5, 10, 15, 4, 9, 14 and
            // 3.
            if (multi)
                model.consoleChange(62, short(i), short(i * 2 % 16), 1);
            else
                model.consoleChange(138, 0, short(i), (i * 5) % 16 + 1);
        }
        // The keys are sent before setEnabled(), because a disabled widget takes neither focus nor
        // keys.
        if (cursor) {
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Right);
            QTest::keyClick(g, Qt::Key_Down);
        }
        g->setEnabled(enabled);
        return g;
    };
    CGrid* patch = grid(false, true, false);
    CGrid* groups = grid(true, true, false);
    EXPECT_NE(render(patch, 1), render(groups, 1));
    save("CGrid",
        { { "patch (one per row)", patch }, { "groups (multi)", groups },
            { "cursor", grid(true, true, true) }, { "disabled", grid(false, false, false) } });
}

TEST_F(StripGallery, RackAndEffectControls)
{
    auto switcher = [](int image, bool strip, bool enabled) {
        auto* s = new CPixmapSwitcher;
        s->resize(33, 7);
        if (strip)
            s->setCombinedImage(makeStrip(33, 7, 3));
        // Set with or without a strip, so the fallback knows about three states too, and before
        // setCurrentImage(), so the index is within the count when it arrives.
        s->setSubImages(3);
        s->setCurrentImage(image);
        s->setEnabled(enabled);
        return s;
    };
    auto menu = [](int index, bool enabled) {
        auto* m = new CPullDownMenu;
        m->resize(50, 15);
        m->setItemList("500ms;1s;2s;3s;4s;5s;10s;25s;50s");
        // The index counts from 0 through the list, so 0 is 500ms, 4 is 4s and 8 is the last
        // entry, 50s. Calling this directly selects an entry without opening the menu.
        m->indexChanged(index);
        m->setEnabled(enabled);
        return m;
    };
    auto panel = [](bool open) {
        auto* a = new CAnimMenu;
        a->resize(120, 40);
        a->setCloseImage(makeStrip(120, 10, 1));
        if (open) {
            a->setMoveImage(makeStrip(120, 40, 1, 1));
            a->startAnimation();
            // The panel moves with time, so the picture waits until at least half of the steps are
            // done. The test is for at least, not for equal, because a step may pass between two
            // looks.
            zt4r::test::waitUntil([a] { return a->progress() >= CAnimMenu::kSteps / 2; });
        }
        return a;
    };
    auto meter = [](quint8 level) {
        auto* m = new CPixmapMeter;
        m->resize(156, 5);
        m->setCombinedImage(makeStrip(156, 5, 51));
        m->setSubImages(51);
        const quint8 data[4] = { 0, level, 0, level };
        m->process(data, 0, 0);
        return m;
    };
    // These widgets have no parent and are made only for the comparison, so they are dropped at
    // once; save() below gets fresh ones.
    EXPECT_NE(renderAndDrop(switcher(0, true, true), 1), renderAndDrop(switcher(2, true, true), 1));
    EXPECT_NE(renderAndDrop(menu(0, true), 1), renderAndDrop(menu(4, true), 1));
    save("CPixmapSwitcher",
        { { "strip 0", switcher(0, true, true) }, { "strip 2", switcher(2, true, true) },
            { "fallback 1", switcher(1, false, true) }, { "disabled", switcher(1, true, false) } });
    save("CPullDownMenu",
        { { "500ms", menu(0, true) }, { "4s", menu(4, true) }, { "disabled", menu(8, false) } });
    save("CAnimMenu", { { "closed", panel(false) }, { "opening", panel(true) } });
    save("CPixmapMeter", { { "level 20", meter(20) }, { "level 100", meter(100) } });
}

TEST_F(StripGallery, Curves)
{
    auto geq = [this](int channel, bool enabled) {
        auto* c = new CGEQCurve(window.get());
        c->resize(571, 81);
        c->setStyleSheet("color: rgb(149,187,244)");
        c->setNamedAddress("FEkGEQ/kGEQGainL1");
        model.MAPI_connectProxy(c, channel);
        c->process(nullptr, 0, 0);
        const int top = c->maximumValue();
        const int bottom = c->minimumValue();
        // The 31 bands lie around the middle of the range: (band * 7) % 11 runs from 0 to 10, so
        // on channel 0 the share goes from 11/32 at band 0 to 21/32 at band 3. Each further
        // channel lowers it by 1/32, which makes the second curve differ and stays within the
        // limits.
        for (int band = 0; band < 31; ++band)
            model.consoleChange(126, short(9 + band), short(channel),
                bottom + (top - bottom) * (16 + ((band * 7) % 11) - 5 - channel) / 32);
        c->setEnabled(enabled);
        return c;
    };
    auto reverb = [this](int channel, int time, int zoom) {
        auto* g = new CReverbGraph(window.get());
        g->resize(252, 186);
        g->setNamedAddress("FEkEffect/");
        model.MAPI_connectProxy(g, channel);
        // The time is in thousandths of a second, 1200 for 1.2 s. Parameter 12 is the same for
        // each graph, so it cannot be what tells two of them apart.
        model.consoleChange(127, 11, short(channel), time);
        model.consoleChange(127, 12, short(channel), 40);
        g->setZoom(zoom);
        return g;
    };
    // Both graphs have the same zoom, so the difference has to come from the reverb time. The zoom
    // is a step and not a number of seconds: 3 shows 3 s and 6 shows 10 s.
    CReverbGraph* shortReverb = reverb(0, 1200, 3);
    CReverbGraph* longReverb = reverb(1, 2600, 3);
    EXPECT_NE(render(shortReverb, 1), render(longReverb, 1));
    save("CGEQCurve",
        { { "bands", geq(0, true) }, { "other bands", geq(1, true) },
            { "disabled", geq(2, false) } });
    save("CReverbGraph",
        { { "1.2 s, 3 s shown", shortReverb }, { "2.6 s, 3 s shown", longReverb },
            { "2.6 s, 10 s shown", reverb(2, 2600, 6) } });
}

TEST_F(StripGallery, Lists)
{
    auto list = [](bool selected, bool enabled) {
        auto* l = new CListWidge;
        l->resize(300, 120);
        l->setStyleSheet("QTreeView { background: rgb(51,51,51); }");
        // Titles and sizes are divided alike: three entries, the third split again by colons into
        // three. That makes five columns, 234 pixels wide in total, and the marks set below fall
        // into columns 2 to 4.
        l->setColTitles("No.;TITLE;FOCUS: : ");
        l->setColSizes("35;115;44:20:20");
        for (int i = 0; i < 5; ++i) {
            auto* row = new CListWidgeItem(l, i);
            row->setCellNumber(0, i, 0);
            row->setCellText(
                1, i % 2 ? QStringLiteral("Verse %1").arg(i) : QStringLiteral("No Data"));
            row->setCellText(2 + i % 3, QStringLiteral("x"));
            l->insertItem(row);
        }
        // Rows count from 0, so this is the third one, and it exists only once the loop has
        // inserted it. The disabled list is selected as well, to show that state greyed out.
        if (selected)
            l->topLevelItem(2)->setSelected(true);
        l->setEnabled(enabled);
        return l;
    };
    EXPECT_NE(render(list(false, true), 1), render(list(true, true), 1));
    save("CListWidge",
        { { "rows", list(false, true) }, { "row 3 selected", list(true, true) },
            { "disabled", list(true, false) } });
}

} // namespace
