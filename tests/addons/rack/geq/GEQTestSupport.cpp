// The GEQ test fixture: the plug-in's own windows opened as the host does.
#include "GEQTestSupport.h"

#include "Screenshots.h"
#include "TestSupport.h"

namespace zt4r::test {

// Plays the host for GEQ windows. The services have the plug-in create the widget, bind it to the
// model and hand it out, while any other class id goes to the recording base. The fixture joins
// plug-in, model and services before a window exists, and editor() opens through this same path,
// then waits for the first rebinding so that tests start on bound controls.
LONG GEQServices::UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show)
{
    if (id != guidToQUuid(GEQAddOn::kClassId))
        return RecordingServices::UI_openEditor(id, kind, out, nullptr, show);
    calls << QStringLiteral("open geq %1").arg(kind);
    LONG result = 0;
    QWidget* window = m_addOn->createWindow(kind, &result);
    if (!window)
        return E_FAIL;
    m_addOn->editorExtensions(window, &result)->setMemAPI(model);
    if (kind == GEQAddOn::kLinkDialog && onDialog)
        onDialog(window);
    if (out)
        *out = window;
    return S_OK;
}

GEQTest::GEQTest()
    : m_addOn(TComObjectBlock::create<GEQAddOn>(nullptr))
    , m_services(m_addOn)
{
    m_services.model = api();
    api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
    m_addOn->setServices(api(), &m_services);
}

GEQTest::~GEQTest()
{
    // The windows came from the plug-in object, so they go before its reference does.
    deleteWindows();
    m_addOn->Release();
}

GEQIEditorExtensions* GEQTest::editor(int kind)
{
    QWidget* window = nullptr;
    EXPECT_EQ(
        m_services.UI_openEditor(guidToQUuid(GEQAddOn::kClassId), kind, &window, nullptr, false),
        S_OK);
    m_windows << window;
    auto* geq = dynamic_cast<GEQIEditorExtensions*>(window);
    EXPECT_NE(geq, nullptr);
    if (geq)
        waitForRebinding(geq, 1);
    return geq;
}

void GEQTest::waitForRebinding(GEQIEditorExtensions* window, int rebindings)
{
    // A timeout ends just this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(waitUntil([&] { return window->rebindings() >= rebindings; }));
    processEventsFor(20);
}

void shoot(QWidget& widget, const QString& state, QSize size)
{
    shootChecked(widget, QStringLiteral(ZT4R_SCREENSHOT_DIR), QStringLiteral("geq"), state, size);
}

} // namespace zt4r::test
