// The recall safe editor with the model's recall safe and the virtual console: a FADER safe
// set in the window keeps a moved fader through a scene recall; the console holds the same
// safe and is told to recall the scene.
#include "ConsoleTestSupport.h"
#include "RecallSafeAddOn.h"
#include "RecallSafeIEditorExtensions.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

constexpr int kFaderColumn = 9; // the input grid's FADER column
constexpr int kFaderBit = 1 << 4;
constexpr int kScene = 7;

class RecallSafeScene : public LinkedConsole {
protected:
    RecallSafeScene()
    {
        m_addOn = TComObjectBlock::create<RecallSafeAddOn>(nullptr);
        m_addOn->setServices(api(), &m_services);
        m_window = static_cast<RecallSafeIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
        m_window->setMemAPI(api());
        m_window->resize(m_window->sizeHint());
        m_window->show();
        settle();
    }
    ~RecallSafeScene() override
    {
        delete m_window.data();
        m_addOn->Release();
    }
    int fader(short channel) const
    {
        return api()->MAPI_getValue(kInputFader, kFader, channel, 0, nullptr);
    }
    void moveFader(short channel, int value)
    {
        api()->MAPI_setValue(kInputFader, kFader, channel, value, 2047, 1);
        settle();
    }
    // Stores or recalls the scene as the master window does, through its library object.
    void scene(const char* command)
    {
        QObject* info = nullptr;
        ASSERT_EQ(api()->MAPI_libraryInfo(0, kScene, &info, nullptr, false, 0), S_OK);
        ASSERT_NE(info, nullptr);
        info->setProperty(command, 1);
        settle();
    }
    // The fader value the console holds for an input channel.
    int consoleFader(short channel) { return m_console.value(kInputFader, kFader, channel); }
    // Clicks a cell of the input grid, as the user does.
    void clickInputCell(int column, int row)
    {
        CGrid* grid = m_window->input_safe_cGrid;
        QRect cell;
        grid->index2PixelRect(QPoint(row, column), cell); // a bit grid names (channel, field)
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell.center());
        settle();
    }

    RecordingServices m_services;
    RecallSafeAddOn* m_addOn = nullptr;
    QPointer<RecallSafeIEditorExtensions> m_window;
};

// The other channels are no safes: their faders come back with the scene.
TEST_F(RecallSafeScene, AFaderSafeKeepsTheMovedFaderThroughARecall)
{
    ASSERT_TRUE(m_window);
    moveFader(0, 300);
    moveFader(1, 300);
    scene("lib_store");
    api()->MAPI_setValue(kSetupRecallSafeIn, kRecallSafeOn, 0, 1, 2047, 1);
    clickInputCell(kFaderColumn, 0);
    ASSERT_EQ(api()->MAPI_getValue(kSetupRecallSafeIn, kRecallSafeMode, 0, 0, nullptr) & kFaderBit,
        kFaderBit);
    EXPECT_TRUE(m_window->input_safe_cGrid->isCellOn(kFaderColumn, 0));

    ASSERT_TRUE(m_console.waitIdle());
    // The console holds the same safe, so its own recall keeps its fader too.
    EXPECT_EQ(m_console.value(kSetupRecallSafeIn, kRecallSafeMode, 0) & kFaderBit, kFaderBit);
    EXPECT_EQ(m_console.value(kSetupRecallSafeIn, kRecallSafeOn, 0), 1);

    moveFader(0, 700);
    moveFader(1, 700);
    ASSERT_TRUE(m_console.waitIdle());
    m_console.clearReceived();
    scene("lib_recall_lib");
    EXPECT_EQ(fader(0), 700) << "the safe fader stays";
    EXPECT_EQ(fader(1), 300) << "the other comes back";
    ASSERT_TRUE(m_console.waitIdle());
    EXPECT_EQ(consoleFader(0), 700);
    EXPECT_EQ(m_console.receivedCount(ConsoleSysEx::Kind::Function), 1) << "the scene recall";
}

} // namespace
