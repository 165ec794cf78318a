// The session document and the user key document: round trips of a model with distinctive
// data, the golden beginnings of the files, and a table of bad files, each of which must leave
// the model and the document exactly as they were.
#include "BulkBlockDirectory.h"
#include "CUserKeyFile.h"
#include "ChildProcess.h"
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "QktContainer.h"
#include "ScriptedDialogs.h"
#include "SpecialFiles.h"
#include "mem_desc_names.h"
#include "mem_lib_base.h"
#include "mem_types.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

using namespace zt4r::test;

namespace {

// These values go to the session document as fileType. The table of bad files uses a negative
// number for the user key document, so a new kind added here has to stay at zero or above.
constexpr int kEditorFile = 0;
constexpr int kConsoleFile = 1;
constexpr int kSessionStream = 2;
// Index of the current scene in the scene library's block.
constexpr int kCurrentSceneIndex = 512;
// Changes made here stay in the editor: no console mark.
constexpr uint32_t kLocalMarks = kMaskAllClasses & ~uint32_t(kMaskConsole);

// Runs one save against a stream in memory and hands back whatever bytes arrived, even when the
// save reports an error. AFailedWriteWritesNothing depends on that: it needs the bytes and the
// result code of the same call.
QByteArray writeWith(const std::function<LONG(QDataStream&)>& write, LONG* result = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // The stream version decides how a QVariant and its string are laid out. With a newer version
    // the editor file's header would no longer begin with the type number 3 followed directly by
    // the byte count, as the golden prefix expects.
    stream.setVersion(QDataStream::Qt_3_3);
    const LONG r = write(stream);
    if (result)
        *result = r;
    return bytes;
}

// The bytes come in by value and get a new buffer on each call, so a test can hand the same file
// to loadTest and then to read, and both start at byte 0.
LONG readWith(QByteArray bytes, const std::function<LONG(QDataStream&)>& read)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_3_3);
    return read(stream);
}

QByteArray finished(CQktDataEncoder& encoder)
{
    unsigned length = 0;
    const void* image = encoder.End(&length);
    // This constructor makes a deep copy, so the returned bytes do not depend on how long the
    // encoder or the pointer from End lives.
    return QByteArray(static_cast<const char*>(image), qsizetype(length));
}

// The first record in which two containers differ, as "type id", for failure messages.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    CQktDataDecoder da;
    CQktDataDecoder db;
    char name[32];
    // Start takes a non-const pointer, hence the casts. Both calls write to the same name buffer,
    // which is not looked at afterwards.
    if (!da.Start(name, const_cast<char*>(a.constData()), unsigned(a.size()), 0)
        || !db.Start(name, const_cast<char*>(b.constData()), unsigned(b.size()), 0))
        return "no container";
    unsigned short ta = 0, tb = 0;
    short ia = 0, ib = 0;
    unsigned sa = 0, sb = 0;
    // Both containers are walked in step, record by record, so an extra record in the middle of
    // one shows up as a difference in type, id or content at that place and not as a missing
    // record.
    for (;;) {
        const void* pa = da.GetData(&ta, &ia, &sa);
        const void* pb = db.GetData(&tb, &ib, &sb);
        // If one side ends first, the counts differ. If both end together the answer is "none",
        // which for unequal files means that the difference lies outside the records, for instance
        // in the name.
        if (!pa || !pb)
            return pa || pb ? "record count" : "none";
        // The sizes are compared before memcmp, so memcmp runs only when both payloads have sa
        // bytes.
        if (ta != tb || ia != ib || sa != sb || std::memcmp(pa, pb, sa) != 0) {
            // Finds the length of the common beginning, bounded by the shorter payload. With sizes
            // 10 and 8 and eight equal bytes the message says "at byte 8". If the type or id
            // differs, the numbers named are those of the first container.
            int at = 0;
            while (at < int(qMin(sa, sb))
                && static_cast<const char*>(pa)[at] == static_cast<const char*>(pb)[at])
                ++at;
            return std::to_string(ta) + " " + std::to_string(ia) + " at byte " + std::to_string(at);
        }
    }
}

// Records of a container by type.
QMap<int, int> recordCounts(const QByteArray& image)
{
    QMap<int, int> counts;
    CQktDataDecoder decoder;
    char name[32];
    // An image that the decoder rejects gives an empty map, so value() then returns 0 for every
    // type and a check for a definite count fails.
    if (!decoder.Start(name, const_cast<char*>(image.constData()), unsigned(image.size()), 0))
        return counts;
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    while (decoder.GetData(&type, &id, &size))
        ++counts[type];
    return counts;
}

class Documents : public ::testing::Test {
protected:
    // The body runs once the members exist, so the model is given preferences and a services
    // recorder that are already built.
    Documents() { m_model.api()->MAPI_associate(nullptr, &m_prefs, 0, &m_services); }
    // The association is undone before the members are destroyed, so the model goes down without
    // pointers to the preferences and services of this fixture.
    ~Documents() override { m_model.api()->MAPI_associate(nullptr, nullptr, 0, nullptr); }

    PluvoIMemAPI* model() const { return m_model.model(); }
    PluvoIMemAPIQObject* document() const { return model()->companion(); }

    QByteArray write(int fileType, LONG* result = nullptr) const
    {
        return writeWith(
            [&](QDataStream& s) { return document()->DSL_writeDocument(s, fileType); }, result);
    }
    LONG read(const QByteArray& bytes, int fileType) const
    {
        return readWith(
            bytes, [&](QDataStream& s) { return document()->DSL_readDocument(s, fileType); });
    }
    // Asks the document for its verdict on the bytes. The tests call it apart from read because
    // both have to refuse a bad file, and BadFiles checks that neither leaves a trace in the
    // model.
    LONG loadTest(const QByteArray& bytes, int fileType) const
    {
        return readWith(
            bytes, [&](QDataStream& s) { return document()->DSL_loadTest(s, fileType); });
    }

    // Distinctive data: a value other than the default in parameter 0 of channel 0 of every
    // element, and stored entries in several libraries.
    void makeDistinctive() const
    {
        CLibraryBase** libraries = model()->mixerMemory()->GetLibraries();
        for (int library : { 0, 5, 8 }) {
            IMemAPI::TLibraryDescription description;
            // ASSERT_EQ needs a function that returns void, which is why this helper returns
            // nothing. A failure here leaves the helper only; the calling test carries on with its
            // next statement.
            ASSERT_EQ(
                m_model.api()->MAPI_libraryInfo(library, 0, nullptr, &description, false, 0), S_OK);
            // One past the read-only entries, whichever number the library starts at. With
            // firstEntry 1 and lastReadOnlyEntry 40 the sum is 41; with firstEntry 0 and the same
            // last entry it is 0 + 40 + 1, again 41.
            const int first = description.firstEntry + description.lastReadOnlyEntry
                + (description.firstEntry == 0 ? 1 : 0);
            // Storing comes before the parameter changes below, so the entries are taken from the
            // values held until then and the current data moves on afterwards. The gap of three
            // means the used entries are not simply a solid run.
            for (int entry : { first, first + 3 })
                ASSERT_EQ(libraries[library]->Store(0, 0, uint32_t(entry), kLocalMarks, 0), kMemOK)
                    << library << " " << entry;
        }
        IMemAPI* api = m_model.api();
        const short elements = api->MAPI_elementCount(nullptr);
        for (short e = 1; e < elements; ++e) {
            const int lo = api->MAPI_getMinValue(e, 0, 0, nullptr);
            const int hi = api->MAPI_getMaxValue(e, 0, 0, nullptr);
            // The value stays in range and is never the minimum: a range of 0 to 1 gives 0 + 0 + 1
            // = 1, and -10 to 20 gives -10 + 10 + 1 = 1. When both limits are equal the + 1 would
            // go past the maximum, so such a parameter is left alone.
            if (hi > lo)
                api->MAPI_setValue(e, 0, 0, lo + (hi - lo) / 3 + 1, kLocalMarks, 0);
        }
    }

