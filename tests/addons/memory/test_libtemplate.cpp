// The library template plug-in over the real console model: its kinds, the rows and cells of
// its lists, the library file document and the one-list window.
#include "FormChecks.h"
#include "LibraryCells.h"
#include "LibraryTestSupport.h"
#include "QktContainer.h"
#include "SpecialFiles.h"

#include <QFileInfo>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// --- the plug-in -----------------------------------------------------------------------------

TEST_F(LibraryTest, PlugInTellsOneKindOffersTwelveAndMakesKindsOneToEleven)
{
    // Starts at a value that is neither of the two results expected below, so a call that forgets
    // to write its result shows up.
    LONG result = -1;
    EXPECT_EQ(m_addOn->windowCount(&result), 1);
    EXPECT_EQ(result, 0);
    struct Row {
        int kind;
        bool descriptor;
        bool window;
    };
    // Kinds 0 and 13 lie just outside the range and give nothing. Kind 12 is the odd one: it has a
    // descriptor, so it is offered, but asking for its window fails.
    const Row rows[]
        = { { 0, false, false }, { 1, true, true }, { 2, true, true }, { 6, true, true },
              { 8, true, true }, { 11, true, true }, { 12, true, false }, { 13, false, false } };
    for (const Row& r : rows) {
        // The descriptor belongs to the plug-in's allocation, so it goes back through
        // freeWindowDescriptor() instead of being deleted here.
        TEditorWindowDescriptor* d = m_addOn->windowDescriptor(r.kind, &result);
        EXPECT_EQ(d != nullptr, r.descriptor) << r.kind;
        EXPECT_EQ(result, r.descriptor ? 0 : E_FAIL) << r.kind;
        if (d) {
            EXPECT_EQ(d->flags, 0) << r.kind;
            EXPECT_EQ(d->menuPath, nullptr) << r.kind;
            EXPECT_EQ(d->menuGroup, 2100) << r.kind;
            m_addOn->freeWindowDescriptor(d);
        }
        // The window has no other owner in this test; the unique_ptr deletes it at the end of the
        // turn and copes with the null of the refused kinds.
        std::unique_ptr<QWidget> w(m_addOn->createWindow(r.kind, &result));
        EXPECT_EQ(w != nullptr, r.window) << r.kind;
        EXPECT_EQ(result, r.window ? 0 : E_FAIL) << r.kind;
        if (w) {
            EXPECT_EQ(w->objectName(), r.kind == 1 ? "PatchEditorWindow" : "Library list window");
        }
    }
    EXPECT_EQ(m_addOn->setWindowKind(nullptr, 2), E_NOTIMPL);

    // A second plug-in object that has not gone through the fixture's set-up. It is reference
    // counted, so it is let go with Release() and not with delete.
    auto* fresh = TComObjectBlock::create<LibTemplateAddOn>(nullptr);
    EXPECT_EQ(fresh->createWindow(6, &result), nullptr) << "no window before the services";
    EXPECT_EQ(result, E_FAIL);
    fresh->Release();
}

// --- rows and cells --------------------------------------------------------------------------

struct RangeCase {
    // What the lists of one library must hold. First and last are entry numbers and both count:
    // library 5's file list runs from 41 to 199, which makes 199 - 41 + 1 = 159 rows.
    int library;
    int consoleFirst, consoleLast, fileFirst, fileLast;
    // Cell keys of a console row and a file row.
    QList<int> consoleKeys, fileKeys;
    // Titles are split by semicolons and empty ones count: "No.;TITLE;R;TYPE;;" gives six columns
    // for the cell keys 0 to 5, the last two without a title.
    const char* consoleTitles;
};

class LibraryRanges : public LibraryTest, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(LibraryRanges, ListsHoldTheLibraryInRisingOrderWithItsColumns)
{
    const RangeCase& c = GetParam();
    LibTemplateExtensions* w = open(c.library);
    ASSERT_NE(w, nullptr);
    // Both lists go through the same check: the row count follows from the range, and row i holds
    // entry first + i, so there is no gap and no double.
    for (auto [list, first, last] :
        { std::tuple { w->cListInternal, c.consoleFirst, c.consoleLast },
            std::tuple { w->cListFile, c.fileFirst, c.fileLast } }) {
        // Must stop the test on a mismatch, since the loop below takes the expected meaning of
        // each row from this count.
        ASSERT_EQ(list->rowCount(), last - first + 1) << c.library;
        for (int i = 0; i < list->rowCount(); ++i)
            ASSERT_EQ(list->row(i)->entryNumber(), first + i) << c.library;
    }
    auto* consoleRow = dynamic_cast<CBaseListItem*>(w->cListInternal->row(0));
    auto* fileRow = dynamic_cast<CBaseListItem*>(w->cListFile->row(0));
    // A file row has no R cell, so the cells behind it move down by one: in library 7 the type is
    // key 3 in a console row and key 2 in a file row.
    EXPECT_EQ(consoleRow->cells().keys(), c.consoleKeys);
    EXPECT_EQ(fileRow->cells().keys(), c.fileKeys);
    EXPECT_FALSE(consoleRow->fromFile());
    EXPECT_TRUE(fileRow->fromFile());
    EXPECT_EQ(w->cListInternal->colTitles(), c.consoleTitles) << "the form's titles are replaced";
    EXPECT_EQ(w->cListInternal->consoleList(), 1);
    EXPECT_EQ(w->cListFile->consoleList(), 0);
    // The window is not shown here, so isVisible() would be false for any child; isVisibleTo()
    // tells whether the selector would appear if the window were shown.
    EXPECT_EQ(w->widgetStackTargetSelector->isVisibleTo(w),
        c.library == 7 || c.library == 8 || c.library == 9);
}

// The console list starts at entry 1 except in library 8, which also has an entry 0. The file
// lists start later than the console lists, at a number that differs by library, and all end at
// 199.
INSTANTIATE_TEST_SUITE_P(Libraries, LibraryRanges,
    ::testing::Values(RangeCase { 5, 1, 199, 41, 199, { 0, 1, 2 }, { 0, 1 }, "No.;TITLE;R" },
        RangeCase { 6, 1, 199, 4, 199, { 0, 1, 2 }, { 0, 1 }, "No.;TITLE;R" },
        RangeCase {
            7, 1, 199, 42, 199, { 0, 1, 2, 3, 4, 5 }, { 0, 1, 2, 3, 4 }, "No.;TITLE;R;TYPE;;" },
        RangeCase { 8, 0, 199, 1, 199, { 0, 1, 2, 3 }, { 0, 1, 2 }, "No.;TITLE;R;TYPE" },
        RangeCase { 9, 1, 199, 58, 199, { 0, 1, 2 }, { 0, 1 }, "No.;TITLE;R" }),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
        // Becomes the suffix of the test name, which may hold letters, digits and underscores but
        // no blanks.
        return "Library" + std::to_string(info.param.library);
    });

