/*
 * Embeds a Qt main window in a window of the host and takes it away again. SetObjects has to name
 * a component before Activate can build the wrapper, the workspace and the menus; Show and Move
 * then act on that wrapper, and Deactivate takes it down through removeUI and destroyWrapper.
 * These four calls may come from a host thread and are then sent to the GUI thread as requests,
 * and Deactivate alone waits for its request. Host focus changes enter through a static callback,
 * are posted too, and end in applyHostFocus.
 */
#include "CompIPropertyPage.h"

#include "CUserInterfaceServer.h"
#include "CompIMPInitialise.h"
#include "ComponentModule.h"
#include "TSimpleMarshaller.h"

#include "COMSupport.h"
#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"
#include "win/winuser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

HRESULT CompIPropertyPage::initInstance()
{
    ComponentModule::obtainAppServer();
    m_removing = false;
    ComponentModule::addLiveObject();
    return S_OK;
}

void CompIPropertyPage::deleteSelf()
{
    Deactivate();
    // Deactivate runs code outside this class, so a reference may have been taken meanwhile; the
    // page then lives on.
    if (useCount() != 0)
        return;
    // After this line no member may be touched; the two calls that follow use only the module's
    // own state.
    delete this;
    ComponentModule::giveBackLiveObjectAtExit();
    ComponentModule::releaseAppServer();
}

HRESULT CompIPropertyPage::SetPageSite(IPropertyPageSite*)
{
    return S_OK;
}

HRESULT CompIPropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    // Only a component of this module is taken; anything else leaves the page as it was.
    if (objects && count == 1)
        if (CompIMPInitialise* component = CompIMPInitialise::fromOuter(objects[0]))
            m_object = component;
    return S_OK;
}

HRESULT CompIPropertyPage::Activate(HWND parent, const RECT* rect, BOOL)
{
    if (!NS_Utilities::mainThreadRunning()) {
        if (rect)
            IPropertyPage_Activate_params::post(self(), parent, *rect);
        return S_OK;
    }
    // An existing wrapper means the page is already active, so a second Activate changes nothing.
    if (!m_object || m_wrapper || !rect)
        return S_OK;
    const QPoint position(rect->left, rect->top);
    // A RECT holds edges, not extents: left 10 and right 650 give a width of 640.
    const QSize size(rect->right - rect->left, rect->bottom - rect->top);
    m_wrapper = new CForeignWindowWrapper(parent, &position, &size, &hostFocusChanged);
    CUserInterfaceServer* services = m_object->clientServices();
    if (!services)
        return S_OK;
    QMdiArea* workspace = m_object->createWorkspace(m_wrapper);
    m_wrapper->setCentralWidget(workspace);
    services->UI_attach(m_wrapper->menuBar(), workspace);
    m_object->buildMenus(services);
    // The workspace is shown from the event loop, after this call has returned. Being the timer's
    // context object, it also cancels the call if it is destroyed before then.
    if (workspace)
        QTimer::singleShot(0, workspace, qOverload<>(&QWidget::show));
    return S_OK;
}

