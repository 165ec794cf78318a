// The synchronisation run: its phases, request lists, checks, the fast-sync negotiation, its
// progress (coalesced reports to the GUI thread) and cancellation.
#include "TTotalRecallTask.h"

#include "ConsoleLog.h"
#include "ConsoleReplyWaiters.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "IClientServices.h"
#include "IFastSyncCodec.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "ThreadUtilities.h"
#include "hostapi/IMPClientProgressHandler.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"
#include "win/threadsan.h"

#include <QCoreApplication>

#include <utility>

using namespace ConsoleSysEx;

namespace {

constexpr short kAll = PluvoIMemAPI::kAllOfThem;
// A bit set under one of these masks makes runPhases give up a full run, with kPowerUp or
// kExternalLoad; a selective run does not look at them.
constexpr unsigned kStartupSyncMask = 0xFFF; // the console is still powering up
constexpr unsigned kLoadingMask = 0x7FFFFF; // the console loads data from outside

// Rule processing of the model's current client: switched, and what it was.
bool switchRuleProcessing(PluvoIMemAPI* model, bool on)
{
    ModelLock lock(model);
    PluvoCMixerMemory* memory = model->mixerMemory();
    CElement* element = memory ? memory->GetElement(kSetupPreference) : nullptr;
    if (!element)
        return on;
    const bool was = element->IsRuleProcessingOn();
    element->SetRuleProcessing(on, false);
    return was;
}

// Success and an abort end the tries; another answer, such as a timeout, is worth one more
// attempt.
bool endsTries(LONG answer)
{
    return answer == S_OK || NS_Utilities::aborted(answer);
}

} // namespace

// Four single requests, closed by the row with element -1 at which the walks stop. They are made
// at the start and, after a fast-sync negotiation, a second time.
const TTotalRecallTask::TRequestRow TTotalRecallTask::kConsoleInformation[] = {
    { kCodec, kCodecType, 0 },
    { kCodec, kCodecActive, 0 },
    { kConsoleInfo, kStartupSyncStatus, 0 },
    { kConsoleInfo, kLoadingStatus, 0 },
    { -1, 0, 0 },
};

// A full run receives these rows from the console before the blocks, whether it then sends or
// receives.
const TTotalRecallTask::TRequestRow TTotalRecallTask::kPrologue[] = {
    { kSetupPreference, kPreference, kAll },
    { kSetupPreferenceByte, kPreference, kAll },
    { kSetupPasteFilterOut, kAll, kAll },
    { kSetupBrightnessBank, kBrightnessBank, 0 },
    { kSetupBrightness, kLCDBrightness, kAll },
    { kSetupBrightness, kPanelBrightness, kAll },
    { kSetupBrightness, kLampBrightness, kAll },
    { kBackupEffect, kEffectPlayFlag, kAll },
    { kBackupEffect, kEffectRecFlag, kAll },
    { kBackupEffect, kEffectRecTimer, kAll },
    { kBackupEffect, kEffectGRSelect, kAll },
    { kBackupEffect, kEffectMidiClkFlag, kAll },
    { kBackupOperationLock, kAll, 0 },
    { kSetupCue, kAll, 0 },
    { kSetupCueInput, kCueOn, kAll },
    { kSetupCueMix, kCueOn, kAll },
    { kSetupCueMatrix, kCueOn, kAll },
    { kSetupCueStereo, kCueOn, kAll },
    { kSetupCueDCA, kCueOn, kAll },
    { kSetupCueKeyIn, kCueOn, kAll },
    { kSetupCueEffect, kCueOn, kAll },
    { kSetupCueExternal, kCueOn, kAll },
    { kSetupCueStack, kCueStack, kAll },
    { kSetupCueStackInput, kCueOn, kAll },
    { kSetupCueStackMix, kCueOn, kAll },
    { kSetupCueStackMatrix, kCueOn, kAll },
    { kSetupCueStackStereo, kCueOn, kAll },
    { kSetupCueStackDCA, kCueOn, kAll },
    { kSetupTarvikPort, kMIDITarvikTerminal, 0 },
    { kSetupTarvikPort, kMIDITarvikPortNum, 0 },
    { kSetupTarvikPort, kMIDITarvikID, 0 },
    { kSetupMIDIRx, kMIDIRxTerminal, 0 },
    { kSetupMIDIRx, kMIDIRxPortNum, 0 },
    { kSetupMIDIRx, kMIDIRxMidiCh, 0 },
    { kSetupMIDITx, kMIDITxTerminal, 0 },
    { kSetupMIDITx, kMIDITxPortNum, 0 },
    { kSetupMIDITx, kMIDITxMidiCh, 0 },
    { kSetupMIDIThruPort, kMIDIThruTerminal, kAll },
    { kSetupMIDIThruPort, kMIDIThruPortNum, kAll },
    { kSetupRemote, kSetupRemoteTerminal, kAll },
    { kSetupRemote, kSetupRemotePortNum, kAll },
    { kSetupMachineConfig, kMachineConfigType, kAll },
    { kSetupMachineConfig, kMachineConfigID, kAll },
    { kSetupMachineConfig, kMachineConfigMaxTrack, kAll },
    { kSetupMachineConfig, kMachineConfigTransport, kAll },
    { kSetupMachineConfig, kMachineConfigChase, kAll },
    { kSetupMachineConfig, kMachineConfigPortTerminal, kAll },
    { kSetupMachineConfig, kMachineConfigPortPortNum, kAll },
    { -1, 0, 0 },
};