TEST_F(LibraryTest, TitlesMarksAndProtection)
{
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    CBaseListItem* preset = rowOf(w->cListInternal, 1);
    CBaseListItem* user = rowOf(w->cListInternal, 45);
    CBaseListItem* fileRow = rowOf(w->cListFile, 45);
    ASSERT_TRUE(preset && user && fileRow);
    // Entry 1 is the source of bytes for the user entry below, so without data in it the rest of
    // the test would mean nothing.
    ASSERT_TRUE(preset->isValid());
    EXPECT_TRUE(preset->isReadOnly());
    EXPECT_FALSE(user->isValid());
    // Without a library object the title cell shows its replacement text.
    CLibTemplateListItem orphan(1, nullptr, api(), false);
    orphan.insertCell(1, new CItemElemSring(1, &orphan, "lib_title", 16, "[NO DATA!]", QString()));
    EXPECT_EQ(orphan.cellText(1, 0), "[NO DATA!]");
    EXPECT_FALSE(orphan.isValid());
    // The number cell pads to three digits.
    EXPECT_EQ(preset->cellText(0, 0), "001");

    // Writing the whole buffer makes the empty entry valid and brings the title along, but does
    // not protect it, although the source entry is read-only.
    user->setBuffer(bytesOf(preset));
    ASSERT_TRUE(user->isValid());
    EXPECT_EQ(user->attribute("lib_title"), preset->attribute("lib_title"));
    EXPECT_FALSE(user->isProtected());
    user->toggleProtect();
    EXPECT_TRUE(user->isProtected());
    user->toggleProtect();
    EXPECT_FALSE(user->isProtected()) << "twice leaves it as it was";

    // The R mark: read-only wins over protected; the file row has none.
    auto* mark = dynamic_cast<CItemElemPix*>(preset->cell(2));
    ASSERT_NE(mark, nullptr);
    // The state is read after pixmap() has been asked for the picture, the same order as in the
    // fit picture test. State 2 is the one expected for a read-only entry.
    mark->pixmap(false);
    EXPECT_EQ(mark->state(), 2);
    EXPECT_FALSE(fileRow->isReadOnly());
    EXPECT_FALSE(fileRow->isProtected());
    EXPECT_EQ(fileRow->cell(2), nullptr);
}

// The command buttons are push buttons: each comes back up after a click.
TEST_F(LibraryTest, CommandButtonsComeBackUpAfterAClick)
{
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (COnOffButton* button : { w->onoffStore, w->onoffRecall, w->onoffClear, w->onoffUndo }) {
        SCOPED_TRACE(button->objectName().toStdString());
        // A disabled button ignores the mouse, and the check for "not on" would then pass without
        // any click having arrived.
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->isOn());
    }
}

// Each outside scroll bar runs beside its list's rows, from below the header to the bottom.
TEST_F(LibraryTest, TheOutsideScrollBarsRunTheLengthOfTheirLists)
{
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const std::pair<QScrollBar*, CListWidge*> pairs[]
        = { { w->sbFileListView, w->cListFile }, { w->sbInternalDataListView, w->cListInternal } };
    for (const auto& [bar, list] : pairs) {
        SCOPED_TRACE(bar->objectName().toStdString());
        // The viewport's geometry is relative to the list. Adding the list's position puts it in
        // the coordinates of the list's parent, the ones list->geometry() uses too.
        const QRect rows = list->viewport()->geometry().translated(list->pos());
        EXPECT_EQ(bar->geometry().bottom(), list->geometry().bottom());
        // Just an upper limit: the bar may begin at most 6 pixels below the first row, while its
        // bottom edge must match the list's exactly.
        EXPECT_LE(bar->y(), rows.y() + 6) << "from the header down";
    }
}

TEST_F(LibraryTest, ProtectedAndReadOnlyEntriesRefuseEditsAndDrops)
{
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    w->show();
    CBaseListItem* preset = rowOf(w->cListInternal, 1);
    CBaseListItem* user = rowOf(w->cListInternal, 45);
    CBaseListItem* other = rowOf(w->cListInternal, 46);
    // The data must go in before the protection is set, because a protected entry refuses a
    // buffer.
    user->setBuffer(bytesOf(preset));
    user->setAttribute("lib_protect", true);
    // Taken once the protect attribute is set, so a later difference can come from nothing but the
    // refused edits and writes.
    const QByteArray before = bytesOf(user);

    // A title edit box does not open.
    EXPECT_FALSE(user->doubleClicked(1, QPoint()));
    EXPECT_EQ(w->cListInternal->editBox(), nullptr);
    EXPECT_FALSE(preset->doubleClicked(1, QPoint()));
    EXPECT_EQ(w->cListInternal->editBox(), nullptr);
    // The message list grows through the whole test. The later checks skip what was already
    // compared, with mid(2) and then mid(4), and so also prove that no extra message came in
    // between.
    EXPECT_EQ(messages(), QStringList({ "Error: Protected", "Error: Read only" }));

    // A buffer written onto the entries (as a drop does) is refused, the entries unchanged.
    other->setBuffer(bytesOf(preset));
    // Entry 46 is neither protected nor read-only and must take the same bytes; this shows that
    // the refusals below come from the state of the entry and not from the buffer.
    ASSERT_TRUE(other->isValid());
    const QByteArray presetBefore = bytesOf(preset);
    user->setBuffer(QByteArray());
    preset->setBuffer(QByteArray());
    EXPECT_EQ(bytesOf(user), before);
    EXPECT_EQ(bytesOf(preset), presetBefore);
    EXPECT_TRUE(preset->isValid());
    EXPECT_EQ(messages().mid(2), QStringList({ "Error: Protected", "Error: Read only" }));

    // A drop says so before the list refuses it; two rows dropped on 44 reach the protected 45.
    EXPECT_TRUE(w->cListInternal->refuseDrop(rowOf(w->cListInternal, 44), 2));
    // The three drops add two messages in all: 44 with two rows and the preset are refused, while
    // 46 is accepted although it already holds data.
    EXPECT_TRUE(w->cListInternal->refuseDrop(preset, 1));
    EXPECT_FALSE(w->cListInternal->refuseDrop(other, 1));
    EXPECT_EQ(messages().mid(4), QStringList({ "Error: Protected", "Error: Read only" }));

    // An entry that may change opens its box, which takes at most 16 characters.
    CBaseListItem* free = rowOf(w->cListInternal, 46);
    free->doubleClicked(1, QPoint());
    ASSERT_NE(w->cListInternal->editBox(), nullptr);
    EXPECT_EQ(w->cListInternal->editBox()->maxLength(), 16);
}

// What the two fit pictures must say for one type at one selected channel: "first" is asked with
// 54 and belongs to cell 4 of a console row, "second" with 57 and cell 5.
struct FitCase {
    int channel;
    int type;
    bool first, second;
};

class DynamicsFit : public LibraryTest, public ::testing::WithParamInterface<FitCase> { };

