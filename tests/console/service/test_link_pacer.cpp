// The pacing of messages to the console, on a clock the test moves.
#include "TLinkPacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that only moves when told to, or by the pacer's own pauses.
class PacerOnFakeClock : public ::testing::Test {
protected:
    PacerOnFakeClock()
    {
        m_pacer.setClock([this] { return m_now; },
            [this](int ms) {
                m_pauses.push_back(m_sent + 1);
                m_now += ms;
            });
    }

    // Sends count messages, the clock moving by gapMs before each.
    void send(int count, int gapMs = 0)
    {
        for (int i = 0; i < count; ++i) {
            m_now += gapMs;
            m_pacer.beforeSend();
            ++m_sent;
        }
    }

    TLinkPacer m_pacer;
    qint64 m_now = 1000;
    int m_sent = 0;
    std::vector<int> m_pauses; // the numbers (1-based) of the messages that waited
};

} // namespace

TEST_F(PacerOnFakeClock, BackToBackBurstPausesBeforeThe50thAndThe99th)
{
    send(60);
    EXPECT_EQ(m_pauses, (std::vector<int> { 50 }));
    send(40);
    EXPECT_EQ(m_pauses, (std::vector<int> { 50, 99 }));
}

TEST_F(PacerOnFakeClock, MessagesFarApartLeaveTheCounterAlone)
{
    send(1);
    send(1, 40);
    EXPECT_EQ(m_pacer.closeCount(), 0);
    send(1, 30); // 30 ms is not close
    EXPECT_EQ(m_pacer.closeCount(), 0);
    send(1, 29);
    EXPECT_EQ(m_pacer.closeCount(), 1);
}

TEST_F(PacerOnFakeClock, CloseMessagesCountSinceTheLastPauseNotInARow)
{
    send(1 + 48); // the first only starts the clock; 48 close ones follow
    EXPECT_TRUE(m_pauses.empty());
    send(1, 100); // far apart: the count stays at 48
    EXPECT_EQ(m_pacer.closeCount(), 48);
    EXPECT_TRUE(m_pauses.empty());
    send(1, 5); // the next close one waits
    EXPECT_EQ(m_pauses, (std::vector<int> { 51 }));
    EXPECT_EQ(m_pacer.closeCount(), 0);
}
