// The change sweep: marks become messages and observer alerts on alert only; it never blocks
// on the model mutex and stops when asked.
#include "ModelDouble.h"

#include "TestSupport.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each test gets a fresh model. Several call stopTask before exact comparisons, because ending the
// thread is what fixes the counts.
class Sweep : public ::testing::Test {
protected:
    void SetUp() override { m_server = CAppServer::Instance(); }
    void TearDown() override
    {
        // The order matters: once the task has ended it can post nothing more, so the events
        // delivered next include its last ones, before the server is released.
        model.stopTask();
        QCoreApplication::sendPostedEvents();
        m_server->release();
    }

    // Waits, on the GUI thread, until pred holds.
    bool eventually(const std::function<bool()>& pred)
    {
        return zt4r::test::waitUntil(pred, 10000);
    }

    ModelDouble model;
    CAppServer* m_server = nullptr;
};

TEST_F(Sweep, AWriteMarkedForTheConsoleGivesExactlyOneMessage)
{
    ProxyDouble proxy(&model, 2, 1, 1);
    model.MAPI_registerObserver(&proxy, proxy.key(), nullptr);
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    // All marks include the observer bit 2 and the console bit 16, so one write has to give both a
    // proxy alert and a message.
    model.MAPI_setValue(2, 1, 1, 77, ModelDouble::kAllMarks, 1);
    task->alert();
    ASSERT_TRUE(eventually([&] { return !proxy.shown.empty(); }));
    model.stopTask(); // both passes are over once the task has ended
    EXPECT_EQ(model.sent(), (std::vector<SentChange> { { 2, 1, 1, 77 } }));
    // The one call off the GUI thread is the task's alert; the 77 in shown was read later, on the
    // GUI thread, from the posted update.
    EXPECT_EQ(proxy.offThreadCalls.load(), 1);
    EXPECT_EQ(proxy.shown, std::vector<int> { 77 });
    EXPECT_EQ(model.MAPI_testChangeMark(
                  2, 1, 1, ModelDouble::kObserverMark | ModelDouble::kConsoleMark, false),
        E_FAIL);
    // Classes the sweep does not handle stay marked.
    EXPECT_EQ(model.MAPI_testChangeMark(2, 1, 1, 1, false), S_OK);
}

TEST_F(Sweep, AnObserverOnlyMarkSendsNothingAndAlertsOnce)
{
    ProxyDouble proxy(&model, 0, 2, 0);
    model.MAPI_registerObserver(&proxy, proxy.key(), nullptr);
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    // Bit 2 alone, without bit 16, leaves the sweep nothing to send.
    model.MAPI_setValue(0, 2, 0, 5, ModelDouble::kObserverMark, 0);
    task->alert();
    ASSERT_TRUE(eventually([&] { return !proxy.shown.empty(); }));
    model.stopTask();
    EXPECT_TRUE(model.sent().empty());
    EXPECT_EQ(proxy.offThreadCalls.load(), 1);
}

TEST_F(Sweep, SuspendedNotificationsStillSendAndClearButAlertNobody)
{
    ProxyDouble proxy(&model, 3, 0, 1);
    model.MAPI_registerObserver(&proxy, proxy.key(), nullptr);
    model.MAPI_suspendNotifications(true);
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    model.MAPI_setValue(3, 0, 1, 9, ModelDouble::kAllMarks, 1);
    task->alert();
    // No proxy update will come, so the test waits for the message instead.
    ASSERT_TRUE(eventually([&] { return !model.sent().empty(); }));
    model.stopTask();
    model.MAPI_suspendNotifications(false);
    EXPECT_EQ(model.sent(), (std::vector<SentChange> { { 3, 0, 1, 9 } }));
    EXPECT_EQ(proxy.offThreadCalls.load(), 0);
    EXPECT_EQ(model.MAPI_elementChanged(3, ModelDouble::kObserverMark | ModelDouble::kConsoleMark),
        E_FAIL);
}

TEST_F(Sweep, WithoutAnAlertNothingIsSwept)
{
    model.MAPI_setValue(1, 1, 1, 3, ModelDouble::kAllMarks, 1);
    model.MAPI_memAPITask(nullptr);
    zt4r::test::processEventsFor(1000); // longer than one idle wait
    model.stopTask();
    // Zero visits show that the end of an idle wait does not by itself start a sweep.
    EXPECT_EQ(model.elementChangedCalls(), 0);
    EXPECT_TRUE(model.sent().empty());
}

