// Dials, faders, value displays, the name editor and the head-amp dial.
#include "WidgetTestSupport.h"

#include "CDial.h"
#include "CFader.h"
#include "CHADial.h"
#include "CImageStrip.h"
#include "CLabelDisplay.h"
#include "CMeter.h"
#include "CNameEditor.h"
#include "ImageRegistry.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>

#include <algorithm>

#include <cmath>

namespace {

class Controls : public WidgetTest {
protected:
    // Makes a control that is bound and has an empty record. The address must be set before the
    // connect, because the binding walk resolves what it finds on the control at that moment.
    template <typename T> T* bound(const QString& address, int index, QSize size)
    {
        auto* control = new T(window.get());
        control->resize(size);
        control->setNamedAddress(address);
        connect(index);
        model.takeWrites();
        return control;
    }
};

TEST_F(Controls, DialTurnsWithDragWheelAndKeysAndAcceptsThem)
{
    auto* dial = bound<CDial>("FEkInputHPF/kEQHPFFreq", 0, { 25, 25 });
    showWindow();
    const int start = dial->value();
    // Screen y grows downwards, so -20 is an upward drag, which raises the value.
    dragVertically(dial, QPoint(12, 12), -20); // up
    EXPECT_GT(dial->value(), start);
    const int afterDrag = dial->value();
    EXPECT_TRUE(wheelAccepted(dial, -1));
    EXPECT_EQ(dial->value(), afterDrag - 1);
    // At least one write from the drag and one from the wheel. The helper moves the mouse twice,
    // so a drag may well write more than once.
    EXPECT_GE(model.takeWrites().size(), 2u);
    struct KeyCase {
        int key;
        int expected;
    };
    // A page is a tenth of the range, but at least 1, so that a short range still moves.
    const int page = std::max(1, (dial->maximumValue() - dial->minimumValue()) / 10);
    // The order matters, as each expected value continues from the one before: Home gives the
    // minimum, Up adds 1, PageUp adds a page, Down takes the 1 off again, End goes to the maximum
    // and PageDown steps back a page.
    const KeyCase keys[]
        = { { Qt::Key_Home, dial->minimumValue() }, { Qt::Key_Up, dial->minimumValue() + 1 },
              { Qt::Key_PageUp, dial->minimumValue() + 1 + page },
              { Qt::Key_Down, dial->minimumValue() + page }, { Qt::Key_End, dial->maximumValue() },
              { Qt::Key_PageDown, dial->maximumValue() - page } };
    for (const KeyCase& c : keys) {
        EXPECT_TRUE(keyAccepted(dial, c.key)) << c.key;
        EXPECT_EQ(dial->value(), c.expected) << c.key;
    }
    // A key the dial has no use for must stay unaccepted, so that it can go on to the parent.
    EXPECT_FALSE(keyAccepted(dial, Qt::Key_A));
    // Every change was one write.
    EXPECT_EQ(model.takeWrites().size(), std::size(keys));
}

TEST_F(Controls, KnobImageSpansTheRangeAndAltModeShowsOnOff)
{
    auto* dial = new CDial(window.get());
    // The range spans 60 steps, just as the knob images run from 0 to 60, so the image is the
    // distance from the minimum: 20 - (-10) = 30.
    dial->setRange(-10, 50);
    QSignalSpy texts(dial, &CValueControl::textualValueChange);
    struct {
        int value, image;
    } cases[] = { { -10, 0 }, { 50, 60 }, { 20, 30 }, { 21, 31 } };
    for (auto c : cases) {
        dial->acceptNum(c.value);
        EXPECT_EQ(dial->knobImage(), c.image) << c.value;
    }
    dial->setRange(0, 1);
    dial->changeAltAddressMode(true);
    dial->acceptNum(1);
    // With only two values the images are still spread over the whole range, so 1 shows the last
    // one.
    EXPECT_EQ(dial->knobImage(), 60);
    dial->emitValueChanges(false);
    EXPECT_EQ(texts.last().at(0).toString(), "ON");
}

// Turning a NaN or an oversized double into an int is undefined in C++, so what the user types has
// to be refused or clamped before the conversion.
TEST_F(Controls, TypedNumbersNeverConvertUndefined)
{
    auto* dial = bound<CDial>("FEkInputHPF/kEQHPFFreq", 0, { 25, 25 });
    dial->setTableId(10);
    auto* display = new CLabelDisplay(window.get());
    display->resize(55, 9);
    display->setEditable(true);
    // The display only parses the text and passes a double on; the dial turns it into a value and
    // writes it.
    QObject::connect(display, &CLabelDisplay::valueChanged, dial, &CValueControl::acceptNum);
    struct TypedCase {
        const char* typed;
        // An empty optional means the text is refused, which is different from a write of 0, as
        // "-1e99" gives.
        std::optional<int> written; // nothing: no write
    };
    const int max = dial->maximumValue();
    // Text without a number and the words for NaN and infinity are refused. Finite numbers are
    // clamped to the range. Leading space and a unit are tolerated, and the fraction is cut, not
    // rounded: " 7.9kHz" gives 7.
    const TypedCase cases[] = { { "abc", std::nullopt }, { "", std::nullopt },
        { "nan", std::nullopt }, { "inf", std::nullopt }, { "1e99", max }, { "-1e99", 0 },
        { "12", 12 }, { " 7.9kHz", 7 } };
    for (const TypedCase& c : cases) {
        // Starting each case from 3 makes the typed number a real change. Otherwise a value left
        // by the previous case could equal the new one and give no write.
        model.consoleChange(59, dial->parameter, 0, 3);
        model.takeWrites();
        display->beginEdit();
        ASSERT_NE(display->editor(), nullptr);
        display->editor()->setText(c.typed);
        QTest::keyClick(display->editor(), Qt::Key_Return);
        const std::vector<WidgetWrite> writes = model.takeWrites();
        if (!c.written) {
            EXPECT_TRUE(writes.empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(writes.size(), 1u) << c.typed;
        EXPECT_EQ(writes[0].value, *c.written) << c.typed;
    }
    // The same values go straight into the dial, past the display, so the dial has to refuse them
    // by itself.
    dial->acceptNum(std::nan(""));
    dial->acceptNum(HUGE_VAL);
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST_F(Controls, DisplayEditEndsWithEnterEscAndFocusOut)
{
    auto* display = new CLabelDisplay(window.get());
    display->resize(55, 9);
    display->setFormat("%.2f");
    display->setText("1.00");
    // Somewhere for the focus to go, so that the display's editor can lose it.
    auto* other = new QLineEdit(window.get());
    other->move(0, 50);
    showWindow();
    QSignalSpy values(display, &CLabelDisplay::valueChanged);
    QTest::mouseDClick(display, Qt::LeftButton, {}, QPoint(5, 4));
    EXPECT_EQ(display->editor(), nullptr) << "not editable";
    display->setEditable(true);
    QTest::mouseDClick(display, Qt::LeftButton, {}, QPoint(5, 4));
    ASSERT_NE(display->editor(), nullptr);
    display->editor()->setText("2.346");
    // Escape drops the typed text without reporting it and takes the editor away.
    QTest::keyClick(display->editor(), Qt::Key_Escape);
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(display->editor(), nullptr);

    display->beginEdit();
    display->editor()->setText("2.346");
    QTest::keyClick(display->editor(), Qt::Key_Enter);
    ASSERT_EQ(values.count(), 1);
    // The typed number is rounded through the display's format: 2.346 becomes 2.35 with "%.2f".
    EXPECT_DOUBLE_EQ(values.at(0).at(0).toDouble(), 2.35);

    display->beginEdit();
    display->editor()->setText("-4");
    other->setFocus();
    // Losing the focus counts as accepting, the same as Enter. The wait allows for a focus change
    // that is delivered through the event loop.
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return values.count() == 2; }));
    EXPECT_DOUBLE_EQ(values.at(1).at(0).toDouble(), -4.0);
}

// Turns a number in kHz into Hz before it is parsed, and tells through the flag when it is
// destroyed. The flag must outlive the object.
class KiloHertz : public CLabelDisplay::CEditTextPreprocessor {
public:
    explicit KiloHertz(bool* deleted)
        : m_deleted(deleted)
    {
    }
    ~KiloHertz() override { *m_deleted = true; }
    void preprocess(QString& text, QString& format) override
    {
        const int at = text.indexOf("kHz");
        if (at < 0)
            return;
        // "1.25kHz" becomes "1250", and the format changes with it so that no decimals are kept.
        // Text without the unit returns earlier and keeps both its text and the display's format.
        text = QString::number(text.left(at).toDouble() * 1000.0, 'f', 0);
        format = "%.0f";
    }

private:
    bool* m_deleted;
};

TEST_F(Controls, PreprocessorRunsOnTypedTextAndIsOwnedByTheDisplay)
{
    bool deleted = false;
    {
        // The inner scope destroys the display before the flag is read.
        CLabelDisplay display;
        display.setFormat("%.2f");
        display.setEditTextPreprocessor(new KiloHertz(&deleted));
        EXPECT_DOUBLE_EQ(display.parseTyped("1.25kHz").value_or(-1), 1250.0);
        // Parsed after the kHz text on purpose: 1.26 shows that the display's own "%.2f" is still
        // in force and that the preprocessor changed the format for one parse only. A refused text
        // would give -1 and fail.
        EXPECT_DOUBLE_EQ(display.parseTyped("1.256").value_or(-1), 1.26);
    }
    EXPECT_TRUE(deleted);
}

TEST_F(Controls, DisplayBlinksUntilStopped)
{
    auto* display = new CLabelDisplay(window.get());
    display->setText("STORE");
    display->setUpdateInterval(10);
    EXPECT_FALSE(display->isBlinking());
    display->timerStart();
    EXPECT_TRUE(display->isBlinking());
    // The timer is stopped in the hidden half of a blink, the case where the text could stay
    // hidden for good.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return display->textHidden(); }));
    display->timerStop();
    EXPECT_FALSE(display->isBlinking());
    EXPECT_FALSE(display->textHidden());
    // The text set between begin and end is temporary. The end brings back the text from before
    // the begin.
    display->altDisplayBegin();
    display->setText("-12dB");
    display->altDisplayEnd();
    EXPECT_EQ(display->text(), "STORE");
}

TEST_F(Controls, FaderDragsOnItsTrackAndFlipPutsTheMaximumOnTop)
{
    auto* fader = bound<CFader>("FEkInputFader/kFader", 0, { 16, 138 });
    showWindow();
    EXPECT_EQ(fader->maximumValue(), 1023);
    // Unflipped, the minimum is at the top. Flipping turns only the picture and the mouse
    // positions round; the keys keep their meaning, as End shows below.
    fader->setFlipValues(true);
    fader->acceptNum(1023);
    EXPECT_EQ(fader->thumbTop(), 0);
    fader->acceptNum(0);
    EXPECT_EQ(fader->thumbTop(), fader->travel());
    model.takeWrites();
    // Press on the track near the top, then drag down to the bottom.
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(8, 10));
    // A press on the track moves the thumb there at once, so y = 10 of 138 already gives a value
    // near the maximum.
    EXPECT_GT(fader->value(), 900);
    // 137 is the last row of the fader, so the drag has to reach 0 exactly and not stop a few
    // steps short.
    QTest::mouseMove(fader, QPoint(8, 137));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(8, 137));
    EXPECT_EQ(fader->value(), 0);
    // One write for the press and one for the move. The release at the same place adds none.
    EXPECT_EQ(model.takeWrites().size(), 2u);
    fader->setFlipValues(false);
    // The value is still 0; only its place changed from the bottom to the top.
    EXPECT_EQ(fader->thumbTop(), 0);
    EXPECT_TRUE(keyAccepted(fader, Qt::Key_End));
    EXPECT_EQ(fader->value(), 1023);
    EXPECT_TRUE(wheelAccepted(fader, -1, QPoint(8, 60)));
    EXPECT_EQ(fader->value(), 1022);
}

