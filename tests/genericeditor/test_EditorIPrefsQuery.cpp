// The preferences: defaults by id, the console link's port ids, the settings and the document
// form of both scopes.
#include "EditorIPrefsQuery.h"

#include "ChildProcess.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

const QUuid kPortA("{0b8f2d6e-3c41-4a57-9e10-5d2f7c8a9b01}");
const QUuid kPortB("{1c9a3e7f-4d52-4b68-8f21-6e3a8d9bac02}");

// One row of the defaults table: the id asked for, and the answer a preferences object with
// nothing set must give.
struct DefaultCase {
    int id;
    QVariant expected; // invalid: no default
};

// gtest prints a failing parameter through this overload, so a failure names the id.
void PrintTo(const DefaultCase& c, std::ostream* os)
{
    *os << "id " << c.id;
}

class FreshDefaults : public ::testing::TestWithParam<DefaultCase> { };

// Each row gets an object with no host, no settings read and nothing set, so value() can answer
// only from its defaults.
TEST_P(FreshDefaults, AnswerTheTableOrNothing)
{
    EditorIPrefsQuery prefs(nullptr);
    const QVariant value = prefs.value(GetParam().id);
    EXPECT_EQ(value, GetParam().expected);
    // Equality of two QVariants also holds across numeric types, so int 1 equals double 1.0. The
    // type id is compared as well, to catch a default of the right number in the wrong type.
    if (GetParam().expected.isValid()) {
        EXPECT_EQ(value.typeId(), GetParam().expected.typeId());
    }
}

// Ids 8 and 9 default to the text of the null UUID, a valid string, while 11, 12, 18 and the
// negative id answer an invalid QVariant. Callers can therefore tell "no port chosen" from "no
// such default".
INSTANTIATE_TEST_SUITE_P(EditorIPrefsQuery, FreshDefaults,
    ::testing::Values(DefaultCase { 0, 0 }, DefaultCase { 1, 1 }, DefaultCase { 2, 1 },
        DefaultCase { 5, 0 }, DefaultCase { 7, 0 }, DefaultCase { 10, 1 }, DefaultCase { 13, 1 },
        DefaultCase { 17, 0 }, DefaultCase { 22, 1 }, DefaultCase { 512, 0 },
        DefaultCase { 514, 1 }, DefaultCase { 8, QUuid().toString() },
        DefaultCase { 9, QUuid().toString() }, DefaultCase { 11, QVariant() },
        DefaultCase { 12, QVariant() }, DefaultCase { 18, QVariant() },
        DefaultCase { -1, QVariant() }));

// The document form of one scope, in the stream's default version. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
QByteArray written(EditorIPrefsQuery& prefs, int scope)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    EXPECT_EQ(prefs.writeTo(out, scope), S_OK);
    return bytes;
}

// The counterpart of written(), with the same default stream version. It also requires S_OK for
// short and damaged input, so callers judge the result by the values left in prefs.
void readBack(EditorIPrefsQuery& prefs, const QByteArray& bytes, int scope)
{
    QDataStream in(bytes);
    EXPECT_EQ(prefs.readFrom(in, scope), S_OK);
}

// A document's preference map written by hand, as another writer would.
QByteArray documentMap(const QMap<int, QVariant>& map)
{
    // The layout is a 32-bit count, then for each entry a 32-bit key and the QVariant in Qt's own
    // form. QMap iterates by ascending key, so { 514, 5 } is written as 5, then 514.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out << qint32(it.key()) << it.value();
    return bytes;
}

class Preferences : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, and the counter shared by all of them moves on
    // each time. The tests of one run thus use prefs-1.ini, prefs-2.ini and so on, and none sees
    // another's settings.
    Preferences()
        : m_settings(zt4r::test::tempRoot() + QStringLiteral("/prefs-%1.ini").arg(++s_file),
            QSettings::IniFormat)
    {
    }
    static inline int s_file = 0;
    QSettings m_settings;
};

} // namespace

