// The document base: save and load round trip, the file type from the filter, the questions,
// the format check refusing foreign, truncated and empty files, and failed saves that leave
// the previous file intact.
#include "TDocuSaveLoad.h"

#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using NS_Utilities::TDocuSaveLoad;
using zt4r::test::ScriptedDialogs;

// These must match the filters the document builds from its registered extensions, down to the
// space after the bracket, because a chosen filter is recognised by its text.
const QString kEditorFilter = QStringLiteral("Editor File( *.WRB)");
const QString kConsoleFilter = QStringLiteral("Console File( *.ZT4)");
// Names and values alternate, parted by semicolons. The format checks look up the version and the
// document kind in this text.
const QString kHeader = QStringLiteral("Version;3.00;Name;Test Document");

// A document whose body is a header, a length and bytes.
class TestDocument : public TDocuSaveLoad {
public:
    // The order of registration gives the file type: ".WRB" becomes 0, the native type, and ".ZT4"
    // becomes 1.
    TestDocument()
    {
        DSL_registerExtension(QStringLiteral(".WRB"), QStringLiteral("Editor File"));
        DSL_registerExtension(QStringLiteral(".ZT4"), QStringLiteral("Console File"));
    }

    QString DSL_documentTitle() const override { return QStringLiteral("ZT4R Editor"); }
    void DSL_newDocument() override {}
    // Writes the header, the length as 32 bits, then the bare bytes. DSL_readDocument and
    // DSL_loadTest read in this same order, so a change to one needs the same change in the
    // others.
    LONG DSL_writeDocument(QDataStream& stream, int fileType) override
    {
        writtenTypes.push_back(fileType);
        stream << QVariant(kHeader) << quint32(content.size());
        // A failing writer stops half way, after some bytes went out.
        const int length = failWrite ? int(content.size()) / 2 : int(content.size());
        stream.writeRawData(content.constData(), length);
        return failWrite ? E_FAIL : 0;
    }
    // Reads the header again, so it needs the stream from its start and not from where
    // DSL_loadTest stopped. A short body returns before content is replaced, whereas failRead
    // fails after the content has been taken over.
    LONG DSL_readDocument(QDataStream& stream, int fileType) override
    {
        readTypes.push_back(fileType);
        QVariant header;
        quint32 length = 0;
        stream >> header >> length;
        QByteArray body(length, '\0');
        if (stream.readRawData(body.data(), int(length)) != int(length))
            return E_FAIL;
        content = body;
        return failRead ? E_FAIL : 0;
    }
    // Judges a file without touching content, so a refusal costs the user nothing. It takes the
    // stream status first, because values read past the end mean nothing, then the kind and the
    // version.
    LONG DSL_loadTest(QDataStream& stream, int) override
    {
        QVariant header;
        quint32 length = 0;
        stream >> header >> length;
        if (stream.status() != QDataStream::Ok
            || !DSL_checkFileFormat(QStringLiteral("Test Document"), header)
            || !DSL_checkFileFormat(3.0f, header))
            return E_FAIL;
        // The rest of the file must be exactly as long as the stored length. This finds a body cut
        // short as well as extra bytes behind it.
        return stream.device()->bytesAvailable() == qint64(length) ? 0 : E_FAIL;
    }
    // Empties the document for the file about to be read. The recorded calls let the tests tell a
    // load that was refused beforehand from one that failed after the old content had gone.
    void DSL_beforeLoad(int fileType) override
    {
        beforeLoads.push_back(fileType);
        content.clear();
    }
    // Naming a document also marks it saved and clean, which is why the tests check name and flags
    // together after a save or load.
    void DSL_setDocumentName(const QString& name) override
    {
        m_documentName = name;
        DSL_setDocumentSaved(true);
        DSL_setDocumentDirty(false);
    }
    QString DSL_applicationName() const override { return QStringLiteral("ZT4R Editor"); }
    // Read from a member, so a single test can give the document a kind while the others leave it
    // empty.
    QString DSL_documentKind() const override { return kind; }

    QByteArray content = "scene memory and setup blocks";
    QString kind;
    bool failWrite = false;
    bool failRead = false;
    std::vector<int> writtenTypes;
    std::vector<int> readTypes;
    std::vector<int> beforeLoads;
};

class DocuSaveLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("documents"));
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
    }
    QString path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    // Gives an empty array for a file that cannot be opened, so a missing file and an empty one
    // look alike to the caller.
    static QByteArray fileBytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns void because ASSERT_TRUE needs to leave the function without a value.
    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A complete native file holding content.
    QByteArray validFile(const QByteArray& content)
    {
        // The file is made by a real save and not from fixed bytes, so it follows the writer when
        // the format changes.
        TestDocument doc;
        doc.content = content;
        ScriptedDialogs dialogs;
        dialogs.answerFile(path(QStringLiteral("valid")), kEditorFilter);
        // EXPECT and not ASSERT, since this function returns a value. The file is removed
        // afterwards, so the test's folder is as it was.
        EXPECT_EQ(doc.DSL_save(nullptr, 0), 0);
        const QByteArray bytes = fileBytes(path(QStringLiteral("valid.WRB")));
        QFile::remove(path(QStringLiteral("valid.WRB")));
        return bytes;
    }

    QString m_dir;
};

TEST_F(DocuSaveLoad, ADocumentSavedIsLoadedBack)
{
    ScriptedDialogs dialogs;
    TestDocument saved;
    saved.content = "fader 1023, pan -63";
    saved.DSL_setDocumentDirty(true);
    // Answers are queued before the call that uses them, as DSL_save does not return until its
    // dialogs are done. The name has no extension: ".WRB" comes from the filter.
    dialogs.answerFile(path(QStringLiteral("show")), kEditorFilter);
    ASSERT_EQ(saved.DSL_save(nullptr, 0), 0);
    EXPECT_EQ(saved.DSL_documentName(), path(QStringLiteral("show.WRB")));
    EXPECT_TRUE(saved.DSL_documentSaved());
    EXPECT_FALSE(saved.DSL_documentDirty());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, QStringLiteral("save"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Choose a filename to save under"));
    // The filters stand in the order of registration, joined by ";;" as Qt's file dialogs expect.
    EXPECT_EQ(dialogs.shown()[0].filter, kEditorFilter + QStringLiteral(";;") + kConsoleFilter);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("Untitled ")));

    // A saved document saves under its name without asking.
    saved.content = "fader 512";
    // No answer is queued for this save. The count of shown dialogs stays at one, so neither the
    // name nor the overwriting of the document's own file is asked about.
    ASSERT_EQ(saved.DSL_save(nullptr, 0), 0);
    EXPECT_EQ(dialogs.shown().size(), 1u);

    TestDocument loaded;
    dialogs.answerFile(path(QStringLiteral("show.WRB")), kEditorFilter);
    ASSERT_EQ(loaded.DSL_load(nullptr, 0), 0);
    EXPECT_EQ(loaded.content, QByteArray("fader 512"));
    // Called once, with type 0, before the content was read.
    EXPECT_EQ(loaded.beforeLoads, std::vector<int>{0});
    EXPECT_EQ(loaded.DSL_documentName(), path(QStringLiteral("show.WRB")));
    EXPECT_TRUE(loaded.DSL_documentSaved());
    EXPECT_FALSE(loaded.DSL_documentDirty());
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Choose a document to load"));
    EXPECT_TRUE(dialogs.messages().empty());
}

struct FilterCase {
    const char* name;
    const char* typed;
    QString filter;
    const char* savedAs;
    int fileType;
};

class DocuSaveLoadFilter : public DocuSaveLoad, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(DocuSaveLoadFilter, TheChosenFilterSetsExtensionAndType)
{
    const FilterCase& c = GetParam();
    // Needed by the case whose folder name has a dot; without the folder that save would fail to
    // open its file.
    QDir().mkpath(path(QStringLiteral("take.2")));
    ScriptedDialogs dialogs;
    TestDocument doc;
    // Starts dirty, so that a save which cleans the document can be told from one which leaves it
    // alone.
    doc.DSL_setDocumentDirty(true);
    dialogs.answerFile(path(QString::fromUtf8(c.typed)), c.filter);
    ASSERT_EQ(doc.DSL_save(nullptr, 0), 0);
    EXPECT_TRUE(QFile::exists(path(QString::fromUtf8(c.savedAs))));
    EXPECT_EQ(doc.writtenTypes, std::vector<int>{c.fileType});
    // Only the native type names the document.
    EXPECT_EQ(doc.DSL_documentSaved(), c.fileType == 0);
    // Saving as the other type is an export: the file is written, but the document remains unnamed
    // and its changes still count as unsaved.
    EXPECT_EQ(doc.DSL_documentDirty(), c.fileType != 0);
}

