// The meter cells and the input meter page over the real console model: the cells' places,
// their binding to a meter point, the page's fader displays and its form checks.
#include "CMeter.h"
#include "CPopup.h"
#include "CTextSlider.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "MeterCells.h"
#include "MeterTestSupport.h"
#include "inputMeterAddOn.h"
#include "inputMeterIEditorExtensions.h"

#include "CSimpleNotifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

// The cast is unchecked, so the widget handed in must be a CMeterCell. The lists here hold cells
// as plain QWidget pointers, and the one foreign widget put into such a list, in
// KindRangesFollowTheCellCount, is never passed to this helper.
CMeter* bar(QWidget* cell)
{
    return static_cast<CMeterCell*>(cell)->barMeter();
}

CMeter* sigma(QWidget* cell)
{
    return static_cast<CMeterCell*>(cell)->sigmaLamp();
}

// A cell's place inside its group frame, by list order of the two pages.
struct CellPlace {
    const char* page;
    int listIndex; // from 1, as the layouts count
    int x;
    int y;
};

// One run per CellPlace: the page is laid out anew and a single cell of it is checked.
class CellGeometry : public ::testing::TestWithParam<CellPlace> { };

TEST_P(CellGeometry, CellsStandAtTheirPlace)
{
    const CellPlace place = GetParam();
    QWidget page;
    QList<QWidget*> cells;
    // Cells are gathered in the order the layouts announce them, and that order is the list index.
    // The connection has to stand before createGroup, because the signals come during that call
    // and a later connection would leave the list empty.
    auto collect = [&cells](QWidget* cell) { cells << cell; };
    if (QByteArray(place.page) == "input") {
        meterLayout1 layout(&page);
        QObject::connect(&layout, &meterLayout1::inputCreated, collect);
        layout.createGroup(nullptr);
    } else {
        // The bus layout and the output layout append to the same list, so the cells of the second
        // continue the numbering of the first. Swapping the two blocks would shift the expected
        // places.
        meterLayoutOut1 buses(&page);
        QObject::connect(&buses, &meterLayoutOut1::outputCreated, collect);
        buses.createGroup(nullptr);
        meterLayoutOut2 outputs(&page);
        QObject::connect(&outputs, &meterLayoutOut2::outputCreated, collect);
        outputs.createGroup(nullptr);
    }
    // The count is asserted, not just expected, since the at() below must not run past the end of
    // a short list.
    ASSERT_EQ(cells.size(), QByteArray(place.page) == "input" ? 56 : 32);
    // The table counts from 1 and QList from 0: input cell 56 is cells.at(55).
    QWidget* cell = cells.at(place.listIndex - 1);
    EXPECT_EQ(cell->pos(), QPoint(place.x, place.y)) << place.page << " " << place.listIndex;
    EXPECT_EQ(cell->size(), QSize(24, 160));
}

// The input places fit a step of 25 pixels per cell and 211 per group of eight, with the second
// row 202 lower. Cell 48 is the 16th of the second row: 211 + 7 * 25 = 386. Cell 49 starts at 3 *
// 211 = 633, so the row has a gap one group wide before it. Positions are relative to the cell's
// parent, which is why output cell 25 is at 0, 0 again.
INSTANTIATE_TEST_SUITE_P(Pages, CellGeometry,
    ::testing::Values(CellPlace { "input", 1, 0, 0 }, CellPlace { "input", 9, 211, 0 },
        CellPlace { "input", 32, 808, 0 }, CellPlace { "input", 33, 0, 202 },
        CellPlace { "input", 48, 386, 202 }, CellPlace { "input", 49, 633, 202 },
        CellPlace { "input", 56, 808, 202 }, CellPlace { "output", 16, 386, 0 },
        CellPlace { "output", 17, 0, 202 }, CellPlace { "output", 25, 0, 0 },
        CellPlace { "output", 32, 325, 0 }));