TEST_F(Controls, NameEditorEndsOnceOnEnterEscOrFocusLoss)
{
    auto* editor = new CNameEditor(window.get());
    editor->setMaxLength(8);
    editor->acceptOnFocusOut = true;
    editor->hideWhenDone = true;
    auto* other = new QLineEdit(window.get());
    other->move(0, 40);
    showWindow();
    QSignalSpy returns(editor, &QLineEdit::returnPressed);
    QSignalSpy accepts(editor, &CNameEditor::acceptEdit);
    QSignalSpy aborts(editor, &CNameEditor::abortEdit);
    QSignalSpy hides(editor, &CNameEditor::hideEdit);
    QSignalSpy labels(editor, &CNameEditor::setLabel);

    editor->focusIn();
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, "KICK DRUM 1");
    // Eleven characters are typed, and everything after the eighth is refused.
    EXPECT_EQ(editor->text(), "KICK DRU");
    // Enter hides the editor, and hiding takes the focus away, which with acceptOnFocusOut would
    // count as a second ending. The editor must remember that it is already done.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(accepts.count(), 0) << "hiding after Enter must not accept again";
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(labels.count(), 1);
    EXPECT_EQ(labels.at(0).at(0).toString(), "KICK DRU");

    editor->focusIn();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(aborts.count(), 1);
    // Escape reports no label, so the count stays at the one from Enter.
    EXPECT_EQ(labels.count(), 1);

    editor->focusIn();
    // Only an editor that has the focus can lose it, so the test waits for it before moving the
    // focus on.
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_X);
    other->setFocus();
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return accepts.count() == 1; }));
    // Three edits, three endings: Enter, Escape and the lost focus each hide the editor once.
    EXPECT_EQ(hides.count(), 3);
    EXPECT_EQ(returns.count(), 1);
}

