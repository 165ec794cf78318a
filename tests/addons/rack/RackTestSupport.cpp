// The rack test fixture: the plug-in's own windows opened and placed as the host does.
#include "RackTestSupport.h"

#include "Screenshots.h"
#include "TestSupport.h"

namespace zt4r::test {

LONG RackServices::UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show)
{
    // The module editor is replaced by a plain widget and its kind recorded, so a test can see
    // what the rack asked for.
    if (id == guidToQUuid(kRackModuleClassId)) {
        rackModuleKinds << kind;
        rackModuleWindow = new QWidget;
        rackModuleWindow->setAttribute(Qt::WA_DeleteOnClose);
        if (out)
            *out = rackModuleWindow;
        return S_OK;
    }
    if (id != guidToQUuid(RackAddOn::kClassId))
        return RecordingServices::UI_openEditor(id, kind, out, nullptr, show);
    // Logged before the limit is checked, so refused opens appear in calls too.
    calls << QStringLiteral("open rack %1").arg(kind);
    // Zero refuses, a positive number counts down and a negative one sets no limit: with 2, two
    // opens pass this check and the third fails.
    if (opensLeft == 0)
        return E_FAIL;
    if (opensLeft > 0)
        --opensLeft;
    LONG result = 0;
    QWidget* window = m_addOn->createWindow(kind, &result);
    if (!window)
        return E_FAIL;
    m_addOn->editorExtensions(window, &result)->setMemAPI(model);
    if (out)
        *out = window;
    return S_OK;
}

RackTest::RackTest()
    : m_addOn(TComObjectBlock::create<RackAddOn>(nullptr))
    , m_services(m_addOn)
{
    // The model is set before the add-on gets the services, because UI_openEditor() hands it to
    // each rack window it makes.
    m_services.model = api();
    api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
    m_addOn->setServices(api(), &m_services);
}

RackTest::~RackTest()
{
    // Windows go first, while the add-on that made them is still held; its reference is released
    // last.
    deleteWindows();
    delete m_services.rackModuleWindow.data();
    m_addOn->Release();
}

QWidget* RackTest::open(int kind)
{
    // Stays null if opening fails; EXPECT_EQ reports that but lets the test go on with the null
    // result.
    QWidget* window = nullptr;
    EXPECT_EQ(
        m_services.UI_openEditor(guidToQUuid(RackAddOn::kClassId), kind, &window, nullptr, false),
        S_OK);
    m_windows << window;
    return window;
}

void shoot(QWidget& widget, const QString& state, QSize size)
{
    shootChecked(widget, QStringLiteral(ZT4R_SCREENSHOT_DIR), QStringLiteral("rack"), state, size);
}

} // namespace zt4r::test
