// The About box: its kind, its texts with and without Shift, clicks that do nothing, Escape,
// its form checks and screenshot.
#include "AboutAddOn.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// The add-on is driven here the way a host would: ask for the count, take a descriptor by kind,
// give it back through freeWindowDescriptor, then create the window. Kinds count from 1, so kind 2
// must be refused by both windowDescriptor and createWindow, each with a null result and E_FAIL in
// err.
TEST(AboutAddOn, OneKindUnderTheHelpMenuAfterASeparator)
{
    AboutAddOn* addOn = TComObjectBlock::create<AboutAddOn>(nullptr);
    LONG err = -1;
    EXPECT_EQ(addOn->windowCount(&err), 1);
    TEditorWindowDescriptor* d = addOn->windowDescriptor(1, &err);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d->menuPath, "&Help[/]&About ZT4R Editor");
    EXPECT_EQ(d->shortcut, nullptr);
    EXPECT_EQ(d->flags, 0x0B);
    EXPECT_EQ(d->menuGroup, 2100);
    addOn->freeWindowDescriptor(d);
    EXPECT_EQ(addOn->windowDescriptor(2, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);
    EXPECT_EQ(addOn->createWindow(2, &err), nullptr);
    EXPECT_EQ(err, E_FAIL);

    // err still holds E_FAIL from the refused kind, so the 0 expected below shows that a
    // successful call overwrites it.
    QWidget* box = addOn->createWindow(1, &err);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    // Starts non-null so that the check for null proves the failing addOn call clears its out
    // pointer.
    IGenericEditorPluginInterface* owner = addOn;
    EXPECT_EQ(addOn->editorExtensions(box, nullptr)->addOn(&owner), E_FAIL);
    EXPECT_EQ(owner, nullptr);
    // The box was never shown or closed, so WA_DeleteOnClose has not acted and the test must
    // delete it, before the add-on is released.
    delete box;
    addOn->Release();
}

// With Shift the build text joins the notice; either way the notice shows whole in its label.
TEST(AboutBox, TextsWithAndWithoutShift)
{
    for (bool shift : { false, true }) {
        SCOPED_TRACE(shift ? "Shift" : "no Shift");
        AboutIEditorExtensions box(nullptr, shift);
        EXPECT_EQ(box.windowTitle(), "About ZT4R Editor");
        EXPECT_EQ(box.VersionTextLabel->text(), "Korvel ZT4R Editor 3.0.2");
        EXPECT_EQ(box.noticeLabel->text().endsWith(AboutIEditorExtensions::kBuild), shift);
        EXPECT_FALSE(box.noticeLabel->text().contains("%"));
        QLabel* notice = box.noticeLabel;
        // heightForWidth gives the height the wrapped text needs at the label's present width.
        EXPECT_LE(notice->heightForWidth(notice->width()), notice->height()) << "not cut off";
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        EXPECT_TRUE(box.grab().save(
            QStringLiteral(ZT4R_SCREENSHOT_DIR "/master_about_%1_%2.png")
                .arg(QLatin1String(shift ? "shift" : "plain"), zt4r::test::scaleTag())));
    }
}

// Clicks do nothing; Escape ends the box, which then deletes itself once.
TEST(AboutBox, ClicksDoNothingAndEscapeCloses)
{
    QPointer<AboutIEditorExtensions> box = new AboutIEditorExtensions(nullptr, false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setMemAPI(nullptr);
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    bool wasShown = false;
    // execModal blocks, so the steps are queued first and run inside its event loop. Without the
    // Escape at their end the call would not return.
    QTimer::singleShot(0, box, [&] {
        wasShown = box->isVisible();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseClick(box->VersionTextLabel, Qt::LeftButton);
        EXPECT_TRUE(box->isVisible());
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        // Rounds the ratio to two decimals for the file name: 1.3333 becomes 133, then 1.33, and
        // gives "1.33x".
        const QString scale
            = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
        EXPECT_TRUE(box->grab().save(
            QStringLiteral(ZT4R_SCREENSHOT_DIR "/master_about_%1.png").arg(scale)));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(box->execModal(), 0);
    EXPECT_TRUE(wasShown);
    // Deletion on close is deferred to an event loop, and none runs after execModal returns, so
    // the pending delete is delivered by hand before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

class AboutFormChecks : public LinkedConsole { };

TEST_F(AboutFormChecks, FormIsSound)
{
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_ABOUT_IMAGES);
    // The checks get a factory instead of a finished box, and it builds the Shift variant because
    // that one carries the longer notice.
    const QStringList problems
        = formProblems([] { return new AboutIEditorExtensions(nullptr, true); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

} // namespace
