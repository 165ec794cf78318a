// GUI-thread test and cancellation codes.
#include "ThreadUtilities.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {

TEST(ThreadUtilities, MainThreadRunningOnlyOnTheGuiThread)
{
    EXPECT_TRUE(NS_Utilities::mainThreadRunning());
    bool onWorker = true;
    std::thread worker([&onWorker] { onWorker = NS_Utilities::mainThreadRunning(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}

TEST(ThreadUtilities, AbortedTellsACancellationFromAFailure)
{
    struct Case {
        LONG code;
        bool cancelled;
    };
    const Case cases[] = {
        {1223, true}, {E_ABORT, true}, {0, false}, {E_FAIL, false}, {ERROR_TIMEOUT, false},
        {hresultFromBits(0x80004004u), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NS_Utilities::aborted(c.code), c.cancelled) << std::hex << c.code;
}

// A thread is waited for to its end, never killed: one that outlasts the bound is still
// waited for (and reported), and a thread cannot be made to wait for itself.
TEST(ThreadUtilities, JoinThreadWaitsForTheEndWithoutKillingTheThread)
{
    std::atomic<bool> stop { false };
    std::atomic<bool> ended { false };
    QThread* quick = QThread::create([&] {
        while (!stop)
            QThread::msleep(1);
        ended = true;
    });
    quick->start();
    stop = true;
    EXPECT_TRUE(NS_Utilities::joinThread(*quick, "test"));
    EXPECT_TRUE(ended);
    delete quick;

    ended = false;
    QThread* slow = QThread::create([&] {
        QThread::msleep(60);
        ended = true;
    });
    slow->start();
    EXPECT_FALSE(NS_Utilities::joinThread(*slow, "test", 5)) << "past the first bound";
    EXPECT_TRUE(ended) << "and still waited for to its end";
    EXPECT_TRUE(slow->isFinished());
    delete slow;

    bool selfJoined = true;
    QThread* self = QThread::create(
        [&] { selfJoined = NS_Utilities::joinThread(*QThread::currentThread(), "test"); });
    self->start();
    ASSERT_TRUE(self->wait(10000));
    EXPECT_FALSE(selfJoined);
    delete self;
}

} // namespace
