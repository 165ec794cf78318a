// The editor end of a virtual port pair, for the virtual console's tests.
#pragma once

#include "ConsoleSimulator.h"
#include "LoopbackPortProxy.h"

#include "TestSupport.h"
#include "winmm/VirtualMidi.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace zt4r::consolesim::test {

using Bytes = std::vector<uint8_t>;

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

    void clearGot()
    {
        QMutexLocker lock(&m_lock);
        m_got.clear();
    }

    bool send(const Bytes& b) { return m_proxy.outputData(int(b.size()), b.data()); }

    zt4r::winmm::VirtualPortPair m_pair;
    VirtualPortWire m_wire;
    LoopbackPortProxy m_proxy;
    QMutex m_lock;
    std::vector<Bytes> m_got;
};

} // namespace zt4r::consolesim::test