    // Distinctive data as a load leaves it (see ConsoleFileRoundTripIsByteEqual).
    void makeDistinctiveAndSettled() const
    {
        makeDistinctive();
        // The data goes out to a file and back in once, so that any value the recall adjusts is
        // adjusted here. Tests that compare bytes after a further load would otherwise fail on
        // that first adjustment.
        const QByteArray image = write(kConsoleFile);
        document()->DSL_beforeLoad(kConsoleFile);
        ASSERT_EQ(read(image, kConsoleFile), S_OK);
    }

    // The image of the current scene, as the document writes it.
    QByteArray currentScene() const
    {
        unsigned size = 0;
        // The first call passes no buffer and asks for the size alone; the second fills an array
        // of just that size.
        model()->MAPI_getBlockData(1, 0, kCurrentSceneIndex, 0, nullptr, 0, &size);
        QByteArray image(qsizetype(size), '\0');
        // EXPECT and not ASSERT, because a function that returns a value cannot use the ASSERT
        // macros. On failure the caller gets the zero-filled image.
        EXPECT_EQ(model()->MAPI_getBlockData(1, 0, kCurrentSceneIndex, 0,
                      reinterpret_cast<unsigned char*>(image.data()), size, nullptr),
            S_OK);
        return image;
    }

    // What must not change when a file is refused.
    struct Snapshot {
        // The console file stands in for the whole session memory, so a change that this file does
        // not carry would not be seen here.
        QByteArray memory;
        QByteArray userKey;
        QString name;
        bool dirty;
        bool saved;
        // The generated comparison covers every field. A field added to the struct is therefore
        // compared at once, but snapshot() fills the struct by position and must list its values
        // in the same order.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const
    {
        CUserKeyFile* keys = model()->userKeyDocument();
        return { write(kConsoleFile),
            writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); }),
            document()->DSL_documentName(), document()->DSL_documentDirty(),
            document()->DSL_documentSaved() };
    }

    MapPrefs m_prefs;
    RecordingServices m_services;
    // Declared last and so destroyed first, while the preferences and the recorder are still
    // there.
    ModelHolder m_model;
};

TEST_F(Documents, ConsoleFileHoldsEveryUserEntryAndEveryBlockOnce)
{
    LONG result = E_FAIL;
    const QByteArray image = write(kConsoleFile, &result);
    ASSERT_EQ(result, S_OK);
    // The default name is 20 characters long and starts at byte 16, where the container keeps its
    // name. A user comment can take its place in a user key file, as the round trip of that file
    // shows.
    EXPECT_EQ(image.mid(16, 20), QByteArray("ZT4R [WIN, 3.0.2.44]"));
    // The container carries the kind of document: 5 for a session here, 4 for a user key file.
    // Tests that build a session container by hand pass the same 5 to the encoder.
    EXPECT_EQ(quint8(image.at(Qkt::kRecordTypeOffset)), 5);
    const QMap<int, int> counts = recordCounts(image);
    EXPECT_EQ(counts.value(16), 301); // 300 scenes and the current scene
    EXPECT_EQ(counts.value(49), 159);
    EXPECT_EQ(counts.value(60), 196);
    EXPECT_EQ(counts.value(62), 158);
    EXPECT_EQ(counts.value(52), 142);
    EXPECT_EQ(counts.value(54), 199);
    // These types belong to blocks that exist once, so a count of 0 would mean a block left out
    // and 2 a block written twice. The message names the type, since the loop shares one line.
    for (int type : { 81, 82, 83, 84, 96, 112, 18, 70, 71, 74, 72, 73 })
        EXPECT_EQ(counts.value(type), 1) << type;
}

TEST_F(Documents, ConsoleFileRoundTripIsByteEqual)
{
    const QByteArray fresh = write(kConsoleFile);
    makeDistinctive();
    const QByteArray first = write(kConsoleFile);
    // Without this check the round trip could pass on a model in which nothing had been changed.
    ASSERT_NE(first, fresh);
    document()->DSL_beforeLoad(kConsoleFile);
    // DSL_beforeLoad has to bring the session back to its fresh state. After that, whatever
    // differs from fresh can only have come from the file that is read next.
    ASSERT_EQ(write(kConsoleFile), fresh);
    ASSERT_EQ(loadTest(first, kConsoleFile), S_OK);
    ASSERT_EQ(read(first, kConsoleFile), S_OK);
    // A recall may bring a value in line with the rules of its neighbours (the engine's own
    // business); from then on the file reads back byte for byte.
    const QByteArray written = write(kConsoleFile);
    EXPECT_NE(written, fresh);
    // Only the counts are compared with the first file, because the first load may adjust values.
    // The second file and the third are then held to byte equality.
    EXPECT_EQ(recordCounts(written), recordCounts(first));
    document()->DSL_beforeLoad(kConsoleFile);
    ASSERT_EQ(read(written, kConsoleFile), S_OK);
    const QByteArray again = write(kConsoleFile);
    // Comparing inside EXPECT_TRUE keeps two complete files out of the failure output;
    // firstDifference names the one record that matters.
    EXPECT_TRUE(again == written) << firstDifference(again, written);
}

// A session saved while the version element holds another value than the layout's (it feeds
// bytes 16 and 17 of the current scene's image) loads, and its current scene reads back byte
// for byte.
TEST_F(Documents, CurrentSceneWithValuesEverywhereSavesAndLoadsBack)
{
    makeDistinctiveAndSettled();
    IMemAPI* api = m_model.api();
    // The maximum is used as the value that differs from the layout's. It is set after the
    // settling load, since a load at this point would replace it again.
    api->MAPI_setValue(kBackupLibraryVersion, 0, 0,
        api->MAPI_getMaxValue(kBackupLibraryVersion, 0, 0, nullptr), kLocalMarks, 0);
    const QByteArray scene = currentScene();
    const QByteArray file = write(kConsoleFile);
    document()->DSL_beforeLoad(kConsoleFile);
    // Shows that the reset really removed the scene, so that the equality at the end is the work
    // of the load.
    ASSERT_TRUE(currentScene() != scene);
    ASSERT_EQ(loadTest(file, kConsoleFile), S_OK);
    ASSERT_EQ(read(file, kConsoleFile), S_OK);
    const QByteArray loaded = currentScene();
    EXPECT_TRUE(loaded == scene);
}