TEST_P(DynamicsFit, FitPicturesFollowTheSelectedChannel)
{
    const FitCase& c = GetParam();
    // fits() is static and gets type and channel as arguments, so the rule is checked here without
    // a window or a model write. The test after this one checks that the cells apply the same rule
    // to what the model holds.
    EXPECT_EQ(CItemElemPixEffectiveDynamics::fits(c.type, 54, c.channel), c.first);
    EXPECT_EQ(CItemElemPixEffectiveDynamics::fits(c.type, 57, c.channel), c.second);
}

// At channel 10 types 0, 1 and 3 fit the first, types 4 to 6 the second, and type 2 both. At
// channel 60 none of the listed types fits the second, and type 5 changes sides: it fits the first
// there.
INSTANTIATE_TEST_SUITE_P(ChannelsAndTypes, DynamicsFit,
    ::testing::Values(FitCase { 10, 0, true, false }, FitCase { 10, 1, true, false },
        FitCase { 10, 2, true, true }, FitCase { 10, 3, true, false },
        FitCase { 10, 4, false, true }, FitCase { 10, 5, false, true },
        FitCase { 10, 6, false, true }, FitCase { 60, 0, false, false },
        FitCase { 60, 1, false, false }, FitCase { 60, 2, true, false },
        FitCase { 60, 5, true, false }, FitCase { 60, 6, false, false }));

TEST_F(LibraryTest, FitPicturesOfARowReadTheModel)
{
    LibTemplateExtensions* w = open(7);
    ASSERT_NE(w, nullptr);
    // A preset entry of every type; the fit cells of each against both channels.
    for (int channel : { 10, 60 }) {
        // Writes the selected channel into the model. The cells get no channel passed to them, so
        // a changed picture in the second turn proves that they read it from there.
        api()->MAPI_setValue(305, 16, 0, channel, api()->MAPI_allChangeMarks(nullptr), 0);
        for (int i = 0; i < w->cListInternal->rowCount(); ++i) {
            auto* r = dynamic_cast<CBaseListItem*>(w->cListInternal->row(i));
            // An entry without data has no type to compare, so the loop passes over it.
            if (!r->isValid())
                continue;
            const int type = r->attribute("lib_type").toInt();
            for (int key : { 4, 5 }) {
                auto* fit = dynamic_cast<CItemElemPix*>(r->cell(key));
                ASSERT_NE(fit, nullptr);
                // The picture is asked for again after the channel changed; state() is then
                // compared, with 1 standing for "fits".
                fit->pixmap(false);
                EXPECT_EQ(fit->state() == 1,
                    CItemElemPixEffectiveDynamics::fits(type, key == 4 ? 54 : 57, channel))
                    << r->entryNumber() << " at channel " << channel;
            }
        }
    }
}

TEST_F(LibraryTest, TypePictureClickReportsNoChange)
{
    LibTemplateExtensions* w = open(7);
    ASSERT_NE(w, nullptr);
    w->fileDocument().DSL_setDocumentDirty(false);
    fillFileFromConsole(*w);
    // Filling the file list marks the library as modified, so the flag is cleared a second time.
    // Without this the checks at the end could not tell a click's change from the filling.
    w->fileDocument().DSL_setDocumentDirty(false);
    auto* r = dynamic_cast<CLibTemplateListItem*>(w->cListFile->row(0));
    ASSERT_TRUE(r->isValid());
    // In a file row keys 2 and 3 are the type and the first fit picture, one lower than in a
    // console row. A false return means the click changed nothing.
    EXPECT_FALSE(r->clicked(2, QPoint()));
    EXPECT_FALSE(r->clicked(3, QPoint()));
    // The flag is looked up in two places, the document and the model, as a click must leave both
    // alone.
    EXPECT_FALSE(w->fileDocument().DSL_documentDirty());
    EXPECT_FALSE(xtnd()->MAPI_libraryModified(7, nullptr));
}

TEST_F(LibraryTest, PictureCacheCutsEachImageInTwoHalves)
{
    const QString name = QStringLiteral("zt4r_libr_btn_r_on.png");
    // The second argument chooses the half: false the upper, true the lower. Two halves of 18 by
    // 14 come from one image 18 wide and 28 high.
    const QPixmap upper = NSLibraryPictures::picture(name, false);
    const QPixmap lower = NSLibraryPictures::picture(name, true);
    ASSERT_FALSE(upper.isNull());
    EXPECT_EQ(upper.size(), QSize(18, 14));
    EXPECT_EQ(lower.size(), QSize(18, 14));
    // Pixmaps cannot be compared directly, so the pixels are compared as images.
    EXPECT_NE(upper.toImage(), lower.toImage());
    // The number is the picture's place in the cache. Asking for the same name again must find
    // that place and not add a new one; a name that was not asked for before has -1.
    const int number = NSLibraryPictures::pictureNumber(name);
    EXPECT_GE(number, 0);
    NSLibraryPictures::picture(name, true);
    EXPECT_EQ(NSLibraryPictures::pictureNumber(name), number);
    EXPECT_EQ(NSLibraryPictures::pictureNumber(QStringLiteral("never asked")), -1);
}

TEST_F(LibraryTest, KeysMoveTheSelectionAndEditTitles)
{
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    // Key events and focus need an active window, so it is activated before any key is sent.
    QApplication::setActiveWindow(w);
    CLibTemplateList* list = w->cListInternal;
    CBaseListItem* user = rowOf(list, 46);
    // Entry 46 needs data first, so that it has a title that can be edited and compared later.
    user->setBuffer(bytesOf(rowOf(list, 1)));
    list->setFocus();
    // Focus arrives through the event loop and not at once, hence the wait. A failure here stops
    // the test before the keys could give misleading results.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    list->setCurrentItem(user);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem(), rowOf(list, 47));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentItem(), user);

    const QString before = user->attribute("lib_title").toString();
    user->doubleClicked(1, QPoint());
    QLineEdit* box = list->editBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    QTest::keyClicks(box, "SOMETHING ELSE");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(user->attribute("lib_title").toString(), before) << "Esc keeps the title";
    // The closed box goes away by a deferred delete, which waits for an event loop to run it.
    // Delivering those events by hand lets the list's pointer become null before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->editBox(), nullptr);

    user->doubleClicked(1, QPoint());
    box = list->editBox();
    ASSERT_NE(box, nullptr);
    // Typing must replace the old title. With the old text left in, the limit of 16 characters
    // would leave less room for the new one.
    box->selectAll();
    // Of these 27 characters the box takes the first 16, up to and including the T of THAN, and
    // drops the rest while typing.
    QTest::keyClicks(box, "A TITLE LONGER THAN SIXTEEN");
    EXPECT_EQ(box->text(), "A TITLE LONGER T");
    QTest::keyClick(box, Qt::Key_Return);
    // Trimmed because the stored title may be filled up with blanks; the 16 characters typed do
    // not end in one.
    EXPECT_EQ(user->attribute("lib_title").toString().trimmed(), "A TITLE LONGER T");
}

// --- library files ---------------------------------------------------------------------------

