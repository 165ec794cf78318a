// The patch list CSV files over the real console model linked with the virtual console: the
// bytes an export writes, the overwrite question, a round trip on both frames, bad input and
// failed writes.
#include "ConsoleTestSupport.h"
#include "PatchCsvFiles.h"
#include "PatchCsvTestSupport.h"
#include "SpecialFiles.h"

#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

using namespace zt4r::test;
using namespace NSPatchCsv;

namespace {

// Drives exportFiles and importFiles on a temporary folder and compares three things: the bytes on
// disk, the model's values and the transfer report. A typical test picks a frame, fills the model,
// exports with scripted answers to the overwrite question, edits the bytes, imports and compares a
// fresh csvSnapshot with an expected map. The frame has to be set before a snapshot, because the
// set of addresses depends on it. The order of this list matters too: reports and questions are
// compared with it as ordered lists.
const QStringList kFiles { "INNAME.CSV", "STNAME.CSV", "FXNAME.CSV", "INPATCH.CSV",
    "OUTPATCH.CSV" };

class PatchCsvTest : public LinkedConsole {
protected:
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    PatchCsvTest() { EXPECT_TRUE(m_dir.isValid()); }

    void setFrame(bool is48)
    {
        auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
        ASSERT_NE(xtnd, nullptr);
        xtnd->MAPI_setModelVariant(is48);
    }
    // Every name blank and every patch cleared, so that only what a test sets is distinctive.
    void clearAll()
    {
        // 0x20202020 is four blanks, one word of a name; 0 is the patch value exported as NONE.
        // The addresses follow the current frame, so on the 32-channel frame the inputs 33 to 48
        // are left as they are.
        for (const CsvAddress& a : csvAddresses(*api()))
            setValue(*api(), a.element, a.parameter, a.channel, a.element == 147 ? 0x20202020 : 0);
    }
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }
    // Runs an export that takes its overwrite answers from the list, front first, and notes in
    // asked the name each question was about. The list is a copy, so using it up does not touch
    // the caller's.
    TTransferReport exportAnswering(std::vector<int> answers, QStringList* asked = nullptr)
    {
        return exportFiles(*api(), folder(), [&](const QString&, const QString& name) {
            if (asked)
                *asked << name;
            // With the answers used up, a question cancels the export. exportAnswering({})
            // therefore completes only where no question comes up, as in an empty folder.
            if (answers.empty())
                return int(kCancel);
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    void fillWithOldFiles()
    {
        // The prefix "old " is how later checks tell an untouched file from a written one; no
        // exported header starts with it.
        for (const QString& name : kFiles)
            writeBytes(path(name), "old " + name.toLatin1());
    }

    QTemporaryDir m_dir;
};

// Joins the lines as the export writes them, with CR LF after each one including the last.
QByteArray rows(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

// The export of a model with distinctive names and patches, byte for byte.
TEST_F(PatchCsvTest, ExportWritesTheFiveFilesByteForByte)
{
    setFrame(true);
    clearAll();
    // Gives NAME00 to NAME63, which setName pads with two blanks. Each channel has a name of its
    // own, so a row written from the wrong channel shows up.
    for (short c = 0; c < 64; ++c)
        setName(*api(), c, QByteArray::number(c).rightJustified(2, '0').prepend("NAME"));
    setName(*api(), 0, "Kick In");
    setName(*api(), 47, "~VOX 48~");
    setName(*api(), 4, "SAX,\"2\""); // a spreadsheet's field marks: written as blanks
    setValue(*api(), 147, 0, 2, 0x41424344); // "ABCD"
    setValue(*api(), 147, 1, 2, 0x45000000); // "E" and three zero bytes, written as blanks
    setName(*api(), 48, "PIANO L");
    setName(*api(), 63, "FX4 R");
    // Mostly the first and last ports of each block, with sources at the edges of their ranges.
    // For an input, 1-48 are AD 1 to AD48, 49 is AD1L and 57 is S1 1, with 16 to a slot: 120 = 57
    // + 3 * 16 + 15 gives S416.
    const struct {
        short element, parameter, channel;
        int value;
    } patches[] = { { 138, 0, 0, 5 }, { 138, 0, 9, 48 }, { 138, 0, 47, 120 }, { 138, 0, 48, 49 },
        { 138, 0, 55, 57 }, { 139, 0, 2, 100 }, { 149, 0, 0, 1 }, { 149, 0, 15, 78 },
        { 150, 0, 0, 24 }, { 150, 15, 2, 182 }, { 151, 0, 0, 5 }, { 151, 1, 7, 18 },
        { 152, 0, 0, 25 }, { 152, 0, 1, 27 } };
    for (const auto& p : patches) {
        setValue(*api(), p.element, p.parameter, p.channel, p.value);
        // Makes sure the model took the value as given; otherwise a changed value would only
        // appear later as a byte difference in a file.
        ASSERT_EQ(api()->MAPI_getValue(p.element, p.parameter, p.channel, 0, nullptr), p.value)
            << p.element << "/" << p.channel;
    }

    const TTransferReport report = exportAnswering({});
    EXPECT_EQ(report.done, kFiles);
    EXPECT_TRUE(report.failed.isEmpty());
    const QMap<QString, QByteArray> files = folderBytes(folder());
    // Counts everything in the folder, so a leftover temporary file would fail here as well.
    ASSERT_EQ(files.keys().size(), 5);

    // Index 0 is the header, so index n is the row of channel n counted from 1. The name set on
    // channel 4, counted from 0, is therefore in[5] below.
    QList<QByteArray> in { "IN,NAME", "Kick In ", "NAME01  ", "ABCDE   " };
    for (int c = 3; c < 47; ++c)
        in << QByteArray("NAME") + QByteArray::number(c).rightJustified(2, '0') + "  ";
    in << "~VOX 48~";
    in[5] = "SAX  2  ";
    EXPECT_EQ(files["INNAME.CSV"], rows(in));
    // The header takes 9 bytes with its line end and each of the 48 names takes 8 + 2: 9 + 480 =
    // 489.
    EXPECT_EQ(files["INNAME.CSV"].size(), 489);
    EXPECT_EQ(files["STNAME.CSV"],
        rows({ "ST,NAME", "PIANO L ", "NAME49  ", "NAME50  ", "NAME51  ", "NAME52  ", "NAME53  ",
            "NAME54  ", "NAME55  " }));
    EXPECT_EQ(files["FXNAME.CSV"],
        rows({ "FX,NAME", "NAME56  ", "NAME57  ", "NAME58  ", "NAME59  ", "NAME60  ", "NAME61  ",
            "NAME62  ", "FX4 R   " }));

    // Row indexes in this list: 1-48 are the CH rows, 49-56 the stereo inputs (channels 48-55 of
    // element 138) and 57-104 the IC rows of element 139.
    QList<QByteArray> inPatch { "IN PATCH,SOURCE" };
    for (int c = 1; c <= 48; ++c)
        inPatch << QByteArray("CH") + QByteArray::number(c).rightJustified(2, ' ') + ",NONE";
    inPatch[1] = "CH 1,AD 5";
    inPatch[10] = "CH10,AD48";
    inPatch[48] = "CH48,S416";
    for (const char* st : { "ST1L", "ST1R", "ST2L", "ST2R", "ST3L", "ST3R", "ST4L", "ST4R" })
        inPatch << QByteArray(st) + ",NONE";
    inPatch[49] = "ST1L,AD1L";
    inPatch[56] = "ST4R,S1 1";
    for (int c = 1; c <= 48; ++c)
        inPatch << QByteArray("IC") + QByteArray::number(c).rightJustified(2, ' ') + ",NONE";
    // 57 is the row of IC 1, so channel 2 counted from 0 is IC 3. Its value 100 = 57 + 2 * 16 + 11
    // reads as slot 3, input 12.
    inPatch[57 + 2] = "IC 3,S312";
    EXPECT_EQ(files["INPATCH.CSV"], rows(inPatch));
    // 17 bytes of header, then 48 + 8 + 48 rows of 11 bytes: a four-character port, a comma, a
    // four-character source and CR LF.
    EXPECT_EQ(files["INPATCH.CSV"].size(), 17 + 104 * 11);

    // Row indexes here: 1-16 are OM, 17-64 the three slots, 65-80 the R pairs and 81-82 the 2T
    // pair.
    QList<QByteArray> outPatch { "OUT PATCH,SOURCE" };
    for (int c = 1; c <= 16; ++c)
        outPatch << QByteArray("OM") + QByteArray::number(c).rightJustified(2, ' ') + ",NONE";
    for (int s = 1; s <= 3; ++s)
        for (int c = 1; c <= 16; ++c)
            outPatch << QByteArray("S") + QByteArray::number(s)
                    + QByteArray::number(c).rightJustified(2, ' ') + ",NONE";
    for (int r = 1; r <= 8; ++r)
        outPatch << QByteArray("R") + QByteArray::number(r) + " A,NONE"
                 << QByteArray("R") + QByteArray::number(r) + " B,NONE";
    outPatch << "2T L,ST L"
             << "2T R,MONO";
    outPatch[1] = "OM 1,MX 1";
    outPatch[16] = "OM16,DR48";
    outPatch[17] = "S1 1,MT 8";
    // For element 150 the channel is the slot and the parameter the output within it. Parameter 0
    // of channel 0 is S1 1, and parameter 15 of channel 2 lands on row 17 + 2 * 16 + 15 = 64.
    outPatch[64] = "S316,CUER";
    // For element 151 the channel is the R number and the parameter its side, 0 for A and 1 for B,
    // so parameter 1 of channel 7 is R8 B on row 80.
    outPatch[65] = "R1 A,MX 5";
    outPatch[80] = "R8 B,MT 2";
    EXPECT_EQ(files["OUTPATCH.CSV"], rows(outPatch));
    EXPECT_EQ(files["OUTPATCH.CSV"].size(), 18 + 82 * 11);
}

// The 32-channel frame's export: the rows of the channels it has, and a patch to an input it
// lacks (from a session of the 48-channel frame) written as NONE and said.
TEST_F(PatchCsvTest, ExportOnThe32ChannelFrameWritesWhatItHas)
{
    clearAll();
    setName(*api(), 31, "CH32NAME");
    // The first channel beyond the small frame; its name must not turn up in the export.
    setName(*api(), 32, "CH33NAME");
    setValue(*api(), 138, 0, 0, 33); // AD33
    setValue(*api(), 138, 0, 31, 32); // AD32
    setValue(*api(), 149, 0, 0, 70); // DR40
    // Switched only after the values are in, to leave the model holding sources that the smaller
    // frame lacks.
    setFrame(false);
    // The switch itself must not clear the patch, or the export would have nothing to replace with
    // NONE.
    ASSERT_EQ(api()->MAPI_getValue(138, 0, 0, 0, nullptr), 33);
    const TTransferReport report = exportAnswering({});
    EXPECT_EQ(report.done, kFiles);
    // AD33 on CH 1 and DR40 on OM 1; AD32 on CH32 is the last input this frame has and is written
    // normally.
    EXPECT_EQ(report.written.lacked, 2);
    EXPECT_TRUE(reportText(report, true, folder())
                    .contains("Patches to sources the 32-channel frame lacks, written as NONE: 2"));
    const QMap<QString, QByteArray> files = folderBytes(folder());

    QList<QByteArray> in { "IN,NAME" };
    for (int c = 1; c <= 31; ++c)
        in << "        ";
    in << "CH32NAME";
    EXPECT_EQ(files["INNAME.CSV"], rows(in));
    QList<QByteArray> inPatch { "IN PATCH,SOURCE" };
    // The stereo rows stand between the CH rows and the IC rows, so they are added at the end of
    // the first pass only.
    for (const char* side : { "CH", "IC" }) {
        for (int c = 1; c <= 32; ++c)
            inPatch << QByteArray(side) + QByteArray::number(c).rightJustified(2, ' ') + ",NONE";
        if (QByteArray(side) == "CH") {
            for (const char* st : { "1L", "1R", "2L", "2R", "3L", "3R", "4L", "4R" })
                inPatch << "ST" + QByteArray(st) + ",NONE";
        }
    }
    inPatch[32] = "CH32,AD32";
    EXPECT_EQ(files["INPATCH.CSV"], rows(inPatch));
    EXPECT_TRUE(files["OUTPATCH.CSV"].startsWith("OUT PATCH,SOURCE\r\nOM 1,NONE\r\n"));

    // Read back on its frame, the files change nothing.
    const QMap<CsvAddress, int> before = csvSnapshot(*api());
    const TTransferReport back = importFiles(*api(), folder());
    EXPECT_EQ(back.done, kFiles);
    // The export wrote NONE for two patches but left 33 and 70 in the model. Importing that NONE
    // clears them, so these two addresses are the only ones expected to change.
    QMap<CsvAddress, int> expected = before;
    expected[{ 138, 0, 0 }] = 0;
    expected[{ 149, 0, 0 }] = 0;
    EXPECT_EQ(csvDifferences(csvSnapshot(*api()), expected), QStringList());
}

// One run of answers over a folder where all five files exist already, with the questions and the
// written files it should lead to.
struct OverwriteCase {
    const char* what;
    std::vector<int> answers;
    QStringList asked; // the files asked about, in order
    QStringList written; // the files that hold new bytes afterwards
    bool cancelled;
};

// PatchCsvTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class PatchCsvOverwrite : public PatchCsvTest,
                          public ::testing::WithParamInterface<OverwriteCase> { };

TEST_P(PatchCsvOverwrite, AsksPerFileUntilYesToAll)
{
    const OverwriteCase& c = GetParam();
    fillWithOldFiles();
    QStringList asked;
    const TTransferReport report = exportAnswering(c.answers, &asked);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(report.cancelled, c.cancelled);
    // A cancelled export reports no text at all, even when some files were written before the
    // cancel.
    EXPECT_EQ(reportText(report, true, folder()).isEmpty(), c.cancelled);
    const QMap<QString, QByteArray> files = folderBytes(folder());
    for (const QString& name : kFiles) {
        const bool isNew = !files.value(name).startsWith("old ");
        EXPECT_EQ(isNew, c.written.contains(name)) << name.toStdString();
    }
}

// "No" skips one file and the questions go on; "yes to all" ends the questions. In the cancelled
// case the first file was answered yes and stays written, while the second, the third and the two
// never asked about keep their old bytes.
INSTANTIATE_TEST_SUITE_P(Answers, PatchCsvOverwrite,
    ::testing::Values(
        OverwriteCase { "Yes", { kYes, kYes, kYes, kYes, kYes }, kFiles, kFiles, false },
        OverwriteCase {
            "NoOnTheFirst", { kNo, kYes, kYes, kYes, kYes }, kFiles, kFiles.mid(1), false },
        OverwriteCase { "YesToAll", { kYesToAll }, kFiles.mid(0, 1), kFiles, false },
        OverwriteCase { "YesThenYesToAll", { kYes, kYesToAll }, kFiles.mid(0, 2), kFiles, false },
        OverwriteCase {
            "CancelOnTheThird", { kYes, kNo, kCancel }, kFiles.mid(0, 3), kFiles.mid(0, 1), true }),
    [](const auto& info) { return std::string(info.param.what); });

// Files written on this platform in lower case are found, asked about and replaced in place.
TEST_F(PatchCsvTest, FileNamesAreFoundRegardlessOfCase)
{
    // The only file in the folder, so one question is asked and one answer is enough; the other
    // four are simply created.
    writeBytes(path("inpatch.csv"), "old");
    setValue(*api(), 138, 0, 0, 0);
    QStringList asked;
    exportAnswering({ kYes }, &asked);
    EXPECT_EQ(asked, QStringList { "inpatch.csv" });
    const QMap<QString, QByteArray> files = folderBytes(folder());
    // Where file names are case sensitive, a second INPATCH.CSV beside the old file would mean it
    // was not replaced.
    EXPECT_FALSE(files.contains("INPATCH.CSV"));
    QByteArray bytes = files.value("inpatch.csv");
    ASSERT_TRUE(bytes.startsWith("IN PATCH,SOURCE\r\nCH 1,NONE\r\n"));

    bytes.replace("CH 1,NONE", "CH 1,AD 7");
    writeBytes(path("inpatch.csv"), bytes);
    const TTransferReport in = importFiles(*api(), folder());
    EXPECT_TRUE(in.done.contains("inpatch.csv"));
    EXPECT_EQ(api()->MAPI_getValue(138, 0, 0, 0, nullptr), 7);
}

// An import makes every earlier undo step stale: none is applied over the imported patches.
TEST_F(PatchCsvTest, AnImportLeavesNoEarlierUndoStep)
{
    clearAll();
    // Channels count from 0 here, so 5 is CH 6.
    const Address ch6 { 138, 0, 5 };
    makeEarlierEdit(ch6, 6, 20); // CH 6: IN 6 -> AD 20, as a click would leave it
    ASSERT_TRUE(exportAnswering({}).failed.isEmpty());
    QByteArray bytes = folderBytes(folder()).value("INPATCH.CSV");
    ASSERT_TRUE(bytes.contains("CH 6,AD20\r\n") && bytes.contains("CH 1,NONE\r\n"));
    // CH 6 gets a third value, different from both ends of the earlier edit. A stale undo step
    // that still ran would put 6 back and be seen, while 30 can only come from the import.
    bytes.replace("CH 6,AD20", "CH 6,AD30").replace("CH 1,NONE", "CH 1,AD 7");
    writeBytes(path("INPATCH.CSV"), bytes);

    ASSERT_TRUE(importFiles(*api(), folder()).done.contains("INPATCH.CSV"));
    ASSERT_EQ(api()->MAPI_getValue(ch6.element, ch6.parameter, ch6.channel, 0, nullptr), 30);
    // The undo has to be refused as well as have no effect: the values are read again after it.
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);
    EXPECT_EQ(api()->MAPI_getValue(ch6.element, ch6.parameter, ch6.channel, 0, nullptr), 30);
    EXPECT_EQ(api()->MAPI_getValue(138, 0, 0, 0, nullptr), 7);
}

// Export, change every name and patch, import: the model and the console hold what was
// exported.
class PatchCsvRoundTrip : public PatchCsvTest, public ::testing::WithParamInterface<bool> { };

TEST_P(PatchCsvRoundTrip, ImportRestoresTheExportedState)
{
    const bool is48 = GetParam();
    setFrame(is48);
    // The sources of the inputs 33 to 48, which the 32-channel frame lacks.
    const auto lacked = [is48](short element, int value) {
        if (is48)
            return false;
        // Input and insert patches number the AD inputs directly, so AD33 to AD48 are 33 to 48.
        if (element == 138 || element == 139)
            return value >= 33 && value <= 48;
        // Output patches number the direct outs from 31 and the insert outs from 79. DR33 to DR48
        // are therefore 63 to 78, and IC33 to IC48 are 111 to 126.
        return (value >= 63 && value <= 78) || (value >= 111 && value <= 126);
    };
    int n = 0;
    for (const CsvAddress& a : csvAddresses(*api())) {
        const int max = api()->MAPI_getMaxValue(a.element, a.parameter, 0, nullptr);
        // Name words run from "A0A0" to "A0A9", all printable, since a name outside plain ASCII is
        // refused on import. Patches step by 7 and wrap at max + 1, which keeps them within 0 to
        // max.
        int v = a.element == 147 ? 0x41304130 + (n % 10) : (n * 7) % (max + 1);
        if (a.element != 147 && lacked(a.element, v))
            v = 0;
        setValue(*api(), a.element, a.parameter, a.channel, v);
        ++n;
    }
    const QMap<CsvAddress, int> exported = csvSnapshot(*api());
    ASSERT_TRUE(exportAnswering({}).failed.isEmpty());

    for (const CsvAddress& a : csvAddresses(*api())) {
        const int max = api()->MAPI_getMaxValue(a.element, a.parameter, 0, nullptr);
        const int old = exported.value(a);
        // Each value is moved off what was exported: "ZZZZ" matches none of the name words above,
        // and a patch goes up by one, with its maximum wrapping to 0.
        setValue(*api(), a.element, a.parameter, a.channel,
            a.element == 147 ? 0x5A5A5A5A : (old + 1) % (max + 1));
    }
    // Without a real difference here, an import that did nothing would pass the comparison below.
    ASSERT_NE(csvSnapshot(*api()), exported);

    const TTransferReport report = importFiles(*api(), folder());
    EXPECT_EQ(report.done, kFiles);
    EXPECT_EQ(report.refused, 0);
    EXPECT_EQ(report.unknownCodes, 0);
    EXPECT_EQ(csvDifferences(csvSnapshot(*api()), exported), QStringList());
    // The console follows: every value it holds equals the model's.
    EXPECT_TRUE(waitUntil([&] {
        settle();
        for (const CsvAddress& a : csvAddresses(*api()))
            if (m_console.value(a.element, a.parameter, a.channel) != exported.value(a))
                return false;
        return true;
    }));
}

INSTANTIATE_TEST_SUITE_P(Frames, PatchCsvRoundTrip, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "Frame48" : "Frame32"; });

// The two words of an 8-character name, most significant byte first.
void expectName(QMap<CsvAddress, int>& values, short channel, const QByteArray& name)
{
    const QByteArray padded = name.leftJustified(8, ' ', true);
    for (int w = 0; w < 2; ++w) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | uchar(padded.at(w * 4 + i));
        values[{ 147, short(w), channel }] = int(word);
    }
}

// Line n (the header is 1) of a file with CR LF line ends replaced by text.
void replaceLine(QByteArray& bytes, int n, const QByteArray& text)
{
    // Splitting at LF leaves the CR on each line and an empty piece after the last line end. That
    // is why the new text gets its own CR and why joining restores the final line end.
    QList<QByteArray> lines = bytes.split('\n');
    // A fatal assertion leaves only this helper, with the bytes unchanged; the calling test
    // carries on but is marked as failed.
    ASSERT_LT(n - 1, lines.size());
    lines[n - 1] = text + '\r';
    bytes = lines.join('\n');
}

// Bad and unusual files, one at a time beside a sound STNAME.CSV that must still be imported:
// what each gives, and that a refused file changes nothing.
struct CsvFileCase {
    const char* what;
    const char* file; // the exported file the case changes
    std::function<void(QByteArray&)> change;
    // What the import changes besides what every case's file changes (see the test); null for
    // a file that is refused.
    std::function<void(QMap<CsvAddress, int>&)> imported;
    const char* reason; // in the report, when refused
    bool exportOn32 = false; // the file comes from the 32-channel frame
    bool importOn32 = false; // and goes to it
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case's label and not the
// raw bytes of the struct.
void PrintTo(const CsvFileCase& c, std::ostream* os)
{
    *os << c.what;
}

class PatchCsvFiles : public PatchCsvTest, public ::testing::WithParamInterface<CsvFileCase> { };

TEST_P(PatchCsvFiles, EachGivesItsResultAndARefusedFileChangesNothing)
{
    const CsvFileCase& c = GetParam();
    // Selects the shared edit: a new name for channel 2 in INNAME.CSV, or a new source for CH 2 in
    // INPATCH.CSV.
    const bool names = QByteArray(c.file) == "INNAME.CSV";
    setFrame(!c.exportOn32);
    clearAll();
    setValue(*api(), 138, 0, 0, 1);
    setValue(*api(), 138, 0, 1, 2);
    setName(*api(), 0, "KICK");
    setName(*api(), 1, "SNARE");
    ASSERT_TRUE(exportAnswering({}).failed.isEmpty());
    // Imported, every file changes one value (CH 2 to AD 9, the name of channel 2): a refused
    // file must not.
    QByteArray bytes = folderBytes(folder()).value(c.file);
    if (names)
        replaceLine(bytes, 3, "SECOND  ");
    else
        bytes.replace("CH 2,AD 2", "CH 2,AD 9");
    c.change(bytes);
    writeBytes(path(c.file), bytes);
    QByteArray stName = folderBytes(folder()).value("STNAME.CSV");
    replaceLine(stName, 2, "KEYS L");
    writeBytes(path("STNAME.CSV"), stName);

    // Set before the snapshot, so that the expected map holds the addresses of the frame that
    // imports, which may differ from the one that exported.
    setFrame(!c.importOn32);
    QMap<CsvAddress, int> expected = csvSnapshot(*api());
    expectName(expected, 48, "KEYS L");
    // For a refused file the map keeps only the STNAME.CSV change, so one value taken from the
    // refused file fails the comparison.
    if (c.imported) {
        if (names)
            expectName(expected, 1, "SECOND");
        else
            expected[{ 138, 0, 1 }] = 9;
        // Runs last so that a case can overrule the shared expectation.
        c.imported(expected);
    }
    const QMap<QString, QByteArray> bytesBefore = folderBytes(folder());
    const TTransferReport report = importFiles(*api(), folder());
    EXPECT_EQ(csvDifferences(csvSnapshot(*api()), expected), QStringList());
    // An import only reads: the folder must hold the same files with the same bytes afterwards.
    EXPECT_EQ(folderBytes(folder()), bytesBefore);
    EXPECT_TRUE(report.done.contains("STNAME.CSV"));
    EXPECT_EQ(report.done.contains(c.file), c.imported != nullptr);
    const QString text = reportText(report, false, folder());
    if (!c.imported) {
        EXPECT_TRUE(text.contains(QStringLiteral("Refused: %1, %2").arg(c.file, c.reason)))
            << text.toStdString();
    }
    EXPECT_FALSE(text.contains("were read")) << text.toStdString();
}

// Sets channel 1's input patch to value (CH 1 is AD 1 before).
std::function<void(QMap<CsvAddress, int>&)> channel1Source(int value)
{
    // The value is captured by copy because the function is stored in the test parameters and runs
    // long after this call has returned.
    return [value](QMap<CsvAddress, int>& m) { m[{ 138, 0, 0 }] = value; };
}
// Not null, so the file counts as accepted; see the imported member above.
const auto kNothingElse = [](QMap<CsvAddress, int>&) {};

INSTANTIATE_TEST_SUITE_P(Files, PatchCsvFiles,
    ::testing::Values(CsvFileCase { "WrongHeader", "INPATCH.CSV",
                          [](QByteArray& b) { b.replace("IN PATCH", "IN PATCHES"); }, nullptr,
                          "line 1: expected \"IN PATCH,SOURCE\"" },
        CsvFileCase { "HeaderWithMoreFields", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("IN PATCH,SOURCE", "IN PATCH,SOURCE,,"); }, nullptr,
            "line 1: expected the line to end after \"IN PATCH,SOURCE\"" },
        CsvFileCase { "ForeignHeader", "INPATCH.CSV", [](QByteArray& b) { b.replace(0, 2, "OUT"); },
            nullptr, "line 1: expected \"IN PATCH,SOURCE\"" },
        CsvFileCase { "FirstRowNamesChannel2", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("CH 1,AD 1", "CH 2,AD 1"); }, nullptr,
            "line 2: expected \"CH 1,\"" },
        CsvFileCase { "ThreeLetterSource", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("CH 1,AD 1", "CH 1,ABC"); }, kNothingElse, "" },
        CsvFileCase { "SourceWithMoreText", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("CH 1,AD 1", "CH 1,AD 5 and a remark"); },
            channel1Source(5), "" },
        CsvFileCase { "CarriageReturnsOnly", "INPATCH.CSV",
            [](QByteArray& b) {
                // Lone carriage returns must end lines too. The edit to CH 1 proves that the rows
                // were read and not just accepted.
                b.replace("\r\n", "\r");
                b.replace("CH 1,AD 1", "CH 1,AD 3");
            },
            channel1Source(3), "" },
        CsvFileCase { "LineFeedsOnly", "INPATCH.CSV",
            [](QByteArray& b) {
                b.replace("\r\n", "\n");
                b.replace("CH 1,AD 1", "CH 1,AD 4");
            },
            channel1Source(4), "" },
        CsvFileCase { "ByteOrderMark", "INPATCH.CSV",
            [](QByteArray& b) {
                // The three bytes of the mark come before the header, which must still be
                // recognised.
                b.prepend("\xEF\xBB\xBF");
                b.replace("CH 1,AD 1", "CH 1,AD 6");
            },
            channel1Source(6), "" },
        CsvFileCase { "QuotedFields", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("CH 1,AD 1", "\"CH 1\",\"AD 1\""); }, nullptr,
            "line 2: a quoted field (the files are read without quotes)" },
        CsvFileCase { "QuotedSource", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("CH 1,AD 1", "CH 1,\"AD 5\""); }, nullptr,
            "line 2: a quoted field (the files are read without quotes)" },
        // As a spreadsheet writes it: the end of the file ends the last row.
        CsvFileCase { "NoLineEndAfterTheLastRow", "INPATCH.CSV",
            [](QByteArray& b) {
                ASSERT_TRUE(b.endsWith("IC48,NONE\r\n"));
                // Takes off "NONE" and CR LF, leaving "IC48," for the new source. The next two
                // cases take off 8 bytes, which leaves "IC4", and 11 bytes, which removes the
                // whole row, and expect a different reason for each.
                b.chop(6);
                b += "S312";
            },
            [](QMap<CsvAddress, int>& m) {
                // S312 is 57 + 2 * 16 + 11 = 100, and IC48 is channel 47 of element 139.
                m[{ 139, 0, 47 }] = 100;
            },
            "" },
        CsvFileCase { "EndsInsideTheLastRow", "INPATCH.CSV", [](QByteArray& b) { b.chop(8); },
            nullptr, "line 105: the file ends inside the line; expected \"IC48,\"" },
        CsvFileCase { "EndsBeforeTheLastRow", "INPATCH.CSV", [](QByteArray& b) { b.chop(11); },
            nullptr, "line 105: the file ends before this line; expected \"IC48,\"" },
        CsvFileCase { "Empty", "INPATCH.CSV", [](QByteArray& b) { b.clear(); }, nullptr,
            "the file is empty" },
        CsvFileCase { "OnlyAByteOrderMark", "INNAME.CSV",
            [](QByteArray& b) { b = "\xEF\xBB\xBF"; }, nullptr, "the file is empty" },
        CsvFileCase { "LongerThanItsBuffer", "INPATCH.CSV",
            [](QByteArray& b) { b.replace(",NONE\r\n", ",NONE and a long remark\r\n"); }, nullptr,
            "the file is longer than the 2503 bytes it may hold" },
        CsvFileCase { "OneByteLongerThanItsBuffer", "INNAME.CSV",
            [](QByteArray& b) {
                // The export for 48 channels already fills the limit exactly, so the single byte
                // added next is the one too many.
                ASSERT_EQ(b.size(), 489);
                b += "\n";
            },
            nullptr, "the file is longer than the 489 bytes it may hold" },
        CsvFileCase { "LongSourceFieldInTheLastRow", "INPATCH.CSV",
            [](QByteArray& b) {
                b.chop(2);
                // "NONE" and 28 more characters make 32, the shortest field that is refused. The
                // file grows only from 1161 to 1189 bytes, well under its limit, so the field
                // check is what answers.
                b += QByteArray(28, 'x') + "\r\n";
            },
            nullptr, "line 105: a field of 32 characters or more" },
        CsvFileCase { "BinaryJunk", "INPATCH.CSV",
            [](QByteArray& b) {
                b = QByteArray(300, '\0');
                // A fixed pattern, so each run sees the same bytes. As 37 is odd, the first 256
                // bytes take every value once, zero and line ends among them.
                for (int i = 0; i < b.size(); ++i)
                    b[i] = char(i * 37 + 11);
            },
            nullptr, "line 1: expected \"IN PATCH,SOURCE\"" },
        CsvFileCase { "QuotedName", "INNAME.CSV",
            [](QByteArray& b) { replaceLine(b, 2, "\"Kick2\""); }, nullptr,
            "line 2: a quoted field (the files are read without quotes)" },
        CsvFileCase { "NameWithAComma", "INNAME.CSV",
            [](QByteArray& b) { replaceLine(b, 2, "Kick,2"); }, nullptr,
            "line 2: a name with a quote or a comma (a name row is one field)" },
        // Within the file's size: the name is refused where it stands.
        CsvFileCase { "LongNamesOnLines2And3", "INNAME.CSV",
            [](QByteArray& b) {
                replaceLine(b, 2, "Kick drum in");
                replaceLine(b, 3, "Snare top mic");
                // Emptying two rows saves 16 bytes against the 9 the long names add: 489 becomes
                // 482. The file stays within its limit and the refusal has to come from the name
                // itself.
                replaceLine(b, 4, "");
                replaceLine(b, 5, "");
            },
            nullptr, "line 2: a name of more than 8 characters" },
        CsvFileCase { "ByteOrderMarkAndFullLength", "INNAME.CSV",
            [](QByteArray& b) {
                ASSERT_EQ(b.size(), 489);
                replaceLine(b, 49, "LAST ONE");
                // The file is now 492 bytes long and still accepted: the mark does not count
                // towards the 489 bytes.
                b.prepend("\xEF\xBB\xBF");
            },
            [](QMap<CsvAddress, int>& m) { expectName(m, 47, "LAST ONE"); }, "" },
        CsvFileCase { "NoLineEndAfterTheLastName", "INNAME.CSV",
            [](QByteArray& b) {
                replaceLine(b, 49, "LAST");
                // Drops the last CR LF, so the end of the file has to end the name, which is then
                // padded to eight characters.
                b.chop(2);
            },
            [](QMap<CsvAddress, int>& m) { expectName(m, 47, "LAST"); }, "" },
        CsvFileCase { "EndsAfterTenNames", "INNAME.CSV",
            [](QByteArray& b) { b.truncate(9 + 10 * 10); }, nullptr,
            "line 12: the file ends before this line; expected a name for each of the 48 "
            "channels" },
        // The 32-channel frame: its own files, and rows for what it lacks.
        CsvFileCase { "On32", "INPATCH.CSV", [](QByteArray&) {}, kNothingElse, "", true, true },
        CsvFileCase { "NamesOn32", "INNAME.CSV", [](QByteArray&) {}, kNothingElse, "", true,
            true },
        CsvFileCase { "NamesOn32WithEmptyLinesAfter", "INNAME.CSV",
            [](QByteArray& b) { b += "\r\n\r\n"; }, kNothingElse, "", true, true },
        CsvFileCase { "ANameOnCH40On32", "INNAME.CSV",
            [](QByteArray& b) { b += QByteArray("\r\n").repeated(7) + "GUITAR\r\n"; }, nullptr,
            "line 41: a name for CH40, a channel the 32-channel frame lacks", true, true },
        CsvFileCase { "A48ChannelFileOn32", "INPATCH.CSV", [](QByteArray&) {}, nullptr,
            "line 34: \"CH33\" is a channel the 32-channel frame lacks", false, true },
        CsvFileCase { "A48ChannelNameFileOn32", "INNAME.CSV", [](QByteArray&) {}, nullptr,
            "line 34: a name for CH33, a channel the 32-channel frame lacks", false, true },
        CsvFileCase { "A32ChannelFileOn48", "INPATCH.CSV", [](QByteArray&) {}, nullptr,
            "line 34: expected \"CH33,\"", true, false },
        CsvFileCase { "AnInputSourceThe32ChannelFrameLacks", "INPATCH.CSV",
            [](QByteArray& b) { b.replace("CH 1,AD 1", "CH 1,AD33"); }, nullptr,
            "line 2: \"AD33\" is a source the 32-channel frame lacks", true, true },
        CsvFileCase { "ADirectOutThe32ChannelFrameLacks", "OUTPATCH.CSV",
            [](QByteArray& b) { b.replace("OM 1,NONE", "OM 1,DR40"); }, nullptr,
            "line 2: \"DR40\" is a source the 32-channel frame lacks", true, true },
        CsvFileCase { "AnInsertOutThe32ChannelFrameLacks", "OUTPATCH.CSV",
            [](QByteArray& b) { b.replace("S1 1,NONE", "S1 1,IC33"); }, nullptr,
            "line 18: \"IC33\" is a source the 32-channel frame lacks", true, true },
        CsvFileCase { "TheSameSourcesOn48", "OUTPATCH.CSV",
            [](QByteArray& b) {
                // Both sources are refused in the cases above on the 32-channel frame; here the
                // same text must be accepted.
                b.replace("OM 1,NONE", "OM 1,DR40");
                b.replace("S1 1,NONE", "S1 1,IC33");
            },
            [](QMap<CsvAddress, int>& m) {
                // The test has put 9 here for each accepted file other than INNAME.CSV, but an
                // output patch file has no CH 2 row to edit, so the exported 2 is put back.
                m[{ 138, 0, 1 }] = 2; // the file changes no input patch
                // DR40 is 31 + 39 = 70, and on the next line IC33 is 79 + 32 = 111.
                m[{ 149, 0, 0 }] = 70;
                m[{ 150, 0, 0 }] = 111;
            },
            "" }),
    [](const auto& info) { return std::string(info.param.what); });

