/*
 * Carries calls that arrive on host threads over to the GUI thread. A post function makes a record
 * of the arguments, postCall queues it for the dispatcher, and on the GUI thread the record's
 * static call goes through runCall, which claims the record, calls the target and stores the
 * result. waitDone returns at once or waits, and either way schedules the deletion, so posters do
 * not delete records themselves. An atomic state decides between a call that starts and a poster
 * that gives up.
 */
#include "TSimpleMarshaller.h"

#include "CompIPersistStream.h"
#include "CompIPropertyPage.h"

#include "ThreadUtilities.h"
#include "qtoptserver/CAppServer.h"
#include "win/threadsan.h"

#include <QCoreApplication>
#include <QElapsedTimer>

TSimpleMarshaller::TSimpleMarshaller(IUnknown* target, bool holdReference)
    : m_target(target)
    , m_holdsReference(holdReference)
{
    if (m_holdsReference && m_target)
        m_target->AddRef();
}

TSimpleMarshaller::~TSimpleMarshaller()
{
    ZT4R_HAPPENS_AFTER(this); // the deferred deletion came through Qt's event queue
    m_done.fetch_add(1, std::memory_order_acq_rel);
    if (m_holdsReference && m_target) {
        IUnknown* target = m_target;
        m_target = nullptr;
        target->Release();
    }
}

void TSimpleMarshaller::postCall(TMarshallEvent::Callback0 callback)
{
    // The event moves a carrier made on a host thread to the GUI thread, where its deferred
    // deletion can run.
    QCoreApplication::postEvent(
        CAppServer::s_marshallDispatcher, new TMarshallEvent(this, callback));
}

void TSimpleMarshaller::waitDone(bool detach, int limitMs)
{
    // With mainThreadRunning() false the whole limit could pass with nobody to make the call, so
    // the wait is skipped.
    if (!detach && !NS_Utilities::mainThreadRunning()) {
        QElapsedTimer clock;
        clock.start();
        while (doneCount() == 0) {
            NS_Utilities::milisecondDelay(kWaitPollMs);
            if (clock.elapsed() > limitMs) {
                // Too late: a call that has not begun yet must not run any more.
                int expected = Pending;
                // The exchange succeeds only from Pending; a call that is already Running or
                // Finished keeps its state.
                m_state.compare_exchange_strong(expected, Abandoned);
                break;
            }
        }
    }
    ZT4R_HAPPENS_BEFORE(this);
    // This must be the poster's last touch of the carrier: from here on the GUI thread may delete
    // it at any moment.
    deleteLater();
}

bool TSimpleMarshaller::beginCall()
{
    // Only one of this exchange and the one in waitDone can succeed, and a record that has run
    // once cannot be claimed again.
    int expected = Pending;
    return m_state.compare_exchange_strong(expected, Running);
}

void TSimpleMarshaller::endCall(HRESULT result)
{
    // The result is stored before the count goes up, so a poster that sees doneCount() non-zero
    // also reads the finished result.
    m_result.store(result, std::memory_order_release);
    m_state.store(Finished, std::memory_order_release);
    m_done.fetch_add(1, std::memory_order_acq_rel);
}

// ---- the five records

IPropertyPage_Activate_params::IPropertyPage_Activate_params(
    IUnknown* page, HWND parent, const RECT& rect)
    : TSimpleMarshaller(page, true)
    , m_parent(parent)
    , m_rect(rect)
{
}

void IPropertyPage_Activate_params::post(IUnknown* page, HWND parent, const RECT& rect)
{
    // The record keeps its own copy of the rectangle, as the caller's may be gone by the time the
    // page is activated.
    postDetached<IPropertyPage_Activate_params>(page, parent, rect);
}

void IPropertyPage_Activate_params::call(QObject* object)
{
    runCall<IPropertyPage_Activate_params, IPropertyPage>(
        object, [](IPropertyPage_Activate_params& record, IPropertyPage& page) {
            return page.Activate(record.m_parent, &record.m_rect, FALSE);
        });
}

IPropertyPage_Show_params::IPropertyPage_Show_params(IUnknown* page, UINT command)
    : TSimpleMarshaller(page, true)
    , m_command(command)
{
}

void IPropertyPage_Show_params::post(IUnknown* page, UINT command)
{
    postDetached<IPropertyPage_Show_params>(page, command);
}

void IPropertyPage_Show_params::call(QObject* object)
{
    runCall<IPropertyPage_Show_params, IPropertyPage>(
        object, [](IPropertyPage_Show_params& record, IPropertyPage& page) {
            return page.Show(record.m_command);
        });
}

IPropertyPage_Move_params::IPropertyPage_Move_params(IUnknown* page, const RECT& rect)
    : TSimpleMarshaller(page, true)
    , m_rect(rect)
{
}

void IPropertyPage_Move_params::post(IUnknown* page, const RECT& rect)
{
    postDetached<IPropertyPage_Move_params>(page, rect);
}

void IPropertyPage_Move_params::call(QObject* object)
{
    runCall<IPropertyPage_Move_params, IPropertyPage>(
        object, [](IPropertyPage_Move_params& record, IPropertyPage& page) {
            return page.Move(&record.m_rect);
        });
}

IPropertyPage_removeUI_params::IPropertyPage_removeUI_params(IUnknown* page)
    : TSimpleMarshaller(page, false)
{
}

void IPropertyPage_removeUI_params::postAndWait(IUnknown* page, int limitMs)
{
    // Not for use on the GUI thread: waitDone handles no events, so the removal could not start
    // before the limit ran out.
    auto* record = new IPropertyPage_removeUI_params(page);
    record->postCall(&IPropertyPage_removeUI_params::call);
    CAppServer::wakeUpGuiThread();
    record->waitDone(false, limitMs);
}

void IPropertyPage_removeUI_params::call(QObject* object)
{
    // Any other target gets no removal, and the waiting poster is still let go.
    runCall<IPropertyPage_removeUI_params, CompIPropertyPage>(
        object, [](IPropertyPage_removeUI_params&, CompIPropertyPage& page) {
            // removeUI is not part of IPropertyPage, which is why the target is asked for as
            // CompIPropertyPage.
            page.removeUI();
            return S_OK;
        });
}

IPersistStream_Load_params::IPersistStream_Load_params(IUnknown* persist, IStream* stream)
    : TSimpleMarshaller(persist, true)
    , m_stream(stream)
{
    // Counted like the target, because the host may let go of the stream as soon as post has
    // returned.
    if (m_stream)
        m_stream->AddRef();
}

IPersistStream_Load_params::~IPersistStream_Load_params()
{
    // Only when the load never ran, as when the application ends first.
    if (IStream* stream = m_stream) {
        m_stream = nullptr;
        stream->Release();
    }
}

void IPersistStream_Load_params::post(IUnknown* persist, IStream* stream)
{
    postDetached<IPersistStream_Load_params>(persist, stream);
}

void IPersistStream_Load_params::call(QObject* object)
{
    runCall<IPersistStream_Load_params, IPersistStream>(
        object, [](IPersistStream_Load_params& record, IPersistStream& persist) {
            // The poster returned S_OK long ago: a failure can only be told.
            const HRESULT result = persist.Load(record.m_stream);
            if (result != S_OK)
                CompIPersistStream::reportCarriedLoadFailure(result);
            // The stream is given back as soon as the load is over, failed or not, and the member
            // is cleared so that the destructor does not release it again.
            if (IStream* stream = record.m_stream) {
                record.m_stream = nullptr;
                stream->Release();
            }
            return result;
        });
}
