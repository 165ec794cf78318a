// The console model's companion: the console watchdog, the marshalled signals and the slots.
#include "PluvoIMemAPIQObject.h"

#include "ConsoleMarshal.h"
#include "ConsoleTimeouts.h"
#include "ModelLock.h"
#include "PluvoIMemAPI.h"
#include "ThreadUtilities.h"

#include <QCoreApplication>
#include <QTimer>

PluvoIMemAPIQObject::PluvoIMemAPIQObject(PluvoIMemAPI* model)
    : m_model(model)
{
    m_notResponding = new QTimer(this);
    // Not a single-shot timer: while the console stays silent, the slot runs again after each
    // interval. keepAliveReceived() starts it.
    connect(m_notResponding, &QTimer::timeout, this, &PluvoIMemAPIQObject::consoleNotResponding);
    // The companion, its timers and its signals live on the GUI thread.
    QCoreApplication* app = QCoreApplication::instance();
    // The timer is a child and moves along. This has to come before it is started, because a Qt
    // timer can only be started from the thread it lives on.
    if (app && thread() != app->thread())
        moveToThread(app->thread());
    // Construction counts as a keep-alive, so a console that never answers is still noticed when
    // the first countdown ends. On another thread the call posts itself and takes effect later.
    keepAliveReceived();
    DSL_registerExtension(QStringLiteral(".WRB"), QStringLiteral("Editor File"));
    DSL_registerExtension(QStringLiteral(".ZT4"), QStringLiteral("Console File"));
}

PluvoIMemAPIQObject::~PluvoIMemAPIQObject() = default;

void PluvoIMemAPIQObject::detach()
{
    // Off the GUI thread this does nothing at all, so the caller has to be on it; a second call is
    // harmless.
    if (!NS_Utilities::mainThreadRunning() || m_detached)
        return;
    m_model = nullptr;
    m_detached = true;
    // Deleting the timer also cancels its pending timeouts; the pointer is cleared because other
    // methods test it before use.
    delete m_notResponding;
    m_notResponding = nullptr;
}

void PluvoIMemAPIQObject::keepAliveReceived()
{
    // Tested before the lock, which needs a model to work on.
    if (m_detached || !m_model)
        return;
    ModelLock lock(m_model);
    if (!NS_Utilities::mainThreadRunning()) {
        postToCompanion(this, [](PluvoIMemAPIQObject& c) { c.keepAliveReceived(); });
        return;
    }
    // Starting a running timer begins the full interval again, so it fires only after an unbroken
    // silence.
    if (m_notResponding)
        m_notResponding->start(ConsoleTimeouts::ms(ConsoleTimeouts::kConsoleNotResponding));
    // Sets bit 2 and leaves the others alone. From 1 the state becomes 3, and the model's
    // MAPI_setOnline() then requests the initial prologue; from 0 it becomes 2 and the link is
    // still incomplete.
    m_model->MAPI_setOnline(m_model->MAPI_online() | 2);
    notifyOnline();
}

void PluvoIMemAPIQObject::consoleNotResponding()
{
    if (!m_model)
        return;
    ModelLock lock(m_model);
    // While a total recall runs the console is busy and a missing keep-alive is no loss of
    // the link.
    if (m_model->totalRecallRunning() && m_notResponding) {
        m_notResponding->start(ConsoleTimeouts::ms(ConsoleTimeouts::kConsoleNotResponding));
        return;
    }
    // Clears bit 2 only, so 3 becomes 1. The next keep-alive makes it 3 again, which counts as a
    // new completion of the link and repeats the prologue requests.
    m_model->MAPI_setOnline(m_model->MAPI_online() & ~2u);
    notifyOnline();
}

// The state is read when the signal goes out, not when the call is posted, so a delayed call
// reports the current state. Only 3 gives true; 1 or 2 alone gives false. Directly connected slots
// run with the model locked and must not wait for a thread that needs that lock.
void PluvoIMemAPIQObject::notifyOnline()
{
    if (!m_model)
        return;
    ModelLock lock(m_model);
    if (NS_Utilities::mainThreadRunning())
        emit onlineChanged((m_model->MAPI_online() & 3) == 3);
    else
        postToCompanion(this, [](PluvoIMemAPIQObject& c) { c.notifyOnline(); });
}

