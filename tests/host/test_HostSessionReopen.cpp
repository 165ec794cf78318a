// A session saved through the host's session code and opened in a later run: the component and
// the host's objects made afresh, with the real console model, give back the editor windows at
// their places and the edited value.
#include "HostObject.h"
#include "HostSession.h"

#include "CUserInterfaceServer.h"
#include "CompIMPInitialise.h"
#include "ComponentExports.h"
#include "ComponentIds.h"

#include "IMemAPI.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "win/winuser.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using zt4r::test::waitUntil;

namespace {

const QUuid kPlugInA = QUuid::fromString(QLatin1String("{3f0c2d1e-5a4b-4c7d-9e8f-102132435465}"));

// One run of the host: its object, the component initialised on it, the page shown in a host
// window, and the host's session on the component's stream.
class HostRun {
public:
    // A constructor cannot hand back a failure, so each checked step that fails just returns,
    // leaving m_started false for started() to report. The destructor copes with a half-built run
    // because the interface pointers begin as null.
    HostRun()
    {
        IClassFactory* factory = nullptr;
        DllGetClassObject(
            CLSID_CompIMPInitialise, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (!factory)
            return;
        factory->CreateInstance(nullptr, IID_IMPInitialise, reinterpret_cast<void**>(&m_component));
        factory->Release();
        if (!m_component)
            return;
        uint32_t flags = 0;
        if (m_component->Initialise(
                m_host.unknown(), m_host.eventOutput(), nullptr, nullptr, &flags)
            != S_OK)
            return;
        // The stream is another interface of the same component and holds its own reference, which
        // the destructor gives back before the component's.
        m_component->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&m_stream));

        DllGetClassObject(
            CLSID_CompIPropertyPage, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&m_page));
        factory->Release();
        // The main window takes ownership of the container, so nothing here deletes it.
        m_window.setCentralWidget(m_container = new QWidget);
        m_window.resize(1000, 760);
        m_window.show();
        // The page must know its component before Activate builds its window on it.
        IUnknown* objects[] = { m_component };
        m_page->SetObjects(1, objects);
        const RECT rect { 0, 0, m_container->width(), m_container->height() };
        m_page->Activate(zt4rWindowHandle(m_container), &rect, FALSE);
        m_page->Show(SW_SHOW);
        // The reopen that the page's showing posts opens the default window.
        m_started = waitUntil(
            [&] { return workspace() && workspace()->isVisible() && !windows().isEmpty(); });
    }
    // Teardown runs from the page down to the component, whose Terminate comes before its last
    // Release. Events are then processed while m_window and m_host still exist, since members are
    // destroyed only after this body.
    ~HostRun()
    {
        if (m_page) {
            m_page->Deactivate();
            m_page->Release();
        }
        if (m_stream)
            m_stream->Release();
        if (m_component) {
            m_component->Terminate();
            m_component->Release();
        }
        zt4r::test::processEventsFor(50); // the disposals' last turns
    }

    bool started() const { return m_started && m_stream; }
    HostSession& session() { return m_session; }
    // The cast holds because the constructor made the object through the class factory of
    // CLSID_CompIMPInitialise; call it only after started() is true.
    IMemAPI* model() const { return static_cast<CompIMPInitialise*>(m_component)->memAPI(); }
    CUserInterfaceServer* server() const
    {
        return static_cast<CompIMPInitialise*>(m_component)->clientServices();
    }
    QMdiArea* workspace() const { return server() ? server()->workspace() : nullptr; }

    // The frames of the workspace's shown windows by caption.
    QMap<QString, QRect> windows() const
    {
        // Keyed by caption, so two maps compare equal whatever order the frames are listed in.
        // Frames sharing a caption would collapse into one entry, the last one visited.
        QMap<QString, QRect> found;
        for (QMdiSubWindow* frame : workspace()->subWindowList())
            if (frame->widget() && !frame->isHidden())
                found.insert(frame->windowTitle(), frame->geometry());
        return found;
    }

private:
    // Declared first so that it is destroyed last, after the window and the session.
    HostObject m_host;
    IMPInitialise* m_component = nullptr;
    IPersistStream* m_stream = nullptr;
    IPropertyPage* m_page = nullptr;
    QMainWindow m_window;
    QWidget* m_container = nullptr;
    bool m_started = false;
    // The lambda reads m_stream at each call, so the session can be built while the pointer is
    // still null.
    HostSession m_session { [this] { return m_stream; } };
};

TEST(HostSessionReopen, ASavedSessionGivesBackItsWindowsAndValuesInALaterRun)
{
    // Destroying the first run's only window could otherwise make Qt quit the application before
    // the second run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("show.zt4rsession"));
    QMap<QString, QRect> saved;
    int savedValue = 0;
    {
        HostRun first;
        ASSERT_TRUE(first.started());
        // Plug-in A's "Main View" and "Additional View" beside its default window.
        for (int kind : { 1, 2 }) {
            QWidget* window = nullptr;
            first.server()->UI_openEditor(kPlugInA, kind, &window, nullptr, true);
            ASSERT_NE(window, nullptr);
            auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            ASSERT_NE(frame, nullptr);
            // Each kind gets its own place and size, so swapped windows would show: kind 1 gives
            // 170, 100, 360 x 240 and kind 2 gives 300, 170, 400 x 270.
            frame->setGeometry(40 + 130 * kind, 30 + 70 * kind, 320 + 40 * kind, 210 + 30 * kind);
        }
        saved = first.windows();
        for (auto it = saved.begin(); it != saved.end(); ++it)
            std::fprintf(stderr, "%s %d %d %d %d\n", qPrintable(it.key()), it->x(), it->y(),
                it->width(), it->height());

        LONG err = 0;
        const int before = first.model()->MAPI_getValue(kInputEQ, 10, 3, 0, &err);
        const int highest = first.model()->MAPI_getMaxValue(kInputEQ, 10, 3, &err);
        // Picks a value that differs from the present one: in a range of 0 to 100, 40 becomes 100,
        // while 100 becomes 0.
        savedValue
            = before == highest ? first.model()->MAPI_getMinValue(kInputEQ, 10, 3, &err) : highest;
        first.model()->MAPI_setValue(kInputEQ, 10, 3, savedValue, 2047, 1);
        ASSERT_EQ(first.model()->MAPI_getValue(kInputEQ, 10, 3, 0, &err), savedValue);

        QString error;
        ASSERT_TRUE(first.session().save(file, &error)) << error.toStdString();
        EXPECT_FALSE(first.session().isDirty());
    }
    {
        HostRun second;
        ASSERT_TRUE(second.started());
        LONG err = 0;
        // A fresh run must differ from the saved state in both value and windows, or the checks
        // after the open would pass without anything being loaded.
        ASSERT_NE(second.model()->MAPI_getValue(kInputEQ, 10, 3, 0, &err), savedValue);
        ASSERT_NE(second.windows(), saved);
        QString error;
        ASSERT_TRUE(second.session().open(file, &error)) << error.toStdString();
        // Polled, as the frames may settle only in later event loop turns. Equality demands the
        // same captions and rectangles, with no window extra or lacking.
        EXPECT_TRUE(waitUntil([&] { return second.windows() == saved; }))
            << "the windows after the open: " << second.windows().size();
        EXPECT_EQ(second.model()->MAPI_getValue(kInputEQ, 10, 3, 0, &err), savedValue);
    }
}

} // namespace
