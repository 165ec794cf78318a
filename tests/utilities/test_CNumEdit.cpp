// The in-place numeric editor: the text it shows, what Return and a focus loss do, its own
// context menu, and numbers in the C locale under a German user locale.
#include "CNumEdit.h"

#include "PopupWatcher.h"
#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using NS_Utilities::CNumEdit;

// A display widget with the editor over it, and a neighbour that can take the focus.
class NumEdit : public ::testing::Test {
protected:
    // Runs anew for each test, so no test sees the text or focus left by another. The raw pointers
    // need no delete for display and neighbour: both are children of window, which destroys them
    // with itself.
    void SetUp() override
    {
        window.resize(200, 80);
        display = new QLabel(QStringLiteral("-12.5dB"), &window);
        display->setGeometry(10, 10, 60, 20);
        neighbour = new QLineEdit(&window);
        neighbour->setGeometry(10, 40, 60, 20);
        edit = new CNumEdit(display, "level edit");
    }

    // Looks the line up by object name on each call, so the tests depend on the name and parent of
    // the widget and not on a private member. The result is null while display has no such child,
    // hence the ASSERT_NE before the first use in some tests.
    QLineEdit* line() const
    {
        return display->findChild<QLineEdit*>(QLatin1String(CNumEdit::kEditLineName));
    }

    // Focus and isVisible() need a window that is really shown and active, so the tests about keys
    // and focus call this first. A failed ASSERT leaves just this helper: the failure is recorded,
    // but the calling test goes on.
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLabel* display = nullptr;
    QLineEdit* neighbour = nullptr;
    CNumEdit* edit = nullptr;
};

TEST_F(NumEdit, ShowsTheNumberOfAValueText)
{
    struct Case {
        QString text;
        const char* format;
        QString shown;
    };
    // The format sets the decimals, not the text: "+4" with "%.2f" drops the sign and gains two
    // places, giving "4.00". "OFF" holds no number and counts as zero, so "%.1f" gives "0.0".
    const Case cases[] = {
        { QStringLiteral("-12.5dB"), "%.1f", QStringLiteral("-12.5") },
        { QStringLiteral("3 ms"), "%.0f", QStringLiteral("3") },
        { QStringLiteral("+4"), "%.2f", QStringLiteral("4.00") },
        { QStringLiteral("OFF"), "%.1f", QStringLiteral("0.0") },
        { QString::fromUtf8("-\u20AC dB"), "%.1f",
            QString::fromUtf8("-\u20AC ") }, // infinity: as cut
        { QStringLiteral("12dB"), "%s", QStringLiteral("12") }, // no format for a number: as cut
        { QStringLiteral("12dB"), nullptr, QStringLiteral("12") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        edit->doEdit(c.text, c.format);
        ASSERT_NE(line(), nullptr);
        EXPECT_EQ(line()->text(), c.shown);
        // The whole text must be selected, so that the first key typed replaces the old number
        // instead of extending it.
        EXPECT_EQ(line()->selectedText(), c.shown);
    }
    EXPECT_EQ(display->findChildren<QLineEdit*>().size(), 1); // one line, reused
}

TEST_F(NumEdit, LineCoversTheDisplay)
{
    edit->doEdit(QStringLiteral("1"), "%.0f");
    QLineEdit* l = line();
    ASSERT_NE(l, nullptr);
    // The line is a child of the display, so its geometry is in the display's own coordinates: (0,
    // 0, 60, 20), not the (10, 10) the display has in the window.
    EXPECT_EQ(l->geometry(), display->rect());
    EXPECT_FALSE(l->hasFrame());
    EXPECT_EQ(l->maxLength(), 6);
    EXPECT_EQ(l->alignment(), Qt::AlignCenter);
    EXPECT_EQ(l->focusPolicy(), Qt::ClickFocus);
    // The window is not shown in this test, so isVisible() would be false. isVisibleTo() asks
    // whether the line would appear once the window does.
    EXPECT_TRUE(l->isVisibleTo(&window));
}

TEST_F(NumEdit, ReturnProposesTheNumberAndHidesTheLine)
{
    showActive();
    QSignalSpy proposed(edit, &CNumEdit::numberProposed);
    edit->doEdit(QStringLiteral("0dB"), "%.1f");
    // The keys rely on the selection doEdit leaves. Typed behind a kept "0.0", they would meet the
    // limit of six characters after "123" and another number would come out.
    QTest::keyClicks(line(), QStringLiteral("123.4"));
    QTest::keyClick(line(), Qt::Key_Return);
    ASSERT_EQ(proposed.count(), 1);
    EXPECT_DOUBLE_EQ(proposed.at(0).at(0).toDouble(), 123.4);
    // The line is hidden and not destroyed, so line() still finds it here and a later doEdit can
    // use it again.
    EXPECT_FALSE(line()->isVisible());
}

TEST_F(NumEdit, LosingTheFocusHidesTheLineWithoutANumber)
{
    showActive();
    QSignalSpy proposed(edit, &CNumEdit::numberProposed);
    edit->doEdit(QStringLiteral("-12.5dB"), "%.1f");
    // The line must hold the focus before it can lose it. Moving on too early would leave no focus
    // loss to test.
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return line()->hasFocus(); }));
    neighbour->setFocus();
    // The hiding may come from a later event, so it is awaited with the event loop running instead
    // of being checked at once.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return !line()->isVisible(); }));
    EXPECT_EQ(proposed.count(), 0);
    EXPECT_TRUE(display->hasFocus()); // given back to the display
}

