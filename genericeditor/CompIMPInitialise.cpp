/*
 * Brings the component up, ties it to a host and takes it down again. Loading builds the lock,
 * preferences, plug-in list, client services and parts; Initialise then obtains the console model,
 * creates one proxy for each that the model needs and advises the host. Terminate undoes the tie
 * to the host but keeps the model, which is released during disposal. Shared state is guarded by
 * one recursive mutex, so locked methods can call each other. Disposal runs in stages: dispose may
 * start on any thread, its main part runs on the GUI thread, and disposeSelfAndFramework deletes
 * the object on a later turn.
 */
#include "CompIMPInitialise.h"

#include "CUserInterfaceServer.h"
#include "CompIMPEventFilter.h"
#include "CompIMPNotificationSink.h"
#include "CompIMPServices.h"
#include "CompIMPSessionEnd.h"
#include "CompIPageList.h"
#include "CompIPersistStream.h"
#include "ComponentModule.h"
#include "EditorIPrefsQuery.h"
#include "GenericEditorLog.h"
#include "IGenericEditorPluginInterface.h"
#include "ObjectWrapper.h"
#include "TAddOnDescriptor.h"
#include "TInputOutput.h"

#include "IMemAPI.h"
#include "PluvoIMemAPI.h"
#include "TDocuSaveLoad.h"
#include "ThreadUtilities.h"
#include "hostapi/IMPNotificationSink.h"
#include "win/ocidl.h"
#include "win/settingslocation.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

NS_Utilities::TDocuSaveLoad* consoleDocument(IMemAPI* memAPI)
{
    // Null covers two cases: there is no model, or the model's object is not a TDocuSaveLoad.
    return memAPI ? dynamic_cast<NS_Utilities::TDocuSaveLoad*>(memAPI->MAPI_qself()) : nullptr;
}

// The host object's connection point for the notification sink, counted; null when the host
// offers none.
IConnectionPoint* sinkConnectionPoint(IUnknown* host)
{
    IConnectionPointContainer* container = nullptr;
    if (!host
        || FAILED(host->QueryInterface(
            IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))
        || !container)
        return nullptr;
    IConnectionPoint* point = nullptr;
    // A failed lookup yields null whatever the host left in the pointer, so callers need only test
    // for null before they use and release the point.
    if (FAILED(container->FindConnectionPoint(IID_IMPNotificationSink, &point)))
        point = nullptr;
    container->Release();
    return point;
}

} // namespace

// The base gets the static query function as a pointer; the members stay empty until initInstance
// runs loadComponent.
CompIMPInitialise::CompIMPInitialise(IUnknown* outer)
    : TComObject(kClassName, outer, &CompIMPInitialise::NonDelegatingQueryInterface)
{
}

// Defaulted here because the smart pointer members need the complete part and TAddOnList types,
// which the header only declares forward.
CompIMPInitialise::~CompIMPInitialise() = default;

// The cast is checked at run time, so an outer object of another class also gives null.
CompIMPInitialise* CompIMPInitialise::fromOuter(IUnknown* outer)
{
    return outer ? dynamic_cast<CompIMPInitialise*>(outer) : nullptr;
}

template <class Part> void CompIMPInitialise::createPart(TComPtr<Part>& field)
{
    // The counted assignment raises the component's count through the part's AddRef, and the
    // creation reference's release lowers it again: the part keeps its own count at 1.
    if (Part* part = TComObjectBlock::create<Part>(static_cast<IMPInitialise*>(this))) {
        field = part;
        part->Release();
    }
}

HRESULT CompIMPInitialise::loadComponent()
{
    ComponentModule::obtainAppServer();
    m_disposalWait = std::make_shared<DisposalWait>();
    // The mutex comes before the preferences and the client services, since both receive this
    // component while it is still half built.
    m_mutex = std::make_unique<std::recursive_mutex>();
    m_prefs = new EditorIPrefsQuery(this);
    m_addOns = std::make_unique<TAddOnList>();
    m_clientServices = new CUserInterfaceServer(this);
    m_addOns->load(ComponentModule::addOnFolder());
    // Only the factory is fetched here; the model itself is not requested until Initialise, so
    // m_memAPI is still null after loading.
    m_memAPIFactory = MemAPI_Factory();
    createPart(m_notificationSink);
    createPart(m_propertyPages);
    createPart(m_eventFilter);
    createPart(m_sessionStream);
    createPart(m_hostServices);
    createPart(m_sessionEnd);
    ComponentModule::addLiveObject();
    return S_OK;
}

