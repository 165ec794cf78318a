#pragma once

// The editor host in a test: the built component loaded from a runtime tree of plug-ins through
// the real loader, the host started and its page shown in a host main window, and at the end
// shut down and disposed; or run on a virtual console of either frame. A test fixture derives
// from it next to ::testing::Test.
#include "ComponentLibrary.h"
#include "EditorHost.h"
#include "HostMainWindow.h"
#include "HostVirtualConsole.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QWidget;

namespace zt4r::test {

class EditorHostFixture {
public:
    EditorHostFixture(const EditorHostFixture&) = delete;
    EditorHostFixture& operator=(const EditorHostFixture&) = delete;

protected:
    EditorHostFixture() = default;
    // Stops the host if the fixture has not.
    ~EditorHostFixture();

    // Loads the component and creates the host; settings that precede the start follow.
    void createHost(const QString& component);
    // Starts the host, shows its page and waits for `ready`.
    void showHost(const std::function<bool()>& ready);
    void startHost(const QString& component, const std::function<bool()>& ready);
    // Creates the host to run on a new virtual console of the 48- or 32-channel frame, its
    // ports the run's console ports and the system's ports hidden. The console's values may be
    // set before showHost; it goes after the host.
    void createOnlineHost(const QString& component, bool frame48 = true);
    zt4r::consolesim::ConsoleSimulator& console() { return m_console->console(); }
    // Waits until the model has asked the console for its values, and a little more.
    void waitUntilOnline();
    // Shuts the host down, waits for its disposal and deletes it and the window. Once only.
    void stopHost();

    QMdiArea* workspace() const;
    QMenu* menu(const QString& title) const;
    // The entry `text` of the first menu titled `title` that has it.
    QAction* menuEntry(const QString& title, const QString& text) const;
    // The windows of the workspace whose widget has this object name, or this class name.
    QList<QWidget*> windowsNamed(const QString& objectName) const;
    QList<QWidget*> windowsOfClass(const char* className) const;
    // Closes the window's frame and waits until the window is deleted.
    void closeWindow(QWidget* window);

    // Whether stopping expects the host to hold no references any more.
    bool m_expectReferencesReleased = true;
    ComponentLibrary m_library;
    std::unique_ptr<HostVirtualConsole> m_console;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<HostMainWindow> m_windowHolder = std::make_unique<HostMainWindow>();
    HostMainWindow& m_window = *m_windowHolder;
};

} // namespace zt4r::test