// The filter wins over the typed extension: "show.wrb" with the second filter becomes "show.ZT4",
// type 1. An unknown or absent filter falls back to type 0, so "show.txt" becomes "show.WRB". The
// dot in "take.2/show" belongs to the folder, so the extension is added and nothing is cut off.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocuSaveLoadFilter,
    ::testing::Values(
        FilterCase{"secondFilterReplacesTypedExtension", "show.wrb", kConsoleFilter, "show.ZT4", 1},
        FilterCase{"unknownFilterGivesNative", "show", QStringLiteral("All files (*)"), "show.WRB", 0},
        FilterCase{"noFilterGivesNative", "show.txt", QString(), "show.WRB", 0},
        FilterCase{"dotInFolderIsNoExtension", "take.2/show", kEditorFilter, "take.2/show.WRB", 0}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(DocuSaveLoad, OverwriteIsAskedAndNoKeepsTheFile)
{
    writeFile(path(QStringLiteral("show.WRB")), "old content");
    ScriptedDialogs dialogs;
    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("show.WRB")), kEditorFilter);
    dialogs.answerMessage(QMessageBox::No);
    // Answering No counts as cancelling the save, which E_ABORT tells apart from a failed write.
    // The writer is not even called, as the empty writtenTypes shows.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_ABORT);
    EXPECT_EQ(fileBytes(path(QStringLiteral("show.WRB"))), QByteArray("old content"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const auto question = dialogs.messages()[0];
    EXPECT_EQ(question.caption, QStringLiteral("Overwrite File?"));
    EXPECT_EQ(question.text, QStringLiteral("A file called %1 already exists. Do you want to "
                                            "overwrite it?")
                                 .arg(path(QStringLiteral("show.WRB"))));
    EXPECT_EQ(question.defaultButton, QMessageBox::Yes);
    // Closing the question with Escape must mean No, so that no file is replaced by accident,
    // although Return means Yes.
    EXPECT_EQ(question.escapeButton, QMessageBox::No);
    EXPECT_TRUE(doc.writtenTypes.empty());

    dialogs.answerFile(path(QStringLiteral("show.WRB")), kEditorFilter);
    dialogs.answerMessage(QMessageBox::Yes);
    EXPECT_EQ(doc.DSL_save(nullptr, 0), 0);
    EXPECT_NE(fileBytes(path(QStringLiteral("show.WRB"))), QByteArray("old content"));
}

TEST_F(DocuSaveLoad, AFailedSaveLeavesThePreviousFileIntact)
{
    writeFile(path(QStringLiteral("show.WRB")), "the previous session");
    ScriptedDialogs dialogs;
    TestDocument doc;
    // The writer puts out the header, the length and 14 of the 29 content bytes before it fails.
    // Written straight into the old file, they would have destroyed it.
    doc.failWrite = true;
    dialogs.answerFile(path(QStringLiteral("show.WRB")), kEditorFilter);
    dialogs.answerMessage(QMessageBox::Yes);
    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_FAIL);
    EXPECT_EQ(fileBytes(path(QStringLiteral("show.WRB"))), QByteArray("the previous session"));
    // The folder holds the old file alone, so the failed attempt leaves no partial or temporary
    // file beside it.
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), QStringList{QStringLiteral("show.WRB")});
    // A new document starts clean, so it is the failed save that has marked this one dirty. Its
    // content is in no file, and a later close has to ask.
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, AFileThatCannotBeWrittenIsReported)
{
    ScriptedDialogs dialogs;
    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("missing-folder/show")), kEditorFilter);
    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_FAIL);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, QMessageBox::Critical);
    // Just the start is compared, because the reason after the colon comes from the system and
    // differs between platforms and languages.
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(
        QStringLiteral("Could not open '%1' for writing: ")
            .arg(path(QStringLiteral("missing-folder/show.WRB")))));
}