TEST_F(Documents, EmptyRecordClearsItsEntryAndMissingRowsStayAsTheyWere)
{
    CLibraryBase* scenes = model()->mixerMemory()->GetLibraries()[0];
    // Scene 5 is stored in this model but not in the second one below, so the second model's file
    // has a record for scene 5 without an image in it.
    ASSERT_EQ(scenes->Store(0, 0, 5, kLocalMarks, 0), kMemOK);
    ASSERT_TRUE(scenes->IsValid(5, false));
    // A file written before scene 5 was stored, and without its GEQ records.
    ModelHolder other;
    QByteArray image = writeWith([&](QDataStream& s) {
        return other.model()->companion()->DSL_writeDocument(s, kConsoleFile);
    });
    CQktDataDecoder decoder;
    char name[32];
    ASSERT_TRUE(decoder.Start(name, image.data(), unsigned(image.size()), 0));
    // The container is built again record by record, leaving out type 54, which holds the entries
    // of library 8. The name and the session kind 5 stay as in the source, so the missing records
    // are the one change.
    CQktDataEncoder encoder;
    ASSERT_TRUE(encoder.Start(name, 32, 5));
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    while (void* data = decoder.GetData(&type, &id, &size)) {
        if (type != 54)
            encoder.SetData(uint8_t(type), id, data, size);
    }
    const QByteArray withoutGeq = finished(encoder);
    CLibraryBase* geq = model()->mixerMemory()->GetLibraries()[8];
    // Gives the library whose records are missing something to lose: entry 7 is in the model and
    // has no counterpart in the file.
    ASSERT_EQ(geq->Store(0, 0, 7, kLocalMarks, 0), kMemOK);

    // There is deliberately no DSL_beforeLoad before this read. The reset would empty scene 5 and
    // entry 7 by itself, and the two checks below could no longer tell an empty record, which
    // clears, from a missing one, which does not.
    ASSERT_EQ(read(withoutGeq, kConsoleFile), S_OK);
    EXPECT_FALSE(scenes->IsValid(5, false));
    EXPECT_TRUE(geq->IsValid(7, false));
}

TEST_F(Documents, EditorFileBeginsWithItsHeaderAndRoundTrips)
{
    makeDistinctiveAndSettled();
    LONG result = E_FAIL;
    const QByteArray file = write(kEditorFile, &result);
    ASSERT_EQ(result, S_OK);
    // A type number of 3, then the length of the text in bytes: 0x3A is 58, which is 29 characters
    // of two bytes. Together with these 8 bytes the header is 66 bytes long.
    QByteArray prefix = QByteArray::fromHex("00000003"
                                            "0000003A");
    // The text is stored as UTF-16 with the high byte first. Its characters are plain ASCII, so
    // each high byte is 0.
    for (QChar c : QStringLiteral("Version;3.00;Name;ZT4R Editor")) {
        prefix.append('\0');
        prefix.append(char(c.unicode()));
    }
    ASSERT_EQ(file.left(prefix.size()), prefix);
    const QByteArray console = write(kConsoleFile);
    // The console file's length follows the header as four big-endian bytes at offset 66, so the
    // console file itself starts at 70. The bad files below are cut and patched at these same
    // offsets.
    const quint32 n = qFromBigEndian<quint32>(file.constData() + prefix.size());
    EXPECT_EQ(n, quint32(console.size()));
    EXPECT_EQ(file.mid(prefix.size() + 4, console.size()), console);

    document()->DSL_beforeLoad(kEditorFile);
    ASSERT_EQ(loadTest(file, kEditorFile), S_OK);
    ASSERT_EQ(read(file, kEditorFile), S_OK);
    // The whole file is compared, so the part after the embedded console file has to come back
    // unchanged as well.
    EXPECT_EQ(write(kEditorFile), file);
}

TEST_F(Documents, SessionStreamRoundTripsThroughTheModel)
{
    makeDistinctiveAndSettled();
    const QByteArray stream
        = writeWith([&](QDataStream& s) { return model()->MAPI_saveViaStream(s); });
    // The two states are compared through their console files, which firstDifference can take
    // apart; the stream itself is not a bare container.
    const QByteArray before = write(kConsoleFile);
    document()->DSL_beforeLoad(kConsoleFile);
    // The model has to differ at this point, or a load that did nothing would pass.
    ASSERT_NE(write(kConsoleFile), before);
    ASSERT_EQ(
        readWith(stream, [&](QDataStream& s) { return model()->MAPI_loadViaStream(s); }), S_OK);
    const QByteArray after = write(kConsoleFile);
    EXPECT_TRUE(after == before) << firstDifference(after, before);
}

// A caller's stream of any version carries the session in the editor file's own form: what a
// plain QDataStream saved loads back through a plain one.
TEST_F(Documents, SessionStreamIsTheSameWhateverTheCallersStreamVersion)
{
    makeDistinctiveAndSettled();
    const QByteArray old
        = writeWith([&](QDataStream& s) { return model()->MAPI_saveViaStream(s); });
    QByteArray plain;
    {
        // The inner block closes the buffer and ends the stream before plain is compared and then
        // opened again for reading.
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        // No version is set here, unlike in writeWith, so the stream has the library's default.
        // The bytes must still equal those written through a Qt_3_3 stream, which means the model
        // cannot simply use the caller's setting.
        QDataStream stream(&buffer);
        ASSERT_EQ(model()->MAPI_saveViaStream(stream), S_OK);
        EXPECT_EQ(stream.version(), QDataStream().version()); // the caller's, as it was
    }
    EXPECT_TRUE(plain == old) << firstDifference(plain, old);

    const QByteArray before = write(kConsoleFile);
    document()->DSL_beforeLoad(kConsoleFile);
    ASSERT_NE(write(kConsoleFile), before);
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    ASSERT_EQ(model()->MAPI_loadViaStream(stream), S_OK);
    // Loading has to put the caller's version back too; otherwise anything the host reads from the
    // stream afterwards would be decoded in another format.
    EXPECT_EQ(stream.version(), QDataStream().version());
    const QByteArray after = write(kConsoleFile);
    EXPECT_TRUE(after == before) << firstDifference(after, before);
}

TEST_F(Documents, AFailedWriteWritesNothing)
{
    // Without a console memory no block can be read: no half document reaches the stream.
    model()->rebuildModel(false);
    for (int fileType : { kConsoleFile, kEditorFile, kSessionStream }) {
        // The result starts as success, so the check below passes only if the write replaced it
        // with an error.
        LONG result = S_OK;
        EXPECT_TRUE(write(fileType, &result).isEmpty()) << fileType;
        EXPECT_NE(result, S_OK) << fileType;
    }
    // Gives the model its console memory back before the fixture is taken down.
    model()->rebuildModel(true);
}

QByteArray editorFileWithVersion(const QByteArray& file, const QString& version)
{
    // Item 1 is rewritten with another version; the rest stays.
    QByteArray out;
    // The same stream version as in writeWith, so that the new header has the layout of a real one
    // and differs in its version text alone.
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_3_3);
    s << QVariant(QStringLiteral("Version;%1;Name;ZT4R Editor").arg(version));
    // The length of the header being replaced, 66 bytes, which holds as long as the source file
    // says 3.00. The new header may be shorter: version "3" makes a text of 26 characters and a
    // header of 8 + 52 = 60 bytes, and the rest moves up behind it.
    const int headerSize = 8 + 2 * 29;
    out.append(file.mid(headerSize));
    return out;
}

