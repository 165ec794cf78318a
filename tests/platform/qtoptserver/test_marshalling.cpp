// The GUI-thread dispatcher: posted callbacks run once, on the GUI thread, in posting order.
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Posts TMarshallEvent objects to CAppServer::s_marshallDispatcher and checks what their callbacks
// leave behind. The callbacks are plain functions that get their target as a QObject and cast it
// back to a Recorder, whose fields hold the values, threads, text and object received. Nothing
// runs at the time of posting, so a test must turn the event loop, with sendPostedEvents or
// waitUntil, before it reads results. The fixture holds one CAppServer reference around each of
// its tests, and the last test checks that counting itself.
struct Recorder : QObject {
    std::vector<int> values;
    std::vector<QThread*> threads;
    QString text;
    QObject* carried = nullptr;
};

void recordInt(QObject* target, int value)
{
    auto* r = static_cast<Recorder*>(target);
    r->values.push_back(value);
    r->threads.push_back(QThread::currentThread());
}

void recordSum(QObject* target, int a, int b, int c)
{
    static_cast<Recorder*>(target)->values.push_back(a + b + c);
}

void recordUnsigned(QObject* target, unsigned value)
{
    static_cast<Recorder*>(target)->values.push_back(static_cast<int>(value));
}

void recordText(QObject* target, QString* text)
{
    static_cast<Recorder*>(target)->text = *text;
    // The string was made with new by the poster and travels as a bare pointer, so the callback is
    // its last holder and must free it.
    delete text;
}

void recordObject(QObject* target, QObject* object)
{
    static_cast<Recorder*>(target)->carried = object;
}

void recordPlain(QObject* target)
{
    // Marks a call that carried no argument; the other callbacks here record only positive sums or
    // counts from 0.
    static_cast<Recorder*>(target)->values.push_back(-1);
}

class Marshalling : public ::testing::Test {
protected:
    void SetUp() override { m_server = CAppServer::Instance(); }
    // Pairs with the Instance call in SetUp, so the reference count is the same after each test as
    // before it.
    void TearDown() override { m_server->release(); }
    CAppServer* m_server = nullptr;
};

TEST_F(Marshalling, WorkerPostsRunOnceOnGuiThreadInOrder)
{
    ASSERT_NE(CAppServer::s_marshallDispatcher, nullptr);
    Recorder recorder;
    constexpr int kCount = 2000;
    std::atomic<bool> posted { false };
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < kCount; ++i)
            QCoreApplication::postEvent(
                CAppServer::s_marshallDispatcher, new TMarshallEvent(&recorder, recordInt, i));
        // Set after the last post, so once it reads true all 2000 events are in the queue or
        // already handled.
        posted = true;
    });
    worker->start();
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return posted.load(); }));
    // A QThread must have finished before it is deleted; the flag alone only says that the posting
    // is done.
    worker->wait();
    delete worker;
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return recorder.values.size() == kCount; }));
    zt4r::test::processEventsFor(20); // nothing runs twice
    ASSERT_EQ(recorder.values.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        // The value posted was the loop index, so value i at position i shows that no event was
        // lost, doubled or overtaken.
        EXPECT_EQ(recorder.values[i], i);
        EXPECT_EQ(recorder.threads[i], qApp->thread());
    }
}

TEST_F(Marshalling, CallbackRunsAfterThePosterReturns)
{
    Recorder recorder;
    QCoreApplication::postEvent(
        CAppServer::s_marshallDispatcher, new TMarshallEvent(&recorder, recordInt, 7));
    // Poster and receiver share the GUI thread here, yet the callback must still wait for the
    // event loop and not run inside postEvent.
    EXPECT_TRUE(recorder.values.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.values, std::vector<int> { 7 });
}

TEST_F(Marshalling, EveryCallbackShapeCarriesItsArguments)
{
    Recorder recorder;
    QObject carried;
    auto post = [](TMarshallEvent* e) {
        QCoreApplication::postEvent(CAppServer::s_marshallDispatcher, e);
    };
    post(new TMarshallEvent(&recorder, recordPlain));
    post(new TMarshallEvent(&recorder, recordSum, 1, 20, 300));
    post(new TMarshallEvent(&recorder, recordUnsigned, 5u));
    post(new TMarshallEvent(&recorder, recordText, new QString(QStringLiteral("kFader"))));
    post(new TMarshallEvent(&recorder, recordObject, &carried));
    QCoreApplication::sendPostedEvents();
    // 321 is 1 + 20 + 300: each argument fills its own decimal digits, so a lost or repeated one
    // would change the sum.
    EXPECT_EQ(recorder.values, (std::vector<int> { -1, 321, 5 }));
    EXPECT_EQ(recorder.text, QStringLiteral("kFader"));
    EXPECT_EQ(recorder.carried, &carried);
}

TEST_F(Marshalling, ParentlessTargetMadeOnWorkerMovesToGuiThread)
{
    QPointer<QObject> made;
    QThread* worker = QThread::create([&] {
        auto* target = new Recorder;
        // Written on the worker and read here only after worker->wait(), so the two threads never
        // touch it at once. The QPointer turns null when the target is deleted.
        made = target;
        QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
            new TMarshallEvent(target, [](QObject* t) { t->deleteLater(); }));
    });
    worker->start();
    worker->wait();
    delete worker;
    // The deferred delete can only run when the target lives on a thread with an event loop.
    // The first turn of the event loop may take seconds on a busy machine (the thread
    // sanitizer reads the libraries' symbols for its first suppressed report there).
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return made.isNull(); }, 30000));
}

TEST_F(Marshalling, ATargetDestroyedBeforeTheEventReachesItsCallbackAsNull)
{
    // The callback below captures nothing, so it can reach this list only because it is static; a
    // static outlives one run of the test, hence the clear.
    static std::vector<QObject*> seen;
    seen.clear();
    auto* target = new Recorder;
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
        new TMarshallEvent(target, [](QObject* t) { seen.push_back(t); }));
    delete target;
    QCoreApplication::sendPostedEvents();
    // One null entry, not an empty list: the callback still runs, so a callback has to expect a
    // null target.
    EXPECT_EQ(seen, std::vector<QObject*> { nullptr });
}

TEST(AppServer, InstanceIsCountedAndLockIsShared)
{
    // Counts are compared with this starting value, since other holders may already have a
    // reference.
    int before = CAppServer::referenceCount();
    CAppServer* a = CAppServer::Instance();
    CAppServer* b = CAppServer::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(CAppServer::referenceCount(), before + 2);
    std::vector<int> told;
    CAppServer::setReleaseObserver([&](int remaining) { told.push_back(remaining); });
    b->release();
    a->release();
    // The observer refers to the local list, so it has to be removed before that list goes out of
    // scope.
    CAppServer::setReleaseObserver({});
    EXPECT_EQ(CAppServer::referenceCount(), before);
    // The observer hears the count left after each release: from a start of 0, two references give
    // 1 and then 0.
    EXPECT_EQ(told, (std::vector<int> { before + 1, before }));
    ASSERT_NE(CAppServer::s_lock, nullptr);
    int busy = CAppServer::busyActionCount();
    CAppServer::PrepareForBusyAction();
    EXPECT_EQ(CAppServer::busyActionCount(), busy + 1);
}

} // namespace