// Text as the data stream stores it inside a string: UTF-16, most significant byte first.
QByteArray streamed(const char* text)
{
    QByteArray out;
    for (const char* c = text; *c; ++c)
        out.append('\0').append(*c);
    return out;
}

// The argument is a copy, so the valid file stays unchanged for the comparison. The two texts need
// equal length: the stream stores the string's length in front of it, and a different one would
// damage the file instead of altering a single value.
QByteArray replaced(QByteArray bytes, const char* from, const char* to)
{
    return bytes.replace(streamed(from), streamed(to));
}

// Each case holds a function that turns a valid file into a bad one. Lambdas without captures
// convert to this plain pointer.
struct RefusedCase {
    const char* name;
    QByteArray (*bytes)(const QByteArray& valid);
};

class DocuSaveLoadRefused : public DocuSaveLoad,
                            public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DocuSaveLoadRefused, TheFormatCheckRefusesTheFileWithItsMessage)
{
    const QByteArray valid = validFile("a whole console memory");
    const QByteArray bad = GetParam().bytes(valid);
    // Guards the test itself: if the text to replace were not found, the file would remain valid
    // and the case would test nothing.
    ASSERT_NE(bad, valid);
    writeFile(path(QStringLiteral("bad.WRB")), bad);
    ScriptedDialogs dialogs;
    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("bad.WRB")), kEditorFilter);
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Different Kinds of Data!"));
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("ZT4R Editor"));
    // The refusal has to come before DSL_beforeLoad, which empties the document. The content below
    // is therefore still the one the document started with.
    EXPECT_TRUE(doc.beforeLoads.empty());
    EXPECT_TRUE(doc.readTypes.empty());
    EXPECT_EQ(doc.content, QByteArray("scene memory and setup blocks"));
    EXPECT_FALSE(doc.DSL_documentSaved());
}

// Each case meets a different check. Cutting 5 bytes leaves 17 where the stored length says 22.
// Nine bytes end before the header's text, so the stream status fails. "Documenu" spoils the kind
// by one letter, and "3.01" is newer than the 3.0 that is asked for. The foreign bytes are given
// with their count because they contain zeros.
INSTANTIATE_TEST_SUITE_P(
    Files, DocuSaveLoadRefused,
    ::testing::Values(
        RefusedCase{"empty", [](const QByteArray&) { return QByteArray(); }},
        RefusedCase{"foreign", [](const QByteArray&) { return QByteArray("GIF89a\x01\x00\x01\x00", 10); }},
        RefusedCase{"truncatedBody", [](const QByteArray& v) { return v.left(v.size() - 5); }},
        RefusedCase{"truncatedHeader", [](const QByteArray& v) { return v.left(9); }},
        RefusedCase{"otherKind",
                    [](const QByteArray& v) { return replaced(v, "Test Document", "Test Documenu"); }},
        RefusedCase{"newerVersion",
                    [](const QByteArray& v) { return replaced(v, "3.00", "3.01"); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(DocuSaveLoad, ARefusedFileKeepsTheDirtyFlag)
{
    writeFile(path(QStringLiteral("bad.WRB")), "foreign");
    ScriptedDialogs dialogs;
    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("saved")), kEditorFilter);
    ASSERT_EQ(doc.DSL_save(nullptr, 0), 0);
    // Dirty again after the save, so the load begins with the question about changes. The No below
    // agrees to drop them, but the refused file replaces nothing, so they must still count as
    // unsaved.
    doc.DSL_setDocumentDirty(true);
    dialogs.answerMessage(QMessageBox::No);   // do not save the changes
    dialogs.answerFile(path(QStringLiteral("bad.WRB")), kEditorFilter);
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_TRUE(doc.DSL_documentDirty());
    // Both answers were taken, so the question did come up and the flag was not just left
    // untouched by an early return.
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(DocuSaveLoad, AMissingFileIsReported)
{
    ScriptedDialogs dialogs;
    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("gone.WRB")), kEditorFilter);
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT) << "the refusal has said why";
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(
        QStringLiteral("Could not open '%1' for reading: ").arg(path(QStringLiteral("gone.WRB")))));
}