TEST_F(Controls, NameEditorShowsANameWithoutItsPaddingWholeAndHandsItBackAsItCame)
{
    auto* editor = new CNameEditor(window.get());
    editor->setGeometry(4, 4, 47, 12);
    editor->setFrame(false);
    editor->setMaxLength(8);
    showWindow();
    QStringList handedBack;
    // The text is read inside the signal, because the padded form is there only while the signal
    // is sent; afterwards text() gives the short form again.
    QObject::connect(editor, &QLineEdit::returnPressed, [&] { handedBack << editor->text(); });

    editor->setText("Old     ");
    EXPECT_EQ(editor->text(), "Old");
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(30, 6));
    ASSERT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->selectedText(), "Old") << "the click that gives the focus selects the name";
    // A refresh from the console can bring the same name while the user is about to type. If it
    // cleared the selection, the typing would be added to the name instead of replacing it.
    editor->setText("Old     ");
    EXPECT_EQ(editor->selectedText(), "Old") << "the same name again keeps the selection";
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(handedBack.size(), 1);
    // An edit that changed nothing hands back all eight characters, padding included, so that a
    // receiver comparing names sees no change.
    EXPECT_EQ(handedBack.at(0), "Old     ") << "unchanged: as it came";
    EXPECT_EQ(editor->text(), "Old");

    // The editor kept the focus after Enter, so this click is not the one that gives it.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(30, 6));
    EXPECT_TRUE(editor->selectedText().isEmpty()) << "a later click places the cursor";
    editor->selectAll();
    QTest::keyClicks(editor, "Vocals12");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(handedBack.size(), 2);
    EXPECT_EQ(handedBack.at(1), "Vocals12");
    // Without a frame the contents are the full 47 pixels. Two on each side and one more are left
    // free, so the name has 47 - 4 - 1 = 42.
    const int room = editor->contentsRect().width() - 2 * 2 - 1;
    EXPECT_LE(QFontMetrics(editor->font()).horizontalAdvance(editor->text()), room)
        << "eight characters show whole";
    editor->setText("A");
    // The narrower font used for the long name must not remain once a short one is set.
    EXPECT_EQ(editor->font(), window->font()) << "a short name keeps the given font";
}

