// The patch list page over the real console model linked with the virtual console: its form on
// both frames, its rows and their binding, the pop-ups' patches and questions, the keys, the
// export and import through the page, and its pictures.
#include "BoxAnswerer.h"
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "CPopup.h"
#include "CSearchablePopup.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "PatchCsvFiles.h"
#include "PatchCsvTestSupport.h"
#include "PatchListAddOn.h"
#include "PatchListIEditorExtensions.h"
#include "PatchRows.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "export_confirm.h"
#include "patchLayout.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

class PatchListTest : public LinkedConsole {
protected:
    PatchListTest() { m_addOn = TComObjectBlock::create<PatchListAddOn>(nullptr); }
    ~PatchListTest() override
    {
        delete m_window.data();
        m_addOn->Release();
    }
    void open(bool is48)
    {
        model()->MAPI_setModelVariant(is48);
        m_window = static_cast<PatchListIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
        ASSERT_TRUE(m_window);
        m_window->setMemAPI(api());
        settle();
    }
    int value(short element, short parameter, short channel) const
    {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
    CLabelDisplay* inputLabel(int row) const
    {
        return m_window->inputRows().at(row)->findChild<CLabelDisplay*>();
    }
    // Where a row sits in its list frame.
    QPoint place(QWidget* row) const
    {
        return row->mapTo(row->parentWidget()->parentWidget(), QPoint());
    }
    void shoot(QWidget* widget, const QString& state)
    {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        processEventsFor(50);
        const qreal scale = qGuiApp->devicePixelRatio();
        const QImage shot = widget->grab().toImage();
        EXPECT_EQ(shot.size(), widget->size() * scale);
        EXPECT_GT(shot.width(), 0);
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        EXPECT_TRUE(shot.save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/patchlist_%1_%2x.png")
                                  .arg(state)
                                  .arg(qRound(scale))));
    }

    PatchListAddOn* m_addOn;
    QPointer<PatchListIEditorExtensions> m_window;
};

class PatchListForm : public LinkedConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(PatchListForm, FormIsSound)
{
    const bool is48 = GetParam();
    model()->MAPI_setModelVariant(is48);
    PatchListAddOn* addOn = TComObjectBlock::create<PatchListAddOn>(nullptr);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_PATCHLIST_IMAGES);
    // The rows are made when the page is bound, which resolves their addresses; those are
    // checked on the row forms below.
    QStringList problems = formProblems(
        [&] {
            QWidget* w = addOn->createWindow(1, nullptr);
            dynamic_cast<IEditorExtensions*>(w)->setMemAPI(api());
            return w;
        },
        *api(), options);
    problems.removeIf([](const QString& p) { return p.contains("named address \"VOID\""); });
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    QFrame group;
    for (const int n : { 1, 32, 33, 40, 56 }) {
        const QStringList row = formProblems(
            [&] { return patchLayout::makeInputRow(&group, n, is48, api()); }, *api(), options);
        EXPECT_TRUE(row.isEmpty()) << n << ": " << row.join('\n').toStdString();
    }
    const QStringList out
        = formProblems([&] { return patchLayout::makeOutputRow(&group, 1); }, *api(), options);
    EXPECT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
    const QStringList question = formProblems(
        [] { return new export_confirm(QStringLiteral("/tmp"), QStringLiteral("INNAME.CSV")); },
        *api(), options);
    EXPECT_TRUE(question.isEmpty()) << question.join('\n').toStdString();
    addOn->Release();
}

INSTANTIATE_TEST_SUITE_P(Frames, PatchListForm, ::testing::Bool());

