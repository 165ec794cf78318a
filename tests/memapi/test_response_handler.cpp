// The reply waiter: replies before and during the wait, time-outs, failed sends and aborts.
#include "ModelDouble.h"

#include "TResponseHandler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr int kLongWaitMs = 10000;

class Waiter : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_replier.joinable())
            m_replier.join();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Replies from another thread, as the console input does, after delayMs.
    void replyLater(LONG result, int delayMs)
    {
        m_replier = std::thread([this, result, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            model.abortPendingReply(result);
        });
    }

    ModelDouble model;
    std::thread m_replier;
};

TEST_F(Waiter, RegistersItselfAndIsGoneAfterTheWait)
{
    auto* handler = new TResponseHandler(model);
    QPointer<TResponseHandler> alive(handler);
    EXPECT_EQ(model.pendingHandler(), handler);
    handler->wait(nullptr, 0, 1);
    EXPECT_EQ(model.pendingHandler(), nullptr);
    EXPECT_FALSE(alive.isNull()); // deleted by the event loop, not inside wait
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(Waiter, AReplyBeforeTheWaitIsNotLost)
{
    auto* handler = new TResponseHandler(model);
    std::thread early([&] { model.abortPendingReply(5); });
    early.join();
    // The reply is in; the wait ends at once with it, long before the time-out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handler->wait(nullptr, 0, kLongWaitMs), 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLongWaitMs));
}

TEST_F(Waiter, AReplyOfZeroBeforeTheWaitGivesZero)
{
    auto* handler = new TResponseHandler(model);
    handler->msgReceived(0); // even on the waiting thread itself
    EXPECT_EQ(handler->wait(nullptr, 0, kLongWaitMs), 0);
}

struct ReplyCase {
    LONG reply;
    LONG answer;
};

class ReplyDuringWait : public Waiter, public ::testing::WithParamInterface<ReplyCase> { };

TEST_P(ReplyDuringWait, EndsTheWaitWithTheReply)
{
    auto* handler = new TResponseHandler(model);
    replyLater(GetParam().reply, 30);
    EXPECT_EQ(handler->wait(nullptr, 0, kLongWaitMs), GetParam().answer);
}

std::string replyName(const ::testing::TestParamInfo<ReplyCase>& info)
{
    static const char* const names[] = { "success", "errorCode", "aborted", "channelError" };
    return names[info.index];
}

// 0 is success; an error code comes back as it is; E_ABORT is how a cancelled run stops it.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyDuringWait,
    ::testing::Values(ReplyCase { 0, 0 }, ReplyCase { 5, 5 }, ReplyCase { E_ABORT, E_ABORT },
        ReplyCase { -993, -993 }),
    replyName);

TEST_F(Waiter, TimesOutWithoutAReply)
{
    auto* handler = new TResponseHandler(model);
    EXPECT_EQ(handler->wait(nullptr, 0, 50), TResponseHandler::kTimedOut);
    EXPECT_EQ(TResponseHandler::kTimedOut, 1460);
    // A reply after the time-out finds nobody waiting.
    EXPECT_EQ(model.pendingHandler(), nullptr);
    model.abortPendingReply(0);
}

TEST_F(Waiter, SendsTheRequestThenWaitsForTheReplyItTriggers)
{
    std::vector<unsigned char> seen;
    model.onWrite = [&](const void* data, int length) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        seen.assign(bytes, bytes + length);
        replyLater(0, 10);
        return S_OK;
    };
    const unsigned char request[] = { 0xF0, 0x43, 0x30, 0x3E, 0x11, 0xF7 };
    auto* handler = new TResponseHandler(model);
    EXPECT_EQ(handler->wait(request, int(sizeof request), kLongWaitMs), 0);
    EXPECT_EQ(seen, std::vector<unsigned char>(request, request + sizeof request));
}

TEST_F(Waiter, ZeroLengthOnlyWaits)
{
    int writes = 0;
    model.onWrite = [&](const void*, int) {
        ++writes;
        return S_OK;
    };
    auto* handler = new TResponseHandler(model);
    replyLater(0, 10);
    EXPECT_EQ(handler->wait(nullptr, 0, kLongWaitMs), 0);
    EXPECT_EQ(writes, 0);
}

TEST_F(Waiter, AFailedSendEndsAtOnceWithTheTimeOutCode)
{
    model.onWrite = [](const void*, int) { return E_FAIL; };
    const unsigned char request[] = { 0xF0, 0xF7 };
    auto* handler = new TResponseHandler(model);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handler->wait(request, 2, kLongWaitMs), TResponseHandler::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLongWaitMs));
    EXPECT_EQ(model.pendingHandler(), nullptr);
}

TEST_F(Waiter, WithTheModelLockHeldNothingIsSentAndNothingAwaited)
{
    // The reply would come in under the lock the waiter holds.
    int sent = 0;
    model.onWrite = [&](const void*, int) {
        ++sent;
        return S_OK;
    };
    const unsigned char request[] = { 0xF0, 0xF7 };
    model.MAPI_lock(true);
    auto* handler = new TResponseHandler(model);
    const LONG answer = handler->wait(request, 2, 2000);
    model.MAPI_lock(false);
    EXPECT_EQ(answer, TResponseHandler::kTimedOut);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(model.pendingHandler(), nullptr);

    // Another thread's hold is no reason to refuse.
    std::thread other([&] {
        model.MAPI_lock(true);
        model.MAPI_lock(false);
    });
    other.join();
    handler = new TResponseHandler(model);
    replyLater(4, 10);
    EXPECT_EQ(handler->wait(request, 2, kLongWaitMs), 4);
    EXPECT_EQ(sent, 1);
}

TEST_F(Waiter, AReplyMatchedUnderTheModelLockWhileTheRequestGoesOutDoesNotDeadlock)
{
    // The console input holds the model lock while it matches a reply; sending takes the same
    // lock. Here the reply is matched before the sender gets the lock for its send.
    model.onWrite = [&](const void*, int) {
        std::atomic<bool> holding { false };
        std::thread input([&] {
            model.MAPI_lock(true);
            holding = true;
            model.abortPendingReply(7);
            model.MAPI_lock(false);
        });
        while (!holding)
            std::this_thread::yield();
        model.MAPI_lock(true); // what the console's send does
        model.MAPI_lock(false);
        input.join();
        return S_OK;
    };
    const unsigned char request[] = { 0xF0, 0xF7 };
    auto* handler = new TResponseHandler(model);
    EXPECT_EQ(handler->wait(request, 2, kLongWaitMs), 7);
}

TEST_F(Waiter, WaitingOnAWorkerThreadForAReplyFromAnother)
{
    std::atomic<LONG> answer { 0 };
    std::atomic<bool> made { false };
    QThread* sender = QThread::create([&] {
        auto* handler = new TResponseHandler(model); // deleted when its thread ends
        made = true;
        answer = handler->wait(nullptr, 0, kLongWaitMs);
    });
    sender->start();
    while (!made)
        std::this_thread::yield();
    model.abortPendingReply(3);
    ASSERT_TRUE(sender->wait(kLongWaitMs));
    delete sender;
    EXPECT_EQ(answer.load(), 3);
}

} // namespace
