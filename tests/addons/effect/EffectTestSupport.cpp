// The effect editor test fixture: its windows opened as the host opens them.
#include "EffectTestSupport.h"

#include "TestSupport.h"

namespace zt4r::test {

LONG EffectServices::UI_openEditor(
    const QUuid& id, int kind, QWidget** out, const QRect*, bool show)
{
    if (id != guidToQUuid(EFFECTAddOn::kClassId))
        return RecordingServices::UI_openEditor(id, kind, out, nullptr, show);
    calls << QStringLiteral("open effect %1").arg(kind);
    LONG result = 0;
    QWidget* window = m_addOn->createWindow(kind, &result);
    if (!window)
        return E_FAIL;
    m_addOn->editorExtensions(window, &result)->setMemAPI(model);
    m_addOn->setWindowKind(window, kind & kWindowKindMask);
    if (out)
        *out = window;
    return S_OK;
}

EffectTest::EffectTest()
    : m_addOn(TComObjectBlock::create<EFFECTAddOn>(nullptr))
    , m_services(m_addOn)
{
    m_services.model = api();
    api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
    m_addOn->setServices(api(), &m_services);
}

EffectTest::~EffectTest()
{
    deleteWindows();
    m_addOn->Release();
}

EFFECTIEditorExtensions* EffectTest::open(int kind, bool show)
{
    QWidget* window = nullptr;
    EXPECT_EQ(
        m_services.UI_openEditor(guidToQUuid(EFFECTAddOn::kClassId), kind, &window, nullptr, false),
        S_OK);
    m_windows << window;
    auto* editor = dynamic_cast<EFFECTIEditorExtensions*>(window);
    EXPECT_NE(editor, nullptr);
    if (!editor)
        return nullptr;
    if (show)
        editor->show();
    waitForRebindings(editor, 1);
    return editor;
}

void EffectTest::waitForRebindings(EFFECT* window, int count)
{
    EXPECT_TRUE(waitUntil([&] {
        return window->rebindings() >= count && window->pendingRebindings() == 0;
    })) << "rebindings "
        << window->rebindings() << " of " << count;
}

int EffectTest::libraryEntryOf(int row) const
{
    for (int entry = 1; entry <= 60; ++entry) {
        QObject* info = nullptr;
        if (api()->MAPI_libraryInfo(9, entry, &info, nullptr, false, 0) == S_OK && info
            && info->property("lib_type").toInt() == row)
            return entry;
    }
    return -1;
}

void EffectTest::loadType(EFFECT* window, int unit, int row)
{
    const int before = window->rebindings();
    const bool changes = modelValue(127, 10, short(unit)) != row;
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    const int entry = libraryEntryOf(row);
    ASSERT_GT(entry, 0) << "no preset of type " << row;
    ASSERT_EQ(xtnd->MAPI_recallEffect(entry, unit), S_OK);
    ASSERT_EQ(modelValue(127, 10, short(unit)), row);
    // The console recalls the entry too and sends what its recall changed; that is in before
    // a test sets values of its own at the console.
    settleWithConsole();
    // The same type again changes its values only; the dials follow them without a rebinding.
    if (window->unit() == unit && changes)
        waitForRebindings(window, before + 1);
    else
        processEventsFor(50);
}

} // namespace zt4r::test