HRESULT CompIMPInitialise::NonDelegatingQueryInterface(
    TComObjectBlock* object, REFIID iid, void** out)
{
    auto* self = static_cast<CompIMPInitialise*>(object);
    const HRESULT own = answerOwnInterface<IMPInitialise>(self, iid, IID_IMPInitialise, out);
    // Any result but E_NOINTERFACE is final, so a part is asked only for ids the component does
    // not answer itself.
    if (own != E_NOINTERFACE)
        return own;
    // The array order decides which part answers when several could. Entries may be null while
    // loadComponent is still creating the parts, hence the test in the loop.
    TComObjectBlock* parts[] = { self->m_hostServices.get(), self->m_eventFilter.get(),
        self->m_sessionStream.get(), self->m_notificationSink.get(), self->m_propertyPages.get(),
        self->m_sessionEnd.get() };
    for (TComObjectBlock* part : parts)
        if (part && part->NonDelegatingQueryInterface(iid, out) == S_OK)
            return S_OK;
    *out = nullptr;
    return E_NOINTERFACE;
}

// The lock covers only the read, and no reference is added for the caller.
IMemAPI* CompIMPInitialise::lockedMemAPI() const
{
    Lock lock(*m_mutex);
    return m_memAPI;
}

CUserInterfaceServer* CompIMPInitialise::clientServices() const
{
    return static_cast<CUserInterfaceServer*>(m_clientServices.data());
}

const QList<TAddOnDescriptor*>& CompIMPInitialise::addOns() const
{
    // A static empty list lets the method return a reference even before loading or after disposal
    // has dropped the plug-in list.
    static const QList<TAddOnDescriptor*> none;
    return m_addOns ? m_addOns->descriptors() : none;
}

void CompIMPInitialise::setPageSize(int width, int height)
{
    m_pageWidth = width;
    m_pageHeight = height;
}

// ---- IMPInitialise

HRESULT CompIMPInitialise::Initialise(
    IUnknown* host, IUnknown* portService, void*, void*, uint32_t* flags)
{
    HRESULT result = E_FAIL;
    {
        Lock lock(*m_mutex);
        if (!host || !flags)
            return E_INVALIDARG;
        *flags &= kMPInitialiseKeptFlags;
        // A repeated Initialise first ends the earlier session, so the old host is unadvised while
        // its pointer is still held. Terminate locks the mutex again, which works because it is
        // recursive.
        if (m_hostObject)
            Terminate();
        m_hostObject = host;
        m_portService = portService;
        if (!m_memAPI) {
            result = obtainMemAPI();
            if (m_memAPI) {
                // The proxies must exist before ports are selected, because the selection goes
                // through the model's proxy 0.
                createProxies(m_memAPI->MAPI_proxiesNeeded());
                selectPortsFromPreferences();
                if (NS_Utilities::TDocuSaveLoad* document = consoleDocument(m_memAPI))
                    document->DSL_setDocumentDirty(false);
                bindServices(clientServices());
            }
        }
        // A model kept from an earlier session also counts as success; without this line the
        // result would stay E_FAIL, as obtainMemAPI is skipped then.
        if (m_memAPI)
            result = S_OK;
    }
    // Called after the block above has let go of its lock, so this method does not hold it while
    // calling into the host.
    adviseHost();
    if (result != S_OK)
        destroyProxies();
    if (m_eventFilter)
        m_eventFilter->setEnabled(result == S_OK);
    return result;
}

HRESULT CompIMPInitialise::Terminate()
{
    // Must precede the reset of m_hostObject below, because the connection point is looked up
    // again through that pointer.
    unadviseHost();
    if (m_eventFilter)
        m_eventFilter->setEnabled(false);
    {
        // The model sends from its own threads with its lock held: detached and ended under
        // that lock, no proxy goes while a message is on its way through it.
        Lock lock(*m_mutex);
        IMemAPI* memAPI = m_memAPI;
        if (memAPI) {
            // Lock order here is the component mutex first, then the model's lock; taking them the
            // other way round elsewhere could deadlock.
            memAPI->MAPI_lock(true);
            const unsigned count = memAPI->MAPI_proxiesNeeded();
            // Each slot's proxy, preferences and services are cleared before destroyProxies
            // releases the proxies, so the model keeps no pointer to a released one.
            for (unsigned i = 0; i < count; ++i)
                memAPI->MAPI_associate(nullptr, nullptr, int(i), nullptr);
        }
        destroyProxies();
        if (memAPI)
            memAPI->MAPI_lock(false);
    }
    // Let go only after the proxies, which were constructed with this pointer.
    m_portService.reset();
    m_hostObject.reset();
    return S_OK;
}