TEST(MeterCell, BarFirstSigmaSecondWithTheirPictures)
{
    QWidget parent;
    // The second constructor argument shows up as the height of the sigma lamp: 10 here, 3 for the
    // next cell.
    CMeterCell input(&parent, 10);
    CMeterCell output(&parent, 3);
    // findChildren lists siblings in stacking order, so the lamp coming second means it is drawn
    // over the bar. With height 10 it covers y 1 to 10 while the bar starts at y 9, an overlap of
    // two pixels; with height 3 it ends at y 3, clear of the bar.
    const QList<CMeter*> meters = input.findChildren<CMeter*>();
    ASSERT_EQ(meters.size(), 2);
    EXPECT_EQ(meters.at(0), input.barMeter());
    EXPECT_EQ(meters.at(1), input.sigmaLamp());
    EXPECT_EQ(input.barMeter()->geometry(), QRect(9, 9, 6, 136));
    EXPECT_EQ(input.sigmaLamp()->geometry(), QRect(9, 1, 6, 10));
    EXPECT_EQ(output.sigmaLamp()->geometry(), QRect(9, 1, 6, 3));
    EXPECT_TRUE(input.sigmaLamp()->isLamp());
    EXPECT_FALSE(input.barMeter()->isLamp());
    // 149 + 11 = 160, so the display ends flush with the bottom of a 24 by 160 cell.
    EXPECT_EQ(input.faderDisplay()->geometry(), QRect(0, 149, 24, 11));
}

// Bare cells in list order, bound straight through setMeterAddresses.
class MeterAddresses : public ::testing::Test {
protected:
    // The cells belong to m_parent, so the tests never delete them; the returned list only points
    // at them.
    QList<QWidget*> makeCells(int count)
    {
        QList<QWidget*> cells;
        for (int i = 0; i < count; ++i)
            cells << new CMeterCell(&m_parent, 10);
        return cells;
    }
    // Declared before the parent widget on purpose of lifetime: members are destroyed in reverse
    // order, so the cells and their bound meters go while the model still exists.
    ModelHolder m_model;
    QWidget m_parent;
};

// One call of setMeterAddresses and what a single cell must be bound to afterwards. Unlike in
// CellPlace, listIndex counts from 0.
struct AddressCase {
    int kind;
    int point;
    int listIndex;
    // Two hex digits of the channel, then group and parameter; "" means the meter was never given
    // an address.
    const char* bar;
    const char* sigma; // "" for none
};

class MeterAddressTable : public MeterAddresses,
                          public ::testing::WithParamInterface<AddressCase> { };

// The whole list of 32 is bound as a page would do it, then one cell is looked at. An empty
// expected name makes boundTo check that the proxy has no address at all.
TEST_P(MeterAddressTable, ACellGetsTheAddressesOfItsChannelAndPoint)
{
    const AddressCase c = GetParam();
    QList<QWidget*> cells = makeCells(32);
    setMeterAddresses(m_model.api(), &cells, c.point, c.kind);
    EXPECT_TRUE(boundTo(m_model.api(), bar(cells.at(c.listIndex)), QString::fromLatin1(c.bar)));
    EXPECT_TRUE(boundTo(m_model.api(), sigma(cells.at(c.listIndex)), QString::fromLatin1(c.sigma)));
}

// Kind 1 splits the list into mix from 0, matrix from 16 and stereo from 24 to 26, the channel
// restarting in each group: index 18 is matrix channel 18 - 16 = 2. Kind 2 starts at 27 with the
// monitor meters and reaches cue channel 1 at index 31; it binds no sigma lamp and takes no notice
// of the point, so point 7 still binds index 29. Indices 27 for kind 1 and 26 for kind 2 lie just
// outside their ranges and stay unbound.
INSTANTIATE_TEST_SUITE_P(Kinds, MeterAddressTable,
    ::testing::Values(AddressCase { 0, 0, 10, "0akMeterInput/kMeterInPreHpf",
                          "0akMeterInputSigma/kMeterInPreHpf" },
        AddressCase {
            0, 2, 31, "1fkMeterInput/kMeterInPostOn", "1fkMeterInputSigma/kMeterInPostOn" },
        AddressCase {
            0, 1, 0, "00kMeterInput/kMeterInPreFader", "00kMeterInputSigma/kMeterInPreFader" },
        AddressCase { 1, 0, 15, "0fkMeterMix/kMeterOutPreAtt", "0fkMeterMixSigma/kMeterOutPreAtt" },
        AddressCase {
            1, 1, 18, "02kMeterMatrix/kMeterOutPreFader", "02kMeterMatrixSigma/kMeterOutPreFader" },
        AddressCase {
            1, 2, 26, "02kMeterStereo/kMeterOutPostOn", "02kMeterStereoSigma/kMeterOutPostOn" },
        AddressCase { 1, 2, 27, "", "" }, AddressCase { 2, 0, 27, "00kMeterMonitor/kMeter", "" },
        AddressCase { 2, 7, 29, "02kMeterMonitor/kMeter", "" },
        AddressCase { 2, 1, 31, "01kMeterCue/kMeter", "" }, AddressCase { 2, 1, 26, "", "" }));