TEST_F(Controls, HeadAmpDialRechecksAfterEveryConnectAndPatchChange)
{
    auto* dial = new CHADial(window.get());
    dial->setNamedAddress("FEkBackupInputHA/kHAGain");
    QSignalSpy patch(dial, &CHADial::changePatchIn);
    // Patch value 50 is at or above the limit of 48, so no head amp is found. It is set before the
    // connect, so the dial has to read it while binding and cannot wait for a change.
    model.consoleChange(138, 0, 3, WidgetModelDouble::kFirstPatchWithoutHeadAmp + 2);
    showWindow();
    connect(3);
    EXPECT_FALSE(dial->isVisible()) << "the connect showed it; its own check hides it";
    ASSERT_GE(patch.count(), 1);
    EXPECT_FALSE(patch.last().at(0).toBool());
    // The patch is a different address from the dial's own gain, so the dial has to observe it as
    // well. 5 is below 48 and brings the dial back.
    model.consoleChange(138, 0, 3, 5);
    EXPECT_TRUE(dial->isVisible());
    EXPECT_TRUE(patch.last().at(0).toBool());
    // Exactly 48 is the first value without a head amp, which tests the edge of the range. The
    // second connect must not leave the dial shown either.
    model.consoleChange(138, 0, 3, WidgetModelDouble::kFirstPatchWithoutHeadAmp);
    connect(3);
    EXPECT_FALSE(dial->isVisible());
    EXPECT_TRUE(model.takeWrites().empty());
}

} // namespace