TEST_F(PatchListTest, TheKindAndWithoutAModelNoRows)
{
    LONG result = -1;
    TEditorWindowDescriptor* d = m_addOn->windowDescriptor(1, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(m_addOn->windowCount(nullptr), 1);
    EXPECT_EQ(d->classId, QUuid(QStringLiteral("{27CE54AF-193B-40FD-BDE0-EC7B149F5906}")));
    EXPECT_EQ(d->menuPath, nullptr);
    ASSERT_NE(d->caption, nullptr);
    EXPECT_EQ(*d->caption, "PatchList Editor");
    EXPECT_EQ(d->flags & kWindowSingleInstance, 0);
    m_addOn->freeWindowDescriptor(d);
    m_window = static_cast<PatchListIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
    ASSERT_TRUE(m_window);
    EXPECT_EQ(m_window->windowTitle(), "PatchList");
    EXPECT_GE(m_window->width(), 820);
    EXPECT_TRUE(m_window->inputRows().isEmpty());
    EXPECT_TRUE(m_window->outputRows().isEmpty());
}

// 56 input rows in columns of 24 on the 48-channel frame; 40 as 24, 8 and 8 on the 32-channel
// frame, the stereo inputs bound to channels 48 and up; 30 bus rows in two columns.
TEST_F(PatchListTest, RowsOnBothFrames)
{
    for (const bool is48 : { true, false }) {
        SCOPED_TRACE(is48 ? "48" : "32");
        open(is48);
        const QList<QWidget*>& in = m_window->inputRows();
        ASSERT_EQ(in.size(), is48 ? 56 : 40);
        EXPECT_EQ(place(in[0]), QPoint(8, 11));
        EXPECT_EQ(place(in[1]).y(), 11 + 15);
        EXPECT_EQ(place(in[4]).y(), 11 + 4 * 15 + 2) << "blocks of four";
        EXPECT_EQ(place(in[24]), QPoint(8 + 143, 11));
        const int stereo = is48 ? 48 : 32;
        EXPECT_EQ(place(in[stereo]), QPoint(8 + 2 * 143, 11));
        // Bound to the channels' input patches.
        setValue(*api(), 138, 0, 48, 50);
        setValue(*api(), 138, 0, 0, 2);
        EXPECT_TRUE(waitUntil([&] {
            return m_window->inputPopup(stereo)->currentRawSelection() == 50
                && m_window->inputPopup(0)->currentRawSelection() == 2;
        }));
        EXPECT_EQ(inputLabel(0)->text(), "CH 1");
        EXPECT_EQ(inputLabel(stereo)->text(), "STIN1L");
        // The 32-channel frame's pop-ups lack the inputs 33 to 48.
        CPopup* popup = m_window->inputPopup(0);
        EXPECT_EQ(popup->positionOfRaw(33) < 0, !is48);
        EXPECT_EQ(popup->positionOfRaw(48) < 0, !is48);
        EXPECT_GE(popup->positionOfRaw(32), 0);
        // The name of the stereo input row is channel 48's.
        setName(*api(), 48, "PIANO L");
        EXPECT_TRUE(
            waitUntil([&] { return m_window->inputName(stereo)->text().trimmed() == "PIANO L"; }));

        const QList<QWidget*>& out = m_window->outputRows();
        ASSERT_EQ(out.size(), 30);
        EXPECT_EQ(place(out[0]), QPoint(8, 11));
        EXPECT_EQ(place(out[16]), QPoint(8 + 161, 11));
        EXPECT_EQ(place(out[26]).y(), 11 + 10 * 15 + 2 * 2);
        EXPECT_EQ(place(out[27]).y(), place(out[26]).y() + 15 + 17) << "the monitor rows apart";
        EXPECT_EQ(out[0]->findChild<CLabelDisplay*>()->text(), "MIX 1");
        EXPECT_EQ(out[29]->findChild<CLabelDisplay*>()->text(), "MONITOR C");
        delete m_window.data();
    }
}

// An input pop-up writes its channel's input patch, asking first by preference 5.
TEST_F(PatchListTest, AnInputPopupPatchesItsChannelAndAsks)
{
    open(true);
    setValue(*api(), 138, 0, 3, 0);
    CPopup* popup = m_window->inputPopup(3);
    m_prefs.set(5, 1);
    {
        BoxAnswerer no([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
        popup->choose(popup->positionOfRaw(7));
        EXPECT_EQ(no.shown, 1);
        EXPECT_TRUE(no.text.startsWith("Change patch?\n[CH 4] : NONE -> IN 7"))
            << no.text.toStdString();
    }
    EXPECT_EQ(value(138, 0, 3), 0);
    {
        BoxAnswerer yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        popup->choose(popup->positionOfRaw(7));
        EXPECT_EQ(yes.shown, 1);
    }
    EXPECT_EQ(value(138, 0, 3), 7);
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return m_console.value(138, 0, 3) == 7;
    }));
    // With preference 13 alone, replacing a patch is asked about, clearing it is not.
    m_prefs.set(5, 0);
    m_prefs.set(13, 1);
    {
        BoxAnswerer yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        popup->choose(popup->positionOfRaw(9));
        EXPECT_EQ(yes.shown, 1);
        popup->choose(popup->positionOfRaw(0));
        EXPECT_EQ(yes.shown, 1);
    }
    EXPECT_EQ(value(138, 0, 3), 0);
}