// A full run handles these rows last, after the blocks, and unlike the prologue it sends them when
// the run sends.
const TTotalRecallTask::TRequestRow TTotalRecallTask::kEpilogue[] = {
    { kBackupLibraryTitle, kTitle1, kAll },
    { kBackupLibraryTitle, kTitle2, kAll },
    { kBackupLibraryTitle, kTitle3, kAll },
    { kBackupLibraryTitle, kTitle4, kAll },
    { kBackupLibrary, kAll, kAll },
    { kBackupEffect, kEffectVUType, kAll },
    { kBackupEffect, kEffectVUAdjust, kAll },
    { kBackupKeySelect, kKeySelectSelCh, 0 },
    { kBackupKeySelect, kKeySelectIn, 0 },
    { kBackupKeySelect, kKeySelectOut, 0 },
    { kBackupKeySelect, kKeySelectMix, 0 },
    { kBackupKeySelect, kKeySelectMatrix, 0 },
    { kBackupKeySelect, kKeySelectStereo, 0 },
    { kBackupKeySelect, kKeySelectStereoIn1, 0 },
    { kBackupKeySelect, kKeySelectStereoIn2, 0 },
    { kBackupKeySelect, kKeySelectStereoIn3, 0 },
    { kBackupKeySelect, kKeySelectStereoIn4, 0 },
    { kBackupKeySelect, kKeySelectFxRtn1, 0 },
    { kBackupKeySelect, kKeySelectFxRtn2, 0 },
    { kBackupKeySelect, kKeySelectFxRtn3, 0 },
    { kBackupKeySelect, kKeySelectFxRtn4, 0 },
    { kBackupKeySelect, kKeySelectStereoA, 0 },
    { kBackupKeySelect, kKeySelectStereoB, 0 },
    { kBackupKeySelect, kKeySelectSelRmt1, 0 },
    { kBackupKeySelect, kKeySelectSelRmt2, 0 },
    { kBackupKeySelect, kKeySelectSelRmt3, 0 },
    { kBackupKeySelect, kKeySelectSelRmt4, 0 },
    { kBackupKeySelect, kKeySelectEff, 0 },
    { kBackupKeySelect, kKeySelectGEQ, 0 },
    { kBackupKeySelect, kKeySelectPlgIn, 0 },
    { kBackupNavigationSel, kNavigationSel, kAll },
    { -1, 0, 0 },
};

TTotalRecallTask::TTotalRecallTask(const TSelection* selection, PluvoIMemAPI* model, bool send,
    unsigned flags, IMPClientProgressHandler* handler, quint8 channel, IUnknown* owner)
    : m_model(model)
    , m_send(send)
    , m_flags(flags)
    , m_handler(handler)
    , m_channel(channel)
    , m_owner(owner)
    , m_selection(selection)
{
    // The reference is held because the owner is passed to the handler with the progress reports.
    // run() gives it back at its end, and the destructor does so for a task that did not run.
    if (m_owner)
        m_owner->AddRef();
    IClientServices* services = m_model ? m_model->MAPI_cs() : nullptr;
    if (m_model && m_owner && services) {
        const GUID event = IFastSyncCodec::notification();
        // The answer is taken as the codec itself, and the task releases it when done. Without an
        // owner no add-on is asked.
        m_codec = reinterpret_cast<IFastSyncCodec*>(services->UI_notifyAddOns(&event));
    }
}

TTotalRecallTask::~TTotalRecallTask()
{
    if (m_codec)
        m_codec->Release();
    if (m_owner)
        m_owner->Release();
}