// The console's infinity (U+20AC in its texts) is drawn as the infinity sign; the text stays.
TEST(DisplayText, ConsoleInfinityIsDrawnAsTheSign)
{
    // Each call uses a fresh display, so no state from an earlier text can affect the picture.
    // grab() paints it without a window being shown.
    auto draw = [](const QString& text) {
        CLabelDisplay display;
        display.resize(50, 9);
        display.setText(text);
        return display.grab().toImage();
    };
    CLabelDisplay display;
    display.setText(QStringLiteral("-") + QChar(0x20AC));
    EXPECT_EQ(display.text(), QStringLiteral("-") + QChar(0x20AC));
    EXPECT_EQ(draw(QStringLiteral("-") + QChar(0x20AC)), draw(QStringLiteral("-") + QChar(0x221E)));
    // Guards the comparison above, which would also hold if neither sign were drawn at all.
    EXPECT_NE(draw(QStringLiteral("-") + QChar(0x221E)), draw(QStringLiteral("-")));
}

// A meter without level shows its dark picture alone, a reduction meter too (its bar grows
// from the top, where an empty bar must not read as the whole lit picture).
TEST(MeterPicture, NothingLitWithoutLevel)
{
    // Selector 103 is the reduction meter, and 5 stands for an ordinary level. No reading is
    // processed, so this is the state right after creation.
    for (int selector : { 5, 103 }) {
        QPixmap on(3, 20);
        on.fill(Qt::red);
        QPixmap off(3, 20);
        off.fill(Qt::black);
        NS_Utilities::registerImage("test_meter_on.png", on.toImage());
        NS_Utilities::registerImage("test_meter_off.png", off.toImage());
        CMeter meter;
        meter.resize(3, 20);
        meter.setMeterImage("test_meter_on.png");
        meter.setMeterBgndImage("test_meter_off.png");
        meter.setMeterSelector(selector);
        const QImage shown = meter.grab().toImage();
        // Checked near both ends, since the two kinds of bar start from opposite ones.
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black)) << selector;
        EXPECT_EQ(shown.pixelColor(1, 18), QColor(Qt::black)) << selector;
    }
}

