// What the grouping editors' tests share: a console model linked with the virtual console,
// values read and set by named address, and screenshots of a window.
#pragma once

#include "ConsoleTestSupport.h"

#include <QString>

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

// Saves the window as build/screenshots/groups_<name>_<1x|2x>.png after it painted.
void saveScreenshot(QWidget* window, const QString& name);

} // namespace zt4r::test
