// CompIMPInitialise: the component object the host creates, root of everything the component
// holds, with IMPInitialise, its lock and its disposal.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPInitialise.h"

#include <QList>
#include <QMdiArea>
#include <QPointer>
#include <QRect>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CompIMPEventFilter;
class CompIMPNotificationSink;
class CompIMPServices;
class CompIMPSessionEnd;
class CompIPersistStream;
class CompISpecifyPropertyPages;
class CUserInterfaceServer;
class EditorIPrefsQuery;
class IMemAPI;
class QWidget;
class TAddOnList;
class TInputOutput;
struct TAddOnDescriptor;

class CompIMPInitialise : public TComObject<IMPInitialise> {
public:
    static constexpr char kClassName[] = "CompIMPInitialise";
    // The host waits this long for a disposal it started on a thread of its own.
    static constexpr int kDisposalWaitMs = 4000;
    // The property page's size until the host moves it.
    static constexpr int kDefaultPageWidth = 996;
    static constexpr int kDefaultPageHeight = 716;

    explicit CompIMPInitialise(IUnknown* outer);
    ~CompIMPInitialise() override;

    // The component behind an aggregated part's outer object; null when there is none.
    static CompIMPInitialise* fromOuter(IUnknown* outer);

    // IMPInitialise
    HRESULT STDMETHODCALLTYPE Initialise(IUnknown* host, IUnknown* portService, void* reserved1,
        void* reserved2, uint32_t* flags) override;
    HRESULT STDMETHODCALLTYPE Terminate() override;

    // IUnknown and IMPInitialise give the component; other ids are offered to the parts in the
    // order host services, event filter, session stream, notification sink, property pages.
    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out);

    // Under the component mutex: the proxy of index, null outside the table.
    TInputOutput* proxyAt(int index);
    // Under the component mutex: every proxy re-reads the host's port lists, last first.
    void refreshMIDIPorts();
    // Under the component mutex: the console document's dirty flag; false (and nothing set)
    // without the console model.
    void setDocumentDirty(bool dirty);
    bool isDocumentDirty();

    // The plug-ins: services once per component life, menu phases, opening windows by class id.
    void bindServices(CUserInterfaceServer* services);
    void notifyMenusChanged(int phase);
    void openEditorsById(quint32 flags, bool show, const QUuid& id, int kind, QWidget** out,
        CUserInterfaceServer* services, const QRect* geometry);

    // The editor workspace, on the GUI thread: created once (object name "ZT4R"), afterwards
    // moved to parent; a null parent parks it in the client services' holder widget, or leaves
    // it parentless and hidden while the model closes down. Off the GUI thread nothing changes.
    // Returns the workspace, null before the first creation.
    QMdiArea* createWorkspace(QWidget* parent);
    // On the GUI thread, once the client services hold the page's menu bar and workspace: the
    // plug-ins' window-control tags are registered and their menu items built, then the
    // window commands and the plug-ins' own menu additions.
    void buildMenus(CUserInterfaceServer* services);

    // What the other parts of the component reach.
    IMemAPI* memAPI() const { return m_memAPI; }
    // Under the component mutex, for callers on any thread: null until Initialise has it.
    IMemAPI* lockedMemAPI() const;
    EditorIPrefsQuery* preferences() const { return m_prefs; }
    CUserInterfaceServer* clientServices() const;
    const QList<TAddOnDescriptor*>& addOns() const;
    IUnknown* hostObject() const { return m_hostObject.get(); }
    QMdiArea* workspace() const { return m_workspace.data(); }
    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    void setPageSize(int width, int height);
    bool windowsReopenPending() const { return m_windowsReopenPending; }
    void setWindowsReopenPending(bool pending) { m_windowsReopenPending = pending; }
    std::recursive_mutex& mutex() const { return *m_mutex; }

    // Disposal, run when the count reaches zero, on whichever thread released last; its
    // GUI-thread part and the final step. ObjectWrapper drives them.
    void dispose();
    void disposeSelfAndFramework();

protected:
    // Loads the plug-ins, gets the console model's factory and builds the parts.
    HRESULT initInstance() override { return loadComponent(); }
    void deleteSelf() override { dispose(); }

private:
    // A waiting host thread and the GUI thread share it; it goes with the last of them.
    struct DisposalWait {
        std::mutex lock;
        std::condition_variable woken;
        bool done = false;
        int waiting = 0;
    };

    HRESULT loadComponent();
    template <class Part> void createPart(TComPtr<Part>& field);
    HRESULT obtainMemAPI();
    void createProxies(unsigned count);
    void destroyProxies();
    void selectPortsFromPreferences();
    void adviseHost();
    void unadviseHost();

    // Fields in this order: the destructor releases the guards, the port service, the host
    // object and the proxy table, then the parts from the host services back to the sink.
    std::unique_ptr<std::recursive_mutex> m_mutex;
    TComPtr<CompIMPNotificationSink> m_notificationSink;
    TComPtr<CompISpecifyPropertyPages> m_propertyPages;
    IUnknown* m_memAPIFactory = nullptr; // one reference
    IMemAPI* m_memAPI = nullptr; // the one counted reference to the console model
    TComPtr<CompIMPEventFilter> m_eventFilter;
    TComPtr<CompIPersistStream> m_sessionStream;
    TComPtr<CompIMPServices> m_hostServices;
    TComPtr<CompIMPSessionEnd> m_sessionEnd;
    QList<TInputOutput*> m_proxies; // created and destroyed by the component
    TComPtr<IUnknown> m_hostObject;
    TComPtr<IUnknown> m_portService;
    DWORD m_cookie = 0;
    std::unique_ptr<TAddOnList> m_addOns;
    EditorIPrefsQuery* m_prefs = nullptr; // owned
    QPointer<QObject> m_clientServices; // the CUserInterfaceServer; deleted at disposal
    QPointer<QMdiArea> m_workspace;
    int m_pageWidth = kDefaultPageWidth;
    int m_pageHeight = kDefaultPageHeight;
    std::atomic<bool> m_windowsReopenPending { true }; // read by reopen requests of any thread
    std::atomic<bool> m_disposing { false };
    std::shared_ptr<DisposalWait> m_disposalWait;
    int m_savedPriority = 0;
};