void put16(QByteArray& b, int v)
{
    // High byte first, whatever the machine's own byte order: 199 becomes 00 C7. Bits above the
    // lower 16 are lost.
    b.append(char(v >> 8)).append(char(v));
}

void put32(QByteArray& b, quint32 v)
{
    // The upper half goes first, so the whole number is written high byte first too: 1592 becomes
    // 00 00 06 38.
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}

TEST_F(LibraryTest, GeqFileIsTheLayoutByteForByte)
{
    LibTemplateExtensions* w = open(8);
    ASSERT_NE(w, nullptr);
    const QByteArray entry = bytesOf(rowOf(w->cListInternal, 0));
    ASSERT_FALSE(entry.isEmpty());
    // One filled entry among empty ones is enough to show both forms of a record and how the
    // offsets jump behind the filled one.
    rowOf(w->cListFile, 3)->setBuffer(entry);
    const QByteArray odd = entry.size() % 2 ? entry : QByteArray();

    // Worked out from the layout: 199 records, entry 3 holding the bytes, the rest none.
    const int n = 199;
    QByteArray expected;
    // Each part of the file begins with 8 bytes: its kind (1 header, 2 index, 3 record), a pad
    // count, two zero bytes and the 32-bit length of what follows. The header's length of 40 is
    // made of 8 bytes of numbers and the 32-byte name.
    expected.append(char(1)).append(char(0));
    put16(expected, 0);
    put32(expected, 40);
    put16(expected, 0x0100);
    expected.append(char(54)).append(char(0x40));
    put16(expected, n);
    put16(expected, 0);
    QByteArray name("ZT4R [WIN, 3.0.2.44]");
    // The name has a fixed width of 32; its 20 characters are followed by 12 zero bytes.
    name.resize(32, '\0');
    expected.append(name);
    expected.append(char(2)).append(3, '\0');
    // The index takes 8 bytes for each entry, here 8 * 199 = 1592.
    put32(expected, 8 * n);
    // Offsets count from the start of the file: 48 bytes of header, 8 bytes in front of the index
    // and the index itself, so the first record lies at 56 + 1592 = 1648.
    quint32 offset = 56 + 8 * n;
    // Record data is filled up to an even length; an entry of 7 bytes would take 8.
    const int padded = int(entry.size() + entry.size() % 2);
    for (int e = 1; e <= n; ++e) {
        // An index line is the entry number, two zero bytes and the offset. An empty entry still
        // costs 8 bytes: entries 1, 2 and 3 lie at 1648, 1656 and 1664, and entry 4 at 1672 plus
        // the padded length of entry 3.
        put16(expected, e);
        put16(expected, 0);
        put32(expected, offset);
        offset += 8 + (e == 3 ? padded : 0);
    }
    for (int e = 1; e <= n; ++e) {
        // The length written is the padded one. The pad count in the second byte is what lets a
        // reader take the filler off again and get the exact bytes back.
        expected.append(char(3)).append(char(e == 3 ? entry.size() % 2 : 0));
        put16(expected, 0);
        put32(expected, e == 3 ? padded : 0);
        if (e == 3)
            expected.append(entry).append(QByteArray(entry.size() % 2, '\0'));
    }

    m_dialogs.answerFile(path("geq.ZT4"));
    EXPECT_EQ(w->fileDocument().save(), 0);
    // Compared as hex text so that a mismatch prints something readable; the raw bytes hold zeros.
    EXPECT_EQ(fileBytes(path("geq.ZT4")).toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(w->lblDisplay->text(), "geq.ZT4");
    EXPECT_FALSE(xtnd()->MAPI_libraryModified(8, nullptr));
    EXPECT_EQ(xtnd()->MAPI_libraryFileName(8, nullptr), path("geq.ZT4"));
}

class FileRoundTrip : public LibraryTest, public ::testing::WithParamInterface<int> { };

TEST_P(FileRoundTrip, SaveCloseOpenGivesEveryEntryBack)
{
    const int library = GetParam();
    LibTemplateExtensions* w = open(library);
    ASSERT_NE(w, nullptr);
    fillFileFromConsole(*w);
    // The starting state matters: the flag must be set here, or finding it cleared after the round
    // trip would prove nothing.
    EXPECT_TRUE(xtnd()->MAPI_libraryModified(library, nullptr));
    QList<QByteArray> before;
    for (int i = 0; i < w->cListFile->rowCount(); ++i)
        before << bytesOf(w->cListFile->row(i));

    // The library has no file name yet, so save() asks for one. The answer is laid ready
    // beforehand, as the dialog is answered during the call.
    m_dialogs.answerFile(path("lib.ZT4"));
    ASSERT_EQ(w->fileDocument().save(), 0);
    // With true the close also empties the list and forgets the name. Only then does the later
    // comparison show data that came from the file.
    ASSERT_TRUE(w->fileDocument().close(true));
    EXPECT_EQ(w->lblDisplay->text(), "NO FILE");
    EXPECT_FALSE(w->fileDocument().hasValidEntry());
    EXPECT_TRUE(xtnd()->MAPI_libraryFileName(library, nullptr).isEmpty());

    m_dialogs.answerFile(path("lib.ZT4"));
    ASSERT_EQ(w->fileDocument().open(), 0);
    for (int i = 0; i < w->cListFile->rowCount(); ++i)
        ASSERT_EQ(bytesOf(w->cListFile->row(i)), before[i]) << "row " << i;
    // Loading writes every row, yet the library must count as unmodified afterwards, since it
    // equals its file.
    EXPECT_FALSE(xtnd()->MAPI_libraryModified(library, nullptr));
    EXPECT_EQ(w->lblDisplay->text(), "lib.ZT4");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // A second window of the library shows the file at once.
    LibTemplateExtensions* second = open(library);
    EXPECT_EQ(second->lblDisplay->text(), "lib.ZT4");
}

INSTANTIATE_TEST_SUITE_P(Libraries, FileRoundTrip, ::testing::Values(5, 6, 7, 8, 9));

TEST_F(LibraryTest, ALibraryWithoutDataKindSavesNothing)
{
    LibTemplateExtensions* w = open(3);
    ASSERT_NE(w, nullptr);
    // Saving is refused before a dialog would open; nothing is written.
    m_dialogs.answerFile(path("none.ZT4"));
    EXPECT_NE(w->fileDocument().saveAs(), 0);
    // The answer prepared above must be left over: that proves the refusal came before any dialog.
    EXPECT_FALSE(m_dialogs.allAnswersUsed()) << "no save dialog";
    EXPECT_FALSE(messages().isEmpty());
    QDataStream stream;
    // The document is also asked directly, on a stream without a device, so that the refusal does
    // not rest on saveAs() alone.
    EXPECT_NE(w->fileDocument().DSL_writeDocument(stream, 0), 0);
    EXPECT_FALSE(QFileInfo::exists(path("none.ZT4")));
}

// Opening a file that is no file of this library: entries, name, flag and file stay.
TEST_F(LibraryTest, BadFilesChangeNothing)
{
    LibTemplateExtensions* eq = open(5);
    LibTemplateExtensions* w = open(7);
    ASSERT_TRUE(eq && w);
    fillFileFromConsole(*eq);
    m_dialogs.answerFile(path("inputEq.ZT4"));
    ASSERT_EQ(eq->fileDocument().save(), 0);
    fillFileFromConsole(*w);
    m_dialogs.answerFile(path("dynamics.ZT4"));
    ASSERT_EQ(w->fileDocument().save(), 0);
    // A change after the save leaves the library modified. Each case below can then check that a
    // failed open keeps the flag, and open() has unsaved changes to ask about.
    rowOf(w->cListFile, 43)->setBuffer(bytesOf(rowOf(w->cListInternal, 1)));
    const QByteArray valid = fileBytes(path("dynamics.ZT4"));

    struct Bad {
        std::string what;
        QByteArray bytes;
        // The exact text expected, or null where it is enough that the last message names the
        // file.
        const char* message;
    };
    std::vector<Bad> cases = { { "another library", fileBytes(path("inputEq.ZT4")),
                                   "Error: Different Kinds of Data!" },
        { "empty", QByteArray(), nullptr } };
    // The lengths lie on and next to the borders of the layout: 8 is the end of the first part's
    // head, 48 the end of the header and 56 the start of the index entries. The last one lacks
    // just the final byte.
    for (int cut : { 1, 8, 16, 47, 48, 55, 56, 100, int(valid.size()) / 2, int(valid.size()) - 1 })
        cases.push_back({ "cut at " + std::to_string(cut), valid.left(cut), nullptr });
    QByteArray pastEnd = valid;
    // Byte 4 of an index line is the highest byte of its offset, so 7F there makes the offset at
    // least 2130706432.
    pastEnd[56 + 4] = char(0x7F); // the first record's offset far past the end
    cases.push_back({ "index past the end", pastEnd, nullptr });
    QByteArray longRecord = valid;
    // Library 7 keeps entries 42 to 199 in its file, which is 158 index lines. The first record
    // therefore starts at 56 + 1264 = 1320, and the highest byte of its length is byte 1324.
    const int firstRecord = 56 + 8 * 158;
    longRecord[firstRecord + 4] = char(0x7F); // the first record's length past the end
    cases.push_back({ "record past the end", longRecord, nullptr });
    // A fixed seed, so the noise is the same in each run and a failure can be repeated.
    QRandomGenerator random(47);
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    cases.push_back({ "random bytes", noise, nullptr });
    // Whole records and more bytes behind them than the library's entries can fill.
    const qint64 largest = w->fileDocument().DSL_largestFile(0);
    // The filler's length is worked out from this difference, so it must be positive. The file
    // then has largest + 1 bytes, one more than the limit.
    ASSERT_LT(valid.size(), largest);
    cases.push_back({ "larger than the library holds",
        valid + QByteArray(qsizetype(largest - valid.size() + 1), '\0'), nullptr });

    for (const Bad& c : cases) {
        const QString file = path("bad.ZT4");
        writeFile(file, c.bytes);
        // Taken anew for each case, so a failure is reported for the file that caused it and not
        // for those after it.
        QList<QByteArray> entries;
        for (int i = 0; i < w->cListFile->rowCount(); ++i)
            entries << bytesOf(w->cListFile->row(i));
        const QStringList shownBefore = messages();
        m_dialogs.answerMessage(QMessageBox::No); // unsaved changes: not saved
        m_dialogs.answerFile(file);
        EXPECT_NE(w->fileDocument().open(), 0) << c.what;
        for (int i = 0; i < w->cListFile->rowCount(); ++i)
            ASSERT_EQ(bytesOf(w->cListFile->row(i)), entries[i]) << c.what << " row " << i;
        EXPECT_EQ(w->lblDisplay->text(), "dynamics.ZT4") << c.what;
        EXPECT_EQ(xtnd()->MAPI_libraryFileName(7, nullptr), path("dynamics.ZT4")) << c.what;
        EXPECT_TRUE(xtnd()->MAPI_libraryModified(7, nullptr)) << c.what;
        EXPECT_EQ(fileBytes(file), c.bytes) << c.what;
        // Drops the messages of the earlier cases; otherwise an old message could stand in for one
        // this case failed to show.
        const QStringList shown = messages().mid(shownBefore.size());
        ASSERT_FALSE(shown.isEmpty()) << c.what;
        if (c.message)
            EXPECT_EQ(shown.last(), c.message) << c.what;
        else
            EXPECT_TRUE(shown.last().contains("bad.ZT4"))
                << c.what << ": " << shown.last().toStdString();
    }
}

// A name that is no file (a link to /dev/zero, a pipe without a writer, a folder, a file that
// cannot be read) is refused at once, saying so; entries, name and flag stay.
class LibrarySpecialFiles : public LibraryTest,
                            public ::testing::WithParamInterface<SpecialFileCase> { };

TEST_P(LibrarySpecialFiles, AreRefusedAtOnceAndChangeNothing)
{
    LibTemplateExtensions* w = open(8);
    ASSERT_NE(w, nullptr);
    // Gives the window entries, a name and, after the save, a clear flag, so that there is
    // something the refused open could damage.
    fillFileFromConsole(*w);
    m_dialogs.answerFile(path("geq.ZT4"));
    ASSERT_EQ(w->fileDocument().save(), 0);
    QList<QByteArray> entries;
    for (int i = 0; i < w->cListFile->rowCount(); ++i)
        entries << bytesOf(w->cListFile->row(i));
    const QString special = path("special.ZT4");
    ASSERT_TRUE(makeSpecialFile(GetParam().kind, special));
    const int shownBefore = int(messages().size());
    m_dialogs.answerFile(special);
    LONG result = 0;
    // Opening a pipe that has no writer can block for good, and /dev/zero never ends. The limit
    // turns such a hang into a failed test.
    returnsWithin(
        "a library open of a special file", 20000, [&] { result = w->fileDocument().open(); });
    EXPECT_EQ(result, E_ABORT) << "the refusal has said why";
    for (int i = 0; i < w->cListFile->rowCount(); ++i)
        ASSERT_EQ(bytesOf(w->cListFile->row(i)), entries[i]) << "row " << i;
    EXPECT_EQ(w->lblDisplay->text(), "geq.ZT4");
    EXPECT_EQ(xtnd()->MAPI_libraryFileName(8, nullptr), path("geq.ZT4"));
    const QStringList shown = messages().mid(shownBefore);
    // Exactly one message: the refusal explains itself, and E_ABORT tells the caller that there is
    // nothing left to report.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Could not open '%1' for reading: ").arg(special)))
        << shown[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LibrarySpecialFiles, ::testing::ValuesIn(kSpecialFiles), specialFileName);

TEST_F(LibraryTest, RecordsOutsideTheFileListAreIgnored)
{
    LibTemplateExtensions* console = open(5);
    ASSERT_NE(console, nullptr);
    // A file with entries 2 to 60: the rows start at 41.
    CQktDataEncoder encoder;
    // The file is built with the encoder directly, because the window's own save could not produce
    // entries below 41, where its file list begins.
    QByteArray name(CLibTemplateFile::kContainerName);
    ASSERT_TRUE(encoder.Start(name.data(), unsigned(name.size()), 49));
    QByteArray entry = bytesOf(rowOf(console->cListInternal, 2));
    // All 59 entries get the same bytes, so what matters below is where data arrives and not which
    // data.
    for (int e = 2; e <= 60; ++e)
        encoder.SetData(49, short(e), entry.data(), unsigned(entry.size()));
    unsigned size = 0;
    const void* image = encoder.End(&size);
    // The bytes are copied out of the encoder's image into an array of their own before they are
    // written.
    writeFile(path("wide.ZT4"), QByteArray(static_cast<const char*>(image), size));
    m_dialogs.answerFile(path("wide.ZT4"));
    ASSERT_EQ(console->fileDocument().open(), 0);
    // Entries 2 to 40 have no row and are passed over without making the open fail. Rows 41 to 60
    // are filled, and rows 61 to 199 stay empty as the file has nothing for them.
    for (int e = 41; e <= 199; ++e)
        EXPECT_EQ(bytesOf(rowOf(console->cListFile, e)).isEmpty(), e > 60) << e;
}

TEST_F(LibraryTest, CloseWithoutClearingOnlyAsks)
{
    LibTemplateExtensions* w = open(6);
    ASSERT_NE(w, nullptr);
    fillFileFromConsole(*w);
    m_dialogs.answerFile(path("out.ZT4"));
    ASSERT_EQ(w->fileDocument().save(), 0);
    // Emptying one entry after the save makes the library modified, which is what brings up the
    // question. The other rows keep their data for the check at the end.
    rowOf(w->cListFile, 4)->setBuffer(QByteArray());
    EXPECT_TRUE(xtnd()->MAPI_libraryModified(6, nullptr));
    m_dialogs.answerMessage(QMessageBox::Cancel);
    EXPECT_FALSE(w->fileDocument().close(false)) << "cancelled";
    m_dialogs.answerMessage(QMessageBox::No);
    // No means "go on without saving", so the close succeeds; but with false as argument it leaves
    // the entries and the file name where they are.
    EXPECT_TRUE(w->fileDocument().close(false));
    EXPECT_TRUE(w->fileDocument().hasValidEntry());
    EXPECT_EQ(w->lblDisplay->text(), "out.ZT4");
}

TEST_F(LibraryTest, ASecondWindowFollowsACloseInTheFirst)
{
    LibTemplateExtensions* a = open(9);
    LibTemplateExtensions* b = open(9);
    fillFileFromConsole(*a);
    m_dialogs.answerFile(path("fx.ZT4"));
    ASSERT_EQ(a->fileDocument().save(), 0);
    // The second window takes the file name over from the model; it had no part in the save
    // itself.
    b->fileDocument().followModel();
    EXPECT_EQ(b->lblDisplay->text(), "fx.ZT4");
    ASSERT_TRUE(a->fileDocument().close(true));
    // b's SAVE asks for a name again instead of writing under the closed file.
    fillFileFromConsole(*b);
    const QByteArray before = fileBytes(path("fx.ZT4"));
    // No answer is prepared for this dialog, so it counts as cancelled. That it opened at all
    // shows that the second window no longer holds the old name.
    EXPECT_NE(b->fileDocument().save(), 0) << "the save dialog is cancelled";
    EXPECT_EQ(m_dialogs.shown().back().kind, "save");
    EXPECT_EQ(fileBytes(path("fx.ZT4")), before);
}

// --- the window ------------------------------------------------------------------------------

TEST_F(LibraryTest, ABurstOfLibraryChangesRepaintsOnce)
{
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->repaintTimer()->isActive());
    for (int i = 0; i < 10; ++i)
        w->handle_libAttrChanged(5, i, 0);
    EXPECT_TRUE(w->repaintTimer()->isActive());
    // The interval is in milliseconds. Ten changes in a row share this one wait and are merely
    // counted meanwhile.
    EXPECT_EQ(w->repaintTimer()->interval(), 750);
    EXPECT_EQ(w->pendingChanges(), 10);
    // Stopping the timer and calling its slot by hand stands for the timer running out, without
    // the test waiting for it.
    w->repaintTimer()->stop();
    w->post_triggerUpdate(); // the timer fires
    EXPECT_EQ(w->pendingChanges(), 0);
    // The next change must start the timer again; if the count or the timer were left in the old
    // state, later changes would not be painted.
    w->handle_libAttrChanged(5, 1, 0);
    EXPECT_TRUE(w->repaintTimer()->isActive()) << "a new wait";
}

TEST_F(LibraryTest, DynamicsIdPropertyChoosesTheProcessor)
{
    LibTemplateExtensions* w = open(7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->property("dynamicsId").toInt(), 0);
    // The number counts from 0, so 1 chooses the second processor and its button, and the target
    // selection follows.
    w->setProperty("dynamicsId", 1);
    EXPECT_TRUE(w->onoffDynamics2->isOn());
    EXPECT_EQ(w->property("dynamicsId").toInt(), 1);
    EXPECT_EQ(w->targetSelection(), 1);
}

// The commands act on the list clicked last: the file list, the console list, or none.
enum class Focus { File, Console, None };
enum class Command { Store, Clear, Undo };

// One command with one focus. The last two fields are the expected outcome, the fields before them
// the situation it starts from.
struct CommandCase {
    const char* what;
    Focus focus;
    Command command;
    bool fileHoldsData; // one file entry holds data before the command
    bool fileModifiedAfter;
    bool consoleEntryChanged; // entry 50, written just before (an undo takes that back)
};

class CommandsByFocus : public LibraryTest, public ::testing::WithParamInterface<CommandCase> { };

TEST_P(CommandsByFocus, TheListClickedLastRunsTheCommand)
{
    const CommandCase& c = GetParam();
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    // The lists' questions are answered with yes here; otherwise a command that asks first would
    // wait for a user.
    for (CListWidge* list : { w->cListFile, w->cListInternal })
        list->setQuestion([](const QString&) { return true; });
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    CBaseListItem* preset = rowOf(w->cListInternal, 1);
    CBaseListItem* console = rowOf(w->cListInternal, 50);
    CBaseListItem* file = rowOf(w->cListFile, 50);
    // Besides giving the entry data, this write is the step that the undo cases take back.
    console->setBuffer(bytesOf(preset));
    if (c.fileHoldsData)
        file->setBuffer(bytesOf(preset));
    // Filling the file entry has set the flag. Cleared here, it shows after the command what the
    // command did.
    w->fileDocument().DSL_setDocumentDirty(false);
    const QByteArray consoleBefore = bytesOf(console);
    // A row is selected in both lists, so the selection cannot decide which list acts; the focus
    // has to.
    console->setSelected(true);
    file->setSelected(true);
    if (c.focus == Focus::File)
        w->cListFile->setFocus();
    else if (c.focus == Focus::Console)
        w->cListInternal->setFocus();
    else
        w->lblDisplay->setFocus();
    // With no list in focus it is enough that both have lost it, whichever widget has it then.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return c.focus == Focus::File ? w->cListFile->hasFocus()
            : c.focus == Focus::Console
            ? w->cListInternal->hasFocus()
            : !w->cListFile->hasFocus() && !w->cListInternal->hasFocus();
    }));
    switch (c.command) {
    case Command::Store:
        w->MainStoreEvent();
        break;
    case Command::Clear:
        w->MainClearEvent();
        break;
    case Command::Undo:
        w->MainUndoEvent();
        break;
    }
    EXPECT_EQ(xtnd()->MAPI_libraryModified(5, nullptr), c.fileModifiedAfter) << c.what;
    // Compared with the bytes from just before the command. For an undo "changed" therefore means
    // that the entry went back to what it held before this test wrote to it.
    EXPECT_EQ(bytesOf(console) != consoleBefore, c.consoleEntryChanged) << c.what;
}