// ---- State -------------------------------------------------------------------------------

void TTotalRecallTask::cancel(LONG code)
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return; // the run has its result: a cancel after its end changes nothing
    m_cancelled = true;
    m_result = code;
}

bool TTotalRecallTask::isCancelled() const
{
    return locked(m_cancelled);
}

LONG TTotalRecallTask::result() const
{
    return locked(m_result);
}

void TTotalRecallTask::storeResult(LONG code)
{
    std::lock_guard lock(m_mutex);
    if (!m_cancelled) // a cancel's code stays whatever the phase answered afterwards
        m_result = code;
}

bool TTotalRecallTask::fastModeOn() const
{
    return m_model && m_model->MAPI_getValue(kCodec, kCodecActive, 0, 0, nullptr) != 0;
}

void TTotalRecallTask::setCodecActive(int value)
{
    // The model's copy and the console are set one after the other: fastModeOn reads the copy, so
    // leaving it out would mislabel the progress text.
    m_model->MAPI_setValue(
        kCodec, kCodecActive, 0, value, m_model->MAPI_allChangeMarks(nullptr), 0);
    m_model->MAPI_sendParameterChange(kCodec, kCodecActive, 0, value);
}

void TTotalRecallTask::dropFastMode(bool* dropped)
{
    if (*dropped)
        return;
    *dropped = true;
    setCodecActive(0);
}

// ---- Progress ------------------------------------------------------------------------------

QString TTotalRecallTask::progressText() const
{
    return locked(m_progressText);
}

void TTotalRecallTask::setProgressText(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_progressText = text;
}

void TTotalRecallTask::step(int n, const QString* text, bool post)
{
    advance(n, false, text, post);
}

void TTotalRecallTask::finishProgress(const QString* text, bool post)
{
    advance(0, true, text, post);
}

QString TTotalRecallTask::retryText(const QString& text, int attempt)
{
    return text + QStringLiteral(" [retry #%1]").arg(attempt);
}

void TTotalRecallTask::reportRetry(const QString& text, int attempt)
{
    const QString retry = retryText(text, attempt);
    // A count of 0 changes the text alone: the request was counted before its first attempt, and
    // the total has no room for retries.
    step(0, &retry, true);
}

void TTotalRecallTask::advance(int n, bool finish, const QString* text, bool post)
{
    {
        std::lock_guard lock(m_mutex);
        if (finish) {
            // A successful run ends at the full count even when steps were left out, such as the
            // second read of the console information without fast sync. A failed one keeps the
            // count it reached.
            if (m_result == 0)
                m_done = m_total;
        } else {
            if (m_result != 0 || m_cancelled)
                return; // a failed run counts no more steps
            m_done += n;
        }
        if (text)
            m_progressText = *text;
        m_reportText = m_progressText;
        // Five steps before the GUI thread gets round to it raise m_pendingReports to 5 but post
        // one event; reportNow sets it back to 0. Without a dispatcher the count still rises, and
        // detachHandler delivers the report.
        if (post) {
            // One report pending at most: it carries the newest text and counts when it runs.
            if (m_pendingReports++ > 0 || !CAppServer::s_marshallDispatcher)
                return;
            ZT4R_HAPPENS_BEFORE(this);
            QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
                new TMarshallEvent(this, &TTotalRecallTask::reportProgress));
            return;
        }
    }
    reportNow();
}

void TTotalRecallTask::reportProgress(QObject* object)
{
    auto* task = qobject_cast<TTotalRecallTask*>(object);
    if (!task)
        return;
    ZT4R_HAPPENS_AFTER(task);
    task->reportNow();
}

void TTotalRecallTask::reportNow()
{
    // Read before the task's lock: the model's lock is never taken inside it.
    const bool fast = fastModeOn();
    // The handler is called outside the task's lock, so that it may use the model while a
    // packet arriving under the model's lock counts its step; one delivery at a time.
    std::lock_guard delivery(m_delivery);
    IMPClientProgressHandler* handler;
    void* owner;
    QString text;
    int done, total;
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the handler is called, so a step counted during that call posts a new
        // report instead of being lost.
        m_pendingReports = 0;
        if (!m_handler || m_cancelled)
            return;
        handler = m_handler;
        owner = m_owner;
        text = fast ? QStringLiteral("%1 via Fast Sync").arg(m_reportText) : m_reportText;
        done = m_done;
        total = m_total;
    }
    // Called with m_delivery held and m_mutex free. The text is a local copy, so the pointer is
    // good for the length of the call and the handler has to copy what it keeps.
    handler->progress(owner, done, total, reinterpret_cast<const OLECHAR*>(text.utf16()));
}

