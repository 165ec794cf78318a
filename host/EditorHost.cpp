/*
 * Drives one component through its life: start creates it through its class factory, queries its
 * further interfaces and initialises it, showPage puts its property page into a container, and
 * shutDown takes it all down. A non-null m_component means that it runs, while each of the other
 * interface pointers may be null even then. The baseline that whenDisposed waits for is read in
 * start before the component exists, so that the component's own references are not counted in.
 */
#include "EditorHost.h"

#include "HostLog.h"

#include "qtoptserver/CAppServer.h"

namespace {

// The pointer is cleared before Release, so code that runs during the release already finds it
// null.
template <class Interface> void releaseAndClear(Interface*& pointer)
{
    if (Interface* object = pointer) {
        pointer = nullptr;
        object->Release();
    }
}

} // namespace

EditorHost::EditorHost(const ComponentLibrary& library, const GUID& clsid)
    : m_library(library)
    , m_clsid(clsid)
    , m_page(library)
{
}

EditorHost::~EditorHost()
{
    shutDown();
}

// An interface the component lacks becomes null instead of an error, and users of the pointer have
// to allow for that.
template <class Interface> void EditorHost::ask(REFIID iid, Interface** out)
{
    if (FAILED(m_component->QueryInterface(iid, reinterpret_cast<void**>(out))))
        *out = nullptr;
}

bool EditorHost::start(QString* error)
{
    IClassFactory* factory = nullptr;
    HRESULT result
        = m_library.getClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result) || !factory) {
        *error = QStringLiteral("the component has no class %1 (%2)")
                     .arg(guidToString(m_clsid), HostLog::resultText(result));
        return false;
    }
    // What the component takes of the application server it gives back at the end of its
    // disposal.
    m_disposal.setBaseline(CAppServer::referenceCount());
    // Creating the component loads its plug-ins and finds its console model.
    result = factory->CreateInstance(
        nullptr, IID_IMPInitialise, reinterpret_cast<void**>(&m_component));
    // The factory serves one creation only, so its reference goes whether or not that succeeded.
    factory->Release();
    if (FAILED(result) || !m_component) {
        m_component = nullptr;
        *error = QStringLiteral("the component cannot be created (%1)")
                     .arg(HostLog::resultText(result));
        return false;
    }
    ask(IID_IMPEventFilter, &m_eventFilter);
    ask(IID_IPersistStream, &m_session);
    ask(IID_IMPServices, &m_services);
    ask(IID_ISpecifyPropertyPages, &m_pages);

    uint32_t flags = 0;
    m_initialiseResult = m_component->Initialise(
        m_hostObject.unknown(), m_hostObject.eventOutput(), nullptr, nullptr, &flags);
    HostLog::report(QStringLiteral("component %1 initialised: %2")
                        .arg(m_library.path(), HostLog::resultText(m_initialiseResult)));
    // Incoming MIDI goes to the component from now on.
    if (m_eventFilter)
        m_hostObject.midi().setEventFilter(m_eventFilter);
    return true;
}

bool EditorHost::showPage(QWidget* container, QString* error)
{
    if (!m_component) {
        *error = QStringLiteral("the component does not run");
        return false;
    }
    // Closing first lets a repeated call replace the page shown before.
    m_page.close();
    return m_page.open(m_pages, m_component, container, error);
}

void EditorHost::shutDown()
{
    // The page goes before the component ends.
    m_page.close();
    // A second call ends here, as when the destructor follows an explicit shutDown.
    if (!m_component)
        return;
    // This waits for a delivery in progress, so once it returns no MIDI delivery is inside the
    // component and none can begin while it terminates.
    m_hostObject.midi().setEventFilter(nullptr);
    m_component->Terminate();
    releaseAndClear(m_pages);
    releaseAndClear(m_services);
    releaseAndClear(m_session);
    releaseAndClear(m_eventFilter);
    releaseAndClear(m_component);
}

void EditorHost::whenDisposed(std::function<void(bool)> done)
{
    m_disposal.whenDone([done = std::move(done)](bool disposed) {
        if (!disposed)
            HostLog::report(QStringLiteral("the component's disposal has not ended within %1 ms")
                                .arg(kDisposalTimeoutMs));
        done(disposed);
    });
}

ConsolePortChoice EditorHost::consolePorts() const
{
    // Ports set for this run win. The settings are read in either case, because the argument of
    // value_or is evaluated first.
    return m_hostObject.runConsolePorts().value_or(ConsolePortChoice::stored());
}

bool EditorHost::sessionDirty() const
{
    return m_session && m_session->IsDirty() == S_OK;
}

ULONG EditorHost::referencesHeld() const
{
    return m_hostObject.borrowed() + m_hostObject.notificationPoint().borrowed()
        + ULONG(m_hostObject.notificationPoint().sinkCount());
}