TEST_F(DocuSaveLoad, AFailedReadLeavesTheDocumentDirtyAndUnnamed)
{
    // A valid file, so the format check passes and the failure comes later, from DSL_readDocument.
    writeFile(path(QStringLiteral("show.WRB")), validFile("body"));
    ScriptedDialogs dialogs;
    TestDocument doc;
    doc.failRead = true;
    dialogs.answerFile(path(QStringLiteral("show.WRB")), kEditorFilter);
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_FAIL);
    // The old content had already been emptied when the read failed. The document now matches no
    // file, so it must be neither clean nor named.
    EXPECT_EQ(doc.beforeLoads, std::vector<int>{0});
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, TheSecondFilterLoadsAsItsType)
{
    TestDocument source;
    ScriptedDialogs dialogs;
    // Typed in small letters, but the file is created with the registered spelling ".ZT4", which
    // matters on file systems that tell the two apart.
    dialogs.answerFile(path(QStringLiteral("console.zt4")), kConsoleFilter);
    ASSERT_EQ(source.DSL_save(nullptr, 0), 0);
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("console.ZT4"))));

    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("console.ZT4")), kConsoleFilter);
    EXPECT_EQ(doc.DSL_load(nullptr, 0), 0);
    // Type 1 comes from the filter chosen in the open dialog and is passed on to the reader.
    EXPECT_EQ(doc.readTypes, std::vector<int>{1});
    EXPECT_FALSE(doc.DSL_documentSaved());   // only the native type names the document
}

struct DiscardCase {
    const char* name;
    QMessageBox::StandardButton answer;
    LONG result;
    bool dirtyAfter;
    bool savedAfter;
};

class DocuSaveLoadDiscard : public DocuSaveLoad,
                            public ::testing::WithParamInterface<DiscardCase> {};

TEST_P(DocuSaveLoadDiscard, TheSaveChangesQuestion)
{
    const DiscardCase& c = GetParam();
    ScriptedDialogs dialogs;
    TestDocument doc;
    doc.DSL_setDocumentDirty(true);
    dialogs.answerMessage(c.answer);
    // The document has no name yet, so Yes leads on to the save dialog, which needs an answer of
    // its own.
    if (c.answer == QMessageBox::Yes)
        dialogs.answerFile(path(QStringLiteral("kept")), kEditorFilter);
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), c.result);
    EXPECT_EQ(doc.DSL_documentDirty(), c.dirtyAfter);
    EXPECT_EQ(doc.DSL_documentSaved(), c.savedAfter);
    const auto question = dialogs.messages().at(0);
    EXPECT_EQ(question.caption, QStringLiteral("Save Changes..."));
    // The number in the name depends on how many unnamed documents were made before, so just the
    // text around it is checked.
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Save changes to Untitled ")));
    EXPECT_TRUE(question.text.endsWith(QLatin1Char('?')));
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(question.defaultButton, QMessageBox::Yes);
    // Escape must mean Cancel and not No, so that closing the question does not throw the changes
    // away.
    EXPECT_EQ(question.escapeButton, QMessageBox::Cancel);
}

// No gives 0 with the flag cleared and no save, so the caller may go on and drop the content. Yes
// gives 0 too, but the document is now saved under a name. Cancel gives E_ABORT and changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, DocuSaveLoadDiscard,
    ::testing::Values(DiscardCase{"cancel", QMessageBox::Cancel, E_ABORT, true, false},
                      DiscardCase{"no", QMessageBox::No, 0, false, false},
                      DiscardCase{"yes", QMessageBox::Yes, 0, false, true}),
    [](const ::testing::TestParamInfo<DiscardCase>& info) { return std::string(info.param.name); });

