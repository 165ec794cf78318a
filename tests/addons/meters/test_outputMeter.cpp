// The output meter page over the real console model: its two cell groups bound by the output
// and the cue meter point, its fader displays, its plug-in's one kind and its form checks.
#include "CMeter.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "CTextSlider.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "MeterCells.h"
#include "MeterTestSupport.h"
#include "outputMeterAddOn.h"
#include "outputMeterIEditorExtensions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

// Builds the page over a ModelHolder model and checks which model address each of its 32 cells
// follows, with boundTo comparing a cell's bar, lamp or fader display with an expected name. SetUp
// must connect the page to the model before a binding can be read. Tests then change a meter
// point, through the page's popup or by a write into the model, let events run until the page has
// followed, and read the bindings again. The add-on test and the form checks use no fixture and
// make their own objects.
CMeterCell* cellAt(outputMeterIEditorExtensions& page, int n)
{
    return static_cast<CMeterCell*>(page.cells().at(n));
}

class OutputPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_page = std::make_unique<outputMeterIEditorExtensions>(nullptr);
        ASSERT_EQ(m_page->cells().size(), 32);
        ASSERT_EQ(m_page->setMemAPI(m_model.api()), 0);
    }
    // A point written into the model as another editor or the console would, once the page
    // has followed.
    void setPoint(const char* address, int point, int cell, const char* bound)
    {
        // The order matters: the writer needs its address before it is connected, and must be
        // connected before its value can reach the model.
        auto* writer = new CSimpleNotifier(m_page.get());
        writer->setNamedAddress(QString::fromLatin1(address));
        m_model.api()->MAPI_connectProxy(writer, 0);
        writer->setValue(point);
        delete writer;
        QElapsedTimer waited;
        waited.start();
        // A timeout does not fail here: after ten seconds the loop just ends, so the caller has to
        // check the binding itself.
        while (
            !boundTo(m_model.api(), cellAt(*m_page, cell)->barMeter(), QString::fromLatin1(bound))
            && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bool bound(int cell, const char* meter, const QString& name)
    {
        CMeterCell* c = cellAt(*m_page, cell);
        // The QByteArray makes this a comparison of text rather than of pointers; any word other
        // than "bar" picks the sigma lamp.
        return boundTo(
            m_model.api(), QByteArray(meter) == "bar" ? c->barMeter() : c->sigmaLamp(), name);
    }
    // The bus cell's address at a point parameter.
    static QString busName(int n, const char* parameter)
    {
        // Cells 0-15 are mix, 16-23 matrix and 24-26 stereo, each group counting its channels from
        // 0. The channel is written as two hex digits: cell 15 gives "0f", cell 26 gives
        // "02kMeterStereo/" and the parameter.
        const char* group = n < 16 ? "kMeterMix" : n < 24 ? "kMeterMatrix" : "kMeterStereo";
        const int channel = n < 16 ? n : n < 24 ? n - 16 : n - 24;
        return QStringLiteral("%1%2/%3").arg(channel, 2, 16, QChar('0')).arg(group, parameter);
    }
    // Declared before the page so that it is destroyed after it: the page is still connected to
    // this model when it goes.
    ModelHolder m_model;
    std::unique_ptr<outputMeterIEditorExtensions> m_page;
};

TEST_F(OutputPage, BothGroupsAreBoundAtOnce)
{
    for (int n = 0; n < 27; ++n)
        EXPECT_TRUE(bound(n, "bar", busName(n, "kMeterOutPreAtt")));
    EXPECT_TRUE(bound(26, "sigma", "02kMeterStereoSigma/kMeterOutPreAtt"));
    EXPECT_TRUE(bound(17, "sigma", "01kMeterMatrixSigma/kMeterOutPreAtt"));
    EXPECT_TRUE(bound(27, "bar", "00kMeterMonitor/kMeter"));
    EXPECT_TRUE(bound(29, "bar", "02kMeterMonitor/kMeter"));
    EXPECT_TRUE(bound(30, "bar", "00kMeterCue/kMeter"));
    EXPECT_TRUE(bound(31, "bar", "01kMeterCue/kMeter"));
    // The monitor and cue cells have no sigma address, so their lamps must be bound to the empty
    // name.
    for (int n = 27; n < 32; ++n)
        EXPECT_TRUE(bound(n, "sigma", QString())) << n;
}

// The output point moves the 27 bus cells only; the cue point re-binds only the five monitor
// and cue bars, to the same addresses.
TEST_F(OutputPage, EachPointRebindsItsOwnCells)
{
    // Marked cells show which ones a binding touches: a marked cell bound again loses its mark.
    const QString marker = QStringLiteral("marker");
    cellAt(*m_page, 30)->barMeter()->setNamedAddress(marker);
    m_page->popup_meterpoint->choose(2);
    // Cell 26 is the last bus cell; the wait has to come first because the loop below checks each
    // cell only once.
    EXPECT_TRUE(settleUntil([&] { return bound(26, "bar", busName(26, "kMeterOutPostOn")); }));
    for (int n = 0; n < 27; ++n)
        EXPECT_TRUE(bound(n, "bar", busName(n, "kMeterOutPostOn")));
    EXPECT_TRUE(bound(20, "sigma", "04kMeterMatrixSigma/kMeterOutPostOn"));
    EXPECT_EQ(cellAt(*m_page, 30)->barMeter()->namedAddress(), marker);

    cellAt(*m_page, 3)->barMeter()->setNamedAddress(marker);
    // Cell 30 still carries the marker here, so the wait inside setPoint cannot end before the
    // page has bound that bar again.
    setPoint("00kSetupMeterSetup/kMeterSetupCuePoint", 1, 30, "00kMeterCue/kMeter");
    EXPECT_TRUE(bound(30, "bar", "00kMeterCue/kMeter"));
    EXPECT_EQ(cellAt(*m_page, 3)->barMeter()->namedAddress(), marker);
}

TEST_F(OutputPage, FaderDisplaysOfTheBusesOnly)
{
    // The first and last cell of each bus group, where a wrong group limit or channel offset would
    // show.
    const struct {
        int cell;
        const char* address;
    } rows[] = { { 0, "00kMixFader/kFader" }, { 15, "0fkMixFader/kFader" },
        { 16, "00kMatrixFader/kFader" }, { 23, "07kMatrixFader/kFader" },
        { 24, "00kStereoFader/kFader" }, { 26, "02kStereoFader/kFader" } };
    for (const auto& row : rows) {
        CTextSlider* display = cellAt(*m_page, row.cell)->faderDisplay();
        EXPECT_TRUE(boundTo(m_model.api(), display, QString::fromLatin1(row.address)));
        EXPECT_FALSE(display->isEnabled());
    }
    for (int n = 27; n < 32; ++n) {
        EXPECT_TRUE(cellAt(*m_page, n)->faderDisplay()->namedAddress().isEmpty()) << n;
        EXPECT_TRUE(cellAt(*m_page, n)->faderDisplay()->isHidden()) << n;
    }
    QVariant data;
    EXPECT_EQ(m_page->savePrivateData(data), E_FAIL);
}

TEST(OutputMeterAddOn, KindTwoGivesNoDescriptorAndNoWindow)
{
    auto* addOn = TComObjectBlock::create<outputMeterAddOn>(nullptr);
    LONG result = 0;
    EXPECT_EQ(addOn->windowDescriptor(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    // Cleared so that the E_FAIL expected next must come from createWindow and not be left over
    // from windowDescriptor.
    result = 0;
    EXPECT_EQ(addOn->createWindow(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    TEditorWindowDescriptor* d = addOn->windowDescriptor(1, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d->caption, "output Meter");
    EXPECT_EQ(d->classId, QUuid(QStringLiteral("{C743D322-4638-4F51-9992-90DFE9B1DD45}")));
    addOn->freeWindowDescriptor(d);
    QPointer<QWidget> page = addOn->createWindow(1, &result);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "OutputMeter");
    delete page;
    addOn->Release();
}

class OutputMeterForm : public ::testing::TestWithParam<bool> { };

TEST_P(OutputMeterForm, FormChecksPassOnTheFrame)
{
    ModelHolder model;
    // The frame is chosen before formProblems calls the factory, so the page is built for the
    // variant under test.
    model.xtnd()->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_OUTPUT_METER_IMAGES);
    const QStringList problems = formProblems(
        [] { return new outputMeterIEditorExtensions(nullptr); }, *model.api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, OutputMeterForm, ::testing::Bool());

} // namespace
