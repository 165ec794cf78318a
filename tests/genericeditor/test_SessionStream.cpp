// The session stream and the host services: the framing of the host stream, saves and loads
// that fail on a bad stream without touching the document, the load carried to the GUI thread,
// the recall services, texts, icons and the property page id.
#include "CompIMPInitialise.h"
#include "CompIMPServices.h"
#include "CompIPersistStream.h"
#include "ComponentExports.h"
#include "ComponentIds.h"
#include "ComponentModule.h"

#include "ConsoleModelDouble.h"
#include "HostDouble.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include "hostapi/IMPClientProgressHandler.h"
#include "hostapi/IMPNotificationSink.h"
#include "hostapi/IMPServices.h"
#include "qtoptserver/CAppServer.h"
#include "win/errorinfo.h"
#include "win/objbase.h"
#include "win/objidl.h"
#include "win/ocidl.h"
#include "win/streams.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// A stream over bytes in memory with the faults a host's stream may have.
class FaultyStream final : public IStream {
public:
    // Read moves the position, while Write appends to the data and leaves the position alone.
    // Saving therefore does not disturb where a later load starts.
    explicit FaultyStream(QByteArray bytes = {})
        : data(std::move(bytes))
    {
    }

    QByteArray data;
    qsizetype position = 0;
    int failWrite = -1; // this write (0 = first) fails with STG_E_MEDIUMFULL
    int shortWrite = -1; // this write reports S_OK with half of its bytes written
    bool shortReadOk = false; // a read past the end answers S_OK with what there was
    bool canTell = true; // Seek and Stat work
    // The largest count asked for, not delivered, so it shows how much buffer a caller set aside
    // even when the stream is short.
    ULONG largestRead = 0;
    // Counts failing writes too; the count before each call is the index that failWrite and
    // shortWrite are compared with.
    int writes = 0;

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Release() only counts and deletes nothing, because the streams live on the test's stack. The
    // count starts at 1 for the test's own reference and is atomic because host and GUI threads
    // both use it.
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }

    HRESULT Read(void* out, ULONG cb, ULONG* read) override
    {
        largestRead = std::max(largestRead, cb);
        // Delivers what is left when less than cb remains. With 2 bytes left, a request for 4
        // gives n = 2 and answers S_FALSE, or S_OK when shortReadOk is set, so that only the count
        // reveals the shortage.
        const ULONG n = ULONG(std::min<qsizetype>(cb, data.size() - position));
        std::copy_n(data.constData() + position, n, static_cast<char*>(out));
        position += n;
        if (read)
            *read = n;
        return n == cb || shortReadOk ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* in, ULONG cb, ULONG* written) override
    {
        const int index = writes++;
        if (written)
            *written = 0;
        // A failing write leaves the data unchanged and reports 0 bytes written.
        if (index == failWrite)
            return hresultFromBits(0x80030070u); // STG_E_MEDIUMFULL
        // A short write of the 4-byte length stores 2 bytes and still answers S_OK, so the caller
        // must compare the written count with what it asked for.
        const ULONG n = index == shortWrite ? cb / 2 : cb;
        data.append(static_cast<const char*>(in), n);
        if (written)
            *written = n;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override
    {
        // Supports only the question "where am I", a move of 0 from the current position. Any real
        // move is refused.
        if (!canTell || origin != STREAM_SEEK_CUR || move.QuadPart != 0)
            return E_NOTIMPL;
        at->QuadPart = quint64(position);
        return S_OK;
    }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!canTell)
            return E_NOTIMPL;
        *stat = STATSTG { nullptr, STGTY_STREAM, { quint64(data.size()) } };
        return S_OK;
    }

    std::atomic<ULONG> count { 1 };
};

QByteArray framed(const QByteArray& document)
{
    // The host stream's frame is a 4-byte length, highest byte first, then the document. A
    // document of 300 bytes starts with 00 00 01 2c.
    const quint32 n = quint32(document.size());
    QByteArray bytes;
    bytes.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return bytes + document;
}

// The session document of the model double.
QByteArray taggedDocument(const QByteArray& body)
{
    // The body has its own length inside the document, so a saved stream holds two lengths: the
    // outer one counts the tag, the inner length and the body.
    return QByteArray(ConsoleModelDouble::kDocumentTag) + framed(body);
}

