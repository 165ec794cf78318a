// CompIPersistStream: the session stream: framing, the checked writes and reads, the carried load.
#include "CompIPersistStream.h"

#include "CompIMPInitialise.h"
#include "ComponentIds.h"
#include "GenericEditorLog.h"
#include "TSimpleMarshaller.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"
#include "win/errorinfo.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr ULONG kLengthBytes = 4;
// The document is read piecewise, so that memory grows only with the bytes really read.
constexpr ULONG kReadStep = 1u << 16;
// The model's document is in the stream format of the editor's files, both ways.
constexpr QDataStream::Version kDocumentStreamVersion = QDataStream::Qt_3_3;

QString resultText(HRESULT result)
{
    // The cast to unsigned keeps a failure code, which is negative as an HRESULT, from printing
    // with a minus sign; E_FAIL reads 0x80004005.
    return QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
}

// Writes all size bytes: the stream's failure, or STG_E_WRITEFAULT for a write that it reports
// as done with fewer bytes.
HRESULT writeAll(IStream* stream, const void* data, ULONG size)
{
    ULONG written = 0;
    const HRESULT result = stream->Write(data, size, &written);
    // A success code other than S_OK, such as S_FALSE, also becomes STG_E_WRITEFAULT, so Save can
    // test for S_OK alone.
    if (result != S_OK)
        return FAILED(result) ? result : STG_E_WRITEFAULT;
    return written == size ? S_OK : STG_E_WRITEFAULT;
}

// Reads all size bytes: the stream's answer when it is not S_OK, STG_E_READFAULT for a read
// that it reports as done with fewer bytes.
HRESULT readAll(IStream* stream, void* data, ULONG size)
{
    ULONG read = 0;
    const HRESULT result = stream->Read(data, size, &read);
    if (result != S_OK)
        return result;
    return read == size ? S_OK : STG_E_READFAULT;
}

// The bytes after the stream's position; -1 when the stream cannot tell.
qint64 bytesLeft(IStream* stream)
{
    ULARGE_INTEGER position {};
    STATSTG stat {};
    // A seek by zero from the current position moves nothing and only reports where the stream
    // stands. STATFLAG_NONAME leaves out the name string, which would otherwise have to be freed
    // here.
    if (stream->Seek(LARGE_INTEGER { 0 }, STREAM_SEEK_CUR, &position) != S_OK
        || stream->Stat(&stat, STATFLAG_NONAME) != S_OK)
        return -1;
    // Both values are unsigned, so a position past the end would wrap to a huge difference; it
    // counts as nothing left.
    if (stat.cbSize.QuadPart <= position.QuadPart)
        return 0;
    // The cap of 2^62 keeps the result positive as a qint64, so a very large stream cannot be
    // mistaken for the -1 of an unknown size.
    return qint64(std::min<quint64>(stat.cbSize.QuadPart - position.QuadPart, quint64(1) << 62));
}

} // namespace

HRESULT CompIPersistStream::GetClassID(CLSID* classId)
{
    if (!CompIMPInitialise::fromOuter(outerObject()) || !classId)
        return E_FAIL;
    *classId = CLSID_CompIMPInitialise;
    return S_OK;
}

HRESULT CompIPersistStream::IsDirty()
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
    return component && component->isDocumentDirty() ? S_OK : E_FAIL;
}

HRESULT CompIPersistStream::Save(IStream* stream, BOOL clearDirty)
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
    IMemAPI* memAPI = component ? component->lockedMemAPI() : nullptr;
    if (!stream || !memAPI || !component->clientServices())
        return E_FAIL;
    // The model may write the host's stream by itself, and its answer is then final. Only
    // E_NOTIMPL leads on to the framed form below, which collects the document in memory first
    // because its length has to be written ahead of it.
    HRESULT result = memAPI->MAPI_saveIStream(stream);
    if (result != E_NOTIMPL)
        return result;

    QByteArray document;
    {
        QDataStream out(&document, QIODevice::WriteOnly);
        out.setVersion(kDocumentStreamVersion);
        result = memAPI->MAPI_saveViaStream(out);
        // The model can answer S_OK although the data stream recorded a write error, so the
        // stream's own status is checked as well.
        if (result == S_OK && out.status() != QDataStream::Ok)
            result = E_FAIL; // the model's document is incomplete
    }
    if (result != S_OK)
        return result;
    // The size is compared in 64 bits before it is narrowed to the 4-byte length. A document of
    // exactly kSizeMax bytes still passes, as it does in Load.
    if (quint64(document.size()) > kSizeMax) {
        qCWarning(lcComponent) << "Session stream: the document of" << document.size()
                               << "bytes is larger than a session holds";
        NS_Utilities::showWarning(nullptr, QStringLiteral("Session"),
            QStringLiteral("The session was not saved: its document of %1 bytes is larger than "
                           "the %2 bytes a session holds.")
                .arg(document.size())
                .arg(kSizeMax));
        return E_FAIL; // the session stays unsaved
    }

    // A document of 300 bytes gets the length bytes 00 00 01 2C and takes 304 bytes of the host's
    // stream.
    uchar length[kLengthBytes];
    qToBigEndian(quint32(document.size()), length);
    result = writeAll(stream, length, kLengthBytes);
    if (result == S_OK)
        result = writeAll(stream, document.constData(), ULONG(document.size()));
    if (result != S_OK) {
        qCWarning(lcComponent) << "Session stream: the save did not reach the host's stream:"
                               << resultText(result);
        return result; // the session stays unsaved
    }
    if (clearDirty)
        component->setDocumentDirty(false);
    return S_OK;
}

