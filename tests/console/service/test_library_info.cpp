// Library information objects: the model's cache and description records, the properties of
// an entry, the undo list and its replay, and the objects against the console link.
#include "CPluvoLibInfo.h"
#include "ConsoleTestSupport.h"
#include "ILibAccessor.h"
#include "mem_desc_names.h"
#include "mem_lib_base.h"

#include <QByteArray>
#include <QDateTime>

#include <atomic>
#include <thread>

using namespace zt4r::test;

namespace {

// Every class bit except the console's. The stores and value changes the tests make directly on
// the model pass this mask.
constexpr uint32_t kLocalMarks = kMaskAllClasses & ~uint32_t(kMaskConsole);

// Asks for the object alone: the description pointer is null. The check is an EXPECT because a
// function that returns a value cannot use ASSERT, so after a failure the caller may get a null
// pointer.
QObject* infoOf(IMemAPI* api, int library, int entry, bool file = false)
{
    QObject* object = nullptr;
    EXPECT_EQ(api->MAPI_libraryInfo(library, entry, &object, nullptr, file, 0), S_OK);
    return object;
}

class LibraryInfo : public ::testing::Test {
protected:
    PluvoIMemAPI* model() const { return m_model.model(); }
    IMemAPI* api() const { return m_model.api(); }
    CLibraryBase* library(int id) const { return model()->consoleLibrary(id); }
    QObject* info(int library, int entry, bool file = false) const
    {
        return infoOf(api(), library, entry, file);
    }
    // Fills an entry directly in the library, without going through an information object, so no
    // object's undo list is involved. ASSERT_EQ leaves only this helper when it fails; the calling
    // test runs on.
    void store(int id, int entry) const
    {
        ASSERT_EQ(library(id)->Store(0, 0, uint32_t(entry), kLocalMarks, 0), kMemOK);
    }

    ModelHolder m_model;
};

// ---- The cache and the description records ---------------------------------------------------

TEST_F(LibraryInfo, OneObjectPerLibraryEntryAndKind)
{
    // The cache key has three parts: library, entry and the file flag. Asking again with the same
    // three gives the same pointer, and changing the flag or the entry gives another object.
    QObject* memory = info(5, 60);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(info(5, 60), memory);
    QObject* file = info(5, 60, true);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, memory);
    EXPECT_EQ(info(5, 60, true), file);
    EXPECT_NE(info(5, 61), memory);
    EXPECT_NE(qobject_cast<CPluvoLibInfo*>(info(0, 4)), nullptr);
    EXPECT_EQ(qobject_cast<CPluvoLibInfo*>(memory), nullptr);
    // Libraries without objects: S_OK and no object.
    for (int id : { 1, 2, 3, 4, 10 }) {
        // A pointer that is not null and is never dereferenced. If the call left its output alone,
        // the null check below would fail, so S_OK with nothing written cannot pass.
        QObject* none = reinterpret_cast<QObject*>(this);
        EXPECT_EQ(api()->MAPI_libraryInfo(id, 1, &none, nullptr, false, 0), S_OK) << id;
        EXPECT_EQ(none, nullptr) << id;
    }
    // An unknown library differs from one without objects in the result code alone: E_FAIL instead
    // of S_OK. The output is set to null in both cases.
    QObject* none = reinterpret_cast<QObject*>(this);
    EXPECT_EQ(api()->MAPI_libraryInfo(11, 1, &none, nullptr, false, 0), E_FAIL);
    EXPECT_EQ(none, nullptr);
}