// Two cases are easily misread. Clearing the one filled file entry leaves the file unmodified, as
// nothing is left in it to save. An undo without a list acts on the console, and it also marks the
// file as modified if the file holds data.
INSTANTIATE_TEST_SUITE_P(Focus, CommandsByFocus,
    ::testing::Values(
        CommandCase { "store in the file list", Focus::File, Command::Store, false, true, false },
        CommandCase {
            "store in the console list", Focus::Console, Command::Store, false, false, true },
        CommandCase { "store without a list", Focus::None, Command::Store, false, false, false },
        CommandCase {
            "clear of the last file entry", Focus::File, Command::Clear, true, false, false },
        CommandCase {
            "clear in the console list", Focus::Console, Command::Clear, true, false, true },
        CommandCase { "clear without a list", Focus::None, Command::Clear, true, false, false },
        CommandCase {
            "undo without a list, file empty", Focus::None, Command::Undo, false, false, true },
        CommandCase {
            "undo without a list, file with data", Focus::None, Command::Undo, true, true, true }),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return testName(info.param.what); });

// The selector rules, driven by model writes: (mount types of racks 0-7, key selections,
// a click), then what the window shows and writes.
TEST_F(LibraryTest, EffectSelectorFollowsTheConsoleAndRacks)
{
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    for (int rack = 0; rack < 8; ++rack)
        api()->MAPI_setValue(125, 0, short(rack), rack >= 4 ? 3 : 0, marks, 0);
    LibTemplateExtensions* w = open(9);
    ASSERT_NE(w, nullptr);
    // The buttons follow the mounted racks: 0 to 3 were given type 0 and are off, 4 to 7 were
    // given type 3 and can be chosen.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w->rackButton(i)->isEnabled(), i >= 4) << i;
    // Effects are counted from rack 4 on, so rack 6 writes 6 - 4 = 2. The next call goes the other
    // way: effect 0 chooses rack 4.
    w->rackButton(6)->click();
    EXPECT_EQ(api()->MAPI_getValue(305, 36, 0, 0, nullptr), 2);
    w->effectChanged(0);
    EXPECT_TRUE(w->rackButton(4)->isOn());
    EXPECT_EQ(api()->MAPI_getValue(305, 36, 0, 0, nullptr), 0);
    // Effect 5 would be rack 9, which does not exist, so the choice made before must stay.
    w->effectChanged(5);
    EXPECT_TRUE(w->rackButton(4)->isOn()) << "no effect rack past the fourth effect";
    EXPECT_TRUE(w->isTargetAvailable());
    // The rack loses its effect while chosen: still on, no longer available.
    api()->MAPI_setValue(125, 0, 4, 0, marks, 0);
    // The selector takes over the model write when it is told to update.
    w->updateWidgets();
    EXPECT_TRUE(w->rackButton(4)->isOn());
    EXPECT_FALSE(w->rackButton(4)->isEnabled());
    EXPECT_FALSE(w->isTargetAvailable());
}

