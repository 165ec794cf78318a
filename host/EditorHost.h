// The component as the host runs it: created by class id, initialised with the host object,
// terminated and released in the system's order.
#pragma once

#include "ComponentLibrary.h"
#include "ConsolePortChoice.h"
#include "DisposalWatch.h"
#include "HostObject.h"
#include "HostPropertyPage.h"

#include "hostapi/IMPEventFilter.h"
#include "hostapi/IMPInitialise.h"
#include "hostapi/IMPServices.h"
#include "win/objidl.h"
#include "win/ocidl.h"

class EditorHost {
public:
    EditorHost(const ComponentLibrary& library, const GUID& clsid);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // On the GUI thread: creates the component, asks it for its host interfaces and
    // initialises it. False with a message when the component cannot be created; an
    // Initialise that fails is reported and the component stays, uninitialised.
    bool start(QString* error);
    HRESULT initialiseResult() const { return m_initialiseResult; }

    // On the GUI thread, once started: the component's property page in container. False with
    // a message when there is none to show.
    bool showPage(QWidget* container, QString* error);

    // On the GUI thread: the page goes, Terminate, then every interface is released, the
    // component's last;
    // its disposal then ends on the following turns of the event loop.
    void shutDown();
    // After shutDown: done runs once the disposal has ended (true), or with false and a message
    // when it has not ended within kDisposalTimeoutMs.
    void whenDisposed(std::function<void(bool disposed)> done);
    static constexpr int kDisposalTimeoutMs = 10000;
    bool isRunning() const { return m_component != nullptr; }
    // Whether the component's session holds unsaved changes.
    bool sessionDirty() const;
    // The component's session stream and host services while it runs; null otherwise.
    IPersistStream* session() const { return m_session; }
    IMPServices* services() const { return m_services; }

    // References the component still holds on the host's objects (0 once it is gone).
    ULONG referencesHeld() const;

    HostMIDI& midi() { return m_hostObject.midi(); }

    // The console link's ports for this run alone (the virtual console's), handed to the
    // component when it starts in place of the stored choice, which stays as it is; none: the
    // stored choice holds.
    void setRunConsolePorts(const std::optional<ConsolePortChoice>& ports)
    {
        m_hostObject.setRunConsolePorts(ports);
    }
    // The ports the component is given when it starts.
    ConsolePortChoice consolePorts() const;

private:
    template <class Interface> void ask(REFIID iid, Interface** out);

    const ComponentLibrary& m_library;
    GUID m_clsid;
    HostObject m_hostObject;
    IMPInitialise* m_component = nullptr;
    IMPEventFilter* m_eventFilter = nullptr;
    IPersistStream* m_session = nullptr;
    IMPServices* m_services = nullptr;
    ISpecifyPropertyPages* m_pages = nullptr;
    HRESULT m_initialiseResult = E_FAIL;
    DisposalWatch m_disposal { kDisposalTimeoutMs };
    HostPropertyPage m_page;
};