TEST_F(Documents, EditorFileVersionRule)
{
    const QByteArray file = write(kEditorFile);
    // "3" is taken just as "3.00" is, so the version counts as a number and not as text. The next
    // two lines show that a later and an earlier version are both refused.
    EXPECT_EQ(loadTest(editorFileWithVersion(file, QStringLiteral("3")), kEditorFile), S_OK);
    EXPECT_EQ(loadTest(editorFileWithVersion(file, QStringLiteral("3.01")), kEditorFile), E_FAIL);
    EXPECT_EQ(loadTest(editorFileWithVersion(file, QStringLiteral("2.00")), kEditorFile), E_FAIL);
}

TEST_F(Documents, BlockCopyOutWithoutBufferGivesOnlyTheSize)
{
    unsigned size = 0;
    EXPECT_EQ(model()->MAPI_getBlockData(1, -23, 512, 0, nullptr, 0, &size), S_OK);
    EXPECT_GT(size, 0u);
    // The size query fails for a block number that cannot be read out, so a caller has to look at
    // the result before using the size.
    EXPECT_EQ(model()->MAPI_getBlockData(1, -37, 512, 0, nullptr, 0, &size), E_FAIL);
}

TEST_F(Documents, CurrentDataOfEveryProtocolRowIsReadFromItsPart)
{
    // Each current-data row of the protocol table reads the part and channel it names.
    for (const TBulkBlockRow* row = bulkBlockDirectory(BulkBlocks::kProtocol);
         row->kind != BulkBlocks::kEndKind; ++row) {
        // Rows with a negative id do not stand for a library, and the id is used as an array index
        // just below.
        if (row->id < 0)
            continue;
        CLibraryBase* library = model()->mixerMemory()->GetLibraries()[row->id];
        const unsigned size = library->GetImageSize();
        // Visits the first and the last channel of the row. With count 8 the step is 7, so k is 0,
        // then 7, then 14 and the loop ends. With count 1 the step would be 0 and the loop
        // endless, which qMax prevents.
        for (int k = 0; k < row->count; k += qMax(1, row->count - 1)) {
            QByteArray got(size, '\0');
            QByteArray expected(size, '\0');
            ASSERT_EQ(model()->MAPI_getBlockData(0, row->id, row->first + k, 0,
                          reinterpret_cast<unsigned char*>(got.data()), size, nullptr),
                S_OK)
                << row->title << " " << row->first + k;
            // The expected bytes are taken straight from the library with the row's part and the
            // channel counted from 0, while the model was asked by the row's running index, first
            // + k. Equality shows that the model turned one into the other correctly.
            ASSERT_EQ(library->SaveMemoryToBuffer(uint32_t(row->part), uint32_t(k),
                          reinterpret_cast<uint8_t*>(expected.data()), size),
                kMemOK);
            EXPECT_EQ(got, expected) << row->title << " " << row->first + k;
        }
    }
}

// ---- Bad files --------------------------------------------------------------------------

QByteArray replaceRecord(const QByteArray& image, int recordType, int recordId,
    const std::function<QByteArray(const QByteArray&)>& change)
{
    // Unpacks the container and packs it again with one payload changed. The encoder builds the
    // framing anew, so the reader is faced with a well-formed container around a bad record. The
    // order of the records and the kind of document are kept.
    CQktDataDecoder decoder;
    char name[32];
    QByteArray copy = image;
    // An image that cannot be read is returned as it came, so nothing is replaced in that case.
    if (!decoder.Start(name, copy.data(), unsigned(copy.size()), 0))
        return image;
    CQktDataEncoder encoder;
    encoder.Start(name, 32, uint8_t(quint8(image.at(Qkt::kRecordTypeOffset))));
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    while (void* data = decoder.GetData(&type, &id, &size)) {
        // The payload is copied out first, so change may return a block of any length, including
        // an empty one, and the size passed on below follows it.
        QByteArray payload(static_cast<const char*>(data), size);
        if (type == recordType && id == recordId)
            payload = change(payload);
        encoder.SetData(uint8_t(type), id, payload.data(), unsigned(payload.size()));
    }
    return finished(encoder);
}

struct BadFile {
    const char* what;
    // A negative value sends the file to the user key document; otherwise it is the fileType for
    // the session document.
    int fileType;
    // Makes the bad file from three good ones when the test runs. The table itself is built while
    // the tests are being registered, when there is no model to write a file from, so it holds
    // functions and not bytes.
    std::function<QByteArray(
        const QByteArray& console, const QByteArray& editor, const QByteArray& key)>
        make;
};

std::vector<BadFile> badFiles()
{
    auto flip = [](const QByteArray& p) {
        QByteArray q = p;
        // Changes the last byte but one. An exclusive or with a value other than 0 is sure to
        // alter it, while the data in front stays good, so the refusal has to come from the
        // checksum. The payload must be at least two bytes long.
        q[q.size() - 2] = char(q.at(q.size() - 2) ^ 0x5A); // inside the closing checksum
        return q;
    };
    auto setLength = [](const QByteArray& editor, quint32 n) {
        QByteArray e = editor;
        // Overwrites the four-byte length behind the 66-byte header. One case writes the largest
        // possible number; another writes the size of the whole editor file, which is too much
        // because 70 bytes have gone by before the console file starts.
        qToBigEndian<quint32>(n, e.data() + 66);
        return e;
    };
    std::vector<BadFile> v = {
        { "random bytes as a console file", kConsoleFile,
            [](auto&, auto&, auto&) { return QByteArray(4000, char(0x5C)); } },
        { "a picture", kConsoleFile,
            [](auto&, auto&, auto&) {
                return QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
            } },
        { "a user key file as a console file", kConsoleFile,
            [](auto&, auto&, const QByteArray& key) { return key; } },
        { "a console file as a user key file", -1,
            [](const QByteArray& console, auto&, auto&) { return console; } },
        { "a console file cut inside a record", kConsoleFile,
            [](const QByteArray& c, auto&, auto&) { return c.left(c.size() - 3); } },
        { "a console file cut at a record boundary", kConsoleFile,
            [](const QByteArray& c, auto&, auto&) { return c.left(c.size() / 2); } },
        { "a flipped checksum byte of a block", kConsoleFile,
            [=](const QByteArray& c, auto&, auto&) { return replaceRecord(c, 81, 0, flip); } },
        { "a flipped checksum byte of a used scene", kConsoleFile,
            [=](const QByteArray& c, auto&, auto&) { return replaceRecord(c, 16, 1, flip); } },
        { "a block record of size 0", kConsoleFile,
            [](const QByteArray& c, auto&, auto&) {
                // For a library entry an empty record is legal and clears the entry, as the test
                // with scene 5 shows. A block has no such empty state, so here size 0 has to be an
                // error.
                return replaceRecord(c, 82, 0, [](auto&) { return QByteArray(); });
            } },
        { "a block record id the row does not have", kConsoleFile,
            [](const QByteArray& c, auto&, auto&) {
                // A container with a single record, type 81 with id 7 and no data. A full session
                // has one record of this type, and the case above finds it under id 0.
                CQktDataEncoder e;
                char name[] = "x";
                e.Start(name, 1, 5);
                const QByteArray p = QByteArray(c).mid(0, 0);
                e.SetData(81, 7, const_cast<char*>(p.data()), 0);
                return finished(e);
            } },
        { "a record for a read-only entry", kConsoleFile,
            [](const QByteArray& c, auto&, auto&) {
                // Input EQ entry 41 is the first user entry; give its image to entry 1.
                CQktDataDecoder d;
                char name[32];
                QByteArray copy = c;
                d.Start(name, copy.data(), unsigned(copy.size()), 0);
                QByteArray payload;
                unsigned short type = 0;
                short id = 0;
                unsigned size = 0;
                while (void* data = d.GetData(&type, &id, &size)) {
                    // Picks up the image of scene 1. The test stores that scene before it writes
                    // the good console file, so there is a real image to take.
                    if (type == 16 && id == 1)
                        payload = QByteArray(static_cast<const char*>(data), size);
                }
                CQktDataEncoder e;
                e.Start(name, 32, 5);
                // The image is sound and the entry it is filed under is not: what belongs to scene
                // 1 is presented as entry 0.
                e.SetData(16, 0, payload.data(), unsigned(payload.size()));
                return finished(e);
            } },
        { "editor file: random bytes", kEditorFile,
            [](auto&, auto&, auto&) { return QByteArray(300, char(0xA7)); } },
        { "editor file: version 3.01", kEditorFile,
            [](auto&, const QByteArray& e, auto&) {
                return editorFileWithVersion(e, QStringLiteral("3.01"));
            } },
        { "editor file: length 0xFFFFFFFF", kEditorFile,
            [=](auto&, const QByteArray& e, auto&) { return setLength(e, 0xFFFFFFFFu); } },
        { "editor file: length past the end", kEditorFile,
            [=](auto&, const QByteArray& e, auto&) { return setLength(e, quint32(e.size())); } },
        { "editor file: cut after item 1", kEditorFile,
            [](auto&, const QByteArray& e, auto&) { return e.left(66); } },
        { "editor file: cut inside the console file", kEditorFile,
            [](auto&, const QByteArray& e, auto&) { return e.left(e.size() / 2); } },
        { "editor file: cut before the selections", kEditorFile,
            [](const QByteArray& c, const QByteArray& e, auto&) {
                // Keeps the 66 bytes of header, the 4 of length, the entire console file and 4
                // bytes of what follows. The embedded session is thus complete, and the refusal
                // must come before it is applied.
                return e.left(70 + c.size() + 4);
            } },
        { "a user key file with a User Level record of the wrong size", -1,
            [](auto&, auto&, const QByteArray& key) {
                // Takes 8 bytes off the end of the payload. The record is packed again at its new
                // size, so the container is consistent and the mistake is in the size of the
                // block.
                return replaceRecord(
                    key, 64, 0, [](const QByteArray& p) { return p.left(p.size() - 8); });
            } },
        { "a user key file with a flipped checksum byte", -1,
            [=](auto&, auto&, const QByteArray& key) { return replaceRecord(key, 69, 0, flip); } },
        { "a user key file cut in half", -1,
            [](auto&, auto&, const QByteArray& key) { return key.left(key.size() / 2); } },
    };
    return v;
}

