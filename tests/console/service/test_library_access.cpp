// Library access: the places a store reads and a recall writes, a library entry recalled into
// one channel, the library kind state, date packing, error texts, both accessors and the
// patch links of a scene store.
#include "CLibAccessFile.h"
#include "CLibAccessMapi.h"
#include "ConsoleTestSupport.h"
#include "mem_desc_names.h"
#include "mem_lib_base.h"

#include <QDateTime>

#include <cstring>
#include <memory>
#include <vector>

using namespace zt4r::test;

namespace {

// Drives the library accessors and the model's recall calls, then checks the outcome through
// values, entry images and error texts. Selection keys decide which part and channel a store or
// recall uses. CLibAccessMapi is checked against the model's own libraries, while CLibAccessFile
// holds entry images of its own. The usual path is to set keys, put data in an entry, run the
// operation and read back both the target and whatever had to stay unchanged. The mask here is
// every class bit except the console's and goes with the tests' direct writes to the model.
constexpr uint32_t kLocalMarks = kMaskAllClasses & ~uint32_t(kMaskConsole);

// gtest builds a new fixture for each test, so every test starts with its own m_model and sets the
// keys it depends on itself.
class LibraryAccess : public ::testing::Test {
protected:
    PluvoIMemAPI* model() const { return m_model.model(); }
    IMemAPI* api() const { return m_model.api(); }
    CLibraryBase* library(int id) const { return model()->consoleLibrary(id); }
    // Reads the key back, so a value the model accepts but alters is caught here and not as a
    // puzzling target later. An ASSERT leaves only this helper: the calling test is marked failed
    // but runs on.
    void setKey(int parameter, int value) const
    {
        ASSERT_EQ(
            api()->MAPI_setValue(kBackupKeySelect, short(parameter), 0, value, kLocalMarks, 0),
            S_OK);
        ASSERT_EQ(api()->MAPI_getValue(kBackupKeySelect, short(parameter), 0, 0, nullptr), value);
    }
    int value(int element, int parameter, int channel) const
    {
        return api()->MAPI_getValue(short(element), short(parameter), short(channel), 0, nullptr);
    }
    // Checks the result code only, without the read-back that setKey makes, so a test that needs
    // the exact value has to stay within the parameter's range.
    void setValue(int element, int parameter, int channel, int v) const
    {
        ASSERT_EQ(api()->MAPI_setValue(
                      short(element), short(parameter), short(channel), v, kLocalMarks, 0),
            S_OK);
    }
    // The first user entry of a library.
    int firstUserEntry(int id) const
    {
        IMemAPI::TLibraryDescription d;
        api()->MAPI_libraryInfo(id, 0, nullptr, &d, false, 0);
        // Gives the entry after the read-only ones whether numbering starts at 0 or 1. With
        // firstEntry 1 and lastReadOnlyEntry 40 it is 1 + 40 = 41; with both 0 the added 1 skips
        // entry 0 and gives 1.
        return d.firstEntry + d.lastReadOnlyEntry + (d.firstEntry == 0 ? 1 : 0);
    }
    // Copies the accessor's bytes and frees them, because getBuffer hands over an array the caller
    // must release with delete[]. An empty vector stands for a failed read.
    std::vector<quint8> entryImage(int id, int entry) const
    {
        CLibAccessMapi memory(model(), id);
        quint8* bytes = nullptr;
        quint32 size = 0;
        if (memory.getBuffer(quint16(entry), &bytes, &size) != S_OK)
            return {};
        std::vector<quint8> image(bytes, bytes + size);
        delete[] bytes;
        return image;
    }