// A picture of w x h whose every row and column differs, so that a part repainted from the
// wrong place shows.
QImage gradientPicture(int w, int h, int hue)
{
    // Saturation and brightness must stay within 255, or the colour is invalid. The largest shapes
    // here are 40 pixels long and give 120 + 3 * 39 = 237 and 60 + 4 * 39 = 216. Pictures wider
    // than 46 or higher than 49 would need smaller steps.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor::fromHsv(hue, 120 + 3 * x, 60 + 4 * y));
    return image;
}

struct MeterShape {
    const char* name;
    int selector;
    QSize size;
};

class MeterRepaint : public ::testing::TestWithParam<MeterShape> { };

// A new reading repaints within the meter alone, nothing when nothing changed, and leaves on
// the screen what a whole paint of the meter draws.
TEST_P(MeterRepaint, ANewReadingRepaintsOnlyWhatItChanges)
{
    const MeterShape shape = GetParam();
    const QSize size = shape.size;
    // The lit and the dark picture differ in hue, so a pixel taken from the wrong one shows even
    // when its position is right.
    NS_Utilities::registerImage(
        "test_repaint_on.png", gradientPicture(size.width(), size.height(), 100));
    NS_Utilities::registerImage(
        "test_repaint_off.png", gradientPicture(size.width(), size.height(), 250));
    QWidget window;
    window.resize(80, 80);
    window.move(0, 0); // whole on the screen at 200 % too
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    window.setPalette(palette);
    auto* meter = new CMeter(&window);
    meter->setGeometry(QRect(QPoint(7, 5), size));
    meter->setMeterImage("test_repaint_on.png");
    meter->setMeterBgndImage("test_repaint_off.png");
    meter->setMeterSelector(shape.selector);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Counting begins once the window is exposed, so its first paint is left out. From here on the
    // window itself must not paint at all.
    zt4r::test::PaintCounter meterPaints(meter);
    zt4r::test::PaintCounter windowPaints(&window);
    // What the screen holds of the meter, and where in the meter; at 200 % the offscreen grab
    // holds the window's first device pixels only, as many as it has logical ones.
    QRect held;
    // Lets pending repaints reach the screen, then cuts the meter out of the grab in device
    // pixels. At ratio 2 an upright meter is 12 x 80 at (14, 10), and the 80 x 80 grab holds only
    // its first 70 rows, so held becomes (0, 0, 12, 70). At ratio 1 it is the whole 6 x 40.
    auto shown = [&] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qreal ratio = window.devicePixelRatio();
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        const QRect meterArea(meter->pos() * ratio, meter->size() * ratio);
        const QRect part = meterArea.intersected(screen.rect());
        held = part.translated(-meterArea.topLeft());
        return screen.copy(part).convertToFormat(QImage::Format_RGB32);
    };
    shown();
    // The level rises, stays the same, falls, goes to full and then to nothing, with the peak
    // moving on its own. The bar therefore both grows and shrinks, and the peak mark has to be
    // erased from its old place.
    const quint8 readings[][4] = { { 0, 30, 0, 60 }, { 0, 45, 0, 50 }, { 0, 45, 0, 50 },
        { 0, 10, 0, 90 }, { 0, 127, 0, 127 }, { 0, 0, 0, 0 } };
    int reading = 0;
    for (const quint8* data : readings) {
        // Taken afresh in each round, because grab() below makes the meter paint once more. For
        // the same reason the comparison stands before the grab.
        const int before = meterPaints.paints;
        // True only for the third reading, which repeats the second.
        const bool same = reading > 0 && std::equal(data, data + 4, readings[reading - 1]);
        meter->process(data, 0, 0);
        const QImage onScreen = shown();
        if (same) {
            EXPECT_EQ(meterPaints.paints, before) << shape.name << " reading " << reading;
        }
        // A whole paint of the meter, to compare with what the screen holds.
        QImage whole = meter->grab().toImage().convertToFormat(QImage::Format_RGB32);
        whole.setDevicePixelRatio(1);
        // Two empty pictures would be equal, so an empty cut must fail by itself.
        EXPECT_FALSE(held.isEmpty());
        EXPECT_EQ(onScreen, whole.copy(held)) << shape.name << " reading " << reading;
        ++reading;
    }
    EXPECT_GT(meterPaints.paints, 0) << shape.name;
    // A meter that did not paint opaquely would make Qt paint the magenta window beneath it at
    // each reading.
    EXPECT_EQ(windowPaints.paints, 0) << shape.name << ": the meter paints opaquely";
}