TEST(EditorIPrefsQuery, PortIdsReadThePortPreferences)
{
    EditorIPrefsQuery prefs(nullptr);
    EXPECT_TRUE(prefs.portId(false).isNull());
    EXPECT_TRUE(prefs.portId(true).isNull());
    prefs.setValue(kPrefConsoleInputPort, kPortA.toString());
    prefs.setValue(kPrefConsoleOutputPort, kPortB.toString());
    EXPECT_EQ(prefs.portId(false), kPortA);
    EXPECT_EQ(prefs.portId(true), kPortB);
    // Text that does not parse gives the null id. The earlier kPortB is not kept, because portId()
    // reads the preference as it stands now.
    prefs.setValue(kPrefConsoleOutputPort, QStringLiteral("not an id"));
    EXPECT_TRUE(prefs.portId(true).isNull());
}

TEST(EditorIPrefsQuery, TheSecondSetIsApart)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setValue(5, 1);
    // selectSet() changes which set value() and setValue() work on. Id 5 is 1 in the first set and
    // 7 in the second, and going back must show the 1 again.
    EXPECT_EQ(prefs.selectSet(true), S_OK);
    EXPECT_EQ(prefs.value(5), QVariant(0)); // the default again
    prefs.setValue(5, 7);
    prefs.selectSet(false);
    EXPECT_EQ(prefs.value(5), QVariant(1));
}

TEST(EditorIPrefsQuery, HostServiceNeedsAnOutPointerAndAHost)
{
    EditorIPrefsQuery prefs(nullptr);
    void* out = nullptr;
    // Both failures are E_FAIL: first for the missing out pointer, then for the missing host,
    // where the pointer must also stay null.
    EXPECT_EQ(prefs.hostService(nullptr), E_FAIL);
    EXPECT_EQ(prefs.hostService(&out), E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Preferences, ReadSettingsTakesWhatIsStoredAndKeepsTheRest)
{
    // QSettings drops a leading slash from a key, so these are the same entries as the
    // "preferences/enum..." form read elsewhere in this file.
    m_settings.setValue(QStringLiteral("/preferences/enum5"), 1);
    m_settings.setValue(QStringLiteral("/preferences/enum13"), QStringLiteral("no number"));
    m_settings.setValue(QStringLiteral("/preferences/enum8"), kPortA.toString());
    EditorIPrefsQuery prefs(nullptr);
    EXPECT_EQ(prefs.readSettings(m_settings), S_OK);
    EXPECT_EQ(prefs.value(5), QVariant(1));
    EXPECT_EQ(prefs.value(13), QVariant(1)); // unreadable: the current value stays
    // Ids 0 and the output port have no entry in the file, so they show their defaults after the
    // read.
    EXPECT_EQ(prefs.value(0), QVariant(0));
    EXPECT_EQ(prefs.portId(false), kPortA);
    EXPECT_TRUE(prefs.portId(true).isNull());
}

TEST_F(Preferences, SetSavedAndReadBackThroughTheSettings)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setValue(0, 3);
    prefs.setValue(7, 1);
    // The top bit is set, so as an int this is -1985229329. The settings must give back the same
    // negative number and not clamp or refuse it.
    prefs.setValue(513, int(0x89ABCDEF));
    prefs.setValue(kPrefConsoleInputPort, kPortA.toString());
    prefs.setValue(kPrefConsoleOutputPort, kPortB.toString());
    prefs.setValue(11, QStringLiteral("eleven"));
    EXPECT_EQ(prefs.writeSettings(m_settings), S_OK);
    // Writes the pending values out now, before a second QSettings object is opened on the same
    // file.
    m_settings.sync();
    EXPECT_EQ(m_settings.value(QStringLiteral("preferences/enum513")).toInt(), int(0x89ABCDEF));

    QSettings again(m_settings.fileName(), QSettings::IniFormat);
    EditorIPrefsQuery readBack(nullptr);
    readBack.readSettings(again);
    // Ids 1, 13 and 514 were never set and must come back as their defaults. Comparing through
    // toInt() checks the numbers alone, whatever type the settings hand back.
    for (int id : { 0, 1, 7, 13, 513, 514 })
        EXPECT_EQ(readBack.value(id).toInt(), prefs.value(id).toInt()) << "id " << id;
    EXPECT_EQ(readBack.portId(false), kPortA);
    EXPECT_EQ(readBack.portId(true), kPortB);
    EXPECT_EQ(readBack.value(11).toString(), QStringLiteral("eleven"));
    // Id 12 was never set. The check accepts an invalid value as well as an empty string, since
    // both read as empty text.
    EXPECT_TRUE(readBack.value(12).toString().isEmpty());
}

