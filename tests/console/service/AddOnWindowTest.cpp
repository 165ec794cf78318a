// The plug-in window tests' common ground over the linked console.
#include "AddOnWindowTest.h"

#include "TestSupport.h"

namespace zt4r::test {

LONG PlacingServices::UI_reparentEditor(
    QWidget* window, QWidget* parent, const QPoint& at, bool show)
{
    if (!window)
        return E_FAIL;
    window->setParent(parent);
    window->move(at);
    window->setVisible(show);
    return S_OK;
}

AddOnWindowTest::~AddOnWindowTest()
{
    deleteWindows();
}

void AddOnWindowTest::consoleSets(int element, int parameter, int channel, int value)
{
    // The console's answers to what the editor sent before are in first: one arriving later
    // would overwrite the value set here.
    settleWithConsole();
    m_console.sendParameterChange(element, parameter, channel, value);
    settle();
    ASSERT_TRUE(waitUntil([&] {
        return modelValue(short(element), short(parameter), short(channel)) == value;
    })) << element
        << "/" << parameter << " at " << channel << " = " << value;
    processEventsFor(20);
}

void AddOnWindowTest::setFrame(bool is48)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(is48);
}

std::pair<short, short> AddOnWindowTest::resolve(const char* name) const
{
    IMemAPI::TSymbolicAddress table[] = { { name, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    api()->MAPI_resolveAddressTable(table);
    return { short(table[0].element), short(table[0].parameter) };
}

void AddOnWindowTest::deleteWindows()
{
    for (const QPointer<QWidget>& w : m_windows)
        delete w.data();
    m_windows.clear();
}

} // namespace zt4r::test