// The first two rows differ only in their size, so whether the bar stands or lies has to come from
// that. The names go into the test names unchanged and must be plain words.
INSTANTIATE_TEST_SUITE_P(Shapes, MeterRepaint,
    ::testing::Values(MeterShape { "level", 4, QSize(6, 40) },
        MeterShape { "horizontal", 4, QSize(40, 6) }, MeterShape { "reduction", 103, QSize(6, 40) },
        MeterShape { "lamp", 2, QSize(6, 10) }),
    [](const ::testing::TestParamInfo<MeterShape>& info) { return std::string(info.param.name); });

// A value text too long for its display at the smallest size is narrowed until it fits.
TEST(DisplayText, LongTextsAreNarrowedToFit)
{
    for (const QString& text :
        { QStringLiteral("-18.0dB"), QStringLiteral("10.0kHz"), QStringLiteral("-\u221EdB") }) {
        // The text and the 31 pixels of room are passed in, so the font depends on both; 9 is the
        // size asked for.
        const QFont font
            = NS_Widgets::fittingFont(QStringLiteral("Tarvik Dot Font 1"), 9, text, 31);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), 31) << text.toStdString();
        // Narrowing must work on the width alone and not make the line any higher.
        EXPECT_LE(QFontMetrics(font).height(), 10) << text.toStdString();
    }
}

// A text fitted to its room is drawn whole, also when it fills the room to the last pixel;
// only a longer one is cut, with an ellipsis.
TEST(DisplayText, OnlyATextThatDoesNotFitIsElided)
{
    for (const QString& text : { QStringLiteral("MONO(C)"), QStringLiteral("MATRIX1") }) {
        // Each width is tried in turn, so some of them match the text's width to the pixel, where
        // a comparison that is off by one would cut the text.
        for (int room = 20; room <= 80; ++room) {
            const QFontMetrics metrics(
                NS_Widgets::fittingFont(QStringLiteral("Tarvik Dot Font 1"), 14, text, room));
            // In the smallest rooms even the narrowed font may be too wide. Those are passed over,
            // since a cut is right there.
            if (metrics.horizontalAdvance(text) <= room) {
                EXPECT_EQ(NS_Widgets::elidedToFit(metrics, text, room), text)
                    << text.toStdString() << " in " << room;
            }
        }
        // Without a text and a room the font is not narrowed, so a room 4 pixels short of the text
        // really forces a cut.
        const QFontMetrics metrics(
            NS_Widgets::fittingFont(QStringLiteral("Tarvik Dot Font 1"), 14));
        const int narrow = metrics.horizontalAdvance(text) - 4;
        const QString cut = NS_Widgets::elidedToFit(metrics, text, narrow);
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
        // The ellipsis takes room too and has to be counted in the width.
        EXPECT_LE(metrics.horizontalAdvance(cut), narrow);
    }
}