template <class Interface> Interface* partOf(IUnknown* component, REFIID iid)
{
    // Interface must be the type that iid names, since the cast from void* checks nothing. The
    // caller owns the reference returned.
    void* out = nullptr;
    EXPECT_EQ(component->QueryInterface(iid, &out), S_OK);
    return static_cast<Interface*>(out);
}

// Builds a component through its class factory but does not initialise it, so that tests can also
// check the answers given before Initialise. Tests that need a model call initialise() themselves.
// TearDown works backwards: it releases the parts, terminates, waits until one use is left, and
// only then expects the last Release to answer 0.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are static and outlive a test, so each one starts by putting them back.
        ConsoleFactorySettings::available = true;
        ConsoleFactorySettings::refusal = S_OK;
        // Taken before the component exists, so TearDown can check that the component has given
        // back whatever it took from the server.
        m_serverReferences = CAppServer::referenceCount();
        create();
    }
    void TearDown() override
    {
        // The parts are null if create() stopped early. The casts give the list one element type.
        for (IUnknown* part : { static_cast<IUnknown*>(persist), static_cast<IUnknown*>(services) })
            if (part)
                part->Release();
        m_component->Terminate();
        // A carried load gives its reference back once the GUI thread has deleted it; outside
        // an event loop deferred deletions wait to be sent.
        EXPECT_TRUE(zt4r::test::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return self()->useCount() == 1;
        }));
        EXPECT_EQ(m_component->Release(), 0u);
        EXPECT_TRUE(zt4r::test::waitUntil(
            [&] { return CAppServer::referenceCount() == m_serverReferences; }));
        EventLog::take();
    }

    void create()
    {
        void* out = nullptr;
        ASSERT_EQ(DllGetClassObject(CLSID_CompIMPInitialise, IID_IClassFactory, &out), S_OK);
        // The factory pointer is taken out first because CreateInstance writes to the same
        // variable.
        auto* factory = static_cast<IClassFactory*>(out);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IMPInitialise, &out), S_OK);
        factory->Release();
        m_component = static_cast<IMPInitialise*>(out);
        persist = partOf<IPersistStream>(m_component, IID_IPersistStream);
        services = partOf<IMPServices>(m_component, IID_IMPServices);
    }
    HRESULT initialise()
    {
        uint32_t flags = 0;
        return m_component->Initialise(m_host.unknown(), &m_output, nullptr, nullptr, &flags);
    }
    CompIMPInitialise* self() const { return static_cast<CompIMPInitialise*>(m_component); }
    // Call it only after a successful initialise(); before that the component has no model.
    ConsoleModelDouble* model() const { return static_cast<ConsoleModelDouble*>(self()->memAPI()); }

    IMPInitialise* m_component = nullptr;
    IPersistStream* persist = nullptr;
    IMPServices* services = nullptr;
    HostObjectDouble m_host;
    EventOutputDouble m_output;
    int m_serverReferences = 0;
};

TEST_F(Session, SaveFramesTheDocumentAndLoadRestoresIt)
{
    ASSERT_EQ(initialise(), S_OK);
    // 12 bytes of the document are not body: the tag and the 4-byte inner length. A body of 288
    // makes the document exactly 300 bytes, which is 0x12c in the frame.
    const QByteArray body(300 - 12, 'x');
    model()->setDocument(body);
    FaultyStream stream;
    ASSERT_EQ(persist->Save(&stream, FALSE), S_OK);
    EXPECT_EQ(stream.data.left(4).toHex(), QByteArray("0000012c"));
    EXPECT_EQ(stream.data, framed(taggedDocument(body)));

    // Replaces the saved body, so the comparison after Load cannot pass on what was already there.
    model()->setDocument("changed since");
    stream.position = 0;
    EXPECT_EQ(persist->Load(&stream), S_OK);
    EXPECT_EQ(model()->documentBody(), body);
    // Load has to consume the length and the whole document, 4 + 300 = 304 bytes, and stop there.
    EXPECT_EQ(stream.position, stream.data.size());
}