class BadFiles : public Documents, public ::testing::WithParamInterface<BadFile> { };

TEST_P(BadFiles, AreRefusedAndChangeNothing)
{
    // A used scene, so that checksums of entries are checked too.
    ASSERT_EQ(model()->mixerMemory()->GetLibraries()[0]->Store(0, 0, 1, kLocalMarks, 0), kMemOK);
    // The good files are written before makeDistinctive, so they describe another state than the
    // model will be in. If a bad file were applied even in part, the model would move towards this
    // older state and the snapshots would differ.
    const QByteArray console = write(kConsoleFile);
    const QByteArray editor = write(kEditorFile);
    CUserKeyFile* keys = model()->userKeyDocument();
    const QByteArray key = writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); });
    makeDistinctive();
    // A name and a set dirty flag that a fresh document does not have, so that a refused file
    // which reset either of them would be noticed.
    document()->DSL_setDocumentName(QStringLiteral("/tmp/kept.WRB"));
    document()->DSL_setDocumentDirty(true);
    const Snapshot before = snapshot();

    const BadFile bad = GetParam();
    const QByteArray file = bad.make(console, editor, key);
    if (bad.fileType < 0) {
        EXPECT_NE(readWith(file, [&](QDataStream& s) { return keys->DSL_loadTest(s, 0); }), S_OK);
        EXPECT_NE(
            readWith(file, [&](QDataStream& s) { return keys->DSL_readDocument(s, 0); }), S_OK);
    } else {
        // The verdict and the read are checked one after the other without regard to each other: a
        // read has to refuse by itself, even if nobody asked loadTest first.
        EXPECT_NE(loadTest(file, bad.fileType), S_OK);
        EXPECT_NE(read(file, bad.fileType), S_OK);
        // The host's stream is a third way in and must turn away the same bytes, including those
        // that were made as console files.
        EXPECT_NE(
            readWith(file, [&](QDataStream& s) { return model()->MAPI_loadViaStream(s); }), S_OK);
    }
    EXPECT_TRUE(snapshot() == before);
}

// The tests are numbered because a test name may contain only letters, digits and underscores,
// which the descriptions in the table do not keep to.
INSTANTIATE_TEST_SUITE_P(Kinds, BadFiles, ::testing::ValuesIn(badFiles()),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::to_string(info.index); });

// ---- User key file -----------------------------------------------------------------------

TEST_F(Documents, UserKeyFileRoundTripsItsFiveBlocks)
{
    CUserKeyFile* keys = model()->userKeyDocument();
    const QByteArray fresh
        = writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); });
    makeDistinctive();
    // The comment supplies the name in the file's header, which is checked below at byte 16 in
    // place of the default name.
    model()->MAPI_setStringParameters(
        kUK_Comment_Create, kComment1, kComment8, 0, QStringLiteral("Front of house"), 2031, 0);
    LONG result = E_FAIL;
    const QByteArray file
        = writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); }, &result);
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(file.mid(16, 14), QByteArray("Front of house"));
    EXPECT_EQ(quint8(file.at(Qkt::kRecordTypeOffset)), 4);
    const QMap<int, int> counts = recordCounts(file);
    EXPECT_EQ(counts, (QMap<int, int> { { 64, 1 }, { 67, 4 }, { 69, 1 }, { 65, 4 }, { 32, 1 } }));

    // The two documents use the same container format, so the user key document has to tell a
    // session by its contents and turn it down.
    EXPECT_NE(
        readWith(write(kConsoleFile), [&](QDataStream& s) { return keys->DSL_loadTest(s, 0); }),
        S_OK);
    // The session document's reset also takes the user key blocks back to their defaults; the last
    // check, against fresh, would be worth little if the old values were still in the model.
    document()->DSL_beforeLoad(kConsoleFile);
    ASSERT_EQ(readWith(file, [&](QDataStream& s) { return keys->DSL_loadTest(s, 0); }), S_OK);
    ASSERT_EQ(readWith(file, [&](QDataStream& s) { return keys->DSL_readDocument(s, 0); }), S_OK);
    const QByteArray again
        = writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); });
    // The comment lives outside the five blocks: the name is the fresh model's.
    EXPECT_EQ(again.mid(48), file.mid(48));
    EXPECT_NE(again.mid(48), fresh.mid(48));
}

