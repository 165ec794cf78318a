// A synchronisation with a console that never answers, at the console's own times: console
// information passed over after five tries of 300 ms, the initial prologue given up after five
// tries of 10 s, the time-out as the run's result.
#include "ConsoleTestSupport.h"
#include "RecallTestSupport.h"
#include "mem_desc_names.h"

#include <QElapsedTimer>

using namespace zt4r::test;

using TotalRecallUnscaled = LinkedConsole;

TEST_F(TotalRecallUnscaled, SilentConsoleTakesTheProtocolsTimes)
{
    ASSERT_EQ(ConsoleTimeouts::scale(), 1.0);
    RecordingProgress progress;
    m_console.setSilent(true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(
        model()->MAPI_totalRecallEx(nullptr, false, 0, &progress, nullptr, nullptr), ERROR_TIMEOUT);
    EXPECT_GE(clock.elapsed(), 5 * 300 + 5 * 10000);
    EXPECT_EQ(progress.statuses(), std::vector<LONG> { ERROR_TIMEOUT });
    EXPECT_TRUE(
        progress.lastText().startsWith(QStringLiteral("Failure [Timeout error. (1460)] [5")))
        << progress.lastText().toStdString();
}