TEST_F(LibraryInfo, DescriptionRecords)
{
    IMemAPI::TLibraryDescription d;
    // Preset to a value the library does not have, so that the 0 expected below must have been
    // written by the call.
    d.firstEntry = 9;
    ASSERT_EQ(api()->MAPI_libraryInfo(3, 0, nullptr, &d, false, 0), S_OK);
    EXPECT_EQ(d.firstEntry, 0);
    EXPECT_EQ(d.lastEntry, 199);
    EXPECT_EQ(d.lastReadOnlyEntry, 0);
    EXPECT_EQ(d.imageSize, library(3)->GetImageSize());
    ASSERT_EQ(api()->MAPI_libraryInfo(7, 0, nullptr, &d, false, 0), S_OK);
    EXPECT_EQ(d.firstEntry, 1);
    EXPECT_EQ(d.lastReadOnlyEntry, 41);

    // Negative numbers address memory blocks. They fill the description like a library but give no
    // object, so the preset pointer has to come back null.
    QObject* object = reinterpret_cast<QObject*>(this);
    ASSERT_EQ(api()->MAPI_libraryInfo(-23, 0, &object, &d, false, 0), S_OK);
    CCollectionBase* block = model()->memoryBlock(-23);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(d.firstEntry, 0);
    // For a block the last entry is its channel divisor, read from the block itself, where library
    // 3 above gives 199.
    EXPECT_EQ(d.lastEntry, block->GetChannelDivisor());
    EXPECT_EQ(d.lastReadOnlyEntry, 0);
    EXPECT_EQ(d.imageSize, block->GetImageSize());
    // The record still holds the values of block -23 here. A failed request must overwrite them,
    // so a caller who ignores the result does not work with the previous block's size.
    EXPECT_EQ(api()->MAPI_libraryInfo(-40, 0, nullptr, &d, false, 0), E_FAIL);
    EXPECT_EQ(d.imageSize, 0u);
    // Neither a record nor an object asked for.
    EXPECT_EQ(api()->MAPI_libraryInfo(5, 0, nullptr, nullptr, false, 0), E_FAIL);
}

TEST_F(LibraryInfo, ARequestAlwaysGivesAnObjectOnTheEntryAskedFor)
{
    store(5, 60);
    store(5, 61);
    QObject* moved = info(5, 60);
    // Moves the cached object from entry 60 to 61. The cache was filled under 60, so a lookup that
    // trusted its key would now hand out an object that writes to 61.
    moved->setProperty("lib_index_buffer", 61);
    QObject* asked = info(5, 60);
    ASSERT_NE(asked, nullptr);
    EXPECT_NE(asked, moved);
    EXPECT_EQ(asked->property("lib_index_buffer").toInt(), 60);
    // The new object has taken over the place in the cache: a further request finds it and does
    // not create a third.
    EXPECT_EQ(info(5, 60), asked);
    // A write through the new object changes the entry asked for, the moved one its own.
    asked->setProperty("lib_title", QStringLiteral("sixty"));
    moved->setProperty("lib_title", QStringLiteral("sixty-one"));
    // Sixteen characters and a closing zero. The comparisons below take just the length of the
    // text written, so whatever fills the rest of the title does not matter.
    char title[17] = {};
    library(5)->GetTitle(60, title);
    EXPECT_EQ(QByteArray(title, 5), QByteArray("sixty"));
    library(5)->GetTitle(61, title);
    EXPECT_EQ(QByteArray(title, 9), QByteArray("sixty-one"));

    // A file object keeps the image it holds, whatever number it was given.
    QObject* file = info(5, 60, true);
    file->setProperty("lib_title", QStringLiteral("file sixty"));
    file->setProperty("lib_index_buffer", 61);
    EXPECT_EQ(info(5, 60, true), file);
    EXPECT_EQ(file->property("lib_title").toString().trimmed(), QStringLiteral("file sixty"));
}

// ---- Properties ------------------------------------------------------------------------------