// Once this returns the handler is not called again. A report still waiting is delivered here
// first, and taking m_delivery waits for a call in progress. Where both locks are held, m_delivery
// is taken before m_mutex; the other way round could deadlock.
void TTotalRecallTask::detachHandler()
{
    bool pending;
    {
        std::lock_guard lock(m_mutex);
        pending = m_pendingReports > 0;
    }
    if (pending)
        reportNow();
    std::lock_guard delivery(m_delivery);
    std::lock_guard lock(m_mutex);
    m_handler = nullptr;
}

void TTotalRecallTask::releaseWaiters()
{
    // run() has no event loop, so waiters left to deferred deletion would pile up until the thread
    // ends. Posted events belong to a thread, hence the test that this is the task's own.
    if (QThread::currentThread() == this)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- Request lists ---------------------------------------------------------------------------

namespace {

// The parameters and channels one row covers; element 218 carries four channels more than
// it shows.
void rowSpan(
    PluvoIMemAPI* model, const PluvoIMemAPI::TRequestRow& row, int* parameters, int* channels)
{
    *parameters = row.parameter == kAll ? model->MAPI_parameterCount(row.element, nullptr) : 1;
    *channels = 1;
    if (row.channel == kAll) {
        *channels = model->MAPI_channelCount(row.element, nullptr);
        if (row.element == kSetupCueInput)
            *channels += 4;
    }
}

// Calls visit(element, parameter, channel) for every request of the list while it answers
// true.
template <typename Visit>
void forEachRequest(PluvoIMemAPI* model, const PluvoIMemAPI::TRequestRow* list, Visit visit)
{
    // The channel runs fastest: parameter 0 for all its channels, then parameter 1. A null list
    // and a count of 0 or less yield no calls, and the first false answer ends the whole list, not
    // just the row.
    for (const PluvoIMemAPI::TRequestRow* row = list; row && row->element >= 0; ++row) {
        int parameters, channels;
        rowSpan(model, *row, &parameters, &channels);
        for (int p = 0; p < parameters; ++p) {
            const short parameter = row->parameter == kAll ? short(p) : row->parameter;
            for (int c = 0; c < channels; ++c) {
                const short channel = row->channel == kAll ? short(c) : row->channel;
                if (!visit(row->element, parameter, channel))
                    return;
            }
        }
    }
}

} // namespace

int TTotalRecallTask::countRequests(const TRequestRow* list) const
{
    int n = 0;
    for (const TRequestRow* row = list; row && row->element >= 0; ++row) {
        int parameters, channels;
        rowSpan(m_model, *row, &parameters, &channels);
        // Held at 0 so that the count matches the walk: two counts of -1 would multiply to 1
        // although forEachRequest makes no call for them.
        n += qMax(parameters, 0) * qMax(channels, 0);
    }
    return n;
}

int TTotalRecallTask::receiveParameterList(
    int timeoutMs, const QString& text, const TRequestRow* list, LONG* result, bool countOnly)
{
    *result = 0;
    const int n = countRequests(list);
    if (countOnly || !m_model || !list)
        return n;
    forEachRequest(m_model, list, [&](short element, short parameter, short channel) {
        // Ends the list without setting an error, so a caller sees 0 here and has to ask
        // isCancelled() as well.
        if (isCancelled())
            return false;
        uint8_t message[kParameterRequestLength];
        const int length = buildParameterRequest(
            message, sizeof message, m_channel, element, parameter, channel);
        const QString remembered = text.arg(element).arg(parameter).arg(channel);
        step(1, &remembered, true);
        // Success and an abort leave the loop early. After the last failed try *result keeps the
        // failure and the visit answers false, so the remaining requests of the list are not sent.
        for (int attempt = 0; attempt < kTries; ++attempt) {
            // Nothing more leaves once the run is cancelled.
            if (isCancelled()) {
                *result = E_ABORT;
                break;
            }
            if (attempt > 0)
                reportRetry(remembered, attempt);
            *result = m_model->awaitReply(
                [&] { return new TParmResponseHandler(*m_model, element, parameter, channel); },
                message, length, timeoutMs);
            releaseWaiters();
            if (endsTries(*result))
                break;
        }
        return *result == 0;
    });
    return n;
}

int TTotalRecallTask::sendParameterList(
    const QString& text, const TRequestRow* list, LONG* result, bool countOnly)
{
    *result = 0;
    const int n = countRequests(list);
    if (countOnly || !m_model || !list)
        return n;
    forEachRequest(m_model, list, [&](short element, short parameter, short channel) {
        if (isCancelled())
            return false;
        const int value = m_model->MAPI_getValue(element, parameter, channel, 0, nullptr);
        m_model->MAPI_sendParameterChange(element, parameter, channel, value);
        const QString progress = text.arg(element).arg(parameter).arg(channel + 1);
        step(1, &progress, true);
        return true;
    });
    return n;
}

// ---- The run ---------------------------------------------------------------------------------

void TTotalRecallTask::run()
{
    {
        std::lock_guard lock(m_mutex);
        // A cancel may come before the thread starts; its code is kept and the phases are then
        // skipped.
        if (!m_cancelled)
            m_result = 0;
        m_bulkResult = 0;
        m_total = 1;
        m_done = 0;
    }
    m_started.start();
    bool fastOK = false;
    LONG result = 0;
    if (m_model && !isCancelled())
        runPhases(&result, &fastOK);
    storeResult(result);

    // runPhases sets fastOK once it negotiates, so the codec is switched off again on the failed
    // and cancelled ways out too.
    if (fastOK)
        setCodecActive(0);
    LONG final;
    bool cancelled;
    {
        std::lock_guard lock(m_mutex);
        // A bulk failure does not stop runPhases; it becomes the result now, unless a phase failed
        // or the run was cancelled.
        if (!m_cancelled && m_result == 0)
            m_result = m_bulkResult;
        final = m_result;
        cancelled = m_cancelled;
        // Set under the lock that reads the final code, so a later cancel() finds the run finished
        // and cannot change a result about to be reported.
        m_finished = true;
    }
    if (!cancelled) {
        QString text = QStringLiteral("Operation succeded");
        if (final != 0) {
            QString reason;
            m_model->MAPI_translateErrorCode(final, &reason);
            text = QStringLiteral("Failure [%1]").arg(reason);
        }
        setProgressText(text);
        IMPClientProgressHandler* handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_handler;
        }
        if (handler) {
            // Whole seconds, cut off: 12900 ms reads as 12 secs. The text is stored first, since
            // finishProgress is given none and reports the stored one.
            setProgressText(
                QStringLiteral("%1 [%2 secs]").arg(text).arg(m_started.elapsed() / 1000));
            finishProgress(nullptr, true);
            if (final != 0) {
                // The handler is read again under m_delivery, as it may have been detached or the
                // run cancelled since it was first read; detachHandler cannot return while
                // status() runs.
                std::lock_guard delivery(m_delivery);
                if (IMPClientProgressHandler* now
                    = locked(m_cancelled) ? nullptr : locked(m_handler))
                    now->status(nullptr, final);
            }
        }
    }
    qCDebug(lcConsole) << "synchronisation ended with" << final << (cancelled ? "(cancelled)" : "");

    // Given back once no report can be using them.
    IUnknown* owner;
    IFastSyncCodec* codec;
    {
        // Waiting for m_delivery lets a report in progress finish with the owner. The fields are
        // emptied so that the destructor does not release them a second time, and Release runs
        // after both locks are gone.
        std::lock_guard delivery(m_delivery);
        std::lock_guard lock(m_mutex);
        owner = std::exchange(m_owner, nullptr);
        codec = std::exchange(m_codec, nullptr);
    }
    if (owner)
        owner->Release();
    if (codec)
        codec->Release();
}