TEST(UserKeyFile, WithoutAModelIsNamedByDefaultAndEmpty)
{
    CUserKeyFile keys(nullptr);
    LONG result = E_FAIL;
    const QByteArray file
        = writeWith([&](QDataStream& s) { return keys.DSL_writeDocument(s, 0); }, &result);
    ASSERT_EQ(result, S_OK);
    // The name field is 32 bytes wide: 20 characters of default name and 12 zero bytes to fill it.
    EXPECT_EQ(file.mid(16, 32), QByteArray("ZT4R [WIN, 3.0.2.44]") + QByteArray(12, '\0'));
    EXPECT_TRUE(recordCounts(file).isEmpty());
}

TEST_F(Documents, StringParametersHoldFourCharactersEach)
{
    IMemAPIxtnd* x = m_model.xtnd();
    x->MAPI_setStringParameters(
        kUK_Comment_Create, kComment1, kComment8, 0, QStringLiteral("Hello"), 2031, 0);
    // Four characters go into one value with the first in the highest byte: H, e, l and l are 48,
    // 65, 6C and 6C. The fifth, o, opens the next parameter as 6F with three zero bytes behind it.
    EXPECT_EQ(m_model.api()->MAPI_getValue(kUK_Comment_Create, kComment1, 0, 0, nullptr),
        int(0x48656C6C));
    EXPECT_EQ(m_model.api()->MAPI_getValue(kUK_Comment_Create, kComment2, 0, 0, nullptr),
        int(0x6F000000));
    // The unused parameters must be set to 0 as well, or the end of a longer earlier text would
    // show up behind a shorter one. Eight parameters give room for 32 characters.
    for (int p = kComment2 + 1; p <= kComment8; ++p)
        EXPECT_EQ(m_model.api()->MAPI_getValue(kUK_Comment_Create, short(p), 0, 0, nullptr), 0);
    LONG err = E_FAIL;
    EXPECT_EQ(x->MAPI_getStringParameters(kUK_Comment_Create, kComment1, kComment8, 0, &err),
        QStringLiteral("Hello"));
    EXPECT_EQ(err, S_OK);
}

} // namespace

namespace {

struct PasswordCase {
    short element;
    short field;
};

class PasswordFields : public Documents, public ::testing::WithParamInterface<PasswordCase> { };

TEST_P(PasswordFields, KeepTheFirstEightCharacters)
{
    IMemAPIxtnd* x = m_model.xtnd();
    const PasswordCase c = GetParam();
    // Starts as an error, so the check after the first read proves that a successful call sets it.
    LONG err = E_FAIL;
    EXPECT_EQ(x->MAPI_getPassword(c.element, c.field, &err), QString());
    EXPECT_EQ(err, S_OK);
    EXPECT_EQ(x->MAPI_setPassword(c.element, QStringLiteral("0123456789"), c.field), S_OK);
    EXPECT_EQ(x->MAPI_getPassword(c.element, c.field, &err), QStringLiteral("01234567"));
    // A shorter password replaces the old one completely, with nothing left of the eight
    // characters before it. The accented letters are inside Latin-1 and so come back unchanged.
    EXPECT_EQ(x->MAPI_setPassword(c.element, QStringLiteral("\u00e9t\u00e9"), c.field), S_OK);
    EXPECT_EQ(x->MAPI_getPassword(c.element, c.field, &err), QStringLiteral("\u00e9t\u00e9"));
    // Outside Latin-1 a character would read back as "?": refused, the field as it was.
    EXPECT_EQ(x->MAPI_setPassword(c.element, QStringLiteral("a\u20acb"), c.field), E_FAIL);
    EXPECT_EQ(x->MAPI_getPassword(c.element, c.field, &err), QStringLiteral("\u00e9t\u00e9"));
}

INSTANTIATE_TEST_SUITE_P(Fields, PasswordFields,
    ::testing::Values(PasswordCase { kUK_Password_Admin, 0 },
        PasswordCase { kUK_Password_Admin, 1 }, PasswordCase { kUK_Password_Admin, 2 },
        PasswordCase { kUK_Password_Current, 0 }, PasswordCase { kUK_Password_Create, 5 }));

TEST_F(Documents, PasswordFieldRefusals)
{
    IMemAPIxtnd* x = m_model.xtnd();
    // Starts as success, so that the refused read has to set the error itself.
    LONG err = S_OK;
    // The administrator element takes the fields 0 to 2, as the table above uses them, so 3 is the
    // first number out of range. The comment element in the next line is no password element at
    // all.
    EXPECT_EQ(x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("x"), 3), E_FAIL);
    EXPECT_EQ(x->MAPI_setPassword(kUK_Comment_Create, QStringLiteral("x"), 0), E_FAIL);
    x->MAPI_getPassword(kUK_Comment_Create, 0, &err);
    EXPECT_EQ(err, E_FAIL);
    // Takes the preferences away and leaves the services. Field 1 cannot be set without
    // preferences, so the call has to report that and not drop the text silently.
    m_model.api()->MAPI_associate(nullptr, nullptr, 0, &m_services);
    EXPECT_EQ(x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("x"), 1), E_FAIL);
}

TEST_F(Documents, PasswordsMatchWhileTheConsoleFieldIsEmpty)
{
    IMemAPIxtnd* x = m_model.xtnd();
    LONG err = E_FAIL;
    // Field 1 is filled while field 0 is still empty, and that counts as a match. Once field 0
    // holds a text, the two have to be equal.
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("editor"), 1);
    EXPECT_TRUE(x->MAPI_passwordsMatch(&err));
    EXPECT_EQ(err, S_OK);
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("console"), 0);
    EXPECT_FALSE(x->MAPI_passwordsMatch(&err));
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("console"), 1);
    EXPECT_TRUE(x->MAPI_passwordsMatch(&err));
}

struct AdminLoadCase {
    const char* what;
    int fileType; // what is written and read
    bool throughTheStream; // the host's session load, which starts from an empty model
};

// GoogleTest finds this function by the type of its argument and uses it in failure messages;
// without it the parameter would be printed as raw bytes.
void PrintTo(const AdminLoadCase& c, std::ostream* os)
{
    *os << c.what;
}

class AdminPasswordAcrossLoads : public Documents,
                                 public ::testing::WithParamInterface<AdminLoadCase> { };

// The console's administrator password does not travel with a session: whatever a load
// reads, the field holds afterwards what it held before the load began.
TEST_P(AdminPasswordAcrossLoads, KeepTheConsolesField)
{
    const AdminLoadCase c = GetParam();
    IMemAPIxtnd* x = m_model.xtnd();
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("editor"), 1);
    // The value in field 0 while the file is written differs from the one set before the load. If
    // a load brought the field along, the test would read "saved" at the end instead of "console".
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("saved"), 0);
    // For the stream case the model's own save and load are used, and fileType plays no part.
    const QByteArray file = c.throughTheStream
        ? writeWith([&](QDataStream& s) { return model()->MAPI_saveViaStream(s); })
        : write(c.fileType);
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("console"), 0);
    const LONG loaded = c.throughTheStream
        ? readWith(file, [&](QDataStream& s) { return model()->MAPI_loadViaStream(s); })
        : read(file, c.fileType);
    ASSERT_EQ(loaded, S_OK);
    EXPECT_EQ(x->MAPI_getPassword(kUK_Password_Admin, 0, nullptr), QStringLiteral("console"));
    // The editor's field is not disturbed by the load either, so a load that cleared both fields
    // would be caught.
    EXPECT_EQ(x->MAPI_getPassword(kUK_Password_Admin, 1, nullptr), QStringLiteral("editor"));
}