TEST_F(Session, ClearDirtyMarksTheSessionSavedOnlyWhenAsked)
{
    ASSERT_EQ(initialise(), S_OK);
    model()->document()->DSL_setDocumentDirty(true);
    FaultyStream kept;
    EXPECT_EQ(persist->Save(&kept, FALSE), S_OK);
    // IsDirty answers S_OK for unsaved changes and E_FAIL for none, so the two checks here differ
    // only because of Save's second argument.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    FaultyStream cleared;
    EXPECT_EQ(persist->Save(&cleared, TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), E_FAIL);
}

// One way for a save to fail. The write indexes follow the frame: 0 is the length, 1 is the
// document, and -1 leaves that fault out. A failure code from the stream or the model is expected
// back unchanged, while a short write that claims success becomes STG_E_WRITEFAULT.
struct BadSave {
    const char* name;
    int failWrite;
    int shortWrite;
    LONG modelResult;
    HRESULT expected;
};

class SessionBadSave : public Session, public ::testing::WithParamInterface<BadSave> { };

TEST_P(SessionBadSave, FailsAndTheSessionStaysUnsaved)
{
    const BadSave& c = GetParam();
    ASSERT_EQ(initialise(), S_OK);
    model()->setDocument(QByteArray(100, 'd'), c.modelResult);
    model()->document()->DSL_setDocumentDirty(true);
    FaultyStream stream;
    stream.failWrite = c.failWrite;
    stream.shortWrite = c.shortWrite;
    // Asks for the dirty mark to be cleared, so the check below shows that a failed save ignores
    // that request.
    EXPECT_EQ(persist->Save(&stream, TRUE), c.expected);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    if (c.modelResult != S_OK) {
        EXPECT_EQ(stream.writes, 0) << "nothing of a failed document reaches the host";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionBadSave,
    ::testing::Values(BadSave { "length_write_fails", 0, -1, S_OK, hresultFromBits(0x80030070u) },
        BadSave { "length_write_short", -1, 0, S_OK, STG_E_WRITEFAULT },
        BadSave { "body_write_fails", 1, -1, S_OK, hresultFromBits(0x80030070u) },
        BadSave { "body_write_short", -1, 1, S_OK, STG_E_WRITEFAULT },
        BadSave { "document_fails", -1, -1, E_FAIL, E_FAIL }),
    [](const ::testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

TEST_F(Session, ADocumentLargerThanASessionHoldsIsNotSaved)
{
    ASSERT_EQ(initialise(), S_OK);
    zt4r::test::ScriptedDialogs dialogs;
    // The body alone is as large as the limit; the tag and the inner length push the document 12
    // bytes past it.
    model()->setDocument(QByteArray(CompIPersistStream::kSizeMax, 'd'));
    model()->document()->DSL_setDocumentDirty(true);
    FaultyStream stream;
    EXPECT_EQ(persist->Save(&stream, TRUE), E_FAIL);
    EXPECT_EQ(stream.writes, 0);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(QStringLiteral("The session was not saved")));
}

// One stream that must not load. The bytes are the whole stream including the length, and canTell
// = false takes away Seek and Stat, so the length cannot be checked against the stream's size
// beforehand.
struct BadLoad {
    const char* name;
    QByteArray bytes;
    bool shortReadOk;
    bool canTell;
    HRESULT expected;
};

class SessionBadLoad : public Session, public ::testing::WithParamInterface<BadLoad> { };

TEST_P(SessionBadLoad, LoadsNothing)
{
    const BadLoad& c = GetParam();
    ASSERT_EQ(initialise(), S_OK);
    model()->setDocument("the user's session");
    model()->document()->DSL_setDocumentDirty(true);
    FaultyStream stream(c.bytes);
    stream.shortReadOk = c.shortReadOk;
    stream.canTell = c.canTell;
    // Drops a description left from before, so that the one read after Load belongs to this Load.
    zt4rTakeErrorDescription();
    EXPECT_EQ(persist->Load(&stream), c.expected);
    // A refusal of the framing says why (the model gives its own reasons).
    if (c.expected != E_FAIL) {
        EXPECT_FALSE(zt4rTakeErrorDescription().isEmpty()) << "the reason";
    }
    EXPECT_TRUE(model()->loadedDocuments().isEmpty());
    EXPECT_EQ(model()->documentBody(), QByteArray("the user's session"));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_LE(stream.largestRead, 1u << 16) << "the claimed length is never allocated at once";
    // Reads the length the way the frame stores it, or takes 0 when fewer than 4 bytes exist.
    // Without the quint8 casts a byte such as 0xff could turn negative and spill into the higher
    // bits.
    const quint32 claimed = c.bytes.size() < 4
        ? 0
        : quint32(quint8(c.bytes[0])) << 24 | quint32(quint8(c.bytes[1])) << 16
            | quint32(quint8(c.bytes[2])) << 8 | quint8(c.bytes[3]);
    if (claimed > CompIPersistStream::kSizeMax) {
        EXPECT_EQ(stream.position, 4) << "a document larger than a session holds is not read";
    }
}

// Claims a length of 0xffffffff with only four bytes behind it.
const QByteArray kHuge = QByteArray::fromHex("ffffffff") + "tail";

// The answers fall into three groups. S_FALSE is for a stream that itself reports its end inside
// the length. STG_E_READFAULT is for a length that is read short despite S_OK, exceeds the limit
// or exceeds the bytes present. E_FAIL is for a frame that is sound around a document that is not.
// In the cases cut with left(9), the frame claims 8 + 4 + 3 = 15 bytes but only 9 - 4 = 5 follow.
// The cut at 4096 bytes keeps the stream small while the claim stays above the limit.
INSTANTIATE_TEST_SUITE_P(Cases, SessionBadLoad,
    ::testing::Values(BadLoad { "empty", {}, false, true, S_FALSE },
        BadLoad { "length_cut_short", QByteArray::fromHex("0000"), false, true, S_FALSE },
        BadLoad { "short_length_read_said_complete", QByteArray::fromHex("0000"), true, true,
            STG_E_READFAULT },
        BadLoad { "length_beyond_the_stream", framed(taggedDocument("abc")).left(9), false, true,
            STG_E_READFAULT },
        BadLoad { "all_ones_length", kHuge, false, true, STG_E_READFAULT },
        BadLoad { "all_ones_length_untold", kHuge, false, false, STG_E_READFAULT },
        BadLoad { "larger_than_a_session_holds",
            framed(QByteArray(CompIPersistStream::kSizeMax + 1, 's')), false, true,
            STG_E_READFAULT },
        BadLoad { "larger_than_a_session_holds_untold",
            framed(QByteArray(CompIPersistStream::kSizeMax + 1, 's')).left(4096), false, false,
            STG_E_READFAULT },
        BadLoad { "short_body_read_said_complete", framed(taggedDocument("abc")).left(9), true,
            false, STG_E_READFAULT },
        BadLoad { "zero_length", QByteArray::fromHex("00000000"), false, true, E_FAIL },
        BadLoad { "foreign_file", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), false,
            true, STG_E_READFAULT },
        BadLoad { "foreign_document", framed("not a session document"), false, true, E_FAIL }),
    [](const ::testing::TestParamInfo<BadLoad>& info) { return std::string(info.param.name); });

TEST_F(Session, ALoadFromAHostThreadBeforeInitialiseRunsLaterOnTheGuiThread)
{
    FaultyStream stream(framed(taggedDocument("from the host")));
    HRESULT result = E_FAIL;
    std::thread host([&] {
        // S_OK here means the load was accepted, not done: there is no model until initialise()
        // below.
        result = persist->Load(&stream);
        stream.Release(); // the host's own reference; the carried load keeps one
    });
    host.join();
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(persist->Load(&stream), E_FAIL) << "on the GUI thread it is not carried";
    ASSERT_EQ(initialise(), S_OK);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return !model()->loadedDocuments().isEmpty(); }));
    // Exactly one document, so the refused call on the GUI thread has left nothing behind to run
    // later.
    EXPECT_EQ(model()->loadedDocuments(), QList<QByteArray> { "from the host" });
    // After the host's Release the carried load holds the last reference. The stream is a local
    // object, so the test must not end before that reference is given back.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return stream.count == 0; }));
}