// An output row moves its bus to the port picked and off the ports that had it; the monitor
// rows offer no rack inputs and have read-only names.
TEST_F(PatchListTest, AnOutputRowMovesItsBus)
{
    open(true);
    for (short c = 0; c < 16; ++c)
        setValue(*api(), 149, 0, c, 0);
    setValue(*api(), 149, 0, 0, 2); // OMNI 1 carries MIX 2
    setValue(*api(), 149, 0, 5, 2); // and OMNI 6
    setValue(*api(), 149, 0, 2, 1); // OMNI 3 carries MIX 1
    CPopup* popup = m_window->outputPopup(1);
    EXPECT_TRUE(waitUntil([&] { return popup->currentRawSelection() == 1; }));
    popup->choose(popup->positionOfRaw(3));
    EXPECT_EQ(value(149, 0, 0), 0);
    EXPECT_EQ(value(149, 0, 5), 0);
    EXPECT_EQ(value(149, 0, 2), 2);
    EXPECT_EQ(popup->currentRawSelection(), 3);

    CPopup* monitor = m_window->outputPopup(27);
    EXPECT_LT(monitor->positionOfRaw(65), 0);
    EXPECT_LT(monitor->positionOfRaw(80), 0);
    EXPECT_GE(monitor->positionOfRaw(81), 0);
    EXPECT_GE(m_window->outputPopup(26)->positionOfRaw(65), 0);
    for (int row = 27; row < 30; ++row)
        EXPECT_TRUE(m_window->outputName(row)->isReadOnly()) << row;
    EXPECT_FALSE(m_window->outputName(26)->isReadOnly());
}

// An output pop-up's choice, made with the keys, is one undo step: one undo puts the bus back
// on the port it left and off the one it went to; the earlier edit is the step after it.
TEST_F(PatchListTest, AnOutputChoiceIsOneUndoStep)
{
    open(true);
    for (short c = 0; c < 16; ++c)
        setValue(*api(), 149, 0, c, 0);
    setValue(*api(), 149, 0, 2, 1); // OMNI 3 carries MIX 1
    const Address earlier { 50, 0, 7 }; // the fader of channel 8
    makeEarlierEdit(earlier, 100, 300);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    CPopup* popup = m_window->outputPopup(0);
    ASSERT_TRUE(waitUntil([&] { return popup->currentRawSelection() == 3; }));
    popup->setFocus();
    QTest::keyClick(popup, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    QTest::keyClick(popup->openList(), Qt::Key_Right);
    QTest::keyClick(popup->openList(), Qt::Key_Return);
    const int chosen = popup->currentRawSelection();
    ASSERT_NE(chosen, 3);
    ASSERT_EQ(value(149, 0, 2), 0);
    settle();

    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    for (short c = 0; c < 16; ++c)
        EXPECT_EQ(value(149, 0, c), c == 2 ? 1 : 0) << c;
    EXPECT_TRUE(waitUntil([&] { return popup->currentRawSelection() == 3; }));
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return m_console.value(149, 0, 2) == 1;
    }));
    EXPECT_EQ(value(earlier.element, earlier.parameter, earlier.channel), 300);
    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(value(earlier.element, earlier.parameter, earlier.channel), 100);
}

// The console's pair mode relabels the input rows.
TEST_F(PatchListTest, PairModeRelabelsTheInputs)
{
    open(true);
    setValue(*api(), 164, 0, 0, 0);
    QStringList single;
    EXPECT_TRUE(waitUntil([&] {
        single.clear();
        for (int i = 0; i < 56; ++i)
            single << inputLabel(i)->text();
        return single.at(0) == rowLabelText(api(), true, 1, false);
    }));
    setValue(*api(), 164, 0, 0, 1);
    EXPECT_TRUE(waitUntil([&] {
        for (int i = 0; i < 56; ++i)
            if (inputLabel(i)->text() != rowLabelText(api(), true, i + 1, true))
                return false;
        return true;
    }));
}

// Keys: a pop-up opened from the keyboard takes arrows, Enter and Escape; a name takes Enter,
// Escape and at most 8 characters.
TEST_F(PatchListTest, Keys)
{
    open(true);
    setValue(*api(), 138, 0, 0, 1);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    CPopup* popup = m_window->inputPopup(0);
    popup->setFocus();
    QTest::keyClick(popup, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    QTest::keyClick(popup->openList(), Qt::Key_Escape);
    EXPECT_EQ(popup->openList(), nullptr);
    EXPECT_EQ(value(138, 0, 0), 1);
    QTest::keyClick(popup, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    QTest::keyClick(popup->openList(), Qt::Key_Right);
    QTest::keyClick(popup->openList(), Qt::Key_Return);
    EXPECT_EQ(value(138, 0, 0), 2);

    CNameEditor* name = m_window->inputName(0);
    EXPECT_EQ(name->maxLength(), 8);
    setName(*api(), 0, "KICK");
    ASSERT_TRUE(waitUntil([&] { return name->text().trimmed() == "KICK"; }));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "SNARE TOP 2");
    EXPECT_EQ(name->text(), "SNARE TO");
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return name->text().trimmed() == "KICK"; }));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "SNARE");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(quint32(value(147, 0, 0)), 0x534E4152u); // "SNAR"
    EXPECT_EQ(quint32(value(147, 1, 0)), 0x45000000u); // "E", the rest left empty
}