TEST_F(LibraryInfo, TitleIsCutToSixteenAndReplayedBothWays)
{
    store(0, 3);
    QObject* scene = info(0, 3);
    scene->setProperty("lib_title", QStringLiteral("Before"));
    // Drops the record of the "Before" title. Otherwise the replay below would undo that write too
    // and go back past "Before".
    scene->setProperty("lib_clear_undo", true);
    EXPECT_FALSE(scene->property("lib_has_undo").toBool());
    // Nineteen letters, A to S; the first sixteen end at P.
    scene->setProperty("lib_title", QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(scene->property("lib_title").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(scene->property("lib_has_undo").toBool());
    scene->setProperty("lib_undo", true);
    // A short title comes back with blanks around it, hence the trim. The sixteen-letter title
    // fills the whole field and is compared as it is.
    EXPECT_EQ(scene->property("lib_title").toString().trimmed(), QStringLiteral("Before"));
    // The same property serves undo and redo: each replay leaves the list ready to go the other
    // way, so this second one brings the cut title back.
    scene->setProperty("lib_undo", true);
    EXPECT_EQ(scene->property("lib_title").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

TEST_F(LibraryInfo, ReplayUndoesEveryRecordedWriteAndASecondRedoesThem)
{
    store(5, 60);
    QObject* full = info(5, 60);
    // Entry 61 was not stored, so its image is empty. That gives the test both directions: a full
    // entry that is cleared and an empty one that is filled.
    QObject* empty = info(5, 61);
    const QByteArray image = full->property("lib_buffer").toByteArray();
    ASSERT_FALSE(image.isEmpty());
    EXPECT_TRUE(empty->property("lib_buffer").toByteArray().isEmpty());

    full->setProperty("lib_clear", true);
    EXPECT_FALSE(full->property("lib_valid").toBool());
    full->setProperty("lib_undo", true);
    EXPECT_EQ(full->property("lib_buffer").toByteArray(), image);
    full->setProperty("lib_undo", true);
    EXPECT_FALSE(full->property("lib_valid").toBool());

    empty->setProperty("lib_buffer", image);
    EXPECT_TRUE(empty->property("lib_valid").toBool());
    // The second recorded write on this object, after the image. One replay has to take back both,
    // which leaves the entry empty again, and the next has to restore the image and the protection
    // together.
    empty->setProperty("lib_protect", true);
    EXPECT_TRUE(empty->property("lib_protect").toBool());
    empty->setProperty("lib_undo", true);
    EXPECT_FALSE(empty->property("lib_valid").toBool());
    empty->setProperty("lib_undo", true);
    EXPECT_TRUE(empty->property("lib_valid").toBool());
    EXPECT_TRUE(empty->property("lib_protect").toBool());

    // Every object's list is emptied by the model.
    model()->clearLibraryUndoLists();
    EXPECT_FALSE(full->property("lib_has_undo").toBool());
    EXPECT_FALSE(empty->property("lib_has_undo").toBool());
    // A record whose recording failed (a title record of an entry without title) still counts.
    QObject* none = info(5, 62, true);
    none->setProperty("lib_title", QStringLiteral("x"));
    EXPECT_TRUE(none->property("lib_has_undo").toBool());
}

TEST_F(LibraryInfo, CorruptImageLeavesTheEntryAndShowsTheError)
{
    store(5, 60);
    QObject* entry = info(5, 60);
    const QByteArray image = entry->property("lib_buffer").toByteArray();
    QByteArray corrupt = image;
    // Exclusive-or with a value other than zero always changes a byte, whatever it held. One
    // change is in the middle of the image, the other in the first byte after the header.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5A);
    corrupt[kImageHeaderBytes] = char(corrupt[kImageHeaderBytes] ^ 0x01);
    entry->setProperty("lib_buffer", corrupt);
    EXPECT_FALSE(entry->property("lib_recallstoreerr").toString().isEmpty());
    // The refused image must leave no trace: the entry still reads as it did before the write.
    EXPECT_EQ(entry->property("lib_buffer").toByteArray(), image);
}

TEST_F(LibraryInfo, DynamicsStoreOfTheSecondProcessor)
{
    ASSERT_EQ(api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, 4, kLocalMarks, 0), S_OK);
    ASSERT_EQ(api()->MAPI_setValue(kBackupKeySelect, kKeySelectIn, 0, 4, kLocalMarks, 0), S_OK);
    QObject* entry = info(7, 90);
    // The value written selects the processor to store from, and the image records it: 1 here,
    // then 0 when the same entry is stored again below.
    entry->setProperty("lib_store", 1);
    EXPECT_TRUE(entry->property("lib_recallstoreerr").toString().isNull());
    const QByteArray image = entry->property("lib_buffer").toByteArray();
    // Must stop the test when it fails, because the next check reads the byte at this offset.
    ASSERT_GT(image.size(), int(kImageVariantOffset));
    EXPECT_EQ(image[kImageVariantOffset], 1);
    entry->setProperty("lib_store", 0);
    EXPECT_EQ(entry->property("lib_buffer").toByteArray()[kImageVariantOffset], 0);
}

TEST_F(LibraryInfo, SceneAttributes)
{
    store(0, 6);
    QObject* scene = info(0, 6);
    // -1 stands for a stored scene without a patch number; an empty entry answers -2, as checked
    // below.
    EXPECT_EQ(scene->property("lib_in_patch_num").toInt(), -1);
    scene->setProperty("lib_in_patch_num", 1);
    uint16_t number = 0;
    bool on = false;
    ASSERT_EQ(library(0)->GetInPatchNum(6, &number, &on), kMemOK);
    // The property counts from zero and the library from one: 1 written through the object is kept
    // as 2, and reads back as 1. Setting it also switches the link on.
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(on);
    EXPECT_EQ(scene->property("lib_in_patch_num").toInt(), 1);
    EXPECT_TRUE(scene->property("lib_in_patch_string").toString().isEmpty());
    EXPECT_EQ(info(0, 250)->property("lib_in_patch_num").toInt(), -2); // empty entry

    // The length is given because the message contains a zero byte, at which a plain string would
    // end. It reads back filled with zeros to 40 bytes: 3 sent and 37 added.
    scene->setProperty("lib_midi_msg", QByteArray("\xB0\x00\x10", 3));
    const QByteArray message = scene->property("lib_midi_msg").toByteArray();
    EXPECT_EQ(message, QByteArray("\xB0\x00\x10", 3) + QByteArray(37, '\0'));

    EXPECT_TRUE(scene->property("lib_remote_string").toString().isNull());
    scene->setProperty("lib_remote", 2);
    EXPECT_EQ(scene->property("lib_remote").toInt(), 2);
    EXPECT_EQ(scene->property("lib_remote_string").toString(), QStringLiteral("RS422"));

    scene->setProperty("lib_comment", QStringLiteral("a comment"));
    EXPECT_EQ(scene->property("lib_comment").toString().trimmed(), QStringLiteral("a comment"));
    scene->setProperty("lib_gpi_3", 1);
    EXPECT_EQ(scene->property("lib_gpi_3").toInt(), 1);
    const QDateTime dated = scene->property("lib_data_time").toDateTime();
    EXPECT_TRUE(dated.isValid());
    // Storing the entry at the start of the test dated it, so the date is expected to be recent; a
    // minute leaves room for a slow machine.
    EXPECT_LE(dated.secsTo(QDateTime::currentDateTime()), 60);
    scene->setProperty("lib_fadetime_level_on", true);
    EXPECT_TRUE(scene->property("lib_fadetime_level_on").toBool());
    // An entry of another library has no fade times, so the property reads false there.
    EXPECT_FALSE(info(5, 60)->property("lib_fadetime_level_on").toBool());
}

TEST_F(LibraryInfo, SceneRecallIsUndoneByTheReplay)
{
    const short fader = short(kInputFader);
    ASSERT_EQ(api()->MAPI_setValue(fader, 0, 0, 100, kLocalMarks, 0), S_OK);
    store(0, 2);
    // Moves the fader away from the stored 100, so that the recall has something to change and the
    // undo a different value, 700, to return to.
    ASSERT_EQ(api()->MAPI_setValue(fader, 0, 0, 700, kLocalMarks, 0), S_OK);
    QObject* scene = info(0, 2);
    scene->setProperty("lib_recall_lib", 0);
    EXPECT_EQ(api()->MAPI_getValue(fader, 0, 0, 0, nullptr), 100);
    scene->setProperty("lib_undo", true);
    EXPECT_EQ(api()->MAPI_getValue(fader, 0, 0, 0, nullptr), 700);
}

// ---- Against the console link ----------------------------------------------------------------

// The store's wait for the console's reply gives back the lock the object holds.
TEST_F(LinkedConsole, SceneStoreThroughAnObjectIsAnsweredAtOnce)
{
    ConsoleTimeouts::setScale(1); // an unanswered wait would take 10 s and answer 1460
    QObject* scene = infoOf(api(), 0, 12);
    ASSERT_NE(scene, nullptr);
    scene->setProperty("lib_store", 0);
    EXPECT_TRUE(scene->property("lib_valid").toBool());
    EXPECT_TRUE(scene->property("lib_recallstoreerr").toString().isNull());
    EXPECT_EQ(model()->libraryResult(0, 12, nullptr), S_OK);
}

// Reads the image on a second thread while the console's store messages change the same entry. The
// reads that found an image are counted; what matters is that both sides get on without blocking
// or disturbing each other.
TEST_F(LinkedConsole, EntryImageReadWhileTheConsoleStoresIt)
{
    QObject* scene = infoOf(api(), 0, 5);
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    std::thread reader([&] {
        while (!stop) {
            const QByteArray image = scene->property("lib_buffer").toByteArray();
            if (!image.isEmpty())
                ++reads;
        }
    });
    for (int i = 0; i < 20; ++i)
        m_console.sendFunction("LibStr__", "SCENE___", { 5, 512 });
    settle();
    // An EXPECT, not an ASSERT: leaving the test here would destroy a thread that is still
    // joinable, which ends the whole program. The reader also uses the local variables by
    // reference, so it has to be stopped and joined before they go.
    EXPECT_TRUE(waitUntil([&] { return reads > 0; }));
    stop = true;
    reader.join();
}

} // namespace
