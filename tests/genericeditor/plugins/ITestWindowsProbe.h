// What the window test plug-ins tell the tests: a second interface of their plug-in object
// through which a test sets the window kinds they offer and reads what the component did.
#pragma once

#include "win/unknwn.h"

#include <QSize>
#include <QStringList>

// {8D0E3A51-6C2B-4F7E-A1D9-5B3C7E2F9A60}
inline constexpr IID IID_ITestWindowsProbe
    = { 0x8D0E3A51, 0x6C2B, 0x4F7E, { 0xA1, 0xD9, 0x5B, 0x3C, 0x7E, 0x2F, 0x9A, 0x60 } };

// The size a test window has of its own, and that of a fixed-size one.
inline constexpr QSize kTestWindowSize { 360, 200 };
inline constexpr QSize kFixedTestWindowSize { 300, 160 };

// One window kind, numbered from 1 in the order given. Texts are copied.
struct TestWindowSpec {
    const char* menuPath = nullptr; // null: no menu item
    unsigned short menuGroup = 2100;
    unsigned short menuOrder = 2100;
    unsigned short flags = 0x1;
    unsigned short instanceLimit = 1; // windows of a kind without flag 0x1 open at once
    const char* caption = nullptr;
    const char* shortcut = nullptr; // QKeySequence text
    const char* controlTag = nullptr;
    int createKind = 0;
    int windowKindArg = 0;
    int menuId = -1;
    int itemId = -1;
    int menuCreateKind = 0; // the menu variant's create kind; 0: as the ordinary one
    bool fixedSize = false; // minimum size equal to maximum size
    bool deleteOnClose = true; // the window is deleted when it closes
    bool modalRefusesToRun = false; // execModal returns without running
};

class ITestWindowsProbe : public IUnknown {
public:
    virtual void setWindows(const TestWindowSpec* specs, int count) = 0;
    // What happened since the last call: "descriptor k", "menu descriptor k", "create k",
    // "setMemAPI", "setWindowKind k", "execModal", "notified", "hostMenusChanged p".
    virtual QStringList takeEvents() = 0;
    // Descriptors handed out and not yet given back.
    virtual int descriptorsOut() const = 0;
    // What hostNotification answers.
    virtual void setNotificationAnswer(LONG_PTR answer) = 0;

protected:
    ~ITestWindowsProbe() = default;
};