TEST_F(Sweep, EveryElementIsVisitedTwicePerWakeUp)
{
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    task->alert();
    ASSERT_TRUE(
        eventually([&] { return model.elementChangedCalls() >= 2 * ModelDouble::kElements; }));
    model.stopTask();
    // Four elements visited twice make 8 calls. The wait accepts 8 or more, and the exact check
    // after stopping rules out a third round.
    EXPECT_EQ(model.elementChangedCalls(), 2 * ModelDouble::kElements);
}

TEST_F(Sweep, ABusyModelIsRetriedNotWaitedFor)
{
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    model.MAPI_setValue(0, 0, 0, 1, ModelDouble::kAllMarks, 1);
    // Held by the test's thread, so the task's MAPI_tryLock fails and is counted.
    model.MAPI_lock(true); // the GUI thread holds the model
    task->alert();
    ASSERT_TRUE(eventually([&] { return model.tryLockFailures() > 2; }));
    EXPECT_TRUE(model.sent().empty());
    model.MAPI_lock(false);
    // No second alert is given: the sweep kept its work and finishes it once the lock is free.
    ASSERT_TRUE(eventually([&] { return !model.sent().empty(); }));
}

TEST_F(Sweep, StopsWithinItsLimitWhileTheModelIsHeld)
{
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    model.MAPI_setValue(0, 0, 0, 1, ModelDouble::kAllMarks, 1);
    model.MAPI_lock(true);
    task->alert();
    ASSERT_TRUE(eventually([&] { return model.tryLockFailures() > 0; }));
    task->requestTermination();
    EXPECT_TRUE(task->wait(10000)); // the model's own limit
    // Released after the wait for the thread's end, so the pending change cannot slip out before
    // the check.
    model.MAPI_lock(false);
    EXPECT_TRUE(model.sent().empty());
}

TEST_F(Sweep, AnIdleTaskStopsWithinItsLimit)
{
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    // Makes sure the request meets a running thread rather than one not yet started.
    ASSERT_TRUE(eventually([&] { return task->isRunning(); }));
    task->requestTermination();
    EXPECT_TRUE(task->wait(10000));
}

TEST_F(Sweep, TerminationDuringASweepStopsBeforeTheNextChannel)
{
    // Every address marked for the console; the first message asks the task to stop.
    for (short e = 0; e < ModelDouble::kElements; ++e)
        for (short p = 0; p < ModelDouble::kParameters; ++p)
            for (short c = 0; c < ModelDouble::kChannels; ++c)
                model.MAPI_setValue(e, p, c, e * 100 + p * 10 + c, ModelDouble::kAllMarks, 1);
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    // Set before the alert, because the hook runs on the task's thread. Of the 4 x 4 x 2 = 32
    // marked addresses just one may be sent.
    model.onSend = [task](const SentChange&) { task->requestTermination(); };
    task->alert();
    EXPECT_TRUE(task->wait(10000));
    EXPECT_EQ(model.sent().size(), 1u);
    // The other marks stay for a later sweep.
    EXPECT_EQ(model.MAPI_testChangeMark(3, 2, 1, ModelDouble::kConsoleMark, false), S_OK);
}

TEST_F(Sweep, AlertsFromManyThreadsCoalesce)
{
    ProxyDouble proxy(&model, 1, 0, 0);
    model.MAPI_registerObserver(&proxy, proxy.key(), nullptr);
    MemAPITask* task = model.MAPI_memAPITask(nullptr);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Values run from 0 to 3499, so the final 4242 cannot be mistaken for one of them.
                model.MAPI_setValue(1, 0, 0, t * 1000 + i, ModelDouble::kAllMarks, 1);
                task->alert();
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    model.MAPI_setValue(1, 0, 0, 4242, ModelDouble::kAllMarks, 1);
    task->alert();
    ASSERT_TRUE(eventually([&] {
        const auto sent = model.sent();
        return !sent.empty() && sent.back().value == 4242 && !proxy.shown.empty()
            && proxy.shown.back() == 4242;
    }));
    // The 2000 writes from the threads and the last one set the console mark at most 2001 times;
    // more messages would mean a mark was sent twice.
    EXPECT_LE(model.sent().size(), 2001u);
    EXPECT_LE(proxy.maxPending.load(), 1);
}

TEST_F(Sweep, WakeRequestFollowsTheCounter)
{
    // Without a running thread nothing consumes the alert, so its effect can be read directly.
    MemAPITask task(&model); // not started
    EXPECT_FALSE(task.wakeRequest());
    task.alert();
    EXPECT_TRUE(task.wakeRequest());
    EXPECT_FALSE(task.stopRequested());
    task.requestTermination();
    EXPECT_TRUE(task.stopRequested());
}

} // namespace