TEST_F(Session, ACarriedLoadThatFailsIsToldToTheUser)
{
    zt4r::test::ScriptedDialogs dialogs;
    // The frame is correct but the document has no tag, so the fault shows only when the model
    // gets it. The host already has its S_OK by then, which leaves a message as the way to report
    // it.
    FaultyStream stream(framed("foreign"));
    std::thread host([&] { EXPECT_EQ(persist->Load(&stream), S_OK); });
    host.join();
    ASSERT_EQ(initialise(), S_OK);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return !dialogs.messages().empty(); }));
    EXPECT_EQ(dialogs.messages()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("could not be loaded")));
    EXPECT_TRUE(model()->loadedDocuments().isEmpty());
}

TEST_F(Session, ClassIdAndSizeMax)
{
    CLSID id {};
    EXPECT_EQ(persist->GetClassID(&id), S_OK);
    EXPECT_EQ(id, CLSID_CompIMPInitialise);
    EXPECT_EQ(persist->GetClassID(nullptr), E_FAIL);
    ULARGE_INTEGER size {};
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 0x1000000u);
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_FAIL);
    EXPECT_EQ(persist->IsDirty(), E_FAIL) << "no session before Initialise";
}

// The recall services forward to the model; the progress handler is passed on as given.
class ProgressDouble : public IMPClientProgressHandler {
public:
    // Does nothing: the test compares only the handler's address.
    LONG progress(void*, int, int, const OLECHAR*) override { return 0; }
    LONG status(const void*, LONG) override { return 0; }
};