// Index 47 is 2f and 55 is 37 in hex, the first showing the letter case. The proxy's own channel
// field holds the plain number 47.
TEST_F(MeterAddresses, ChannelCodesAreLowerCaseHex)
{
    QList<QWidget*> cells = makeCells(56);
    setMeterAddresses(m_model.api(), &cells, 0, kMeterBindInput);
    EXPECT_TRUE(boundTo(m_model.api(), bar(cells.at(47)), "2fkMeterInput/kMeterInPreHpf"));
    EXPECT_TRUE(boundTo(m_model.api(), bar(cells.at(55)), "37kMeterInput/kMeterInPreHpf"));
    EXPECT_EQ(bar(cells.at(47))->channel, 47);
}

// A point outside 0-2, an unknown kind or no model leave every meter as it was bound.
TEST_F(MeterAddresses, AnUnknownPointOrKindChangesNothing)
{
    QList<QWidget*> cells = makeCells(32);
    // This valid call sets the state, point 1, that the calls after it must leave alone.
    setMeterAddresses(m_model.api(), &cells, 1, kMeterBindOutputBus);
    for (int point : { -1, 3, 255 })
        setMeterAddresses(m_model.api(), &cells, point, kMeterBindOutputBus);
    setMeterAddresses(m_model.api(), &cells, 0, 3);
    setMeterAddresses(nullptr, &cells, 0, kMeterBindOutputBus);
    // Only the 27 cells that a bus binding reaches are compared. For i = 18 the expected name is
    // built from channel 2 as 02kMeterMatrix/kMeterOutPreFader.
    for (int i = 0; i < 27; ++i) {
        const char* group = i < 16 ? "kMeterMix" : i < 24 ? "kMeterMatrix" : "kMeterStereo";
        const int channel = i < 16 ? i : i < 24 ? i - 16 : i - 24;
        EXPECT_TRUE(boundTo(m_model.api(), bar(cells.at(i)),
            QStringLiteral("%1%2/kMeterOutPreFader").arg(channel, 2, 16, QChar('0')).arg(group)));
    }
}

TEST_F(MeterAddresses, KindRangesFollowTheCellCount)
{
    // With 27 cells the last index is 26, one short of where the monitor range begins, so nothing
    // may be bound and nothing read past the end of the list.
    QList<QWidget*> cells = makeCells(27);
    setMeterAddresses(m_model.api(), &cells, 0, kMeterBindMonitorCue);
    for (QWidget* cell : cells)
        EXPECT_TRUE(boundTo(m_model.api(), bar(cell), QString()));
    QList<QWidget*> many = makeCells(40);
    setMeterAddresses(m_model.api(), &many, 0, kMeterBindOutputBus);
    // A longer list gains nothing: indices 27 to 39 keep an empty address.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(bar(many.at(i))->namedAddress().isEmpty(), i >= 27) << i;
    EXPECT_TRUE(boundTo(m_model.api(), bar(many.at(26)), "02kMeterStereo/kMeterOutPreAtt"));
    // A list entry that is no frame is skipped.
    QWidget plain(&m_parent);
    // The plain widget still takes up its place. The cell behind it is at list index 1 and gets
    // channel 01, and its earlier mix binding is replaced.
    QList<QWidget*> mixed { &plain, many.at(1) };
    setMeterAddresses(m_model.api(), &mixed, 2, kMeterBindInput);
    EXPECT_TRUE(boundTo(m_model.api(), bar(many.at(1)), "01kMeterInput/kMeterInPostOn"));
}