HRESULT CompIPropertyPage::Show(UINT command)
{
    // S_OK says here only that the request was posted; whether a wrapper exists and the command is
    // known is decided later on the GUI thread.
    if (!NS_Utilities::mainThreadRunning()) {
        IPropertyPage_Show_params::post(self(), command);
        return S_OK;
    }
    if (!m_wrapper)
        return E_UNEXPECTED;
    switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOW:
        m_wrapper->show();
        if (m_object && m_object->clientServices())
            m_object->clientServices()->UI_restoreWindowSnapshot();
        return S_OK;
    case SW_HIDE:
        m_wrapper->hide();
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CompIPropertyPage::Move(const RECT* rect)
{
    if (!rect)
        return S_OK;
    if (!NS_Utilities::mainThreadRunning()) {
        IPropertyPage_Move_params::post(self(), *rect);
        return S_OK;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // The component learns the new size even while no wrapper exists.
    if (m_object)
        m_object->setPageSize(width, height);
    if (m_wrapper)
        m_wrapper->resize(width, height);
    return S_OK;
}

HRESULT CompIPropertyPage::Deactivate()
{
    if (NS_Utilities::mainThreadRunning()) {
        QThread* gui = QThread::currentThread();
        const QThread::Priority priority = gui->priority();
        gui->setPriority(QThread::TimeCriticalPriority);
        // removeUI reaches the model and the client services through m_object, so the pointer is
        // cleared only after it. The thread runs at raised priority for the length of the removal.
        removeUI();
        destroyWrapper();
        m_object = nullptr;
        // QThread::setPriority does not accept InheritPriority, so that value cannot be put back.
        if (priority != QThread::InheritPriority)
            gui->setPriority(priority);
        return S_OK;
    }
    // On a host thread the wrapper is first taken from its parent, then the call waits until the
    // GUI thread has run removeUI, which also deletes the detached wrapper.
    if (CForeignWindowWrapper* wrapper = m_wrapper.data()) {
        wrapper->myRemoveParent();
        IPropertyPage_removeUI_params::postAndWait(self());
    }
    return S_OK;
}

void CompIPropertyPage::destroyWrapper()
{
    if (CForeignWindowWrapper* wrapper = m_wrapper.data()) {
        // The pointer is cleared before the delete, so code that runs during the destruction
        // already finds no wrapper.
        m_wrapper = nullptr;
        delete wrapper;
    }
}

HRESULT CompIPropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info)
        return E_INVALIDARG;
    info->cb = kPageInfoSize;
    info->pszTitle = CreateOLEString(QStringLiteral("ZT4R"));
    // Before the host has named the component the page reports the size a component starts
    // with.
    info->size.cx = m_object ? m_object->pageWidth() : CompIMPInitialise::kDefaultPageWidth;
    info->size.cy = m_object ? m_object->pageHeight() : CompIMPInitialise::kDefaultPageHeight;
    info->pszDocString = CreateOLEString(QString());
    info->pszHelpFile = CreateOLEString(QString());
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT CompIPropertyPage::IsPageDirty()
{
    return S_OK;
}

HRESULT CompIPropertyPage::Apply()
{
    return S_OK;
}

HRESULT CompIPropertyPage::Help(LPCOLESTR)
{
    return S_OK;
}

HRESULT CompIPropertyPage::TranslateAccelerator(MSG*)
{
    return E_NOTIMPL;
}

void CompIPropertyPage::removeUI()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Closing windows can lead back into this method; m_removing keeps a nested call from starting
    // the removal again.
    if (!m_removing && m_wrapper) {
        m_removing = true;
        IMemAPI* memAPI = m_object ? m_object->memAPI() : nullptr;
        // The model is told to ignore intermediate changes while the windows go; the matching call
        // with false follows once the workspace has left.
        if (memAPI)
            memAPI->MAPI_setIgnoreIntermediateChanges(true);
        m_wrapper->hide();
        // The snapshot has to be taken before the windows close, since afterwards there is nothing
        // left to record. Show restores it through UI_restoreWindowSnapshot.
        if (CUserInterfaceServer* services = m_object ? m_object->clientServices() : nullptr) {
            services->destroyHiddenWindows();
            services->UI_saveWindowSnapshot();
            services->doCloseAllWindows();
            services->UI_attach(nullptr, nullptr);
        }
        if (m_object) {
            m_object->notifyMenusChanged(1);
            // Qt deletes child widgets with their parent, so the workspace has to leave the
            // wrapper before destroyWrapper runs.
            m_object->createWorkspace(nullptr);
            if (memAPI)
                memAPI->MAPI_setIgnoreIntermediateChanges(false);
        }
        m_removing = false;
    }
    if (m_wrapper && m_wrapper->attachedWindow())
        m_wrapper->mySetParent(nullptr, nullptr, nullptr, false);
    // A removal carried from a host thread leaves a detached wrapper behind, and a wrapper that
    // stays would keep every later activation from making a new one: it goes here, on the GUI
    // thread, as on the GUI thread's own path.
    if (m_wrapper && !m_wrapper->attachedWindow() && !QCoreApplication::closingDown())
        destroyWrapper();
}

// ---- focus

namespace {

// A posted focus change: the wrapper may be gone by the time the GUI thread takes it up.
class FocusRequest : public QObject {
public:
    explicit FocusRequest(QObject* wrapper)
        : wrapper(wrapper)
    {
    }
    QPointer<QObject> wrapper;

    static void run(QObject* object, int activation)
    {
        auto* request = static_cast<FocusRequest*>(object);
        // The guarded pointer is copied out so that the request can be deleted before the focus
        // work, whether or not the wrapper still exists.
        const QPointer<QObject> wrapper = request->wrapper;
        delete request;
        if (wrapper)
            CompIPropertyPage::applyHostFocus(wrapper, activation);
    }
};

} // namespace

void CompIPropertyPage::hostFocusChanged(QObject* wrapper, int activation)
{
    auto* foreign = qobject_cast<CForeignWindowWrapper*>(wrapper);
    if (!foreign)
        return;
    QMutexLocker locker(&foreign->lock());
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
        new TMarshallEvent(new FocusRequest(wrapper), &FocusRequest::run, activation));
}

void CompIPropertyPage::applyHostFocus(QObject* wrapper, int activation)
{
    auto* foreign = qobject_cast<CForeignWindowWrapper*>(wrapper);
    if (!foreign || activation == 0)
        return;
    // The target is picked in falling order: an open popup, a modal dialog, the focused widget if
    // it lies in the wrapper's top window, the content of the active editor window, the workspace,
    // and last the top window itself.
    QWidget* popupOrModal = QApplication::activePopupWidget();
    if (!popupOrModal)
        popupOrModal = QApplication::activeModalWidget();
    QWidget* target = popupOrModal;
    QWidget* top = foreign->window();
    if (!target) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == top)
            target = focus;
    }
    if (!target) {
        if (!top)
            return;
        if (auto* workspace = top->findChild<QMdiArea*>()) {
            QMdiSubWindow* active = workspace->activeSubWindow();
            target = active && active->widget() ? active->widget() : workspace;
        } else {
            target = top;
        }
    }
    const HWND frame = foreign->frameWindow();
    const bool mdiChild = foreign->frameIsMDIChild();
    // An MDI child counts as active when its MDI client, the frame's parent, names it in answer to
    // WM_MDIGETACTIVE; another kind of frame has to be the active window itself.
    const bool hostActive = mdiChild
        ? reinterpret_cast<HWND>(SendMessageW(GetParent(frame), WM_MDIGETACTIVE, 0, 0)) == frame
        : GetActiveWindow() == frame;
    // Focus is not pulled from a host window that is no longer active when the posted change
    // arrives. In an MDI child an open popup or modal dialog is left alone too.
    if (!hostActive || (mdiChild && popupOrModal))
        return;
    target->activateWindow();
    target->setFocus();
}