namespace {

// A knob strip as the picture tool paints it: the picture, and the one at twice the size that
// screens at 200 % show; each frame carries its own colour.
QImage knobStrip(int ratio, int frames)
{
    QImage image(8 * ratio, 8 * frames * ratio, QImage::Format_RGB32);
    // The brightness carries the ratio: 130 and 170 in the small picture, 140 and 180 in the large
    // one. The pattern changes with every single pixel, so a small picture scaled up could not
    // pass for the large one. The hue of 40 * f must stay below 360, which allows nine frames.
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 8 * ratio; ++y)
            for (int x = 0; x < 8 * ratio; ++x)
                image.setPixelColor(x, f * 8 * ratio + y,
                    QColor::fromHsv(40 * f, 200, 120 + 10 * ratio + (x + y) % 2 * 40));
    return image;
}

// A control shows the picture painted for its screen's ratio, in the same size on the screen:
// at 200 % the one at twice the size, frame by frame, never the small one pixel-doubled.
TEST(ImageStrips, AControlShowsThePictureForItsScreensRatio)
{
    NS_Utilities::registerImage("test_strip_knob.png", knobStrip(1, 3));
    // Qt's naming rule for pictures at twice the size is the "@2x" before the suffix.
    NS_Utilities::registerImage("test_strip_knob@2x.png", knobStrip(2, 3));
    CImageStrip strip;
    strip.setImage(QStringLiteral("test_strip_knob.png"));
    strip.setSubImages(3);
    // Ratios below 2, such as 1.5, expect the small picture.
    const qreal ratio = qGuiApp->devicePixelRatio() >= 2 ? 2 : 1;
    EXPECT_EQ(strip.frameSize(), QSize(8, 8)) << "the screen's size of a frame";
    const QPixmap frame = strip.frame(1);
    EXPECT_EQ(frame.devicePixelRatio(), ratio);
    EXPECT_EQ(frame.deviceIndependentSize().toSize(), QSize(8, 8));
    // Frame 1 begins one frame down, counted in the picture's own pixels: at ratio 2 the part is
    // 16 x 16 from y = 16.
    EXPECT_EQ(frame.toImage().convertToFormat(QImage::Format_RGB32),
        knobStrip(int(ratio), 3).copy(0, 8 * int(ratio), 8 * int(ratio), 8 * int(ratio)))
        << "frame 1 of the picture for this ratio";
    // The registry is shared by the whole program, so the pictures are taken out again for the
    // tests that follow.
    NS_Utilities::unregisterImage("test_strip_knob.png");
    NS_Utilities::unregisterImage("test_strip_knob@2x.png");
}

// A knob sits in the middle of its dial at every ratio: the picture for 200 % is placed by its
// size on the screen, not by its own pixels.
TEST(ImageStrips, AKnobSitsInTheMiddleOfItsDial)
{
    NS_Utilities::registerImage("test_strip_knob.png", knobStrip(1, 3));
    NS_Utilities::registerImage("test_strip_knob@2x.png", knobStrip(2, 3));
    QWidget window;
    window.resize(40, 40);
    auto* dial = new CDial(&window);
    dial->setCombinedImage(QStringLiteral("test_strip_knob.png"));
    dial->setSubImages(3);
    // An 8 pixel knob in a 20 pixel dial leaves (20 - 8) / 2 = 6 on each side, which is the
    // rectangle expected below.
    dial->setGeometry(0, 0, 20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shown = dial->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // The knob's pixels, the only saturated ones, in the dial's own pixels.
    QRect knob;
    // Builds the smallest rectangle round the knob, whose pixels have a saturation of 200. At
    // ratio 2 the knob covers the device pixels 12 to 27, which divide down to 6 to 13. Were it
    // placed by its 16 own pixels, it would start at 2.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y).hsvSaturation() > 150)
                knob |= QRect(QPoint(int(x / ratio), int(y / ratio)), QSize(1, 1));
    EXPECT_EQ(knob, QRect(6, 6, 8, 8));
    NS_Utilities::unregisterImage("test_strip_knob.png");
    NS_Utilities::unregisterImage("test_strip_knob@2x.png");
}

} // namespace
