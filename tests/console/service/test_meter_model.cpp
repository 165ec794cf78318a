// A meter bound through the console model: the levels of the console's meter data reach the
// meter in the form it reads, and a reduction meter rests at no reduction.
#include "CMeter.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "PluvoIMemAPI.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QByteArray>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MeterOnModel : public ::testing::Test {
protected:
    MeterOnModel()
    {
        ConsoleTimeouts::setScale(0.05);
        m_factory = MemAPI_Factory();
        m_factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&m_api));
    }
    ~MeterOnModel() override
    {
        m_window.reset();
        m_api->MAPI_closingDown(true);
        m_api->Release();
        m_factory->Release();
        ConsoleTimeouts::setScale(1);
    }
    CMeter* meter(const char* address, int selector)
    {
        auto* m = new CMeter(m_window.get());
        m->setMeterSelector(selector);
        m->setNamedAddress(QString::fromLatin1(address));
        return m;
    }
    // Meter data of group 0 as the console sends it (without its F0, as the port gives it).
    void levels(int block, int first, QByteArray data)
    {
        uint8_t buf[64];
        const int n = ConsoleSysEx::buildMeterData(buf, sizeof buf, 0, 0, block, first,
            reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
        m_api->MAPI_readMIDI(buf + 1, n - 1, true, false);
    }
    // Whether the meter comes to read reading while the console goes on sending value, as it
    // does every cycle: a level sent once lasts one update cycle, and a meter reset (the silent
    // console's time-out runs out within the test on a busy machine) drops it.
    bool reads(CMeter* meter, int reading, int block, int value)
    {
        return zt4r::test::waitUntil([&] {
            levels(block, 2, QByteArray(1, char(value)));
            return meter->level() == reading;
        });
    }

    IUnknown* m_factory = nullptr;
    IMemAPI* m_api = nullptr;
    std::unique_ptr<QWidget> m_window = std::make_unique<QWidget>();
};

TEST_F(MeterOnModel, LevelsArriveInTheFormTheMeterReads)
{
    CMeter* level = meter("FEkMeterInput/kMeterInPreAtt", 4);
    CMeter* reduction = meter("FEkMeterInput/kMeterInDYN1GR", 103);
    m_api->MAPI_connectWidgets(m_window.get(), 2);
    ASSERT_TRUE(level->requesting());
    ASSERT_TRUE(reduction->requesting());

    EXPECT_TRUE(reads(level, 100, kMeterInPreAtt, 100));
    // No level of its own came: the reduction meter shows none.
    EXPECT_EQ(reduction->level(), 0);
    EXPECT_TRUE(reads(reduction, 100, kMeterInDYN1GR, 27));
}

} // namespace