void TTotalRecallTask::runPhases(LONG* result, bool* fastOK)
{
    const bool fast = m_codec && (m_flags & kAllowFastSync);
    LONG bulk = 0;
    LONG r = 0;

    // The steps of the whole run, fixed before anything travels.
    int total = 1 + 2 * countRequests(kConsoleInformation);
    if (!selective())
        total += countRequests(PluvoIMemAPI::initialPrologue()) + countRequests(kPrologue)
            + countRequests(kEpilogue);
    // With true as the last argument the blocks are counted, not moved. A selective run starts at
    // 1 + 2 * 4 = 9 steps, for two rounds of four console information requests, and adds its
    // blocks. A failure here ends the run before anything is sent.
    total += transferBlocks(&bulk, m_send, &r, true);
    {
        std::lock_guard lock(m_mutex);
        m_total = total;
    }
    if (r != 0) {
        *result = r;
        return;
    }

    // Console information: a console that does not give it is no obstacle.
    receiveParameterList(ConsoleTimeouts::ms(ConsoleTimeouts::kConsoleInformation),
        QStringLiteral("Receiving Console Information...[%1:%2:%3]"), kConsoleInformation, &r,
        false);
    // Remembered because r is used again. A failure here rules out the fast-sync negotiation but
    // not the run.
    const bool informed = r == 0;
    if (isCancelled())
        return;

    if (!selective()) {
        // Both values come from the model as the requests above left it. Bits outside the masks
        // are ignored: a startup status of 0x1000 passes, while 0x001 ends the run with kPowerUp.
        const unsigned startup
            = unsigned(m_model->MAPI_getValue(kConsoleInfo, kStartupSyncStatus, 0, 0, nullptr));
        const unsigned loading
            = unsigned(m_model->MAPI_getValue(kConsoleInfo, kLoadingStatus, 0, 0, nullptr));
        if (startup & kStartupSyncMask) {
            *result = kPowerUp;
            return;
        }
        if (loading & kLoadingMask) {
            *result = kExternalLoad;
            return;
        }
    }

    // The fast transfer: used only when the console names the codec the add-on gave.
    if (!fast) {
        setCodecActive(0);
    } else if (informed) {
        *fastOK = true;
        const unsigned console
            = unsigned(m_model->MAPI_getValue(kCodec, kCodecType, 0, 0, nullptr));
        unsigned local = IFastSyncCodec::kNoCodec;
        // A codec that cannot name its type counts as none, and none does not match even if the
        // console reports kNoCodec too. Console 3 and local 3, neither being kNoCodec, give 1; two
        // different types give 0.
        if (m_codec->codecType(&local) != 0)
            local = IFastSyncCodec::kNoCodec;
        setCodecActive(console == local && local != IFastSyncCodec::kNoCodec ? 1 : 0);
        // Gives the console time to take the switch before it is read back. fastOK stays set even
        // when the value sent was 0, so run() switches the codec off once more at the end.
        QThread::msleep(ConsoleTimeouts::ms(ConsoleTimeouts::kFastSyncSettle));
        // What the console took is read back; a failed read is no obstacle.
        receiveParameterList(ConsoleTimeouts::ms(ConsoleTimeouts::kConsoleInformation),
            QStringLiteral("Verifying Console Information...[%1:%2:%3]"), kConsoleInformation, &r,
            false);
    }
    r = 0;
    if (isCancelled())
        return;

    if (!selective()) {
        receivePrologue(&r);
        if (r != 0) {
            *result = r;
            return;
        }
    }

    // Two results come back: r stops the run here, while bulk is kept aside in m_bulkResult, so
    // the epilogue still travels and run() reports the failure at the end.
    transferBlocks(&bulk, m_send, &r, false);
    {
        std::lock_guard lock(m_mutex);
        m_bulkResult = bulk;
    }
    if (r != 0 || isCancelled()) {
        *result = r;
        return;
    }

    if (!selective()) {
        const int timeout = ConsoleTimeouts::ms(ConsoleTimeouts::kLibraryReply);
        if (m_send)
            sendParameterList(
                QStringLiteral("Sending Epilogue...[%1:%2:%3]"), kEpilogue, &r, false);
        else
            receiveParameterList(
                timeout, QStringLiteral("Receiving Epilogue...[%1:%2:%3]"), kEpilogue, &r, false);
    }
    *result = r;
}

void TTotalRecallTask::receivePrologue(LONG* result)
{
    const int timeout = ConsoleTimeouts::ms(ConsoleTimeouts::kLibraryReply);
    receiveParameterList(timeout, QStringLiteral("Receiving intial Prologue...[%1:%2:%3]"),
        PluvoIMemAPI::initialPrologue(), result, false);
    if (*result != 0 || isCancelled())
        return;
    // Checked after the initial prologue has arrived and before a block is sent, so on a mismatch
    // a sending run writes no blocks to the console. A receiving run is not held to it.
    if (m_send && !m_model->MAPI_passwordsMatch(nullptr)) {
        *result = kAdminPassword;
        return;
    }
    // The prologue's values arrive without the rules, as the console holds them.
    const bool rules = switchRuleProcessing(m_model, false);
    receiveParameterList(
        timeout, QStringLiteral("Receiving Prologue...[%1:%2:%3]"), kPrologue, result, false);
    // Runs after a failed or cancelled list too, and puts back the state that was found, so a
    // client that had rule processing off keeps it off.
    switchRuleProcessing(m_model, rules);
}