HRESULT CompIMPInitialise::obtainMemAPI()
{
    if (!m_memAPIFactory)
        return E_UNEXPECTED;
    void* memAPI = nullptr;
    const HRESULT result = m_memAPIFactory->QueryInterface(IID_IMemAPI, &memAPI);
    // The reference that QueryInterface counted is kept here without another AddRef, and dispose
    // gives it back with one Release.
    m_memAPI = SUCCEEDED(result) ? static_cast<IMemAPI*>(memAPI) : nullptr;
    return result;
}

// Needs m_memAPI to be set. Each proxy's position in m_proxies equals the index passed to the
// model and the event filter, provided the list is empty on entry; proxyAt relies on that match.
void CompIMPInitialise::createProxies(unsigned count)
{
    CUserInterfaceServer* services = clientServices();
    if (m_eventFilter)
        m_eventFilter->setProxyCount(int(count));
    for (unsigned i = 0; i < count; ++i) {
        auto* proxy = new TInputOutput(this, m_portService.get(), int(i));
        m_proxies.append(proxy);
        m_memAPI->MAPI_associate(proxy, m_prefs, int(i), services);
        proxy->setMemAPI(m_memAPI);
        if (m_eventFilter)
            m_eventFilter->setProxy(int(i), proxy);
    }
}

void CompIMPInitialise::destroyProxies()
{
    Lock lock(*m_mutex);
    // The event intake lets go of the proxies before they end.
    if (m_eventFilter)
        m_eventFilter->clearProxies();
    // The component gives up its reference on each proxy and then empties the table, so a second
    // call finds nothing to release.
    for (TInputOutput* proxy : std::as_const(m_proxies))
        proxy->Release();
    m_proxies.clear();
}

void CompIMPInitialise::selectPortsFromPreferences()
{
    // Only the first proxy gets its ports from the preferences; without it the settings are not
    // read at all.
    TMIDIProxyInOut* io = m_memAPI->MAPI_ioProxy(0);
    if (!io)
        return;
    Zt4rSettings settings(QLatin1String(kZt4rSettingsOrganization), QStringLiteral("zt4r"));
    m_prefs->readSettings(settings);
    // Element 0 is the id stored under false and element 1 the one under true, matching the
    // portId(0), portId(1) order used when ports are selected again.
    const QUuid ports[2] = { m_prefs->portId(false), m_prefs->portId(true) };
    io->selectPorts(ports, 0);
}

void CompIMPInitialise::adviseHost()
{
    // Failures are not reported. The point's reference on the sink stays with the host.
    if (IConnectionPoint* point = sinkConnectionPoint(m_hostObject.get())) {
        DWORD cookie = 0;
        // The cast picks one base to pass as IUnknown. The cookie is stored only on success, so 0
        // keeps meaning that nothing is advised.
        if (SUCCEEDED(point->Advise(static_cast<IMPInitialise*>(this), &cookie)))
            m_cookie = cookie;
        point->Release();
    }
}

void CompIMPInitialise::unadviseHost()
{
    if (!m_hostObject || m_cookie == 0)
        return;
    if (IConnectionPoint* point = sinkConnectionPoint(m_hostObject.get())) {
        point->Unadvise(m_cookie);
        point->Release();
    }
    // Cleared even when the host no longer offers the point, so a later call returns at once.
    m_cookie = 0;
}

// ---- operations for the other parts

TInputOutput* CompIMPInitialise::proxyAt(int index)
{
    Lock lock(*m_mutex);
    // The lock ends with this return, so a caller that goes on using the proxy must hold the
    // component mutex itself, as reselectPorts does.
    return index >= 0 && index < m_proxies.size() ? m_proxies.at(index) : nullptr;
}

void CompIMPInitialise::refreshMIDIPorts()
{
    Lock lock(*m_mutex);
    for (qsizetype i = m_proxies.size() - 1; i >= 0; --i)
        if (TInputOutput* proxy = m_proxies.at(i))
            proxy->refreshPorts();
}

void CompIMPInitialise::setDocumentDirty(bool dirty)
{
    Lock lock(*m_mutex);
    if (NS_Utilities::TDocuSaveLoad* document = consoleDocument(m_memAPI))
        document->DSL_setDocumentDirty(dirty);
}

bool CompIMPInitialise::isDocumentDirty()
{
    Lock lock(*m_mutex);
    NS_Utilities::TDocuSaveLoad* document = consoleDocument(m_memAPI);
    return document && document->DSL_documentDirty();
}

// ---- the plug-ins

void CompIMPInitialise::bindServices(CUserInterfaceServer* services)
{
    Lock lock(*m_mutex);
    // Both Initialise and buildMenus come here; the flag on the plug-in list makes the later call
    // do nothing.
    if (!m_addOns || m_addOns->servicesHandedOut)
        return;
    m_addOns->servicesHandedOut = true;
    if (!m_memAPI)
        return;
    IClientServices* clientServices = services;
    for (TAddOnDescriptor* descriptor : m_addOns->descriptors())
        if (descriptor->addOn)
            descriptor->addOn->setServices(m_memAPI, clientServices);
}