TEST_F(Preferences, AnEditorFileCarriesOnlyTheConsoleFrame)
{
    EditorIPrefsQuery prefs(nullptr);
    // No entry yet: defaults are never written.
    EXPECT_EQ(written(prefs, 0), QByteArray(4, '\0'));
    // Reading settings that hold nothing still leaves an entry for the console frame, with its
    // default of 1. From then on scope 0 writes it, where before it wrote only the four zero bytes
    // of an empty map's count.
    prefs.readSettings(m_settings);
    const QByteArray one = written(prefs, 0);
    QDataStream in(one);
    // Read back with Qt's own map operator, so the check does not depend on readFrom() making the
    // same mistake as writeTo().
    QMap<int, QVariant> map;
    in >> map;
    EXPECT_EQ(map, (QMap<int, QVariant> { { 514, 1 } }));
}

TEST_F(Preferences, TheHostStreamCarriesThePortsAndBackAgain)
{
    EditorIPrefsQuery prefs(nullptr);
    // 0 differs from the default of 1, so the checks on 514 below cannot pass merely because
    // nothing was read.
    prefs.setValue(514, 0);
    prefs.setValue(kPrefConsoleInputPort, kPortA.toString());
    prefs.setValue(kPrefConsoleOutputPort, kPortB.toString());
    prefs.setValue(12, QStringLiteral("twelve"));
    prefs.setValue(5, 1); // not a document preference
    const QByteArray bytes = written(prefs, 1);

    EditorIPrefsQuery session(nullptr);
    readBack(session, bytes, 1);
    EXPECT_EQ(session.value(514), QVariant(0));
    EXPECT_EQ(session.portId(false), kPortA);
    EXPECT_EQ(session.portId(true), kPortB);
    EXPECT_EQ(session.value(12).toString(), QStringLiteral("twelve"));
    // Id 11 belongs to this scope but was never set, so it is not in the stream and stays without
    // a value. Id 5 was set but is not carried, so the new session shows its default.
    EXPECT_FALSE(session.value(11).isValid());
    EXPECT_EQ(session.value(5), QVariant(0));

    // The same stream read as an editor file takes only the frame.
    EditorIPrefsQuery file(nullptr);
    // The scope given to readFrom() filters too: the port entries are in these bytes, yet scope 0
    // passes over them.
    readBack(file, bytes, 0);
    EXPECT_EQ(file.value(514), QVariant(0));
    EXPECT_TRUE(file.portId(false).isNull());
}