// The question's buttons are reached by Tab and pressed by Space; each ends it with its id.
TEST_F(PatchListTest, TheQuestionByKeys)
{
    const struct {
        int tabs;
        int result;
    } cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 } };
    for (const auto& c : cases) {
        export_confirm question(QStringLiteral("/data"), QStringLiteral("INNAME.CSV"));
        EXPECT_EQ(question.warning_text->text(),
            "The file /data/INNAME.CSV already exists.\nDo you want to overwrite it?");
        EXPECT_EQ(question.windowTitle(), "File already exists");
        question.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
        question.y_button->setFocus();
        for (int t = 0; t < c.tabs; ++t)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(question.result(), c.result) << c.tabs;
        EXPECT_FALSE(question.isVisible());
    }
}

// EXPORT CSV and IMPORT CSV: the folder, the question through the dialog provider, one
// summary; a cancelled folder choice says nothing.
TEST_F(PatchListTest, ExportAndImportThroughThePage)
{
    open(true);
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    m_window->exportButton->click();
    EXPECT_EQ(dialogs.shown().size(), 1u) << "a cancelled folder choice says nothing";

    setValue(*api(), 138, 0, 0, 9);
    dialogs.answerFile(dir.path());
    m_window->exportButton->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, "Export CSV Files");
    EXPECT_TRUE(dialogs.messages()[0].text.contains(
        "Written: INNAME.CSV, STNAME.CSV, FXNAME.CSV, INPATCH.CSV, OUTPATCH.CSV"));
    EXPECT_EQ(dialogs.shown()[1].caption, "Choose a folder where CSV files are saved.");

    // Again into the same folder: asked once, Yes to All.
    dialogs.answerFile(dir.path());
    dialogs.answerDialog(2);
    m_window->exportButton->click();
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].caption, "File already exists");
    EXPECT_TRUE(dialogs.dialogs()[0].text.contains(
        QStringLiteral("The file %1/INNAME.CSV already exists.").arg(dir.path())));
    EXPECT_EQ(dialogs.shown()[3].text, dir.path()) << "starts in the last export folder";

    setValue(*api(), 138, 0, 0, 3);
    dialogs.answerFile(dir.path());
    m_window->importButton->click();
    EXPECT_EQ(value(138, 0, 0), 9);
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[2].caption, "Import CSV Files");
    EXPECT_EQ(dialogs.messages()[2].icon, QMessageBox::Information);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

// The page on both frames, an output pop-up open, the question and a summary.
TEST_F(PatchListTest, Screenshots)
{
    for (const bool is48 : { true, false }) {
        open(is48);
        setName(*api(), 0, "Kick In");
        setName(*api(), 48, "PIANO L");
        setValue(*api(), 138, 0, 0, 1);
        setValue(*api(), 138, 0, 48, 49);
        setValue(*api(), 149, 0, 0, 1);
        settle();
        processEventsFor(50);
        shoot(m_window, is48 ? "frame48" : "frame32");
        if (is48) {
            CPopup* popup = m_window->outputPopup(0);
            popup->dynamicPopup();
            ASSERT_NE(popup->openList(), nullptr);
            shoot(popup->openList(), "outputpopup");
            popup->cancel();
        }
        delete m_window.data();
    }
    export_confirm question(QStringLiteral("/home/user/patches"), QStringLiteral("INPATCH.CSV"));
    shoot(&question, "question");
    NSPatchCsv::TTransferReport report;
    report.done << "INNAME.CSV"
                << "STNAME.CSV"
                << "FXNAME.CSV"
                << "OUTPATCH.CSV";
    report.failed << "INPATCH.CSV, line 2: expected \"CH 1,\"";
    report.unknownCodes = 1;
    QMessageBox summary(QMessageBox::Warning, "Import CSV Files",
        NSPatchCsv::reportText(report, false, "/home/user/patches"), QMessageBox::Ok);
    shoot(&summary, "summary");
}

} // namespace
