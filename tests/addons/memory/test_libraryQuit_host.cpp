// The quit with a modified library file, in the editor host with the real library plug-ins:
// the host's session question is preceded by the model's library question, and No to it keeps
// the editor running.
#include "EditorHostFixture.h"
#include "HostSession.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::ScriptedDialogs;
using zt4r::test::waitUntil;

namespace {

const QString kLibraryQuestion
    = QStringLiteral("Library file has been modified. Close ZT4R Editor anyway?\n\n(Dynamics)");

class LibraryQuitInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    LibraryQuitInTheHost()
    {
        m_expectReferencesReleased = false;
        startHost(QStringLiteral(ZT4R_RUNTIME_LIBRARY),
            [&] { return menuEntry("Library", "Dynamics Library") != nullptr; });
    }
    // The DYNAMICS page's list window, once embedded.
    QWidget* dynamicsList() const
    {
        QWidget* window = windowsNamed("Library Window").value(0);
        QWidget* page = window ? window->findChild<QWidget*>("page_Dynamics") : nullptr;
        return page ? page->findChild<QWidget*>("Library list window") : nullptr;
    }
    // STORE into the first row of the FILE list, as the user clicks it: the file is modified.
    void storeIntoTheFile()
    {
        menuEntry("Library", "Dynamics Library")->trigger();
        ASSERT_TRUE(waitUntil([&] { return dynamicsList() && dynamicsList()->isVisible(); }));
        auto* file = dynamicsList()->findChild<QTreeWidget*>("cListFile");
        ASSERT_NE(file, nullptr);
        ASSERT_GT(file->topLevelItemCount(), 0);
        const QRect row = file->visualItemRect(file->topLevelItem(0));
        QTest::mouseClick(file->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(
            waitUntil([&] { return file->hasFocus() || !file->selectedItems().isEmpty(); }));
        auto* store = dynamicsList()->findChild<QAbstractButton*>("onoffStore");
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->isEnabled());
        store->click();
    }

    HostSession m_session { [this] { return m_host ? m_host->session() : nullptr; } };
};

TEST_F(LibraryQuitInTheHost, TheLibraryQuestionComesFirstAndNoKeepsTheEditor)
{
    storeIntoTheFile();
    ScriptedDialogs no;
    no.answerMessage(QMessageBox::No);
    EXPECT_FALSE(m_session.maySessionEnd(&m_window));
    ASSERT_EQ(no.messages().size(), 1u);
    EXPECT_EQ(no.messages()[0].text, kLibraryQuestion);
    EXPECT_EQ(no.messages()[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(windowsNamed("Library Window").size(), 1) << "the editor goes on";

    // Yes lets the library file go; the session question follows when the session changed.
    ScriptedDialogs yes;
    yes.answerMessage(QMessageBox::Yes);
    yes.answerMessage(QMessageBox::Discard);
    EXPECT_TRUE(m_session.maySessionEnd(&m_window));
    ASSERT_GE(yes.messages().size(), 1u);
    EXPECT_EQ(yes.messages()[0].text, kLibraryQuestion);
    for (size_t i = 1; i < yes.messages().size(); ++i)
        EXPECT_EQ(yes.messages()[i].text,
            QStringLiteral("The session has unsaved changes. Save them before quitting?"));

    // Asked again, the flags are cleared: no library question.
    ScriptedDialogs again;
    again.answerMessage(QMessageBox::Discard);
    m_session.maySessionEnd(&m_window);
    for (const auto& m : again.messages())
        EXPECT_NE(m.text, kLibraryQuestion);
}

} // namespace