void PluvoIMemAPIQObject::notifyFrequentService()
{
    if (!m_model)
        return;
    ModelLock lock(m_model);
    if (NS_Utilities::mainThreadRunning())
        emit frequentServiceEvent();
    else
        postToCompanion(this, [](PluvoIMemAPIQObject& c) { c.notifyFrequentService(); });
}

// Unlike notifyOnline(), reads nothing from the model and takes no lock of its own.
void PluvoIMemAPIQObject::notifyStartSynchronize()
{
    if (NS_Utilities::mainThreadRunning())
        emit startSynchronize();
    else
        postToCompanion(this, [](PluvoIMemAPIQObject& c) { c.notifyStartSynchronize(); });
}

void PluvoIMemAPIQObject::notifySynchronized()
{
    if (NS_Utilities::mainThreadRunning())
        emit synchronized();
    else
        postToCompanion(this, [](PluvoIMemAPIQObject& c) { c.notifySynchronized(); });
}

void PluvoIMemAPIQObject::notifyLibAttrChanged(int libKind, int libIndex, int channel)
{
    if (NS_Utilities::mainThreadRunning())
        emit libAttrChanged(libKind, libIndex, channel);
    else
        postToCompanion(this,
            [=](PluvoIMemAPIQObject& c) { c.notifyLibAttrChanged(libKind, libIndex, channel); });
}

void PluvoIMemAPIQObject::notifyLibRecalled(int libKind, int libIndex, int channel)
{
    if (NS_Utilities::mainThreadRunning())
        emit libRecalled(libKind, libIndex, channel);
    else
        postToCompanion(
            this, [=](PluvoIMemAPIQObject& c) { c.notifyLibRecalled(libKind, libIndex, channel); });
}

bool PluvoIMemAPIQObject::eventFilter(QObject* watched, QEvent* event)
{
    // False lets the event go on to its widget, so without a model no input is swallowed.
    return m_model ? m_model->modelEventFilter(watched, event) : false;
}

void PluvoIMemAPIQObject::toggleBlinkOnOffState()
{
    if (m_model)
        m_model->toggleBlinkState();
}

void PluvoIMemAPIQObject::doKillUndo(int)
{
    if (m_model)
        m_model->MAPI_flushUndoBuffers();
}

void PluvoIMemAPIQObject::doFrequencyChangedNotifications(int)
{
    if (m_model)
        m_model->MAPI_forceRecursiveUpdate(nullptr);
}

void PluvoIMemAPIQObject::doModelNameChange(int)
{
    if (m_model)
        m_model->modelNameChanged();
}

void PluvoIMemAPIQObject::doUpdateModel()
{
    if (m_model)
        m_model->updateWindowsForModel();
}

void PluvoIMemAPIQObject::doReleaseSelf()
{
    if (m_model)
        m_model->Release();
}

void PluvoIMemAPIQObject::startSelectiveBulkReception()
{
    if (m_model)
        m_model->startSelectiveBulkReception();
}

// The model's MAPI_setOnline() posts this when entries were held back while the link was
// incomplete, so the countdown starts on the GUI thread.
void PluvoIMemAPIQObject::scheduleSelectiveBulkReception()
{
    if (m_model)
        m_model->scheduleSelectiveBulkReception();
}

// The session document comes with the document code; until then it has nothing to write.
QString PluvoIMemAPIQObject::DSL_documentTitle() const
{
    return QStringLiteral("ZT4R Editor");
}

void PluvoIMemAPIQObject::DSL_newDocument() { }

LONG PluvoIMemAPIQObject::DSL_writeDocument(QDataStream&, int)
{
    return E_NOTIMPL;
}

LONG PluvoIMemAPIQObject::DSL_readDocument(QDataStream&, int)
{
    return E_NOTIMPL;
}

void PluvoIMemAPIQObject::DSL_beforeLoad(int) { }

void PluvoIMemAPIQObject::DSL_setDocumentName(const QString& name)
{
    // Only stored here; DSL_documentTitle() goes on returning its fixed text.
    m_documentName = name;
}

QString PluvoIMemAPIQObject::DSL_applicationName() const
{
    return QStringLiteral("ZT4R Editor");
}
