// Desktop shims: keyboard state, window enumeration, GUI resource counts and the shell's open.
#include "win/olestr.h"
#include "win/shellapi.h"
#include "win/winuser.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Checks the desktop shims, mostly by steering them through test hooks that set the held keys, the
// window count, the resource counts and the answer to a shell open. Windows are counted by
// enumerating real widgets, with callbacks that add to an int passed through the LPARAM. The
// ShellOpen fixture records what would reach the desktop and decides the reply. A hook's setting
// outlasts the call that makes it, so each test that sets one has it reset before the next test
// runs.
TEST(Keyboard, TestHookHoldsTheGenericKeys)
{
    zt4rTestSetHeldKeys({VK_CONTROL, VK_MENU});
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    // Bit 0x80 marks a key as down; the mask leaves the other bits out of the comparison.
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0);
    EXPECT_EQ(state[VK_CONTROL] & 0x80, 0x80);
    EXPECT_EQ(state[VK_MENU] & 0x80, 0x80);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);   // high bit set
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    zt4rTestClearHeldKeys();
    // The offscreen desktop holds no keys.
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_CONTROL], 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

BOOL CALLBACK countWindow(HWND window, LPARAM param)
{
    ++*reinterpret_cast<int*>(param);
    EnumChildWindows(window, countWindow, param);
    return TRUE;
}

// Does not descend by itself: EnumChildWindows already passes grandchildren too, so a recursion
// here would count them twice.
BOOL CALLBACK countChild(HWND, LPARAM param)
{
    ++*reinterpret_cast<int*>(param);
    return TRUE;
}

// Counts top-level windows and everything below them. A widget with a child and a grandchild adds
// 1 + 2 = 3.
int desktopWindows()
{
    int count = 0;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            ++*reinterpret_cast<int*>(param);
            EnumChildWindows(window, countChild, param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(Windows, EveryWidgetCountsAsAWindow)
{
    // Compared as a difference, so widgets that already exist do not matter.
    const int before = desktopWindows();
    auto top = std::make_unique<QWidget>();
    auto* child = new QWidget(top.get());
    new QLabel(child);   // a grandchild
    EXPECT_EQ(desktopWindows(), before + 3);

    int children = 0;
    EnumChildWindows(reinterpret_cast<HWND>(top.get()), countChild,
                     reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(children, 2);

    // Off the GUI thread nothing is enumerated.
    BOOL offThread = TRUE;
    // The count pointer can be 0 because the callback is never reached on this thread.
    std::thread worker([&offThread] { offThread = EnumWindows(countWindow, 0); });
    worker.join();
    EXPECT_FALSE(offThread);
}

TEST(Windows, TestHookSetsTheCount)
{
    zt4rTestSetWindowCount(5501);
    EXPECT_EQ(desktopWindows(), 5501);
    zt4rTestSetWindowCount(0);
    EXPECT_EQ(desktopWindows(), 0);
    // 0 is a count that can be set, as just shown, so a negative number is what hands the counting
    // back to the real widgets.
    zt4rTestSetWindowCount(-1);
    auto top = std::make_unique<QWidget>();
    EXPECT_GE(desktopWindows(), 1);
}

TEST(GuiResources, ZeroUnlessTheTestHookSetsThem)
{
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), 0u);
    // Two different numbers, so that mixing up the GDI and USER counts would show.
    zt4rTestSetGuiResources(4000, 3999);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), 4000u);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), 3999u);
    zt4rTestClearGuiResources();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), 0u);
}

class ShellOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("help"));
        QDir().mkpath(m_folder);
        m_document = m_folder + QStringLiteral("/QK_ZT4R.pdf");
        QFile file(m_document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        zt4rTestSetShellOpenHook([this](const TShellExecuteCall& call) {
            m_calls.push_back(call);
            return m_answer;
        });
    }
    // The hook's lambda captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { zt4rTestSetShellOpenHook({}); }

    intptr_t open(const QString& file, const char16_t* verb = u"open",
                  const QString& directory = QString())
    {
        // The shell returns a status in the form of a handle: values above 32, such as the 42
        // expected below, mean success, and the SE_ERR codes lie below that. A directory left out
        // is passed as null.
        return reinterpret_cast<intptr_t>(
            ShellExecuteW(nullptr, oleLiteral(verb), oleFromQString(file), nullptr,
                          directory.isNull() ? nullptr : oleFromQString(directory),
                          SW_SHOWNORMAL));
    }

    QString m_folder;
    QString m_document;
    std::vector<TShellExecuteCall> m_calls;
    bool m_answer = true;
};

TEST_F(ShellOpen, BackslashPathsOpenTheFileThroughTheDesktop)
{
    QString windowsForm = m_document;
    windowsForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(open(windowsForm), 42);
    ASSERT_EQ(m_calls.size(), 1u);
    // The call keeps the caller's spelling in file and carries the path with forward slashes
    // beside it in localPath.
    EXPECT_EQ(m_calls[0].file, windowsForm);
    EXPECT_EQ(m_calls[0].localPath, m_document);
    EXPECT_EQ(m_calls[0].verb, QStringLiteral("open"));
    EXPECT_EQ(m_calls[0].show, SW_SHOWNORMAL);

    // A bare file name is resolved against the directory argument.
    EXPECT_EQ(open(QStringLiteral("QK_ZT4R.pdf"), u"open", m_folder), 42);
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[1].localPath, m_document);
}

TEST_F(ShellOpen, FailuresGiveTheShellCodes)
{
    EXPECT_EQ(open(m_folder + QStringLiteral("/missing.pdf")), SE_ERR_FNF);
    EXPECT_EQ(open(QString()), SE_ERR_FNF);
    EXPECT_EQ(open(m_document, u"print"), SE_ERR_NOASSOC);
    // The three failures above were decided before the hook was asked; only the next one comes
    // from its answer.
    EXPECT_TRUE(m_calls.empty());
    m_answer = false;   // the desktop has no viewer
    EXPECT_EQ(open(m_document), SE_ERR_NOASSOC);
    EXPECT_EQ(m_calls.size(), 1u);
}

} // namespace
