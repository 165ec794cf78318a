#include "TResponseHandler.h"

#include "IMemAPI.h"
#include "MemAPILog.h"

#include <chrono>

TResponseHandler::TResponseHandler(IMemAPI& model)
    : m_model(model)
{
    m_model.MAPI_setResponseHandler(this);
}

TResponseHandler::~TResponseHandler()
{
    // A handler that never waited is still the model's pending one.
    if (!m_waited)
        m_model.MAPI_setResponseHandler(nullptr);
}

LONG TResponseHandler::wait(const void* message, int length, int timeoutMs)
{
    if (m_waited)
        return E_UNEXPECTED;
    m_waited = true;

    // The request goes out without the handler's mutex: the model's lock, which sending takes,
    // is the outer one, and the thread delivering the reply holds it when it calls msgReceived.
    // A caller holding that lock would wait in vain: it is refused like a failed send.
    LONG status = S_OK;
    const auto* base = dynamic_cast<const StdIMemAPI*>(&m_model);
    if (base && base->lockedByCurrentThread()) {
        qCWarning(lcMemAPI) << "a reply waiter was called with the model lock held, under which"
                            << "its reply comes; nothing sent";
        status = E_UNEXPECTED;
    } else if (length > 0) {
        status = m_model.MAPI_writeMIDI(message, length);
    }

    LONG answer;
    {
        std::unique_lock lock(m_mutex);
        if (status == S_OK) {
            const auto deadline
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(timeoutMs, 0));
            m_condition.wait_until(lock, deadline, [this] { return m_replied; });
            status = m_replied ? S_OK : kTimedOut;
        }
        answer = m_result != 0 ? m_result : status;
    }

    m_model.MAPI_setResponseHandler(nullptr);
    deleteLater();
    if (answer == kTimedOut)
        qCDebug(lcMemAPI) << "reply waiter timed out after" << timeoutMs << "ms";
    return answer;
}

void TResponseHandler::match(short, short, short) { }

void TResponseHandler::match(const quint8*, int) { }

void TResponseHandler::msgReceived(LONG result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
    m_replied = true;
    // Woken under the mutex, so the waiter cannot return and be deleted in between.
    m_condition.notify_all();
}