INSTANTIATE_TEST_SUITE_P(Table, AdminPasswordAcrossLoads,
    ::testing::Values(AdminLoadCase { "ConsoleFile", kConsoleFile, false },
        AdminLoadCase { "EditorFile", kEditorFile, false },
        AdminLoadCase { "SessionStream", kSessionStream, true }),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Documents, UserKeyCarriesItsOwnAdministratorPassword)
{
    IMemAPIxtnd* x = m_model.xtnd();
    CUserKeyFile* keys = model()->userKeyDocument();
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("console"), 0);
    // Field 2 is the one that travels with the user key file. It is changed after the file is
    // written, so finding the earlier text after the read proves that it came from the file, while
    // field 0 keeps its own value.
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("keypass"), 2);
    const QByteArray file
        = writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); });
    EXPECT_EQ(x->MAPI_getPassword(kUK_Password_Admin, 0, nullptr), QStringLiteral("console"));
    x->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("other"), 2);
    ASSERT_EQ(readWith(file, [&](QDataStream& s) { return keys->DSL_readDocument(s, 0); }), S_OK);
    EXPECT_EQ(x->MAPI_getPassword(kUK_Password_Admin, 0, nullptr), QStringLiteral("console"));
    EXPECT_EQ(x->MAPI_getPassword(kUK_Password_Admin, 2, nullptr), QStringLiteral("keypass"));
}

// A Qt message handler is a plain function and cannot carry a list with it, so the list is reached
// through this pointer. It points at a local variable of the running test and has to be null again
// before that test returns.
QStringList* s_log = nullptr;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (s_log)
        s_log->append(text);
}

TEST_F(Documents, BytesAfterAConsoleFileAreIgnoredAndLogged)
{
    makeDistinctiveAndSettled();
    const QByteArray file = write(kConsoleFile);
    QStringList log;
    s_log = &log;
    // The message is looked for in this category, so its warnings are switched on here whatever
    // the settings outside the test are.
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.console.warning=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QByteArray padded = file + QByteArray(300, 'j');
    // EXPECT is used from here until the handler is put back. An ASSERT that failed would return
    // at once and leave the handler installed with a pointer to a list that no longer exists.
    EXPECT_EQ(loadTest(padded, kConsoleFile), S_OK);
    document()->DSL_beforeLoad(kConsoleFile);
    EXPECT_EQ(read(padded, kConsoleFile), S_OK);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    s_log = nullptr;
    EXPECT_FALSE(log.filter(QStringLiteral("300 bytes after the end")).isEmpty())
        << log.join(QLatin1Char('\n')).toStdString();
    // The session has to equal the one read without the padding, so none of the 300 extra bytes
    // may have ended up in it.
    EXPECT_EQ(write(kConsoleFile), file);
}

TEST_F(Documents, NoPasswordTextInAnyFileOrLog)
{
    QStringList log;
    s_log = &log;
    // Opens every category at every level, so that a password written in a debug message would be
    // found too.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collect);

    IMemAPIxtnd* x = m_model.xtnd();
    const QStringList secrets
        = { QStringLiteral("Cons0le!"), QStringLiteral("Edit0r!"), QStringLiteral("Key0pass") };
    x->MAPI_setPassword(kUK_Password_Admin, secrets[0], 0);
    x->MAPI_setPassword(kUK_Password_Current, secrets[0], 0);
    x->MAPI_setPassword(kUK_Password_Admin, secrets[1], 1);
    x->MAPI_setPassword(kUK_Password_Admin, secrets[2], 2);
    CUserKeyFile* keys = model()->userKeyDocument();
    // The output of all four writers is joined into one array, so each form of each password is
    // searched for once.
    const QByteArray files = write(kConsoleFile) + write(kEditorFile) + write(kSessionStream)
        + writeWith([&](QDataStream& s) { return keys->DSL_writeDocument(s, 0); });
    // A password word that comes in from the console reaches the link log masked.
    uint8_t change[32];
    const int n = ConsoleSysEx::buildParameterChange(change, sizeof change,
        model()->midiCommunicationChannel(), kUK_Password_Admin, kPassword1, 0, 0x12345678);
    ASSERT_GT(n, 0);
    m_model.api()->MAPI_readMIDI(change, n, false, false);
    // The last byte ends the message and the five before it carry the parameter value. They are
    // written in hex with spaces between them, to be looked for in the log in that form.
    const QByteArray wordHex
        = QByteArray(reinterpret_cast<const char*>(change) + n - 6, 5).toHex(' ');

    // Logging is put back before the checks, so their own output does not go into the list under
    // test.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    s_log = nullptr;
    const QByteArray logged = log.join(QLatin1Char('\n')).toUtf8();
    // Shows that the incoming message was logged at all. Without this, the missing value below
    // would prove nothing.
    EXPECT_TRUE(logged.contains("received"));
    EXPECT_FALSE(logged.contains(wordHex));
    for (const QString& secret : secrets) {
        const QByteArray latin1 = secret.toLatin1();
        // The text is searched for in three encodings: one byte per character, and UTF-16 with the
        // high or the low byte first. The editor file's header uses the form with the high byte
        // first, so a search for Latin-1 alone would miss a string written that way.
        QByteArray utf16;
        for (QChar c : secret) {
            utf16.append('\0');
            utf16.append(char(c.unicode()));
        }
        QByteArray utf16le;
        for (QChar c : secret) {
            utf16le.append(char(c.unicode()));
            utf16le.append('\0');
        }
        for (const QByteArray& form : { latin1, utf16, utf16le }) {
            EXPECT_FALSE(files.contains(form)) << secret.toStdString();
            EXPECT_FALSE(logged.contains(form)) << secret.toStdString();
        }
    }
}

} // namespace