HRESULT CompIPersistStream::Load(IStream* stream)
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outerObject());
    if (!component || !component->clientServices() || !stream)
        return E_FAIL;
    IMemAPI* memAPI = component->lockedMemAPI();
    // On the GUI thread there is no other thread to hand the load to, so a missing model is a
    // failure there. From a host thread S_OK tells only that the load was posted, not that it
    // succeeded.
    if (!memAPI) {
        if (NS_Utilities::mainThreadRunning())
            return E_FAIL;
        IPersistStream_Load_params::post(static_cast<IPersistStream*>(this), stream);
        return S_OK;
    }
    // The model is offered the stream first, as in Save, and only E_NOTIMPL starts the framed
    // reading from the stream's current position.
    HRESULT result = memAPI->MAPI_loadIStream(stream);
    if (result != E_NOTIMPL)
        return result;

    uchar length[kLengthBytes];
    result = readAll(stream, length, kLengthBytes);
    if (result != S_OK) {
        qCWarning(lcComponent) << "Session stream: no document length:" << resultText(result);
        zt4rSetErrorDescription(QStringLiteral("the file holds no session"));
        return result;
    }
    const quint32 size = qFromBigEndian<quint32>(length);
    if (size > kSizeMax) {
        qCWarning(lcComponent) << "Session stream: the document claims" << size
                               << "bytes, more than a session holds";
        // Another kind of file read as a session mostly ends here: its first bytes are no
        // length a session can have.
        zt4rSetErrorDescription(
            QStringLiteral("it claims a session of %1 bytes, more than the %2 bytes a session "
                           "holds (it may be another kind of file)")
                .arg(size)
                .arg(kSizeMax));
        return STG_E_READFAULT;
    }
    const qint64 left = bytesLeft(stream);
    // A stream that cannot tell its size gives -1 and skips this check; the piecewise reading then
    // finds the shortage. With a claim of 1000 bytes and 400 left the load ends here. Bytes beyond
    // the claimed size are no error and stay unread.
    if (left >= 0 && size > left) {
        qCWarning(lcComponent) << "Session stream: the document claims" << size
                               << "bytes, the stream holds" << left;
        zt4rSetErrorDescription(QStringLiteral("the session is cut short (%1 of its %2 bytes)")
                                    .arg(left)
                                    .arg(size));
        return STG_E_READFAULT;
    }
    QByteArray document;
    while (quint32(document.size()) < size) {
        // The last piece is only as long as what is missing: 150000 bytes are read as 65536, 65536
        // and 18928. A size of 0 skips the loop and hands the model an empty document.
        const ULONG step = std::min<ULONG>(kReadStep, size - ULONG(document.size()));
        const qsizetype at = document.size();
        document.resize(at + step);
        result = readAll(stream, document.data() + at, step);
        if (result != S_OK) {
            qCWarning(lcComponent) << "Session stream: the document is cut short at" << at << "of"
                                   << size << "bytes:" << resultText(result);
            // The count shown is that of the complete pieces before this one; bytes that arrived
            // within the failed piece are not included. The model has not been given anything at
            // this point.
            zt4rSetErrorDescription(QStringLiteral("the session is cut short (%1 of its %2 bytes)")
                                        .arg(at)
                                        .arg(size));
            return result;
        }
    }
    // The model reads from the memory copy, so it cannot run past the document into whatever
    // follows it in the host's stream.
    QDataStream in(document);
    in.setVersion(kDocumentStreamVersion);
    return memAPI->MAPI_loadViaStream(in);
}

HRESULT CompIPersistStream::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_FAIL;
    size->QuadPart = kSizeMax;
    return S_OK;
}

void CompIPersistStream::reportCarriedLoadFailure(HRESULT result)
{
    qCWarning(lcComponent) << "Session stream: the host's session could not be loaded:"
                           << resultText(result);
    NS_Utilities::showWarning(nullptr, QStringLiteral("Session"),
        QStringLiteral("The session the host handed over could not be "
                       "loaded (error %1). The editor keeps its present "
                       "state.")
            .arg(resultText(result)));
}