// The GEQ rules as the list asks them, with racks 1 to 3 holding a 31-band GEQ, a Vari15 GEQ
// and nothing; the console's GEQ selection chooses the rack.
struct GeqRuleCase {
    const char* what;
    int keySelectGeq; // the console's selected GEQ: 0 none, 1-2 rack 1, 3-4 rack 2
    int entry; // 0 the initial data, 5 a 31-band entry
    bool recall;
};

class GeqRules : public LibraryTest, public ::testing::WithParamInterface<GeqRuleCase> { };

TEST_P(GeqRules, RecallFitsTheChosenRack)
{
    const GeqRuleCase& c = GetParam();
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    // Type 1 is the 31-band GEQ, 2 the Vari15 and 0 an empty place.
    const int mounts[8] = { 1, 2, 0, 0, 0, 0, 0, 0 };
    for (int rack = 0; rack < 8; ++rack)
        api()->MAPI_setValue(125, 0, short(rack), mounts[rack], marks, 0);
    LibTemplateExtensions* w = open(8);
    ASSERT_NE(w, nullptr);
    CBaseListItem* initial = rowOf(w->cListInternal, 0);
    CBaseListItem* user = rowOf(w->cListInternal, 5);
    // Entry 5 becomes a byte-for-byte copy of the initial data. Where the two are treated
    // differently below, it is the entry number that decides and not the contents.
    user->setBuffer(bytesOf(initial));
    ASSERT_TRUE(user->isValid());
    ASSERT_EQ(user->attribute("lib_type").toInt(), 0);
    w->geqChanged(c.keySelectGeq);
    // Selected after the rack has been chosen, so that the list judges this entry against that
    // rack.
    rowOf(w->cListInternal, c.entry)->setSelected(true);
    EXPECT_EQ(w->cListInternal->recallAllowed(), c.recall) << c.what;
    EXPECT_EQ(w->onoffRecall->isEnabled(), c.recall) << c.what;
    EXPECT_EQ(w->isTargetAvailable(), c.keySelectGeq != 0) << c.what;
    if (c.entry == 5) {
        // Storing needs a chosen rack but no matching type: with selection 3 the 31-band entry
        // cannot be recalled into the Vari15 rack, yet storing over it is allowed.
        EXPECT_EQ(w->cListInternal->storeAllowed(), c.keySelectGeq != 0) << c.what;
    }
}

