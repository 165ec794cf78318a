/*
 * Serves console models to the component under test and records what is done to them.
 * MemAPI_Factory hands out one shared, counted factory, whose QueryInterface creates a new model
 * for each accepted request. A model keeps its session document and the recalls it was asked for
 * behind its own mutex, so tests can read them from another thread. Releases and window control
 * registrations go to a process-wide log with a separate lock, which outlives the models and the
 * factory.
 */
#include "ConsoleModelDouble.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "ThreadUtilities.h"

#include <QDataStream>
#include <QIODevice>

namespace {

std::mutex s_logLock;
QStringList s_log;

// The process-wide factory: created on the first call, one more reference on every later one.
class FactoryDouble final : public IUnknown {
public:
    // Answers for IID_IMemAPI alone, not even for IUnknown. The new model starts with a count of
    // 1, and that reference passes to the caller.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_NOINTERFACE;
        *out = nullptr;
        if (iid != IID_IMemAPI)
            return E_NOINTERFACE;
        // A set refusal is returned before a model is made, with *out already null.
        if (HRESULT refusal = ConsoleFactorySettings::refusal.load())
            return refusal;
        *out = static_cast<IMemAPI*>(new ConsoleModelDouble);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override;

    std::atomic<ULONG> m_count { 1 };
};

// Held both for the lookup in MemAPI_Factory and for the final release. Without it a caller could
// add a reference to a factory whose count has just reached 0.
std::mutex s_factoryLock;
FactoryDouble* s_factory = nullptr;

ULONG FactoryDouble::Release()
{
    std::lock_guard<std::mutex> lock(s_factoryLock);
    // Kept in a local, since the member is gone after delete this.
    const ULONG count = --m_count;
    if (count == 0) {
        s_factory = nullptr;
        EventLog::add(QStringLiteral("factory released"));
        delete this;
    }
    return count;
}

} // namespace

extern "C" IUnknown* MemAPI_Factory()
{
    if (!ConsoleFactorySettings::available)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_factoryLock);
    if (s_factory)
        s_factory->AddRef();
    else
        s_factory = new FactoryDouble;
    return s_factory;
}

void EventLog::add(const QString& event)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    s_log.append(event);
}

QStringList EventLog::take()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    // Reads and empties the log under one lock, so an event added by another thread is not lost in
    // between.
    return std::exchange(s_log, {});
}

QStringList EventLog::events()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    return s_log;
}

ConsoleModelDouble::ConsoleModelDouble()
{
    // The base class has already made its own companion object. It must be replaced by a
    // DocumentDouble, because document() casts m_qself to that type unchecked.
    delete m_qself;
    m_qself = new DocumentDouble;
    document()->DSL_setDocumentDirty(true);
}

ULONG ConsoleModelDouble::AddRef()
{
    return ++m_count;
}

ULONG ConsoleModelDouble::Release()
{
    const ULONG count = --m_count;
    if (count == 0) {
        EventLog::add(NS_Utilities::mainThreadRunning()
                ? QStringLiteral("model released")
                : QStringLiteral("model released off the GUI thread"));
        delete this;
    }
    return count;
}

LONG ConsoleModelDouble::MAPI_registerWindowControl(
    const char* tag, const QUuid&, int kind, unsigned short index)
{
    EventLog::add(QStringLiteral("window control %1 %2 %3")
                      .arg(QString::fromLatin1(tag))
                      .arg(kind)
                      .arg(index));
    return S_OK;
}

void ConsoleModelDouble::setDocument(const QByteArray& body, LONG saveResult)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    m_body = body;
    m_saveResult = saveResult;
}

QByteArray ConsoleModelDouble::documentBody() const
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_body;
}

QList<QByteArray> ConsoleModelDouble::loadedDocuments() const
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_loaded;
}

// Writes tag, size and body: a body of 3 bytes makes 8 + 4 + 3 = 15 bytes before any layout.
LONG ConsoleModelDouble::MAPI_saveViaStream(QDataStream& stream)
{
    {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        // A prepared failure returns before the first byte, leaving the stream untouched.
        if (m_saveResult != S_OK)
            return m_saveResult;
        stream.writeRawData(kDocumentTag, int(sizeof kDocumentTag - 1));
        stream << quint32(m_body.size());
        stream.writeRawData(m_body.constData(), int(m_body.size()));
    }
    // The session lock is released by now: the client services may call back into the model, and
    // the mutex is not recursive.
    if (documentWithLayout && MAPI_cs()) {
        stream.setVersion(QDataStream::Qt_3_3);
        MAPI_cs()->UI_saveLayout(stream);
    }
    return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
}

LONG ConsoleModelDouble::MAPI_loadViaStream(QDataStream& stream)
{
    char tag[sizeof kDocumentTag - 1] = {};
    quint32 size = 0;
    if (stream.readRawData(tag, int(sizeof tag)) != int(sizeof tag)
        || QByteArray(tag, sizeof tag) != kDocumentTag)
        return E_FAIL;
    stream >> size;
    // The size comes from the stream, so it is checked against the bytes left before memory is
    // allocated. A size of 10 with 4 bytes left fails, and the stored body stays as it was.
    if (stream.status() != QDataStream::Ok || !stream.device()
        || size > quint64(stream.device()->bytesAvailable()))
        return E_FAIL;
    QByteArray body(qsizetype(size), Qt::Uninitialized);
    stream.readRawData(body.data(), int(size));
    {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        m_body = body;
        m_loaded.append(body);
    }
    if (documentWithLayout && MAPI_cs()) {
        MAPI_cs()->UI_closeEditor(nullptr);
        MAPI_cs()->UI_restoreEditors(false);
        // Must match the version set in MAPI_saveViaStream, or the layout would be read in another
        // format than it was written in.
        stream.setVersion(QDataStream::Qt_3_3);
        MAPI_cs()->UI_restoreLayout(stream);
    }
    // Cleared last, so a change flagged while the windows were restored does not leave the loaded
    // document dirty.
    document()->DSL_setDocumentDirty(false);
    return S_OK;
}

std::vector<ConsoleModelDouble::RecallCall> ConsoleModelDouble::recalls() const
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_recalls;
}

int ConsoleModelDouble::cancels() const
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_cancels;
}

LONG ConsoleModelDouble::MAPI_totalRecall(
    void* selection, bool send, unsigned int flags, IMPClientProgressHandler* handler, LONG*)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    // Just records the arguments: the handler is not called and the error output is not written.
    m_recalls.push_back({ selection, send, flags, handler });
    return recallResult;
}

void ConsoleModelDouble::MAPI_cancelRecall()
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    ++m_cancels;
}