class InputPage : public ::testing::Test {
protected:
    // The page builds its 56 cells without a model. A failed assertion here keeps the test body
    // from running, so the tests can index the cells freely.
    void SetUp() override
    {
        m_page = std::make_unique<inputMeterIEditorExtensions>(nullptr);
        ASSERT_EQ(m_page->cells().size(), 56);
    }
    // The point written into the model as another editor or the console would.
    void setPoint(int point)
    {
        // The notifier gets its address, is connected, and only then writes, since the value
        // reaches the model through that connection. It is deleted at once so that it does not
        // remain a child of the page.
        auto* writer = new CSimpleNotifier(m_page.get());
        writer->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"));
        m_model.api()->MAPI_connectProxy(writer, 0);
        writer->setValue(point);
        delete writer;
    }
    ModelHolder m_model;
    std::unique_ptr<inputMeterIEditorExtensions> m_page;
};

// The pop-up's choice and the same point from elsewhere in the model re-bind all 56 cells.
TEST_F(InputPage, ThePointRebindsEveryBarAndSigmaLamp)
{
    ASSERT_EQ(m_page->setMemAPI(m_model.api()), 0);
    IMemAPI* api = m_model.api();
    EXPECT_TRUE(boundTo(api, bar(m_page->cells().at(0)), "00kMeterInput/kMeterInPreHpf"));
    m_page->popup_inpoint->choose(2);
    // The re-binding may need events to run, so the test waits for the last cell, 55 or hex 37,
    // before it checks the whole list.
    EXPECT_TRUE(settleUntil(
        [&] { return boundTo(api, bar(m_page->cells().at(55)), "37kMeterInput/kMeterInPostOn"); }));
    for (int n = 0; n < 56; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 2, 16, QChar('0'));
        EXPECT_TRUE(boundTo(api, bar(m_page->cells().at(n)), code + "kMeterInput/kMeterInPostOn"));
        EXPECT_TRUE(
            boundTo(api, sigma(m_page->cells().at(n)), code + "kMeterInputSigma/kMeterInPostOn"));
    }
    setPoint(1);
    QElapsedTimer waited;
    waited.start();
    while (!boundTo(api, bar(m_page->cells().at(55)), "37kMeterInput/kMeterInPreFader")
        && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The loop above also ends after ten seconds, so the condition is checked once more to turn a
    // timeout into a failure.
    EXPECT_TRUE(boundTo(api, bar(m_page->cells().at(55)), "37kMeterInput/kMeterInPreFader"));
    EXPECT_TRUE(boundTo(api, sigma(m_page->cells().at(0)), "00kMeterInputSigma/kMeterInPreFader"));
    // A second binding with the same model makes no second notifier.
    const int notifiers = int(m_page->findChildren<QObject*>().size());
    EXPECT_EQ(m_page->setMemAPI(m_model.api()), 0);
    EXPECT_EQ(int(m_page->findChildren<QObject*>().size()), notifiers);
}

TEST_F(InputPage, FaderDisplaysFollowTheInputFadersAndTakeNoInput)
{
    ASSERT_EQ(m_page->setMemAPI(m_model.api()), 0);
    // These are the ends of the channel ranges: 31 and 47 close the 32 and 48 channels, 48 and 55
    // bound the eight cells after them.
    for (int n : { 0, 31, 47, 48, 55 }) {
        CTextSlider* display = static_cast<CMeterCell*>(m_page->cells().at(n))->faderDisplay();
        EXPECT_TRUE(boundTo(m_model.api(), display,
            QStringLiteral("%1kInputFader/kFader").arg(n, 2, 16, QChar('0'))));
        EXPECT_FALSE(display->isEnabled()) << n;
        EXPECT_EQ(display->font().pointSize(), 8);
    }
    QVariant data;
    EXPECT_EQ(m_page->savePrivateData(data), E_NOTIMPL);
}