// A folder in place of a file, and a name that is not plain text: reported, nothing changed.
TEST_F(PatchCsvTest, AFolderOrABadNameRefusesItsFileOnly)
{
    clearAll();
    ASSERT_TRUE(exportAnswering({}).failed.isEmpty());
    ASSERT_TRUE(QFile::remove(path("INPATCH.CSV")));
    // A folder under the expected name is found by the import like a file but cannot be read as
    // one.
    ASSERT_TRUE(QDir(folder()).mkdir("INPATCH.CSV"));
    QByteArray inName = folderBytes(folder()).value("INNAME.CSV");
    // Offset 9 is the first name, right after the header and its line end. The two-byte letter
    // makes the new name eight bytes as well, so the file keeps its size and only the character
    // check can refuse it.
    inName.replace(9, 8, "J\xC3\xBCRGEN ");
    writeBytes(path("INNAME.CSV"), inName);
    QByteArray stName = folderBytes(folder()).value("STNAME.CSV");
    stName.replace(9, 8, "KEYS L  ");
    writeBytes(path("STNAME.CSV"), stName);
    const QMap<CsvAddress, int> before = csvSnapshot(*api());

    const TTransferReport report = importFiles(*api(), folder());
    const QString text = reportText(report, false, folder());
    EXPECT_TRUE(text.contains("Refused: INPATCH.CSV: a folder, not a file")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("Refused: INNAME.CSV, line 2: expected a name of plain ASCII characters"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Imported: STNAME.CSV, FXNAME.CSV, OUTPATCH.CSV"))
        << text.toStdString();
    QMap<CsvAddress, int> expected = before;
    // Written out by hand as two words, so the byte order is checked here without the packing in
    // expectName.
    expected[{ 147, 0, 48 }] = 0x4B455953; // "KEYS"
    expected[{ 147, 1, 48 }] = 0x204C2020; // " L  "
    EXPECT_EQ(csvDifferences(csvSnapshot(*api()), expected), QStringList());

    // Export over the folder: that file is not written, the others are.
    const TTransferReport out = exportAnswering({ kYesToAll });
    // "Yes to all" covers the folder's name too, yet the failure must not stop OUTPATCH.CSV, which
    // comes after it.
    EXPECT_EQ(out.done, (QStringList { "INNAME.CSV", "STNAME.CSV", "FXNAME.CSV", "OUTPATCH.CSV" }));
    ASSERT_EQ(out.failed.size(), 1);
    EXPECT_TRUE(out.failed[0].startsWith("INPATCH.CSV: "));
    // The folder must be left standing, not removed to make room for the file.
    EXPECT_TRUE(QFileInfo(path("INPATCH.CSV")).isDir());
}

// An import meets a name that is no file in place of INPATCH.CSV (a link to /dev/zero, a pipe
// without a writer, a folder, a file that cannot be read): that file is refused at once and
// said why, the other four are imported.
class PatchCsvSpecialFiles : public PatchCsvTest,
                             public ::testing::WithParamInterface<SpecialFileCase> { };

TEST_P(PatchCsvSpecialFiles, RefuseTheirFileOnly)
{
    ASSERT_TRUE(exportAnswering({}).failed.isEmpty());
    ASSERT_TRUE(QFile::remove(path("INPATCH.CSV")));
    ASSERT_TRUE(makeSpecialFile(GetParam().kind, path("INPATCH.CSV")));
    // The files were just exported from this model, so importing the four good ones changes no
    // value and the snapshot must stay equal.
    const QMap<CsvAddress, int> before = csvSnapshot(*api());
    TTransferReport report;
    // The time limit is part of the test: opening a pipe that has no writer can block, and reading
    // /dev/zero never reaches an end.
    returnsWithin(
        "an import of a special file", 20000, [&] { report = importFiles(*api(), folder()); });
    EXPECT_EQ(
        report.done, (QStringList { "INNAME.CSV", "STNAME.CSV", "FXNAME.CSV", "OUTPATCH.CSV" }));
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_TRUE(report.failed[0].startsWith("INPATCH.CSV: ")) << report.failed[0].toStdString();
    // Longer than the bare prefix means that some reason follows; its wording depends on the kind
    // and is not fixed here.
    EXPECT_GT(report.failed[0].size(), QStringLiteral("INPATCH.CSV: ").size()) << "the reason";
    EXPECT_EQ(csvDifferences(csvSnapshot(*api()), before), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PatchCsvSpecialFiles, ::testing::ValuesIn(kSpecialFiles), specialFileName);

// Missing files are named; header-only name files (as earlier exports wrote them) name nothing.
TEST_F(PatchCsvTest, MissingAndHeaderOnlyFiles)
{
    // A header without rows is accepted for a name file: it is reported as done and the names in
    // the model stay as they were.
    writeBytes(path("FXNAME.CSV"), "FX,NAME\r\n");
    const QMap<CsvAddress, int> before = csvSnapshot(*api());
    const TTransferReport report = importFiles(*api(), folder());
    EXPECT_EQ(report.done, QStringList { "FXNAME.CSV" });
    // A missing file is neither done nor failed; it goes into a list of its own, in the order of
    // kFiles.
    EXPECT_EQ(report.skipped,
        (QStringList { "INNAME.CSV", "STNAME.CSV", "INPATCH.CSV", "OUTPATCH.CSV" }));
    EXPECT_EQ(csvDifferences(csvSnapshot(*api()), before), QStringList());
    EXPECT_TRUE(reportText(report, false, folder())
                    .contains("Not found: INNAME.CSV, STNAME.CSV, INPATCH.CSV, OUTPATCH.CSV"));
}

// A write cut short (the file size limit) or refused by the folder is reported; the old file
// keeps its bytes.
TEST_F(PatchCsvTest, AFailedWriteKeepsTheOldFile)
{
    fillWithOldFiles();
    const QMap<QString, QByteArray> before = folderBytes(folder());
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the export can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since raising a lowered hard limit again needs privileges.
    // The two short name files take 9 + 8 * 10 = 89 bytes each.
    small.rlim_cur = 200; // the name files of 89 bytes fit, the others do not
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TTransferReport report = exportAnswering({ kYesToAll });
    // Limit and handler are put back before the first check, so the test program's own output is
    // not held to 200 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(report.done, (QStringList { "STNAME.CSV", "FXNAME.CSV" }));
    ASSERT_EQ(report.failed.size(), 3);
    const QMap<QString, QByteArray> after = folderBytes(folder());
    // The three larger files must keep their old bytes: a cut-off write may not leave a partial
    // file under the real name.
    for (const char* name : { "INNAME.CSV", "INPATCH.CSV", "OUTPATCH.CSV" })
        EXPECT_EQ(after.value(name), before.value(name)) << name;
    EXPECT_EQ(after.keys(), before.keys()) << "no temporary file is left";
    EXPECT_TRUE(reportText(report, true, folder()).contains("Not written: INNAME.CSV: "));

    // Root is not held back by permission bits, so the locked folder could not make a write fail
    // there.
    if (geteuid() != 0) {
        // The folder can still be listed and entered but takes no new entries. Even the name files
        // that fitted before must now fail.
        QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const TTransferReport locked = exportAnswering({ kYesToAll });
        // Write permission comes back before the checks, so the temporary folder can be removed at
        // the end of the test.
        QFile::setPermissions(
            folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(locked.done.isEmpty());
        EXPECT_EQ(locked.failed.size(), 5);
    }
}

} // namespace
