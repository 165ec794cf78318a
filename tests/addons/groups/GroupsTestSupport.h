// What the grouping editors' tests share: a console model linked with the virtual console,
// values read and set by named address, and screenshots of a window.
#pragma once

#include "ConsoleTestSupport.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class CGrid;
class QWidget;

namespace zt4r::test {

class GroupsConsole : public LinkedConsole {
protected:
    void setFrame(bool is48);
    // The first address of a named address ("%02X" channel code included), or false.
    bool resolve(const QString& name, IMemAPI::TSingleBaseAddress& out) const;
    int value(const QString& name) const;
    // A change as the console reports it: the model takes it and alerts its observers.
    void setFromConsole(const QString& name, int v);
    // The value the virtual console holds for the address.
    int consoleValue(const QString& name) const;
};

// Host services whose active editor window is the one the test names.
class ActiveEditorServices : public RecordingServices {
public:
    LONG UI_activeEditor(QWidget** out) override
    {
        if (!out || !active)
            return E_FAIL;
        *out = active;
        return S_OK;
    }
    QPointer<QWidget> active;
};

// A window of a plug-in with one window kind, made and bound by the test.
template <class AddOn, class Window> class GroupWindowTest : public GroupsConsole {
protected:
    GroupWindowTest()
    {
        m_addOn = TComObjectBlock::create<AddOn>(nullptr);
        m_addOn->setServices(api(), &m_services);
    }
    ~GroupWindowTest() override
    {
        delete m_window.data();
        m_addOn->Release();
    }
    void open(bool is48 = true)
    {
        setFrame(is48);
        m_window = static_cast<Window*>(m_addOn->createWindow(1, nullptr));
        ASSERT_TRUE(m_window);
        m_window->setMemAPI(api());
        settle();
    }

    ActiveEditorServices m_services;
    AddOn* m_addOn;
    QPointer<Window> m_window;
};

// What the mouse does over a grid, sent to it directly: a click on a cell, the pointer moved
// onto a cell, the pointer entering or leaving it.
void clickCell(CGrid* grid, int column, int row);
void hoverCell(CGrid* grid, int column, int row);
void enterGrid(CGrid* grid);
void leaveGrid(CGrid* grid);
// "%02X" + rest.
QString channelAddress(int channel, const QString& rest);

// Saves the window as build/screenshots/groups_<name>_<1x|2x>.png after it painted.
void saveScreenshot(QWidget* window, const QString& name);

} // namespace zt4r::test