TEST_F(Session, TotalRecallAndItsCancelGoToTheModel)
{
    ProgressDouble handler;
    EXPECT_EQ(services->TotalRecall(true, &handler, 3), E_UNEXPECTED) << "no model yet";
    EXPECT_EQ(services->CancelTotalRecall(), E_UNEXPECTED);
    ASSERT_EQ(initialise(), S_OK);
    // An unusual result from the model must come back from TotalRecall unchanged.
    model()->recallResult = hresultFromBits(0x80004005u);
    EXPECT_EQ(services->TotalRecall(false, &handler, 0x5), hresultFromBits(0x80004005u));
    const auto recalls = model()->recalls();
    ASSERT_EQ(recalls.size(), 1u);
    EXPECT_EQ(recalls[0].selection, nullptr);
    EXPECT_FALSE(recalls[0].send);
    EXPECT_EQ(recalls[0].flags, 0x5u);
    EXPECT_EQ(recalls[0].handler, &handler);
    // The answer is E_ABORT even though the model did receive the cancel, as the count below
    // shows. The cancel sent before Initialise is not in that count.
    EXPECT_EQ(services->CancelTotalRecall(), E_ABORT) << "also with no recall running";
    EXPECT_EQ(model()->cancels(), 1);
}

QString takeText(OLECHAR* text)
{
    // Copies up to the terminating zero before freeing, so the result stays valid. The text passed
    // in must not be used again.
    const QString out = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    CoTaskMemFree(text);
    return out;
}

TEST_F(Session, NumberTexts)
{
    // The smallest LONG is included because it has no positive counterpart, so formatting it by
    // negating first would overflow. No initialise() is needed: these texts do not depend on the
    // model.
    for (LONG number : { LONG(-12), LONG(0), LONG(300), std::numeric_limits<LONG>::min() }) {
        OLECHAR* text = nullptr;
        ASSERT_EQ(services->NumberText(number, &text), S_OK);
        EXPECT_EQ(takeText(text), QString::number(number));
    }
    EXPECT_EQ(services->NumberText(1, nullptr), E_UNEXPECTED);
}

TEST_F(Session, RecallFeatureSetDefaults)
{
    // Starts at 9 so that a zero afterwards was written by the call. The call before it shows that
    // every output may be null.
    ULONG a = 9, b = 9, c = 9;
    bool offline = false;
    OLECHAR* text = nullptr;
    EXPECT_EQ(services->RecallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(services->RecallFeatureSet(&a, &text, &b, &offline, &c), S_OK);
    EXPECT_EQ(takeText(text), QStringLiteral("All;Current"));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c, 0u);
    EXPECT_FALSE(offline) << "without a model";

    ASSERT_EQ(initialise(), S_OK);
    for (unsigned online : { 0u, 1u, 2u, 3u }) {
        model()->MAPI_setOnline(online);
        ASSERT_EQ(services->RecallFeatureSet(nullptr, nullptr, nullptr, &offline, nullptr), S_OK);
        // Only the lowest bit counts as online: 2 has it clear and reads as offline, 3 has it set
        // and does not.
        EXPECT_EQ(offline, !(online & 1)) << online;
    }
}