namespace {

// The three kinds of document file, each with the document that reads and writes it.
struct DocumentKind {
    // Becomes part of test names, so it may contain only letters, digits and underscores.
    const char* name;
    const char* file;
    // The filter the scripted dialog answers with. Editor and console files share one document, so
    // the file name and this filter are what sets the two kinds apart here.
    const char* filter;
    bool userKeys; // the user key document, else the session document
};

const DocumentKind kDocumentKinds[] = {
    { "EditorFile", "show.WRB", "Editor File( *.WRB)", false },
    { "ConsoleFile", "show.ZT4", "Console File( *.ZT4)", false },
    { "UserKeyFile", "keys.ZK4", "UserKey File( *.ZK4)", true },
};

std::string kindName(const ::testing::TestParamInfo<DocumentKind>& info)
{
    return info.param.name;
}

// Both documents are handed out through their common base, so one test body can save and load any
// of the kinds.
NS_Utilities::TDocuSaveLoad* documentOf(PluvoIMemAPI* model, const DocumentKind& kind)
{
    if (kind.userKeys)
        return model->userKeyDocument();
    return model->companion();
}

// Tests of one kind of document file.
class DocumentFiles : public Documents, public ::testing::WithParamInterface<DocumentKind> {
protected:
    NS_Utilities::TDocuSaveLoad* documentOfKind() const { return documentOf(model(), GetParam()); }
};

// Each kind of document saved again on a disk with 4 KB left: the old file stays byte-equal,
// the failure is shown and the document stays unsaved. Files are their owner's only.
class DocumentsOnAFullDisk : public DocumentFiles {
protected:
    NS_Utilities::TDocuSaveLoad* saving() const { return documentOfKind(); }
    // Save As to the kind's file; answers the question about replacing it.
    LONG saveAs(const QString& path) const
    {
        // The answers are queued before DSL_saveAs runs, since the dialogs open and are answered
        // inside that call.
        ScriptedDialogs dialogs;
        dialogs.answerFile(path, QString::fromLatin1(GetParam().filter));
        dialogs.answerMessage(QMessageBox::Yes);
        return saving()->DSL_saveAs(nullptr, 0);
    }
};

TEST_P(DocumentsOnAFullDisk, KeepTheOldFileAndStayUnsaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().file));
    ASSERT_EQ(saveAs(path), S_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The file must be larger than the limit given to the child below; a smaller one could be
    // written again in full and nothing would fail.
    ASSERT_GT(before.size(), 4096);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(file.permissions() & others, QFile::Permissions {});

    // The limit applies to a child process, so the test itself can go on writing files.
    // Expectations that fail in the child would not be counted here, so it reports through its
    // exit code.
    const auto child = runInChild(
        [&] {
            saving()->DSL_setDocumentDirty(true);
            ScriptedDialogs dialogs;
            dialogs.answerFile(path, QString::fromLatin1(GetParam().filter));
            dialogs.answerMessage(QMessageBox::Yes);
            const LONG result = saving()->DSL_saveAs(nullptr, 0);
            const auto shown = dialogs.messages();
            // The refusal says why: the system's reason for the failed write.
            const bool reported = !shown.empty() && shown.back().icon == QMessageBox::Critical
                && shown.back().text.contains(qt_error_string(EFBIG));
            // Each condition that is not met adds its own bit, and 0 means that all hold. A code
            // of 6, for example, is 2 + 4: no message with the reason, and the document no longer
            // dirty.
            return (result == S_OK ? 1 : 0) | (reported ? 0 : 2)
                | (saving()->DSL_documentDirty() ? 0 : 4) | (saving()->DSL_documentSaved() ? 8 : 0);
        },
        4096);
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.code, 0)
        << "1 saved, 2 not reported with its reason, 4 not dirty, 8 counted as "
           "saved";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Hidden files are listed too, so a temporary file left behind by the failed save would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QString::fromLatin1(GetParam().file) });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentsOnAFullDisk, ::testing::ValuesIn(kDocumentKinds), kindName);

// ---- Names that are no document ------------------------------------------------------------

// Loads path as the kind's document, which must refuse it at once with one message naming
// path; the reason that message gives.
QString loadRefused(
    NS_Utilities::TDocuSaveLoad& reader, const DocumentKind& kind, const QString& path)
{
    ScriptedDialogs dialogs;
    dialogs.answerFile(path, QString::fromLatin1(kind.filter));
    LONG result = S_OK;
    // The time limit turns a load that hangs, on a pipe for instance, into a failed test instead
    // of a test run that does not end.
    returnsWithin(
        "a load of a file that is refused", 20000, [&] { result = reader.DSL_load(nullptr, 0); });
    EXPECT_EQ(result, E_ABORT) << "the refusal has said why";
    const auto shown = dialogs.messages();
    // Anything but exactly one message gives an empty reason. Both callers compare the reason with
    // something that is not empty, so they fail in that case.
    if (shown.size() != 1)
        return QString();
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    const QString start = QStringLiteral("Could not open '%1' for reading: ").arg(path);
    EXPECT_TRUE(shown[0].text.startsWith(start)) << shown[0].text.toStdString();
    // What is left after the fixed beginning is the reason, which the callers judge for
    // themselves.
    return shown[0].text.mid(start.size());
}

class SpecialDocumentFiles
    : public Documents,
      public ::testing::WithParamInterface<std::tuple<DocumentKind, SpecialFileCase>> { };

// A link to /dev/zero is not read until memory runs out, a pipe without a writer does not hold
// the load, and a folder or an unreadable file is refused: each at once, saying why, with the
// model and both documents as they were.
TEST_P(SpecialDocumentFiles, AreRefusedAtOnceAndChangeNothing)
{
    const auto& [kind, special] = GetParam();
    makeDistinctive();
    // A clean document this time, so a refused load that marks it as changed would show in the
    // snapshot.
    document()->DSL_setDocumentDirty(false);
    const Snapshot before = snapshot();
    QTemporaryDir dir;
    // The special file gets the ordinary name of its kind, so the refusal cannot be put down to
    // the file extension.
    const QString path = dir.filePath(QString::fromLatin1(kind.file));
    ASSERT_TRUE(makeSpecialFile(special.kind, path));
    EXPECT_FALSE(loadRefused(*documentOf(model(), kind), kind, path).isEmpty()) << "the reason";
    EXPECT_TRUE(snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(Readers, SpecialDocumentFiles,
    ::testing::Combine(::testing::ValuesIn(kDocumentKinds), ::testing::ValuesIn(kSpecialFiles)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A regular file larger than a session holds is refused before a byte of it is read.
TEST_P(DocumentFiles, LargerThanASessionAreRefusedUnread)
{
    const Snapshot before = snapshot();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().file));
    {
        // The inner block closes the file at its full length before the load opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit: 16 * 1024 * 1024 is 16777216, and the file has 16777217. Both
        // numbers have to appear in the message below.
        ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1)); // sparse: no disk space taken
    }
    EXPECT_EQ(loadRefused(*documentOfKind(), GetParam(), path),
        QStringLiteral("16777217 bytes, more than a file of its kind holds (16777216)"));
    EXPECT_TRUE(snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentFiles, ::testing::ValuesIn(kDocumentKinds), kindName);

// A session read from the host's stream starts, as a file does, from a closed workspace: the
// windows open before go before its layout is read. A refused stream closes nothing.
TEST_F(Documents, ASessionFromTheStreamStartsFromAClosedWorkspace)
{
    // The session is saved from the fresh model and the model is changed afterwards, so the
    // accepted stream at the end brings a real change with it.
    const QByteArray session
        = writeWith([&](QDataStream& s) { return model()->MAPI_saveViaStream(s); });
    makeDistinctive();
    const Snapshot before = snapshot();
    // Drops what was recorded up to here, so that the list holds nothing but the calls made by the
    // two loads.
    m_services.calls.clear();
    EXPECT_NE(readWith(QByteArray(300, char(0xA7)),
                  [&](QDataStream& s) { return model()->MAPI_loadViaStream(s); }),
        S_OK);
    // The stream has to be judged before the workspace is touched: a single recorded call would
    // mean that windows were closed for a session that was then refused.
    EXPECT_TRUE(m_services.calls.isEmpty()) << m_services.calls.join(", ").toStdString();
    EXPECT_TRUE(snapshot() == before);

    ASSERT_EQ(
        readWith(session, [&](QDataStream& s) { return model()->MAPI_loadViaStream(s); }), S_OK);
    // The whole list is compared, order included: closing comes first, then the layout, then the
    // restore. Closing later would take away windows that the new layout had just opened.
    EXPECT_EQ(m_services.calls, (QStringList { "close all", "layout", "restore 0" }));
}

} // namespace
