// The "Meter" tab window with both pages inside passes the form checks on both frames. The
// window is built in code; its pages are the page plug-ins' forms, opened by class id and
// placed into their tabs as the host does. They stay unbound: binding gives their meters
// numeric addresses in place of the named ones the address check reads.
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "MeterIEditorExtensions.h"
#include "MeterPageIds.h"
#include "inputMeterAddOn.h"
#include "outputMeterAddOn.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

// Host services that open the two page plug-ins' windows and place them into their tab as the
// host does.
class MeterPageServices : public RecordingServices {
public:
    ~MeterPageServices()
    {
        m_input->Release();
        m_output->Release();
    }
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show) override
    {
        if (show || !out)
            return E_FAIL;
        IGenericEditorPluginInterface* addOn = nullptr;
        if (id == guidToQUuid(kInputMeterPageId))
            addOn = m_input;
        else if (id == guidToQUuid(kOutputMeterPageId))
            addOn = m_output;
        if (!addOn)
            return E_FAIL;
        LONG result = E_FAIL;
        QWidget* page = addOn->createWindow(kind, &result);
        if (!page)
            return E_FAIL;
        *out = page;
        return 0;
    }
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& pos, bool show) override
    {
        window->setParent(parent);
        window->move(pos);
        window->setVisible(show);
        return 0;
    }

private:
    inputMeterAddOn* m_input = TComObjectBlock::create<inputMeterAddOn>(nullptr);
    outputMeterAddOn* m_output = TComObjectBlock::create<outputMeterAddOn>(nullptr);
};

// The pictures of the three plug-ins' tables in one file: the window shows them all.
QString joinedImageTables(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("images.tsv"));
    QFile joined(path);
    if (!joined.open(QIODevice::WriteOnly))
        return {};
    for (const char* table : { "inputMeter", "outputMeter", "meter" }) {
        QFile part(QStringLiteral(ZT4R_METER_SOURCE_DIR "/%1_images.tsv").arg(table));
        if (!part.open(QIODevice::ReadOnly))
            return {};
        joined.write(part.readAll());
        joined.write("\n");
    }
    return path;
}

class MeterTabForm : public ::testing::TestWithParam<bool> { };

TEST_P(MeterTabForm, FormChecksPassWithBothPagesOnTheFrame)
{
    CAppServer* server = CAppServer::Instance();
    {
        ModelHolder model;
        model.xtnd()->MAPI_setModelVariant(GetParam());
        MeterPageServices services;
        QTemporaryDir dir;
        FormCheckOptions options;
        options.imagesTsv = joinedImageTables(dir);
        ASSERT_FALSE(options.imagesTsv.isEmpty());
        // The input page's sigma lamps stand over the top of their bars; the pages share the
        // stack's room, one shown at a time.
        options.sharing = { { QStringLiteral("sigmaLamp"), QStringLiteral("barMeter") },
            { QStringLiteral("page0"), QStringLiteral("page1") } };
        QWidget* kept = nullptr;
        const QStringList problems = formProblems(
            [&] {
                auto* window = new MeterIEditorExtensions(nullptr, &services);
                window->showPage(~MeterIEditorExtensions::kOutputPage);
                window->showPage(~MeterIEditorExtensions::kInputPage);
                window->show();
                QCoreApplication::processEvents();
                return window;
            },
            *model.api(), options, &kept);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        std::unique_ptr<QWidget> window(kept);
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("page0"))
                      ->findChild<QWidget*>(QStringLiteral("InputMeter")),
            nullptr);
        EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("page1"))
                      ->findChild<QWidget*>(QStringLiteral("OutputMeter")),
            nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    server->release();
}

INSTANTIATE_TEST_SUITE_P(Frames, MeterTabForm, ::testing::Bool());

} // namespace
