// The editor end of a virtual port pair, for the virtual console's tests.
#pragma once

#include "ConsoleSimulator.h"
#include "LoopbackPortProxy.h"

#include "TestSupport.h"
#include "winmm/VirtualMidi.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>

#include <string>
#include <vector>

namespace zt4r::consolesim::test {

using Bytes = std::vector<uint8_t>;

// One function message the console sent.
struct Reply {
    std::string first, second;
    std::vector<int32_t> args;
};

inline std::vector<Reply> readReplies(const std::vector<Bytes>& got)
{
    using namespace ConsoleSysEx;
    std::vector<Reply> out;
    for (const Bytes& b : got) {
        TFunctionMessage f;
        if (readFunction(recognise(b.data(), int(b.size()), false, 0), Direction::In, &f))
            out.push_back({ f.first, f.second, std::vector<int32_t>(f.args, f.args + f.argCount) });
    }
    return out;
}

// A function message as the editor sends it.
inline Bytes editorFunction(const char* first, const char* block, std::vector<int32_t> args)
{
    using namespace ConsoleSysEx;
    Bytes m(kMaxMessage);
    m.resize(size_t(buildFunction(m.data(), int(m.size()), 0, Direction::Out, kTypeChange, first,
        block, args.data(), int(args.size()))));
    return m;
}

// A parameter change as the editor sends it.
inline Bytes editorChange(int element, int parameter, int channel, int32_t value)
{
    Bytes m(ConsoleSysEx::kParameterChangeLength);
    m.resize(size_t(ConsoleSysEx::buildParameterChange(
        m.data(), int(m.size()), 0, element, parameter, channel, value)));
    return m;
}

// A proxy on the pair that records what it receives.
class ConsoleSimTest : public ::testing::Test {
protected:
    ConsoleSimTest()
        : m_pair("Virtual console test")
        , m_wire(m_pair)
        , m_proxy(m_pair, [this](const uint8_t* d, int n) {
            QMutexLocker lock(&m_lock);
            m_got.emplace_back(d, d + n);
        })
    {
    }

    std::vector<Bytes> got()
    {
        m_proxy.flush();
        QMutexLocker lock(&m_lock);
        return m_got;
    }

    // Forgets what has arrived so far, the messages still on their way included.
    void clearGot()
    {
        m_proxy.flush();
        QMutexLocker lock(&m_lock);
        m_got.clear();
    }

    bool send(const Bytes& b) { return m_proxy.outputData(int(b.size()), b.data()); }

    zt4r::winmm::VirtualPortPair m_pair;
    VirtualPortWire m_wire;
    // Before the proxy: a message still on its way when the test ends is recorded in them.
    QMutex m_lock;
    std::vector<Bytes> m_got;
    LoopbackPortProxy m_proxy;
};

// A console on the pair, driven from the editor end.
class DrivenConsoleTest : public ConsoleSimTest {
protected:
    // Sends and waits until the console has handled it and sent what is due.
    void deliver(const Bytes& message)
    {
        ASSERT_TRUE(send(message));
        ASSERT_TRUE(m_sim.waitIdle());
    }

    ConsoleSimulator m_sim { &m_wire };
};

} // namespace zt4r::consolesim::test
