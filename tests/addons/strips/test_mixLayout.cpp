// The MIX window's fold mask through the component's window layout record: saved as the
// window's private data, written and read back in both stream forms, and restored from a host
// thread into a re-created window, which takes it on the GUI thread with the saved height.
#include "LayoutStream.h"
#include "MixerAddOn.h"
#include "MixerIEditorExtensions.h"
#include "TestSupport.h"
#include "qtoptserver/CAppServer.h"

#include <QBuffer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using zt4r::test::waitUntil;

namespace {

// Runs once per QDataStream version in the suite's values. A window with two layers hidden hands
// its mask to savePrivateData, LayoutStream writes it to a byte array and reads it back, and a
// second window of the same add-on takes it through loadPrivateData on another thread. The windows
// are locals of the test, so they are gone before the fixture's destructor releases the add-on and
// then the server.
class MixLayoutRecord : public ::testing::TestWithParam<int> {
protected:
    MixLayoutRecord()
        : m_server(CAppServer::Instance())
        , m_addOn(TComObjectBlock::create<MixerAddOn>(nullptr))
    {
    }
    ~MixLayoutRecord() override
    {
        m_addOn->Release();
        m_server->release();
    }
    std::unique_ptr<MixerIEditorExtensions> newWindow()
    {
        return std::unique_ptr<MixerIEditorExtensions>(
            static_cast<MixerIEditorExtensions*>(m_addOn->createWindow(1, nullptr)));
    }

    CAppServer* m_server;
    MixerAddOn* m_addOn;
};

TEST_P(MixLayoutRecord, AFoldedWindowReopensFoldedFromAHostThread)
{
    // Declared outside the block so that the bytes outlive the first window, which is destroyed
    // before the reading starts.
    QByteArray bytes;
    {
        auto window = newWindow();
        window->setLayerHidden(1, true); // EQ
        window->setLayerHidden(6, true); // Pan/Balance
        LayoutRecord record;
        record.key = QStringLiteral("1;{625e5d9d-92b3-403f-95a6-b115eee0c540}");
        record.geometry = QRect(QPoint(), window->size());
        EXPECT_EQ(window->savePrivateData(record.privateData), 0);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(GetParam());
        LayoutStream::writeRecord(out, record);
        LayoutStream::writeEnd(out);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(GetParam());
    const QList<LayoutRecord> records = LayoutStream::readRecords(in);
    ASSERT_EQ(records.size(), 1);
    // A clear bit is a hidden layer: bits 1 and 6 give 0x02 + 0x40 = 0x42, so the mask is
    // 0xFFFFFFBD.
    EXPECT_EQ(records[0].privateData.toUInt(), ~0x42u);

    auto reopened = newWindow();
    const QVariant data = records[0].privateData;
    // wait() joins the thread without running this thread's event loop, so the load call has
    // returned while work queued for the GUI thread is still pending.
    std::unique_ptr<QThread> host(QThread::create([&] { reopened->loadPrivateData(data); }));
    host->start();
    host->wait();
    EXPECT_EQ(reopened->getBitMask(), 0xFFFFFFFFu) << "applied on the GUI thread only";
    ASSERT_TRUE(waitUntil([&] { return reopened->getBitMask() == ~0x42u; }));
    // EQ takes 50 and Pan/Balance 38 of the full 488, which leaves 400.
    EXPECT_EQ(reopened->height(), 488 - 50 - 38);
    EXPECT_TRUE(reopened->mixStrips()[7]->EQ->isHidden());
    EXPECT_TRUE(reopened->mixStrips()[7]->MixPan->isHidden());
}

INSTANTIATE_TEST_SUITE_P(StreamForms, MixLayoutRecord,
    ::testing::Values(int(QDataStream::Qt_3_3), int(QDataStream::Qt_6_0)),
    [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == QDataStream::Qt_3_3 ? "Qt33" : "Qt6");
    });

} // namespace