TEST_F(Session, StatusIconsLieBesideTheComponent)
{
    OLECHAR* off = nullptr;
    OLECHAR* on = nullptr;
    ASSERT_EQ(services->StatusIcons(&off, &on), S_OK);
    // The texts are URLs, so they are compared as local paths; characters escaped in the folder
    // name then make no difference.
    const QUrl offUrl(takeText(off));
    const QUrl onUrl(takeText(on));
    const QString folder = QFileInfo(ComponentModule::filePath()).absolutePath();
    EXPECT_EQ(onUrl.scheme(), QStringLiteral("file"));
    EXPECT_EQ(onUrl.toLocalFile(), folder + QStringLiteral("/icon_host_on.png"));
    EXPECT_EQ(offUrl.toLocalFile(), folder + QStringLiteral("/icon_host_off.png"));
    EXPECT_EQ(services->StatusIcons(nullptr, nullptr), S_OK);
}

TEST_F(Session, ThePropertyPageIsTheOnlyPage)
{
    auto* pages = partOf<ISpecifyPropertyPages>(m_component, IID_ISpecifyPropertyPages);
    CAUUID ids {};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems[0], CLSID_CompIPropertyPage);
    // The array is allocated for the caller, who has to free it.
    CoTaskMemFree(ids.pElems);
    EXPECT_EQ(pages->GetPages(nullptr), E_OUTOFMEMORY);
    // partOf() handed over a reference that TearDown does not know about, so the test releases it
    // itself.
    pages->Release();
}

TEST_F(Session, OtherNotificationsGoToTheModel)
{
    auto* sink = partOf<IMPNotificationSink>(m_component, IID_IMPNotificationSink);
    const tagMPMSG other { { 0x1, 0x2, 0x3, { 4, 5, 6, 7, 8, 9, 10, 11 } } };
    EXPECT_EQ(sink->OnNotify(&other), S_FALSE) << "no model";
    ASSERT_EQ(initialise(), S_OK);
    // Both roads give S_FALSE: first because there is no model, then as the model's own answer.
    EXPECT_EQ(sink->OnNotify(&other), S_FALSE) << "the model's answer";
    EXPECT_EQ(sink->OnNotify(nullptr), S_FALSE);
    sink->Release();
}

// The parts of an object without a component behind it answer with their failures.
TEST(SessionWithoutComponent, PartsAnswerWithTheirFailures)
{
    // Created with null in place of the component. create() gives one reference, so the Release at
    // the end must answer 0.
    auto* persist = TComObjectBlock::create<CompIPersistStream>(nullptr);
    FaultyStream stream(framed(taggedDocument("x")));
    CLSID id {};
    EXPECT_EQ(persist->GetClassID(&id), E_FAIL);
    EXPECT_EQ(persist->IsDirty(), E_FAIL);
    EXPECT_EQ(persist->Load(&stream), E_FAIL);
    EXPECT_EQ(persist->Save(&stream, TRUE), E_FAIL);
    // The refused Load must not have read anything from the host's stream.
    EXPECT_EQ(stream.position, 0);
    EXPECT_EQ(persist->Release(), 0u);

    auto* services = TComObjectBlock::create<CompIMPServices>(nullptr);
    OLECHAR* text = nullptr;
    EXPECT_EQ(services->TotalRecall(true, nullptr, 0), E_UNEXPECTED);
    // Fails here although it works before Initialise in the tests above: it needs a component, but
    // not a model.
    EXPECT_EQ(services->NumberText(5, &text), E_UNEXPECTED);
    EXPECT_EQ(services->CancelTotalRecall(), E_UNEXPECTED);
    EXPECT_EQ(services->Release(), 0u);
}

} // namespace
