/*
 * Drives one editor host through a test: the library loads the component, the host starts and puts
 * its page in the window's container, and the lookups search that container's widget tree.
 * Creating and showing are separate steps, so settings and console values can be put in place
 * between them. Stopping takes down the host, the window and the console in that order, after
 * which the lookups have no window to search.
 */
#include "EditorHostFixture.h"

#include "ConsolePortChoice.h"
#include "ConsoleSysEx.h"
#include "HostMIDIPorts.h"
#include "TestSupport.h"
#include "winmm/MidiBackend.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace zt4r::test {

EditorHostFixture::~EditorHostFixture()
{
    stopHost();
}

void EditorHostFixture::createHost(const QString& component)
{
    // A failed load is recorded but does not stop the test; the host is created all the same.
    QString error;
    EXPECT_TRUE(m_library.load(component, &error)) << error.toStdString();
    m_host = std::make_unique<EditorHost>(m_library, kComponentClassId);
}

void EditorHostFixture::showHost(const std::function<bool()>& ready)
{
    QString error;
    EXPECT_TRUE(m_host->start(&error)) << error.toStdString();
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    EXPECT_TRUE(m_host->showPage(m_window.pageContainer(), &error)) << error.toStdString();
    // The workspace is tested first, so `ready` may use workspace() without a null check.
    EXPECT_TRUE(waitUntil([&] { return workspace() != nullptr && ready(); }));
}

void EditorHostFixture::startHost(const QString& component, const std::function<bool()>& ready)
{
    createHost(component);
    showHost(ready);
}

void EditorHostFixture::createOnlineHost(const QString& component, bool frame48)
{
    // The system's ports stay hidden until stopHost lists them again.
    zt4r::winmm::setSystemPortsListed(false);
    m_console = std::make_unique<HostVirtualConsole>(frame48
            ? zt4r::consolesim::ConsoleFrame::Channels48
            : zt4r::consolesim::ConsoleFrame::Channels32);
    createHost(component);
    m_host->midi().checkPorts();
    // Both console ports carry the same name; the flag tells their ids apart.
    m_host->setRunConsolePorts(
        ConsolePortChoice { HostMIDIPorts::portId(HostVirtualConsole::kPortName, false),
            HostMIDIPorts::portId(HostVirtualConsole::kPortName, true) });
}

void EditorHostFixture::waitUntilOnline()
{
    // A failed assertion leaves only this function, skipping the extra wait; the caller runs on.
    ASSERT_TRUE(waitUntil(
        [&] { return console().receivedCount(ConsoleSysEx::Kind::ParameterRequest) > 0; }, 5000));
    processEventsFor(300);
}

void EditorHostFixture::stopHost()
{
    if (!m_host && m_console) {
        m_console.reset();
        zt4r::winmm::setSystemPortsListed(true);
    }
    if (!m_host)
        return;
    // `ended` says that the callback ran, `disposed` what it answered, so a failed disposal ends
    // the wait at once rather than after 15 seconds.
    bool disposed = false;
    bool ended = false;
    m_host->shutDown();
    m_host->whenDisposed([&](bool done) {
        disposed = done;
        ended = true;
    });
    EXPECT_TRUE(waitUntil([&] { return ended; }, 15000));
    EXPECT_TRUE(disposed);
    if (m_expectReferencesReleased) {
        EXPECT_EQ(m_host->referencesHeld(), 0u);
    }
    m_host.reset();
    // m_window refers to this object, so nothing may use it from here on.
    m_windowHolder.reset();
    // The host goes before the console it ran on.
    if (m_console) {
        m_console.reset();
        zt4r::winmm::setSystemPortsListed(true);
    }
}

QMdiArea* EditorHostFixture::workspace() const
{
    return m_window.pageContainer()->findChild<QMdiArea*>();
}

QMenu* EditorHostFixture::menu(const QString& title) const
{
    for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

QAction* EditorHostFixture::menuEntry(const QString& title, const QString& text) const
{
    // A menu with the title but without the entry does not end the search.
    for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
        if (menu->title() != title)
            continue;
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

QList<QWidget*> EditorHostFixture::windowsNamed(const QString& objectName) const
{
    QList<QWidget*> found;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        if (frame->widget() && frame->widget()->objectName() == objectName)
            found << frame->widget();
    }
    return found;
}

QList<QWidget*> EditorHostFixture::windowsOfClass(const char* className) const
{
    QList<QWidget*> found;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        // The name must match exactly, so an object of a derived class with its own meta-object is
        // not found.
        if (frame->widget()
            && QLatin1String(frame->widget()->metaObject()->className())
                == QLatin1String(className))
            found << frame->widget();
    }
    return found;
}

void EditorHostFixture::closeWindow(QWidget* window)
{
    // Turns null when the window is deleted, whereas the plain pointer would dangle.
    QPointer<QWidget> closing = window;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        if (frame->widget() == window)
            frame->close();
    }
    EXPECT_TRUE(waitUntil([&] {
        // Deferred deletes can stay queued while events are merely processed, so they are sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
}

} // namespace zt4r::test