TEST_F(DocuSaveLoad, ACleanDocumentIsNotAsked)
{
    ScriptedDialogs dialogs;
    TestDocument doc;
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

// Answering No and then cancelling the open loads nothing: the changes are still in the
// document and still unsaved, so it stays dirty and a later close asks again.
TEST_F(DocuSaveLoad, CancellingTheOpenAfterNoKeepsTheChangesUnsaved)
{
    ScriptedDialogs dialogs;
    TestDocument doc;
    doc.DSL_setDocumentDirty(true);
    dialogs.answerMessage(QMessageBox::No);
    // No file answer is queued, and the open dialog then counts as cancelled.
    // DSL_discardCurrentDocument alone would leave the document clean after No, so DSL_load must
    // not let that stand when nothing gets loaded.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_TRUE(dialogs.allAnswersUsed());

    // A clean document stays clean.
    TestDocument clean;
    EXPECT_EQ(clean.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_FALSE(clean.DSL_documentDirty());
}

TEST_F(DocuSaveLoad, SaveAsAlwaysAsksForAName)
{
    ScriptedDialogs dialogs;
    TestDocument doc;
    dialogs.answerFile(path(QStringLiteral("first")), kEditorFilter);
    ASSERT_EQ(doc.DSL_save(nullptr, 0), 0);
    // An empty file name is how the script cancels a file dialog. The second dialog appears
    // although the document already has a name, unlike with DSL_save.
    dialogs.answerFile(QString());   // cancelled
    EXPECT_EQ(doc.DSL_saveAs(nullptr, 0), E_ABORT);
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(DocuSaveLoad, CaptionsComeFromTheParentWindowAndTheKind)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Library"));
    auto* child = new QWidget(&window);
    ScriptedDialogs dialogs;
    TestDocument doc;
    doc.kind = QStringLiteral("Scene Library");
    doc.DSL_setDocumentDirty(true);
    dialogs.answerMessage(QMessageBox::Cancel);
    EXPECT_EQ(doc.DSL_discardCurrentDocument(child, 0), E_ABORT);
    // The title is taken from the top-level window, not from the child that was passed, and the
    // kind is added after a dash. The child itself remains the parent of the message box.
    EXPECT_EQ(dialogs.messages().at(0).caption, QStringLiteral("Library - Scene Library"));
    EXPECT_EQ(dialogs.messages().at(0).parent, child);
}

TEST(DocuNames, UnnamedDocumentsCountUp)
{
    TestDocument first;
    TestDocument second;
    // The number is given when the name is first asked for, so the order of these two calls
    // matters and not the order of construction.
    const QString a = first.DSL_documentName();
    const QString b = second.DSL_documentName();
    ASSERT_TRUE(a.startsWith(QStringLiteral("Untitled ")));
    // "Untitled " has nine characters, so mid(9) is the number. It is compared with the one before
    // it because other tests in this process may have used up numbers.
    EXPECT_EQ(b, QStringLiteral("Untitled %1").arg(a.mid(9).toInt() + 1));
    EXPECT_EQ(first.DSL_documentName(), a);   // a name once given stays
}

TEST(DocuFileFormat, VersionAndKindTests)
{
    const QVariant header(QStringLiteral("Version;3.00;Name;ZT4R"));
    struct Case {
        float version;
        QString header;
        bool passes;
    };
    // The major numbers must be equal and the file's minor number no higher than the given one:
    // 3.5 accepts a 3.00 file, 4.0 refuses it, and 3.0 refuses 3.01. The "3.1" case guards the
    // rounding: 3.1f is slightly below 3.1 as a double, so a comparison in double would refuse an
    // equal version. A header without a value for the name, or with a version that is no number,
    // fails as well.
    const Case cases[] = {
        {3.5f, header.toString(), true},
        {2.9f, header.toString(), false},
        {4.0f, header.toString(), false},
        {3.0f, QStringLiteral("Version;3.01;Name;ZT4R"), false},
        {3.0f, QStringLiteral("Version;2.00;Name;ZT4R"), false},
        {3.0f, QStringLiteral("Version;3;Name;ZT4R"), true},
        {3.1f, QStringLiteral("Version;3.1;Name;ZT4R"), true},
        {3.0f, QStringLiteral("Version;3.00;Name"), false},
        {3.0f, QStringLiteral("Version;three;Name;ZT4R"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDocuSaveLoad::DSL_checkFileFormat(c.version, QVariant(c.header)), c.passes)
            << c.version << " " << qPrintable(c.header);

    EXPECT_TRUE(TDocuSaveLoad::DSL_checkFileFormat(QStringLiteral("ZT4R"), header));
    // The kind has to match as a whole. "ZT4" is just the beginning of "ZT4R" and must not pass,
    // nor may a header that is a number and not text.
    EXPECT_FALSE(TDocuSaveLoad::DSL_checkFileFormat(QStringLiteral("ZT4"), header));
    EXPECT_FALSE(TDocuSaveLoad::DSL_checkFileFormat(QStringLiteral("ZT4R"), QVariant(42)));
}

} // namespace
