// Observer updates posted from other threads: at most one pending per proxy, the newest value
// reaches the GUI thread, and deleted proxies or models are never touched.
#include "ModelDouble.h"

#include "TestSupport.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

constexpr int kBurst = 10000;

class Posting : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = CAppServer::Instance();
        model.MAPI_registerObserver(&first, first.key(), nullptr);
        model.MAPI_registerObserver(&second, second.key(), nullptr);
    }
    void TearDown() override { m_server->release(); }

    // Writes values 1..count to (1, 2, 1) from a worker thread and alerts the address after
    // each write, as the sweep does.
    void burstFromWorker(int count)
    {
        std::thread worker([&] {
            MemAPITask alerter(&model); // never started: only its alertProxy is used
            for (int v = 1; v <= count; ++v) {
                model.MAPI_setValue(1, 2, 1, v, ModelDouble::kAllMarks, 0);
                alerter.alertProxy(1, 2, 1);
            }
        });
        worker.join();
    }

    void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    ModelDouble model;
    ProxyDouble first { &model, 1, 2, 1 };
    ProxyDouble second { &model, 1, 2, 1 };
    CAppServer* m_server = nullptr;
};

TEST_F(Posting, BurstWhileTheGuiThreadIsBusyGivesOneRefreshPerProxy)
{
    burstFromWorker(kBurst);
    EXPECT_EQ(first.offThreadCalls.load(), kBurst);
    EXPECT_EQ(first.maxPending.load(), 1);
    EXPECT_EQ(second.maxPending.load(), 1);
    EXPECT_TRUE(first.shown.empty());

    deliverPosted();
    EXPECT_EQ(first.shown, std::vector<int> { kBurst });
    EXPECT_EQ(second.shown, std::vector<int> { kBurst });
    EXPECT_EQ(first.m_pendingUpdates.load(), 0);
    EXPECT_EQ(model.frequentServices(), 2); // each update services the frequent tasks
}

TEST_F(Posting, BurstWhileTheGuiThreadRunsEndsWithTheLastValue)
{
    std::atomic<bool> done { false };
    std::thread worker([&] {
        MemAPITask alerter(&model);
        for (int v = 1; v <= kBurst; ++v) {
            model.MAPI_setValue(1, 2, 1, v, ModelDouble::kAllMarks, 0);
            alerter.alertProxy(1, 2, 1);
        }
        done = true;
    });
    const bool arrived = zt4r::test::waitUntil(
        [&] { return done && !first.shown.empty() && first.shown.back() == kBurst; }, 20000);
    worker.join();
    deliverPosted();
    EXPECT_TRUE(arrived);
    EXPECT_EQ(first.shown.back(), kBurst);
    EXPECT_EQ(first.maxPending.load(), 1);
    EXPECT_LE(first.shown.size(), size_t(kBurst));
    // Shown values only grow: every refresh read the newest value at its time.
    EXPECT_TRUE(std::is_sorted(first.shown.begin(), first.shown.end()));
}

TEST_F(Posting, AnAlertAfterTheRefreshPostsAgain)
{
    burstFromWorker(2);
    deliverPosted();
    EXPECT_EQ(first.shown, std::vector<int> { 2 });
    burstFromWorker(1); // writes 1 again
    deliverPosted();
    EXPECT_EQ(first.shown, (std::vector<int> { 2, 1 }));
}

TEST_F(Posting, ProxyDeletedWithAnUpdatePendingIsNotTouched)
{
    auto doomed = std::make_unique<ProxyDouble>(&model, 2, 0, 0);
    model.MAPI_registerObserver(doomed.get(), doomed->key(), nullptr);
    std::thread worker([&] {
        MemAPITask alerter(&model);
        alerter.alertProxy(2, 0, 0);
    });
    worker.join();
    ASSERT_EQ(doomed->m_pendingUpdates.load(), 1);
    doomed.reset(); // a use after this would be caught by the sanitizer builds
    deliverPosted();
    EXPECT_EQ(model.frequentServices(), 1); // the update ran, found nothing and serviced
}

TEST_F(Posting, UpdatePendingWhenTheModelGoesIsDropped)
{
    auto other = std::make_unique<ModelDouble>();
    ProxyDouble proxy(other.get(), 0, 1, 0);
    other->MAPI_registerObserver(&proxy, proxy.key(), nullptr);
    std::thread worker([&] { MemAPITask(other.get()).alertProxy(0, 1, 0); });
    worker.join();
    ASSERT_EQ(proxy.m_pendingUpdates.load(), 1);
    other.reset();
    deliverPosted();
    EXPECT_TRUE(proxy.shown.empty());
}

TEST_F(Posting, NothingIsPostedWhileClosingDown)
{
    model.MAPI_closingDown(true);
    burstFromWorker(3);
    EXPECT_EQ(first.m_pendingUpdates.load(), 0);
    deliverPosted();
    EXPECT_TRUE(first.shown.empty());
}

TEST_F(Posting, NullArgumentsPostNothing)
{
    EXPECT_EQ(MAPI_postObserverEvent(nullptr, &first), 0);
    EXPECT_EQ(MAPI_postObserverEvent(&model, nullptr), 0);
    EXPECT_EQ(first.m_pendingUpdates.load(), 0);
}

TEST_F(Posting, SuspendedNotificationsActivateNoObserver)
{
    model.MAPI_suspendNotifications(true);
    MemAPITask alerter(&model);
    EXPECT_FALSE(alerter.alertProxy(1, 2, 1));
    model.MAPI_suspendNotifications(false);
    EXPECT_TRUE(alerter.alertProxy(1, 2, 1));
    EXPECT_FALSE(alerter.alertProxy(3, 0, 0)); // no observer for that key
}

} // namespace