TEST_F(NumEdit, TheLinesOwnContextMenuKeepsItOpen)
{
    showActive();
    edit->doEdit(QStringLiteral("7"), "%.0f");
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return line()->hasFocus(); }));
    // The focus goes to the menu, and the window system may report more focus changes while
    // it is open: none of them ends the edit.
    bool visibleInMenu = false;
    // The callback runs while the menu is open. It turns the event loop for 50 ms so that late
    // focus changes reach the editor before the visibility is sampled. As visibleInMenu starts
    // false, a callback that is not run fails the test too.
    zt4r::test::PopupWatcher watcher([&](QMenu*) {
        zt4r::test::processEventsFor(50);
        visibleInMenu = line()->isVisible();
    });
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, QPoint(2, 2), line()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(line(), &event);
    EXPECT_EQ(watcher.shown(), 1);
    EXPECT_TRUE(visibleInMenu);
    EXPECT_EQ(line()->text(), QStringLiteral("7"));
}

TEST_F(NumEdit, NoLineWithoutADisplayWidget)
{
    // With no widget to lay a line over, all three calls must simply return. There is no state to
    // compare, so reaching SUCCEED is the result.
    CNumEdit orphan(nullptr, "orphan");
    orphan.doEdit(QStringLiteral("1"), "%.0f");
    orphan.acceptInput();
    orphan.abortInput();
    SUCCEED();
}

// Numbers are read and shown with '.', whatever the user's locale says.
TEST_F(NumEdit, GermanLocaleKeepsTheDecimalPoint)
{
    const QLocale previousDefault;
    // Both locales belong to the whole process and would leak into later tests. The name is copied
    // into a std::string because a later setlocale call may overwrite the buffer it points to.
    const std::string previousNumeric = std::setlocale(LC_NUMERIC, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The name of the German locale differs between systems, so the first one accepted is used. If
    // none is installed, LC_NUMERIC stays as it was and the test still runs under the German
    // QLocale default.
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" })
        if (std::setlocale(LC_NUMERIC, name))
            break;

    showActive();
    QSignalSpy proposed(edit, &CNumEdit::numberProposed);
    edit->doEdit(QStringLiteral("-12.5dB"), "%.1f");
    EXPECT_EQ(line()->text(), QStringLiteral("-12.5"));
    // validate() takes its text and cursor position by non-const reference, so both have to be
    // variables.
    QString typed = QStringLiteral("99.5");
    int at = 0;
    EXPECT_EQ(line()->validator()->validate(typed, at), QValidator::Acceptable);
    line()->clear();
    QTest::keyClicks(line(), QStringLiteral("99.5"));
    QTest::keyClick(line(), Qt::Key_Return);

    // Put back before the ASSERT below, which would leave the function on failure and keep the
    // German locale for the tests that follow.
    std::setlocale(LC_NUMERIC, previousNumeric.c_str());
    QLocale::setDefault(previousDefault);
    ASSERT_EQ(proposed.count(), 1);
    EXPECT_DOUBLE_EQ(proposed.at(0).at(0).toDouble(), 99.5);
}

} // namespace