void CompIMPInitialise::notifyMenusChanged(int phase)
{
    Lock lock(*m_mutex);
    for (TAddOnDescriptor* descriptor : addOns())
        if (descriptor->addOn)
            descriptor->addOn->hostMenusChanged(phase);
}

void CompIMPInitialise::openEditorsById(quint32 flags, bool show, const QUuid& id, int kind,
    QWidget** out, CUserInterfaceServer* services, const QRect* geometry)
{
    // A null id means every plug-in, each asked with kind 0; otherwise only descriptors with the
    // same id are asked, with the caller's kind.
    if (id.isNull())
        kind = 0;
    // Opening an editor can run code that deletes the services; the guard then turns null and the
    // loop stops. Null services likewise open nothing.
    const QPointer<QObject> guard(services);
    for (TAddOnDescriptor* descriptor : addOns()) {
        if (!id.isNull() && descriptor->id != id)
            continue;
        if (!guard)
            break;
        services->openEditors(show, kind, descriptor, out, geometry, flags);
    }
}

// ---- disposal

void CompIMPInitialise::dispose()
{
    // This method can run again for the same object after a posted retry. Terminate has reset
    // m_hostObject by then, so the session is not ended twice.
    if (m_hostObject)
        Terminate();
    if (m_memAPI)
        m_memAPI->MAPI_closingDown(true);

    if (!NS_Utilities::mainThreadRunning()) {
        if (m_disposing)
            return;
        // The GUI thread finishes the disposal; this thread waits for it a while.
        std::shared_ptr<DisposalWait> wait = m_disposalWait;
        // Held while the disposal is posted: the GUI thread sets done under the same lock, so it
        // cannot do so before this thread is counted and waiting. After kDisposalWaitMs, 4000 ms,
        // the thread returns even if the disposal has not finished.
        std::unique_lock<std::mutex> lock(wait->lock);
        ++wait->waiting;
        ObjectWrapper::postDisposal(this);
        CAppServer::wakeUpGuiThread();
        wait->woken.wait_for(
            lock, std::chrono::milliseconds(kDisposalWaitMs), [&] { return wait->done; });
        --wait->waiting;
        return;
    }

    if (m_disposing)
        return;
    CUserInterfaceServer* services = clientServices();
    if (services && services->modalObserver().moreProcessingNeeded()) {
        // The dialogs' event loops must end before the windows go: try again on a later turn.
        services->modalObserver().cancelAllDialogs();
        ObjectWrapper::postDisposal(this);
        return;
    }
    // Set only once no dialog needs processing; set earlier, it would make the retry posted above
    // return without doing anything.
    m_disposing = true;
    QThread* gui = QThread::currentThread();
    m_savedPriority = int(gui->priority());
    gui->setPriority(QThread::TimeCriticalPriority);
    {
        Lock lock(*m_mutex);
        delete m_clientServices.data();
        m_addOns.reset();
        delete m_prefs;
        m_prefs = nullptr;
        if (IMemAPI* memAPI = m_memAPI) {
            // The field is cleared before the release, so code that reaches back into the
            // component meanwhile finds null instead of a dying model.
            m_memAPI = nullptr;
            memAPI->Release();
        }
        if (IUnknown* factory = m_memAPIFactory) {
            m_memAPIFactory = nullptr;
            factory->Release();
        }
    }
    // The final step waits for a later event loop turn, because it deletes this object while the
    // present call is still running in it.
    QTimer::singleShot(0, new ObjectWrapper(this), &ObjectWrapper::doDiposeSelfAndFramework);
}

void CompIMPInitialise::disposeSelfAndFramework()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // The wait state and the priority are copied out first, since the members are gone after the
    // delete below.
    std::shared_ptr<DisposalWait> wait = m_disposalWait;
    const auto priority = QThread::Priority(m_savedPriority);
    m_mutex.reset();
    // Qt does not accept InheritPriority in setPriority, so that value is not restored.
    if (priority != QThread::InheritPriority)
        QThread::currentThread()->setPriority(priority);
    delete this;

    bool someoneWaits;
    {
        // Set under the lock and only after the delete, so a waiter that sees done knows the
        // component has ended.
        std::lock_guard<std::mutex> lock(wait->lock);
        wait->done = true;
        someoneWaits = wait->waiting > 0;
    }
    wait->woken.notify_all();
    // Lets a woken host thread run before the GUI thread goes on; the condition itself is
    // shared, so it lives until the last waiter has left it.
    if (someoneWaits)
        NS_Utilities::milisecondDelay(75);
}