TEST_F(Preferences, TheDocumentFormIsThatOfQtsOwnMapInEveryVersion)
{
    // Files written before the codec carried the map through Qt's own operators.
    const QMap<int, QVariant> map { { 514, 0 }, { kPrefConsoleInputPort, kPortA.toString() },
        { 11, QStringLiteral("eleven") } };
    // The versions encode a QVariant differently, for example with or without a byte between type
    // and value, so the codec has to follow the version set on the stream.
    for (QDataStream::Version version :
        { QDataStream::Qt_3_3, QDataStream::Qt_5_0, QDataStream::Qt_6_4 }) {
        SCOPED_TRACE(int(version));
        QByteArray qts;
        {
            QDataStream out(&qts, QIODevice::WriteOnly);
            out.setVersion(version);
            out << map;
        }
        EditorIPrefsQuery prefs(nullptr);
        QDataStream in(qts);
        in.setVersion(version);
        EXPECT_EQ(prefs.readFrom(in, 1), S_OK);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        // The read must stop exactly at the end of the map, or whatever follows it in a document
        // would be read from the wrong place.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(prefs.value(514), QVariant(0));
        EXPECT_EQ(prefs.portId(false), kPortA);
        EXPECT_EQ(prefs.value(11).toString(), QStringLiteral("eleven"));

        QByteArray ours;
        QDataStream out(&ours, QIODevice::WriteOnly);
        out.setVersion(version);
        // prefs now holds just the three entries it read, so writing them must give the same
        // bytes, entry order included. Hex makes a difference readable in the failure text.
        EXPECT_EQ(prefs.writeTo(out, 1), S_OK);
        EXPECT_EQ(ours.toHex(), qts.toHex());
    }
}

TEST_F(Preferences, ADocumentWithoutAnIdLeavesItsValue)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setValue(kPrefConsoleInputPort, kPortA.toString());
    // The map lacks the input port, so the value set before stays. It does hold id 5, which is not
    // a document preference, so that entry is ignored.
    readBack(prefs, documentMap({ { 514, 0 }, { 5, 1 } }), 1);
    EXPECT_EQ(prefs.value(514), QVariant(0));
    EXPECT_EQ(prefs.portId(false), kPortA);
    EXPECT_EQ(prefs.value(5), QVariant(0));
}

TEST_F(Preferences, ShortOrDamagedMapsChangeOnlyWhatWasRead)
{
    // A count that promises more entries than follow, then the end of the stream.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The count claims 4294967295 entries and one follows. That entry is applied before the
        // stream runs out, and the call still answers S_OK.
        out << quint32(0xFFFFFFFF) << qint32(514) << QVariant(0);
    }
    EditorIPrefsQuery prefs(nullptr);
    readBack(prefs, bytes, 1);
    EXPECT_EQ(prefs.value(514), QVariant(0));

    // An empty stream, half a count, and one entry for id 514 (0x202) that breaks off after its
    // type word. The lengths are given because the data contains zero bytes, at which a plain C
    // string would end.
    for (const QByteArray& damaged : { QByteArray(), QByteArray("\x00\x00", 2),
             QByteArray("\x00\x00\x00\x01\x00\x00\x02\x02\xFF\xFF\xFF\xFF", 12) }) {
        EditorIPrefsQuery other(nullptr);
        readBack(other, damaged, 1);
        EXPECT_EQ(other.value(514), QVariant(1));
        EXPECT_TRUE(other.portId(false).isNull());
    }
}

