// GUI-thread test and cancellation codes.
#include "ThreadUtilities.h"

#include <gtest/gtest.h>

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

} // namespace