// The meter-point pop-up opens on a click and picks with the arrows and Enter; Esc picks
// nothing.
TEST_F(InputPage, ThePointPopUpPicksWithTheKeys)
{
    IMemAPI* api = m_model.api();
    ASSERT_EQ(m_page->setMemAPI(api), 0);
    m_page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    CPopup* popup = m_page->popup_inpoint;
    // Opens the list, moves one entry down and ends with the given key. Waiting for the pop-up
    // matters because keyClick needs an existing widget. An ASSERT in here leaves only the lambda,
    // not the test.
    auto pick = [&](Qt::Key last) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->rect().center());
        ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), last);
        ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    };
    // From point 0, one step down and Return give point 1, the pre-fader addresses.
    pick(Qt::Key_Return);
    EXPECT_TRUE(settleUntil([&] {
        return boundTo(api, bar(m_page->cells().at(0)), "00kMeterInput/kMeterInPreFader");
    }));
    // The highlight moves on from 1, but Esc drops it. Events are run afterwards so that a wrongly
    // triggered re-binding would show before the checks.
    pick(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boundTo(api, bar(m_page->cells().at(0)), "00kMeterInput/kMeterInPreFader"));
    EXPECT_EQ(popup->currentRawSelection(), 1);
}

// The 32-channel frame hides the cells of input channels 33-48 and has its own background.
class InputPageFrames : public InputPage, public ::testing::WithParamInterface<bool> { };

TEST_P(InputPageFrames, TheFrameDecidesTheCellsShown)
{
    const bool frame48 = GetParam();
    // The variant is set before the page is bound, so the binding already meets the right frame.
    m_model.xtnd()->MAPI_setModelVariant(frame48);
    ASSERT_EQ(m_page->setMemAPI(m_model.api()), 0);
    // isVisible is false for a child of a hidden window, so the page must be shown before the
    // cells are asked.
    m_page->show();
    for (int n = 0; n < 56; ++n)
        EXPECT_EQ(m_page->cells().at(n)->isVisible(), frame48 || n < 32 || n > 47) << n;
    EXPECT_EQ(m_page->input_base->property("paletteBackgroundPixmap").toString(),
        frame48 ? "zt4r_metr_bak_input.png" : "zt4r_metr_bak_input_32.png");
    // A texture in the palette shows that the picture was really loaded and not merely named in
    // the property.
    EXPECT_FALSE(m_page->input_base->palette().brush(QPalette::Window).texture().isNull());
    EXPECT_EQ(m_page->popup_inpoint->palette().color(QPalette::ButtonText), QColor(Qt::white))
        << "the pop-up keeps its colours";
}

INSTANTIATE_TEST_SUITE_P(Frames, InputPageFrames, ::testing::Bool());

TEST(InputMeterAddOn, OnePageWithoutMenuItem)
{
    auto* addOn = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    LONG result = -1;
    EXPECT_EQ(addOn->windowCount(&result), 1);
    // Window numbers start at 1. The descriptor comes from the add-on and is handed back to
    // freeWindowDescriptor after its last use.
    TEditorWindowDescriptor* d = addOn->windowDescriptor(1, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d->caption, "input Meter");
    EXPECT_EQ(d->menuPath, nullptr);
    EXPECT_EQ(d->shortcut, nullptr);
    EXPECT_EQ(d->classId, QUuid(QStringLiteral("{42D0D534-3D24-44F1-B668-B559CBFC18D5}")));
    addOn->freeWindowDescriptor(d);
    QPointer<QWidget> page = addOn->createWindow(1, &result);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "InputMeter");
    // The add-on finds the extensions for a page it made itself and answers null for a foreign
    // widget.
    EXPECT_NE(addOn->editorExtensions(page, &result), nullptr);
    QWidget plain;
    EXPECT_EQ(addOn->editorExtensions(&plain, &result), nullptr);
    delete page;
    addOn->Release();
}

// The parameter is the model variant, true for the 48-channel frame, so the form is checked with
// both backgrounds and both sets of shown cells.
class InputMeterForm : public ::testing::TestWithParam<bool> { };

TEST_P(InputMeterForm, FormChecksPassOnTheFrame)
{
    ModelHolder model;
    model.xtnd()->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_INPUT_METER_IMAGES);
    // The input page's sigma lamp stands over the top of its bar.
    options.sharing = { { QStringLiteral("sigmaLamp"), QStringLiteral("barMeter") } };
    // The checker gets a factory, not a finished page, and builds the form itself against the
    // model whose variant was set above. Each problem is a line of text, and the list is printed
    // when it is not empty.
    const QStringList problems = formProblems(
        [] { return new inputMeterIEditorExtensions(nullptr); }, *model.api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, InputMeterForm, ::testing::Bool());

} // namespace