    ModelHolder m_model;
};

// ---- Targets of a store or recall ------------------------------------------------------------

struct TargetCase {
    const char* what;
    int library;
    int selected; // kKeySelectSelCh
    // Counted from 1, with 0 for no selection. The table expects key 1 on channel 0 and key 16 on
    // channel 7, which fits (key - 1) / 2.
    int geq; // kKeySelectGEQ
    // Matters for library 7 on an input channel, where 0 gives part 0 and 1 gives part 1. The mix
    // row passes 1 and still expects part 2.
    int selector;
    bool found;
    // Compared only when found is true, as are the two fields below; rows without a target fill
    // them with placeholders.
    int part;
    int channelKey; // the selection key that gives the channel, or -1 for the value below
    int channel;
};

class SelectedTarget : public LibraryAccess, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(SelectedTarget, FollowsTheSelectionKeys)
{
    const TargetCase& c = GetParam();
    setKey(kKeySelectSelCh, c.selected);
    setKey(kKeySelectGEQ, c.geq);
    // The keys get differing values so that reading the wrong one shows up. In "dynamics_mix" the
    // selected channel 60 is mix 4 counted from 56, but the mix key is 5: the selected channel
    // picks the part, and the key gives the channel.
    setKey(kKeySelectIn, 9);
    setKey(kKeySelectMix, 5);
    setKey(kKeySelectMatrix, 3);
    setKey(kKeySelectStereo, 1);
    setKey(kKeySelectEff, 2);
    CLibAccessMapi accessor(model(), c.library);
    // No row expects -1, so an output left unwritten on success fails the comparison.
    int part = -1;
    int channel = -1;
    ASSERT_EQ(accessor.selectedTarget(&part, &channel, c.selector), c.found);
    if (!c.found)
        return;
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(channel, c.channelKey >= 0 ? value(kBackupKeySelect, c.channelKey, 0) : c.channel);
}

// Library 5 finds a target only on an input channel and library 6 only on an output, while library
// 7 serves both. Library 0 ignores the selected channel, and library 1 has no target at all.
INSTANTIATE_TEST_SUITE_P(Table, SelectedTarget,
    ::testing::Values(TargetCase { "scene", 0, 20, 1, 0, true, 0, -1, 0 },
        TargetCase { "inputEQ_input", 5, 10, 1, 0, true, 0, kKeySelectIn, 0 },
        TargetCase { "inputEQ_mix", 5, 60, 1, 0, false, 0, -1, 0 },
        TargetCase { "outputEQ_mix", 6, 60, 1, 0, true, 0, kKeySelectMix, 0 },
        TargetCase { "outputEQ_matrix", 6, 75, 1, 0, true, 1, kKeySelectMatrix, 0 },
        TargetCase { "outputEQ_stereo", 6, 82, 1, 0, true, 2, kKeySelectStereo, 0 },
        TargetCase { "outputEQ_input", 6, 10, 1, 0, false, 0, -1, 0 },
        TargetCase { "dynamics_input_first", 7, 10, 1, 0, true, 0, kKeySelectIn, 0 },
        TargetCase { "dynamics_input_second", 7, 10, 1, 1, true, 1, kKeySelectIn, 0 },
        TargetCase { "dynamics_mix", 7, 60, 1, 1, true, 2, kKeySelectMix, 0 },
        TargetCase { "dynamics_matrix", 7, 72, 1, 0, true, 3, kKeySelectMatrix, 0 },
        TargetCase { "dynamics_stereo", 7, 80, 1, 0, true, 4, kKeySelectStereo, 0 },
        TargetCase { "geq_16", 8, 0, 16, 0, true, 0, -1, 7 },
        TargetCase { "geq_1", 8, 0, 1, 0, true, 0, -1, 0 },
        TargetCase { "geq_0", 8, 0, 0, 0, false, 0, -1, 0 },
        TargetCase { "effect", 9, 0, 1, 0, true, 0, kKeySelectEff, 0 },
        TargetCase { "inputPatch", 1, 0, 1, 0, false, 0, -1, 0 }),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(LibraryAccess, NoTargetIsDifferentKindsOfDataAndChangesNothing)
{
    // As in the "geq_0" row, key 0 leaves library 8 without a target, so the store must give up
    // before it touches the entry.
    setKey(kKeySelectGEQ, 0);
    const int entry = firstUserEntry(8);
    CLibAccessMapi accessor(model(), 8);
    EXPECT_EQ(accessor.store(quint16(entry), 0, kLocalMarks), E_FAIL);
    // Not the same string as resultText(-7), which has other capitals and a full stop. Merging the
    // two texts would break one of the tests.
    EXPECT_EQ(accessor.errorText(), QStringLiteral("Different Kinds of Data"));
    EXPECT_FALSE(library(8)->IsValid(uint32_t(entry), false));
    EXPECT_EQ(accessor.recall(quint16(entry), 0, kLocalMarks), E_FAIL);
}

// ---- Recall into a channel -------------------------------------------------------------------

struct RecallCase {
    int library;
    int channel;
    // Any non-zero value seems enough for the second input part: the table uses 2 here, where the
    // selection table uses 1. On output channels it changes nothing.
    int selector;
    bool found;
    int part;
    int index;
};

// recallTarget is called without an object, so no model or fixture is needed.
class RecallTarget : public ::testing::TestWithParam<RecallCase> { };

TEST_P(RecallTarget, MapsTheConsoleChannel)
{
    const RecallCase& c = GetParam();
    int part = -1;
    int index = -1;
    ASSERT_EQ(PluvoIMemAPI::recallTarget(c.library, c.channel, c.selector, &part, &index), c.found);
    if (c.found) {
        EXPECT_EQ(part, c.part);
        EXPECT_EQ(index, c.index);
    }
}

// Libraries 5 to 7 take console channels: 0-55 inputs, 56-71 mixes, 72-79 matrices and 80-82
// stereo, with the index counted from the start of its group. So 75 becomes matrix 75 - 72 = 3.
// Libraries 8 and 9 take their own numbers instead, 0-7 and 0-3.
INSTANTIATE_TEST_SUITE_P(Table, RecallTarget,
    ::testing::Values(RecallCase { 0, 70, 0, true, 0, 0 }, RecallCase { 5, 55, 0, true, 0, 55 },
        RecallCase { 5, 56, 0, false, 0, 0 }, RecallCase { 6, 56, 0, true, 0, 0 },
        RecallCase { 6, 75, 0, true, 1, 3 }, RecallCase { 6, 82, 0, true, 2, 2 },
        RecallCase { 6, 83, 0, false, 0, 0 }, RecallCase { 7, 4, 0, true, 0, 4 },
        RecallCase { 7, 4, 2, true, 1, 4 }, RecallCase { 7, 71, 0, true, 2, 15 },
        RecallCase { 7, 79, 0, true, 3, 7 }, RecallCase { 7, 80, 1, true, 4, 0 },
        RecallCase { 8, 7, 0, true, 0, 7 }, RecallCase { 8, 8, 0, false, 0, 0 },
        RecallCase { 9, 3, 0, true, 0, 3 }, RecallCase { 9, 4, 0, false, 0, 0 },
        RecallCase { 1, 0, 0, false, 0, 0 }, RecallCase { 10, 0, 0, false, 0, 0 }));

TEST_F(LibraryAccess, RecallIntoAChannelWritesThatChannelOnly)
{
    // An output EQ stored from matrix 3, recalled into matrix 5 (console channel 77).
    const int entry = firstUserEntry(6);
    // Part 1 is the matrix part of the output EQ and 3 the index in it. The recall below aims at
    // 72 + 5 = 77, so source and destination differ.
    ASSERT_EQ(library(6)->Store(1, 3, uint32_t(entry), kLocalMarks, 0), kMemOK);
    ASSERT_EQ(api()->MAPI_libraryInfo(6, entry, nullptr, nullptr, false, 0), E_FAIL);
    IMemAPIxtnd* x = m_model.xtnd();
    EXPECT_EQ(x->MAPI_recallLibraryEntry(6, entry, 77, 0), S_OK);
    // Channel 83 is one past the last stereo channel and fails even though the entry is good.
    // Entry 400 further down fails even though the channel is good.
    EXPECT_EQ(x->MAPI_recallLibraryEntry(6, entry, 83, 0), E_FAIL);
    EXPECT_EQ(x->MAPI_recallLibraryEntry(3, entry, 10, 0), E_FAIL);
    EXPECT_EQ(x->MAPI_recallLibraryEntry(6, 400, 77, 0), E_FAIL);
}

TEST_F(LibraryAccess, DynamicsRecallTakesTheEntryOfTheType)
{
    IMemAPIxtnd* x = m_model.xtnd();
    CLibraryBase* dynamics = library(7);
    for (int type = 0; type <= 7; ++type) {
        const int entry = PluvoIMemAPI::dynamicsTypeEntry(type);
        int32_t stored = -1;
        // The expected value is read from the entry itself, because type only picks the entry and
        // need not equal the kDynaType stored in it.
        ASSERT_EQ(dynamics->GetEntryValue(uint32_t(entry), kInputDynamics1, 0, kDynaType, &stored),
            kMemOK)
            << type;
        ASSERT_EQ(x->MAPI_recallDynamicsLibrary(type, 12, 0), S_OK) << type;
        EXPECT_EQ(value(kInputDynamics1, kDynaType, 12), stored) << type;
    }
    EXPECT_EQ(x->MAPI_recallDynamicsLibrary(0, 83, 0), E_FAIL);
}

// ---- Library kind state ----------------------------------------------------------------------

TEST_F(LibraryAccess, KindStateIsKeptForTheLibraryKindsOnly)
{
    IMemAPIxtnd* x = m_model.xtnd();
    // Starts as a failure, so the S_OK seen later must have been written by the call.
    LONG err = E_FAIL;
    for (int kind : { 0, 5, 6, 7, 8, 9 }) {
        EXPECT_FALSE(x->MAPI_libraryModified(kind, &err));
        EXPECT_EQ(err, S_OK);
        EXPECT_TRUE(x->MAPI_libraryFileName(kind, &err).isNull());
        EXPECT_EQ(x->MAPI_setLibraryModified(kind, true), S_OK);
        EXPECT_EQ(x->MAPI_setLibraryFileName(kind, QStringLiteral("lib%1").arg(kind)), S_OK);
    }
    // A second loop, run after every kind has been set, shows that the kinds do not share storage:
    // with one common slot, all of them would now return "lib9".
    for (int kind : { 0, 5, 6, 7, 8, 9 }) {
        EXPECT_TRUE(x->MAPI_libraryModified(kind, nullptr));
        EXPECT_EQ(x->MAPI_libraryFileName(kind, nullptr), QStringLiteral("lib%1").arg(kind));
    }
    // Setting an unsupported kind fails, but asking for its modified state still reports S_OK with
    // the default answer. Callers therefore cannot use err to find out whether a kind is
    // supported.
    for (int kind : { -1, 1, 3, 4, 10 }) {
        EXPECT_EQ(x->MAPI_setLibraryModified(kind, true), E_FAIL);
        EXPECT_EQ(x->MAPI_setLibraryFileName(kind, QStringLiteral("x")), E_FAIL);
        err = E_FAIL;
        EXPECT_FALSE(x->MAPI_libraryModified(kind, &err));
        EXPECT_EQ(err, S_OK);
        EXPECT_TRUE(x->MAPI_libraryFileName(kind, nullptr).isNull());
    }
}

// ---- Date packing and error texts ------------------------------------------------------------

TEST(LibraryDate, PacksAndUnpacks)
{
    const QDateTime when(QDate(2031, 12, 31), QTime(23, 59, 58, 700));
    quint8 bytes[6] = {};
    ILibAccessor::packDateTime(when, bytes);
    // Year is counted from 2000, month and day from 0, and the 700 ms are dropped: 2031-12-31
    // becomes 31, 11, 30.
    EXPECT_EQ(
        std::vector<quint8>(bytes, bytes + 6), (std::vector<quint8> { 31, 11, 30, 23, 59, 58 }));
    EXPECT_EQ(
        ILibAccessor::unpackDateTime(bytes), QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58)));
    // Because month and day count from 0, six zero bytes are a valid date, not a mark for a
    // missing one.
    const quint8 first[6] = { 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(ILibAccessor::unpackDateTime(first), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

TEST(LibraryErrorText, NamesTheLibraryResults)
{
    const struct {
        int result;
        const char* text;
    } rows[] = { { -3, "Not available." }, { -5, "Read only." }, { -7, "Different kinds of data." },
        { -11, "Protected." }, { -12, "Effect is unavailable." },
        { -15, "Insufficient memory capacity." }, { -18, "Read only  or  Protected." },
        { -1, "Unknown Error" }, { 4, "Unknown Error" } };
    // The last two rows, -1 and 4, are codes without a text of their own and fall back to "Unknown
    // Error", positive ones included.
    for (const auto& r : rows)
        EXPECT_EQ(ILibAccessor::resultText(r.result), QString::fromLatin1(r.text)) << r.result;
    // Success gives a null string, not merely an empty one; the accessor tests check errorText()
    // for the same thing.
    EXPECT_TRUE(ILibAccessor::resultText(0).isNull());
}

// ---- The memory accessor ---------------------------------------------------------------------

TEST_F(LibraryAccess, MemoryBufferIsHandedOutOnlyWhenRead)
{
    for (int id : { 0, 5, 6, 7, 8, 9 }) {
        const int entry = firstUserEntry(id);
        ASSERT_EQ(library(id)->Store(0, 0, uint32_t(entry), kLocalMarks, 0), kMemOK) << id;
        CLibAccessMapi accessor(model(), id);
        quint8* bytes = nullptr;
        quint32 size = 0;
        ASSERT_EQ(accessor.getBuffer(quint16(entry), &bytes, &size), S_OK) << id;
        EXPECT_NE(bytes, nullptr);
        // The store above used part 0, so the buffer has the size of that part.
        EXPECT_EQ(size, library(id)->GetPartSize(0));
        EXPECT_TRUE(accessor.errorText().isNull());
        delete[] bytes;
        // An entry the library cannot read gives no bytes and says so.
        bytes = reinterpret_cast<quint8*>(&size);
        EXPECT_EQ(accessor.getBuffer(400, &bytes, &size), E_FAIL) << id;
        // The pointer held a non-null address before the call, so null here proves that the
        // failing call cleared it. A caller can then run delete[] on it without harm.
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(accessor.errorText().isNull());
    }
}

TEST_F(LibraryAccess, MemoryDateTimeOnlyForSceneEntries)
{
    // Whole seconds, because a packed date keeps no milliseconds and the comparison below is
    // exact.
    const QDateTime when(QDate(2030, 6, 1), QTime(12, 0, 0));
    CLibAccessMapi scenes(model(), 0);
    EXPECT_EQ(scenes.setDateTime(0, &when, 0), E_FAIL);
    ASSERT_EQ(library(0)->Store(0, 0, 3, kLocalMarks, 0), kMemOK);
    EXPECT_EQ(scenes.setDateTime(3, &when, 0), S_OK);
    QDateTime read;
    EXPECT_EQ(scenes.getDateTime(3, &read), S_OK);
    EXPECT_EQ(read, when);
    CLibAccessMapi eq(model(), 5);
    // Refused because of the library, not the date: the same value was accepted for scene 3.
    EXPECT_EQ(eq.setDateTime(41, &when, 0), E_FAIL);
}

// ---- The file accessor -----------------------------------------------------------------------

TEST_F(LibraryAccess, FileEntryLifeCycle)
{
    CLibAccessFile file(model(), 0);
    // Set to the opposite of the expected answer, so a call that leaves it alone is noticed.
    bool valid = true;
    ASSERT_EQ(file.isValid(1, &valid), S_OK);
    EXPECT_FALSE(valid);
    // Sixteen title characters and one spare byte that keeps the array terminated. Titles are
    // padded with blanks, so the checks compare exactly 16 bytes.
    char title[17] = {};
    EXPECT_EQ(file.getTitle(1, title), S_OK);
    EXPECT_EQ(QByteArray(title, 16), QByteArray(16, ' '));
    quint16 protect = 0;
    // An empty entry still returns a blank title with S_OK, but protect, read-only state and
    // buffer all report failure.
    EXPECT_EQ(file.getProtect(1, &protect), E_FAIL);
    bool readOnly = true;
    EXPECT_EQ(file.isReadOnly(1, &readOnly), E_FAIL);
    // The output is reset even though the call failed.
    EXPECT_FALSE(readOnly);
    quint8* bytes = nullptr;
    quint32 size = 0;
    EXPECT_EQ(file.getBuffer(1, &bytes, &size), E_FAIL);
    // Reading an empty scene's focus bits or fading makes no image.
    quint16 focus = 1;
    EXPECT_EQ(file.getFocusRecall(1, &focus), E_FAIL);
    bool fading = true;
    EXPECT_EQ(file.getFadeTimeLevelOn(1, &fading), E_FAIL);
    // Checked again because the getters above must not create an image as a side effect.
    ASSERT_EQ(file.isValid(1, &valid), S_OK);
    EXPECT_FALSE(valid);

    // A set operation gives the entry an image.
    EXPECT_EQ(file.setTitle(1, "Opening         ", 2047), S_OK);
    ASSERT_EQ(file.isValid(1, &valid), S_OK);
    EXPECT_TRUE(valid);
    EXPECT_EQ(file.getTitle(1, title), S_OK);
    EXPECT_EQ(QByteArray(title, 16), QByteArray("Opening         "));
    EXPECT_EQ(file.setProtect(1, true, 2047), S_OK);
    EXPECT_EQ(file.getProtect(1, &protect), S_OK);
    EXPECT_EQ(protect, 1);
    // The working image has the library's full slot size, which can be more than the part in use.
    EXPECT_EQ(file.entryImageSize(), library(0)->GetImageSize());

    // Recall safe is not kept in images.
    EXPECT_EQ(file.setRecallSafe(1, true, 2047), E_FAIL);
    EXPECT_EQ(file.errorText(), QStringLiteral("Not available."));

    // The protection set above does not stop clear, which returns the entry to its first, empty
    // state.
    EXPECT_EQ(file.clear(1), S_OK);
    ASSERT_EQ(file.isValid(1, &valid), S_OK);
    EXPECT_FALSE(valid);
}

TEST_F(LibraryAccess, FileStoreAndRecallGoThroughTheSelectedPlace)
{
    // Both keys are needed: the selected channel leads to the input dynamics part, and the input
    // key names channel 3 within it.
    setKey(kKeySelectSelCh, 3);
    setKey(kKeySelectIn, 3);
    const int lo = api()->MAPI_getMinValue(kInputDynamics1, kDynaType, 3, nullptr);
    const int hi = api()->MAPI_getMaxValue(kInputDynamics1, kDynaType, 3, nullptr);
    // The two values must differ, or the recall could not be told from no change.
    ASSERT_LT(lo, hi);
    setValue(kInputDynamics1, kDynaType, 3, hi);
    CLibAccessFile file(model(), 7);
    ASSERT_EQ(file.store(50, 0, 0), S_OK);
    quint16 type = 0;
    EXPECT_EQ(file.getType(50, &type), S_OK);
    EXPECT_EQ(type, hi);
    // Overwrites the live value, so hi can come back only from the stored entry.
    setValue(kInputDynamics1, kDynaType, 3, lo);
    ASSERT_EQ(file.recall(50, 0, 0), S_OK);
    EXPECT_EQ(value(kInputDynamics1, kDynaType, 3), hi);

    // Without a place, an entry with data keeps its image and an empty entry stays empty.
    const std::vector<quint8> before(file.entryImage(), file.entryImage() + file.entryImageSize());
    // Channel 60 is a mix, for which the input EQ library has no target.
    setKey(kKeySelectSelCh, 60);
    CLibAccessFile inputEq(model(), 5);
    EXPECT_EQ(inputEq.store(50, 0, 0), E_FAIL);
    bool valid = true;
    inputEq.isValid(50, &valid);
    EXPECT_FALSE(valid);
    setKey(kKeySelectGEQ, 0);
    CLibAccessFile geq(model(), 8);
    // Setting a title is enough to give the entry an image, so there is something to lose when the
    // store fails.
    ASSERT_EQ(geq.setTitle(1, "kept", 0), S_OK);
    const std::vector<quint8> geqBefore(geq.entryImage(), geq.entryImage() + geq.entryImageSize());
    EXPECT_EQ(geq.store(1, 0, 0), E_FAIL);
    EXPECT_EQ(
        std::vector<quint8>(geq.entryImage(), geq.entryImage() + geq.entryImageSize()), geqBefore);
    // Each file accessor holds its own image, so failures in the other two leave this one as it
    // was.
    EXPECT_EQ(
        std::vector<quint8>(file.entryImage(), file.entryImage() + file.entryImageSize()), before);
}

TEST_F(LibraryAccess, FileSetBufferRefusesImagesItCannotWorkOn)
{
    const int entry = firstUserEntry(6);
    ASSERT_EQ(library(6)->Store(1, 2, uint32_t(entry), kLocalMarks, 0), kMemOK);
    const std::vector<quint8> matrixEq = entryImage(6, entry);
    ASSERT_FALSE(matrixEq.empty());
    const quint32 slot = library(6)->GetImageSize();
    // The byte at kImageVariantOffset says which part the image holds, and the part decides how
    // many bytes are needed. That is less than or equal to what a slot can take.
    const quint32 part = library(6)->GetPartSize(matrixEq[kImageVariantOffset]);

    CLibAccessFile file(model(), 6);
    ASSERT_EQ(file.setTitle(1, "held", 0), S_OK);
    const std::vector<quint8> held(file.entryImage(), file.entryImage() + file.entryImageSize());

    std::vector<quint8> longer(slot + 1, 0);
    // Starts with a genuine image, so its length is the only reason to refuse it.
    std::memcpy(longer.data(), matrixEq.data(), matrixEq.size());
    std::vector<quint8> foreignPart = matrixEq;
    foreignPart[kImageVariantOffset] = 0x7F;
    // Each row breaks one condition. "header only" stops just before the variant byte, so the part
    // cannot even be looked up; "shorter than its part" has that byte but lacks one byte of data.
    const struct {
        const char* what;
        const quint8* bytes;
        quint32 size;
    } refused[] = {
        { "null", nullptr, 8 },
        { "empty", matrixEq.data(), 0 },
        { "header only", matrixEq.data(), kImageVariantOffset },
        { "shorter than its part", matrixEq.data(), part - 1 },
        { "longer than a slot", longer.data(), slot + 1 },
        { "unknown part", foreignPart.data(), quint32(foreignPart.size()) },
    };
    // The held image is compared after every refusal, which requires setBuffer to check its input
    // before it copies anything.
    for (const auto& r : refused) {
        EXPECT_EQ(file.setBuffer(1, r.bytes, r.size, 2047, 1), E_FAIL) << r.what;
        EXPECT_EQ(
            std::vector<quint8>(file.entryImage(), file.entryImage() + file.entryImageSize()), held)
            << r.what;
    }
    // Exactly the part size is enough; the image need not fill the slot. Reading it back returns
    // just those bytes, without the rest of the slot.
    EXPECT_EQ(file.setBuffer(1, matrixEq.data(), part, 2047, 1), S_OK);
    quint8* bytes = nullptr;
    quint32 size = 0;
    ASSERT_EQ(file.getBuffer(1, &bytes, &size), S_OK);
    EXPECT_EQ(std::vector<quint8>(bytes, bytes + size),
        std::vector<quint8>(matrixEq.begin(), matrixEq.begin() + part));
    delete[] bytes;
}

TEST_F(LibraryAccess, FileDateTimeOnlyInScenes)
{
    const QDateTime when(QDate(2029, 2, 3), QTime(4, 5, 6));
    CLibAccessFile eq(model(), 5);
    // Unlike the memory accessor, which fails here, the file accessor reports success for a
    // library without dates but creates no entry.
    EXPECT_EQ(eq.setDateTime(1, &when, 0), S_OK);
    bool valid = true;
    eq.isValid(1, &valid);
    EXPECT_FALSE(valid);
    CLibAccessFile scene(model(), 0);
    // For a scene, setting the date on an empty entry is enough to make it readable, with no store
    // beforehand.
    EXPECT_EQ(scene.setDateTime(1, &when, 0), S_OK);
    QDateTime read;
    EXPECT_EQ(scene.getDateTime(1, &read), S_OK);
    EXPECT_EQ(read, when);
}

// ---- Patch links of a scene store ------------------------------------------------------------

class PatchLinks : public LibraryAccess {
protected:
    // The library number serves as the channel index of kBackupLibrary.
    void setLibraryStatus(int library, int last, int edited)
    {
        setValue(kBackupLibrary, kLibLast, library, last);
        setValue(kBackupLibrary, kLibEditFlag, library, edited);
    }
};

TEST_F(PatchLinks, UneditedPatchWithDataIsLinkedNotStored)
{
    ASSERT_EQ(library(1)->Store(0, 0, 1, kLocalMarks, 0), kMemOK);
    // Taken before the scene store, to prove later that linking did not rewrite the patch entry.
    const std::vector<quint8> patch = entryImage(1, 1);
    setLibraryStatus(1, 1, 0);
    setValue(kSceneInPatchLink, kLinkOn, 0, 0);
    CLibAccessMapi scenes(model(), 0);
    ASSERT_EQ(scenes.store(7, 0, kLocalMarks), S_OK);
    // The link number is one above the entry number, so entry 1 appears as 2. The on flag keeps
    // the 0 it was given above.
    EXPECT_EQ(value(kSceneInPatchLink, kLinkNo, 0), 2);
    EXPECT_EQ(value(kSceneInPatchLink, kLinkOn, 0), 0);
    EXPECT_EQ(entryImage(1, 1), patch);
    EXPECT_TRUE(library(0)->IsValid(7, false));
}

TEST_F(PatchLinks, EditedPatchIsStoredUnderTheSceneTitle)
{
    setLibraryStatus(2, 0, 1);
    // Entry 1 has to be empty at first, or its being valid afterwards would prove nothing.
    ASSERT_FALSE(library(2)->IsValid(1, false));
    // Masking with the maximum keeps each title word in range, since setValue expects the write to
    // be accepted.
    for (short p = kTitle1; p <= kTitle4; ++p)
        setValue(kBackupLibraryTitle, p, 0,
            0x41424344 & api()->MAPI_getMaxValue(kBackupLibraryTitle, p, 0, nullptr));
    CLibAccessMapi scenes(model(), 0);
    ASSERT_EQ(scenes.store(8, 0, kLocalMarks), S_OK);
    EXPECT_TRUE(scenes.errorText().isNull());
    EXPECT_TRUE(library(2)->IsValid(1, false));
    EXPECT_EQ(value(kSceneOutPatchLink, kLinkNo, 0), 2);
    EXPECT_EQ(value(kSceneOutPatchLink, kLinkOn, 0), 1);
    // Channel 2 is library 2 and channel 0 the scene library: the new patch entry has taken over
    // the scene's title.
    for (short p = kTitle1; p <= kTitle4; ++p)
        EXPECT_EQ(value(kBackupLibraryTitle, p, 2), value(kBackupLibraryTitle, p, 0));
}

TEST_F(PatchLinks, RefusedPatchStoreKeepsTheOldLinkAndTheSceneIsStored)
{
    // The head-amp library is full and its last entry protected: the store is refused.
    ASSERT_EQ(library(10)->Store(0, 0, 1, kLocalMarks, 0), kMemOK);
    // The edit flag set next makes the scene store try to write this library, and the protection
    // is what turns it away.
    ASSERT_EQ(library(10)->SetProtect(1, true, kLocalMarks, 0), kMemOK);
    setLibraryStatus(10, 1, 1);
    setValue(kSceneHALink, kLinkNo, 0, 0);
    setValue(kSceneHALink, kLinkOn, 0, 0);
    std::vector<int> title;
    for (short p = kTitle1; p <= kTitle4; ++p) {
        // Only the scene title is written; library 10's own title is recorded so that the refused
        // store can be shown to leave it alone.
        setValue(kBackupLibraryTitle, p, 0, 0x41 + p);
        title.push_back(value(kBackupLibraryTitle, p, 10));
    }
    CLibAccessMapi scenes(model(), 0);
    // The scene store succeeds although the head-amp store was refused; the refusal is visible
    // only in errorText().
    ASSERT_EQ(scenes.store(9, 0, kLocalMarks), S_OK);
    EXPECT_TRUE(library(0)->IsValid(9, false));
    EXPECT_EQ(value(kSceneHALink, kLinkNo, 0), 0);
    EXPECT_EQ(value(kSceneHALink, kLinkOn, 0), 0);
    EXPECT_TRUE(scenes.errorText().startsWith(QStringLiteral("Head amp not stored")))
        << scenes.errorText().toStdString();
    EXPECT_TRUE(scenes.errorText().contains(QStringLiteral("Protected.")));
    // Indexing by p matches the push_back order above only while kTitle1 is 0.
    for (short p = kTitle1; p <= kTitle4; ++p)
        EXPECT_EQ(value(kBackupLibraryTitle, p, 10), title[size_t(p)]) << p;
}

} // namespace