namespace {

// A document's preference map of one entry, the console frame, whose value's bytes follow.
QByteArray frameEntry(const QByteArray& valueBytes)
{
    // The count 1, then the key 0x202, which is 514.
    return QByteArray::fromHex("0000000100000202") + valueBytes;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the suite.
struct ClaimCase {
    const char* name;
    QByteArray bytes;
    QDataStream::Version version;
};

class OversizedClaims : public ::testing::TestWithParam<ClaimCase> { };

// Peak memory of one readFrom in a child of this process.
zt4r::test::ChildOutcome peakOfRead(const QByteArray& bytes, QDataStream::Version version)
{
    // A peak only rises during a process's life, so each read is measured in a child of its own.
    // The exit code tells whether the read succeeded but is not checked here, as both valid and
    // refused reads come through.
    const auto child = zt4r::test::runInChild([&] {
        EditorIPrefsQuery prefs(nullptr);
        prefs.setValue(514, 0);
        QDataStream in(bytes);
        in.setVersion(version);
        prefs.readFrom(in, 0);
        return in.status() == QDataStream::Ok ? 0 : 1;
    });
    EXPECT_TRUE(child.exited);
    return child;
}

TEST_P(OversizedClaims, AreRefusedWithinTheMemoryOfAValidRead)
{
    // The yardstick is a well-formed document of the same stream version, holding the same single
    // entry.
    QByteArray valid;
    {
        EditorIPrefsQuery prefs(nullptr);
        prefs.setValue(514, 0);
        QDataStream out(&valid, QIODevice::WriteOnly);
        out.setVersion(GetParam().version);
        ASSERT_EQ(prefs.writeTo(out, 0), S_OK);
    }
    const zt4r::test::ChildOutcome validRead = peakOfRead(valid, GetParam().version);

    EditorIPrefsQuery prefs(nullptr);
    // Set to 0, not the default of 1, so that a refused read that reset the value would show.
    prefs.setValue(514, 0);
    QDataStream in(GetParam().bytes);
    in.setVersion(GetParam().version);
    prefs.readFrom(in, 0);
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(prefs.value(514), QVariant(0));
    // Resident and reserved memory alike: a claim reserved but never touched counts too.
    const zt4r::test::ChildOutcome refusedRead = peakOfRead(GetParam().bytes, GetParam().version);
    RecordProperty("validPeakKiB", int(validRead.peakKiB));
    RecordProperty("refusedPeakKiB", int(refusedRead.peakKiB));
    RecordProperty("validPeakVirtualKiB", int(validRead.peakVirtualKiB));
    RecordProperty("refusedPeakVirtualKiB", int(refusedRead.peakVirtualKiB));
    // The margin is 64 MiB. It allows for noise between two processes, yet stays below the
    // smallest claim in the table, the 128 MB list.
    EXPECT_LT(refusedRead.peakKiB, validRead.peakKiB + 64 * 1024)
        << "KiB resident; a valid read peaks at " << validRead.peakKiB;
    EXPECT_LT(refusedRead.peakVirtualKiB, validRead.peakVirtualKiB + 64 * 1024)
        << "KiB reserved; a valid read peaks at " << validRead.peakVirtualKiB;
}

// Each case is the 8 bytes of frameEntry(), then a type word and a length that the data does not
// back. In String200MB the length 0bebc200 is 200000000 bytes, and four follow.
INSTANTIATE_TEST_SUITE_P(EditorIPrefsQuery, OversizedClaims,
    ::testing::Values(
        // A string list claiming 2^31 strings, in 17 bytes.
        ClaimCase { "StringList", frameEntry(QByteArray::fromHex("000000047fffffff00")),
            QDataStream::Qt_3_3 },
        // A list claiming 2^32 variants, in 22 bytes.
        ClaimCase { "List", frameEntry(QByteArray::fromHex("00000002ffffffff000000100000")),
            QDataStream::Qt_3_3 },
        // A string of 200 MB of which 4 bytes are there.
        ClaimCase { "String200MB", frameEntry(QByteArray::fromHex("000000030bebc20000410042")),
            QDataStream::Qt_3_3 },
        // A list claiming 4 Mi variants: a reservation that succeeds, 128 MB never touched.
        ClaimCase { "List4Mi", frameEntry(QByteArray::fromHex("0000000200400000000000100000")),
            QDataStream::Qt_3_3 },
        // Qt's own form of the same claims.
        ClaimCase { "Qt6StringList", frameEntry(QByteArray::fromHex("0000000b007fffffff00")),
            QDataStream::Qt_6_4 },
        ClaimCase { "Qt6List", frameEntry(QByteArray::fromHex("0000000900ffffffff0000000200")),
            QDataStream::Qt_6_4 },
        ClaimCase { "Qt6List4Mi", frameEntry(QByteArray::fromHex("00000009000040000000000200")),
            QDataStream::Qt_6_4 },
        ClaimCase { "Qt6ByteArray200MB", frameEntry(QByteArray::fromHex("0000000c000bebc2000041")),
            QDataStream::Qt_6_4 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
