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

    levels(kMeterInPreAtt, 2, QByteArray(1, char(100)));
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return level->level() == 100; }));
    // Between updates no level came: the reduction meter shows none.
    EXPECT_EQ(reduction->level(), 0);
    levels(kMeterInDYN1GR, 2, QByteArray(1, char(27)));
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return reduction->level() == 100; }));
}

} // namespace