// Entry 5 with type 0 fits the 31-band rack and not the Vari15. The initial data goes into the
// Vari15 as well, and without a rack nothing can be recalled.
INSTANTIATE_TEST_SUITE_P(Racks, GeqRules,
    ::testing::Values(GeqRuleCase { "31band entry into 31band rack", 1, 5, true },
        GeqRuleCase { "31band entry into Vari15 rack", 3, 5, false },
        GeqRuleCase { "31band entry without a rack", 0, 5, false },
        GeqRuleCase { "initial data into Vari15 rack", 4, 0, true },
        GeqRuleCase { "initial data without a rack", 0, 0, false }),
    [](const ::testing::TestParamInfo<GeqRuleCase>& info) { return testName(info.param.what); });

TEST_F(LibraryTest, GeqRackClicksWriteTheConsoleSelection)
{
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    api()->MAPI_setValue(125, 0, 2, 2, marks, 0); // rack 3: a Vari15 GEQ
    LibTemplateExtensions* w = open(8);
    ASSERT_NE(w, nullptr);
    api()->MAPI_setValue(305, 37, 0, 6, marks, 0); // its second GEQ
    // Racks count from 0 here, and each has two selection numbers: rack 2 has 5 and 6. As 6 is
    // already one of them, the click must not throw the user back to the first.
    w->rackNoChanged(2);
    EXPECT_EQ(api()->MAPI_getValue(305, 37, 0, 0, nullptr), 6) << "already one of this rack's";
    api()->MAPI_setValue(305, 37, 0, 1, marks, 0);
    // Selection 1 belongs to another rack, so the click moves it to the first number of this one,
    // 2 * 2 + 1 = 5.
    w->rackNoChanged(2);
    EXPECT_EQ(api()->MAPI_getValue(305, 37, 0, 0, nullptr), 5);
}

TEST_F(LibraryTest, DynamicsSelectorFallsBackOnAnOutputChannel)
{
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    api()->MAPI_setValue(305, 16, 0, 10, marks, 0);
    LibTemplateExtensions* w = open(7);
    ASSERT_NE(w, nullptr);
    w->setDynamicsId(1);
    EXPECT_TRUE(w->onoffDynamics2->isEnabled());
    api()->MAPI_setValue(305, 16, 0, 60, marks, 0);
    // Channel 60 has no second processor, in line with the fit table. The window must fall back to
    // the first, or it would go on pointing at a target that cannot be used.
    w->updateWidgets();
    EXPECT_EQ(w->targetSelection(), 0);
    EXPECT_FALSE(w->onoffDynamics2->isEnabled());
}

// The one-list window of each library, and in the states that change what it shows.
class LibraryScreens : public LibraryTest { };

// A fixture name of its own puts this test in its own suite, so the pictures can be run or left
// out by a test filter.
TEST_F(LibraryScreens, EveryLibraryAndItsStates)
{
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    const struct {
        int library;
        const char* page;
    } pages[]
        = { { 7, "dynamics" }, { 5, "inputEq" }, { 6, "outputEq" }, { 9, "effect" }, { 8, "geq" } };
    // The plain pictures come first, because the model writes further down stay in force for the
    // rest of the test.
    for (const auto& p : pages) {
        LibTemplateExtensions* w = open(p.library);
        ASSERT_NE(w, nullptr);
        w->show();
        // Lets the posted layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        shoot(*w, QStringLiteral("%1_plain").arg(p.page));
    }

    api()->MAPI_setValue(305, 16, 0, 10, marks, 0);
    LibTemplateExtensions* dynamics = open(7);
    dynamics->show();
    dynamics->setDynamicsId(1);
    dynamics->updateWidgets();
    QCoreApplication::processEvents();
    shoot(*dynamics, "dynamics_channel10");
    api()->MAPI_setValue(305, 16, 0, 60, marks, 0);
    dynamics->updateWidgets();
    QCoreApplication::processEvents();
    shoot(*dynamics, "dynamics_channel60");

    // By the types used above: 31-band in racks 1 and 3, Vari15 in rack 2, effects in racks 5, 6
    // and 8, and two empty places. GEQ selection 3 then chooses rack 2.
    const int mounts[8] = { 1, 2, 1, 0, 3, 3, 0, 3 };
    for (int rack = 0; rack < 8; ++rack)
        api()->MAPI_setValue(125, 0, short(rack), mounts[rack], marks, 0);
    LibTemplateExtensions* geq = open(8);
    geq->show();
    geq->geqChanged(3);
    QCoreApplication::processEvents();
    shoot(*geq, "geq_racksMounted");

    // Still the dynamics window of channel 60; its last picture differs by the filled file list
    // and the file name.
    fillFileFromConsole(*dynamics);
    m_dialogs.answerFile(path("DYNAMICS.ZT4"));
    ASSERT_EQ(dynamics->fileDocument().save(), 0);
    QCoreApplication::processEvents();
    shoot(*dynamics, "dynamics_fileOpen");
}

struct FormCase {
    int library;
    bool is48;
};

class LibTemplateFormChecks : public LinkedConsole,
                              public ::testing::WithParamInterface<FormCase> { };

TEST_P(LibTemplateFormChecks, FormIsSound)
{
    auto* x = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    // The console variant is set before the form is built, since formProblems() gets a function
    // that creates the window later.
    x->MAPI_setModelVariant(GetParam().is48);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_LIBTEMPLATE_IMAGES);
    // The two pages of the target selector share its place; one shows at a time.
    options.sharing = { { "targetSelector_dynamics", "targetSelector_geqEffect" } };
    // The lists' own scroll areas and their (unnamed) header are the list widget's insides.
    options.unplacedParents = QStringLiteral(
        "^(cListFile|cListInternal|qt_scrollarea_viewport|qt_scrollarea_[hv]container)?$");
    const int library = GetParam().library;
    // Libraries without a target hide the selector, which then keeps the place it had unlaid.
    if (library != 7 && library != 8 && library != 9)
        options.sharing.append(
            QPair<QString, QString>("frame_FileSection", "widgetStackTargetSelector"));
    IMemAPI* model = api();
    // The form is built by a function that captures copies of the library number and the model
    // pointer, so it does not depend on when it is called.
    const QStringList problems = formProblems(
        [library, model] {
            auto* w = new LibTemplateExtensions(nullptr, nullptr);
            // No plug-in is involved here, so titles and widths for both lists are taken from the
            // library's column table and handed over directly.
            const LibraryColumns& c = libraryColumns(library);
            w->goSetupWindow(model, library, c.fileTitles, c.fileWidths, c.consoleTitles,
                c.consoleWidths, false, false);
            // Places are the layouts', which run when the window is shown.
            w->show();
            QCoreApplication::processEvents();
            return w;
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Ten libraries with two variants each make 20 cases. The list is built by a function called on
// the spot, as it follows a rule and need not be written out.
INSTANTIATE_TEST_SUITE_P(KindsAndFrames, LibTemplateFormChecks, ::testing::ValuesIn([] {
    std::vector<FormCase> cases;
    for (int library = 1; library <= 10; ++library)
        for (bool is48 : { true, false })
            cases.push_back({ library, is48 });
    return cases;
}()),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        // Gives names such as Library7On48 and Library7On32, so a failure tells both library and
        // variant.
        return "Library" + std::to_string(info.param.library) + (info.param.is48 ? "On48" : "On32");
    });

} // namespace
