// Port accessors: port texts and ids, ids remembered in the settings across runs, devices that
// move or vanish.
#include "TMIDITransport.h"
#include "TransportTestSupport.h"
#include "UniIMIDIPortAccessor.h"

#include "win/settingslocation.h"
#include "winmm/MidiBackend.h"
#include "winmm/VirtualMidi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include <memory>

namespace {

// Settings of this test alone, so that the tests also pass run in one process.
QString testApplication()
{
    // Null outside a running test, so this may only be called from a test, its fixture or what
    // they create. A parameterised test has its index in its name, so each parameter gets settings
    // of its own.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("transport-tests-%1-%2").arg(test->test_suite_name(), test->name());
}

// Devices given by name lists; an empty name is a device whose name cannot be read.
class FakeDevices final : public UniIMIDIPortAccessor {
public:
    FakeDevices(QStringList inputs, QStringList outputs)
        : UniIMIDIPortAccessor(kZt4rSettingsOrganization, testApplication())
        , m_inputs(std::move(inputs))
        , m_outputs(std::move(outputs))
    {
    }
    QString systemPortName(int device, bool output) override
    {
        // value() gives an empty string for an index out of range, so such a device looks like a
        // nameless one. Input device 0 of { "Desk" } gives "Desk<[Inp]>"; the position in front,
        // as in "1;Desk<[Inp]>", is not added here.
        QString name = (output ? m_outputs : m_inputs).value(device);
        return name.isEmpty() ? name : name + (output ? "<[Out]>" : "<[Inp]>");
    }
    int numberOfSystemPorts(bool output) override
    {
        return int((output ? m_outputs : m_inputs).size());
    }

private:
    QStringList m_inputs;
    QStringList m_outputs;
};

// An accessor of one run, ended (and its ports remembered) at the end of the scope.
struct AccessorRun {
    AccessorRun(QStringList inputs, QStringList outputs = {})
        : accessor(new FakeDevices(std::move(inputs), std::move(outputs)))
    {
        // Called on the finished object: virtual calls from the base constructor would not reach
        // the overrides of FakeDevices. Before init() the accessor has no ports.
        accessor->init();
    }
    ~AccessorRun() { accessor->Release(); }
    // The id of the input at a position counted from 1, or a null id when there is none. The map
    // goes from id to text, so the texts are searched: "2;Synth<[Inp]>" has 2 before its first
    // semicolon.
    QUuid input(int number) const
    {
        for (auto it = accessor->plugs(false).begin(); it != accessor->plugs(false).end(); ++it)
            if (it.value().section(';', 0, 0).toInt() == number)
                return it.key();
        return QUuid();
    }
    UniIMIDIPortAccessor* accessor;
};

QSettings settings()
{
    // Organization and application must be the ones FakeDevices hands to its base, or the tests
    // would look at other settings than the accessor writes. QSettings cannot be copied; the
    // return works because the object is built in place.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kZt4rSettingsOrganization,
        testApplication());
}

// Each test starts with nothing remembered.
class RememberedPorts : public ::testing::Test {
protected:
    // Needed when a test is repeated in one process: its name, and so its settings, are the same
    // each time.
    void SetUp() override { settings().clear(); }
};
using PortAccessor = RememberedPorts;

TEST_F(RememberedPorts, TheSameDevicesKeepTheirIdsAcrossRuns)
{
    QUuid a, b, out;
    {
        // The inner scope ends this run, and so stores its ids, before the settings are read and
        // the second run starts.
        AccessorRun first({ "Desk", "Desk" }, { "Desk" });
        a = first.input(1);
        b = first.input(2);
        out = first.accessor->plugs(true).firstKey();
        EXPECT_NE(a, b); // the same name in two positions
    }
    // The ids are in the settings file below the redirected directory.
    QString file = settings().fileName();
    EXPECT_TRUE(file.startsWith(qEnvironmentVariable("ZT4R_SETTINGS_DIR"))) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    // The ids are expected in ascending order, not in port order. As they differ from run to run,
    // either port may come first, hence qMin and qMax.
    EXPECT_EQ(settings().value("/preferences/SystemPorts/Input/portIds").toStringList(),
        (QStringList { qMin(a, b).toString(), qMax(a, b).toString() }));

    AccessorRun second({ "Desk", "Desk" }, { "Desk" });
    EXPECT_EQ(second.input(1), a);
    EXPECT_EQ(second.input(2), b);
    EXPECT_EQ(second.accessor->plugs(true).firstKey(), out);
}

TEST_F(RememberedPorts, AMovedDeviceGetsANewIdAndItsOldOneBackWhenItReturns)
{
    QUuid mixer, synth;
    {
        AccessorRun first({ "Mixer", "Synth" });
        mixer = first.input(1);
        synth = first.input(2);
    }
    {
        // The position is part of the remembered text: "1;Synth<[Inp]>" matches neither
        // "1;Mixer<[Inp]>" nor "2;Synth<[Inp]>", so both ports count as new.
        AccessorRun swapped({ "Synth", "Mixer" });
        EXPECT_NE(swapped.input(1), synth);
        EXPECT_NE(swapped.input(2), mixer);
        EXPECT_NE(swapped.input(1), mixer);
    }
    // The old texts stay first; the new ones were appended.
    QStringList names = settings().value("/preferences/SystemPorts/Input/portNames").toStringList();
    // Two old texts and two new ones. Each half is sorted before it is compared, because the order
    // within it is not fixed.
    ASSERT_EQ(names.size(), 4);
    QStringList old = names.mid(0, 2);
    old.sort();
    EXPECT_EQ(old, (QStringList { "1;Mixer<[Inp]>", "2;Synth<[Inp]>" }));
    QStringList added = names.mid(2);
    added.sort();
    EXPECT_EQ(added, (QStringList { "1;Synth<[Inp]>", "2;Mixer<[Inp]>" }));
    // Works only because the swapped run kept the texts that matched no device of its own.
    AccessorRun back({ "Mixer", "Synth" });
    EXPECT_EQ(back.input(1), mixer);
    EXPECT_EQ(back.input(2), synth);
}

TEST_F(RememberedPorts, ARunWithoutNewPortsWritesTheListsBackUnchanged)
{
    {
        // Commas, quotes and a letter outside ASCII would show a list that is split or encoded
        // differently when it is written back.
        AccessorRun first({ "A, with comma", "B \"quoted\"" }, { "Ö out" });
    }
    auto lists = [] {
        QSettings s = settings();
        QStringList all;
        for (const char* key :
            { "/preferences/SystemPorts/Input/portNames", "/preferences/SystemPorts/Input/portIds",
                "/preferences/SystemPorts/Output/portNames",
                "/preferences/SystemPorts/Output/portIds" })
            all << s.value(key).toStringList().join('|');
        return all;
    };
    QStringList before = lists();
    // Makes sure that something was stored; otherwise two empty results would compare equal below.
    EXPECT_TRUE(before[0].contains("1;A, with comma<[Inp]>"));
    {
        AccessorRun again({ "A, with comma", "B \"quoted\"" }, { "Ö out" });
    }
    EXPECT_EQ(lists(), before);
}

TEST_F(RememberedPorts, UnevenOrUnreadableListsGiveNewIds)
{
    {
        QSettings s = settings();
        // Three names against two ids: A is paired with an unreadable id, B with a good one and C
        // with none. Only B can keep what is stored.
        s.setValue("/preferences/SystemPorts/Input/portNames",
            QStringList { "1;A<[Inp]>", "2;B<[Inp]>", "3;C<[Inp]>" });
        s.setValue("/preferences/SystemPorts/Input/portIds",
            QStringList { "not an id", QUuid::createUuid().toString() });
    }
    AccessorRun run({ "A", "B", "C" });
    EXPECT_EQ(run.accessor->numberOfPlugs(false), 3);
    EXPECT_FALSE(run.input(1).isNull());
    EXPECT_EQ(run.input(2).toString(),
        settings().value("/preferences/SystemPorts/Input/portIds").toStringList()[1]);
    EXPECT_FALSE(run.input(3).isNull());
}

// Stored lists of unequal length: the stored names, how many ids are stored with them.
struct UnevenLists {
    int names;
    int ids;
};

class UnevenRememberedPorts : public RememberedPorts,
                              public ::testing::WithParamInterface<UnevenLists> { };

TEST_P(UnevenRememberedPorts, EveryPortKeepsItsIdFromRunToRun)
{
    // More devices than any stored list has entries, so at least port 4 starts without a name or
    // an id.
    const QStringList devices { "A", "B", "C", "D" };
    QStringList names;
    QStringList ids;
    // Builds the text the accessor gives the same device, such as "1;A<[Inp]>" for k = 0, so that
    // a stored name matches its port.
    for (int k = 0; k < GetParam().names; ++k)
        names << QStringLiteral("%1;%2<[Inp]>").arg(k + 1).arg(devices[k]);
    for (int k = 0; k < GetParam().ids; ++k)
        ids << QUuid::createUuid().toString();
    {
        QSettings s = settings();
        s.setValue("/preferences/SystemPorts/Input/portNames", names);
        s.setValue("/preferences/SystemPorts/Input/portIds", ids);
    }
    QList<QUuid> first;
    {
        AccessorRun run(devices);
        for (int number = 1; number <= devices.size(); ++number)
            first << run.input(number);
    }
    // Holds for the lengths 3/1 and 1/3; with 3/0 and 0/2 no name has an id beside it.
    if (GetParam().names > 0 && GetParam().ids > 0) {
        EXPECT_EQ(first[0].toString(), ids[0]); // the one stored pair that lines up
    }
    // Two more runs: the first reads what the uneven lists were turned into, the second what a run
    // on the mended lists wrote.
    for (int run = 0; run < 2; ++run) {
        AccessorRun again(devices);
        for (int number = 1; number <= devices.size(); ++number)
            EXPECT_EQ(again.input(number), first[number - 1]) << "port " << number;
    }
    QSettings s = settings();
    EXPECT_EQ(s.value("/preferences/SystemPorts/Input/portNames").toStringList().size(),
        s.value("/preferences/SystemPorts/Input/portIds").toStringList().size());
}

// In turn: too few ids, too few names, no ids at all, no names at all.
INSTANTIATE_TEST_SUITE_P(Lengths, UnevenRememberedPorts,
    ::testing::Values(UnevenLists { 3, 1 }, UnevenLists { 1, 3 }, UnevenLists { 3, 0 },
        UnevenLists { 0, 2 }));

TEST_F(PortAccessor, NamesAndIdentities)
{
    AccessorRun run({ "Desk", "Synth" }, { "Desk" });
    UniIMIDIPortAccessor* a = run.accessor;
    QUuid desk = run.input(1);
    EXPECT_EQ(a->portName(desk), "1;Desk<[Inp]>");
    EXPECT_EQ(a->portName(QUuid::createUuid()), "<unknown port name>");
    // The suffix in the text decides the direction, not the flag: both values of the flag find the
    // input. The text is given without its position, but without the suffix, as in "Desk", nothing
    // is found and the id is null.
    EXPECT_EQ(a->portIdentity("Desk<[Inp]>", true), desk);
    EXPECT_EQ(a->portIdentity("Desk<[Inp]>", false), desk);
    EXPECT_EQ(a->portIdentity("Desk<[Out]>", false), a->plugs(true).firstKey());
    EXPECT_EQ(a->portIdentity("Desk", false), QUuid());
    EXPECT_EQ(a->numberOfPlugs(false), int(a->plugs(false).size()));
    EXPECT_EQ(a->numberOfPlugs(true), 1);
}

TEST_F(PortAccessor, HasNoPortsBeforeItIsFilled)
{
    // Made without AccessorRun, whose constructor would call init(). Release() must also work on
    // an accessor that was never filled.
    auto* a = new FakeDevices({ "Desk" }, {});
    EXPECT_EQ(a->numberOfPlugs(false), 0);
    EXPECT_TRUE(a->plugs(false).isEmpty());
    a->Release();
}

// The accessor over the WinMM devices, here the virtual pairs alone.
class SystemPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings().clear();
        // The switch outlasts the test, so TearDown sets it back. With the machine's own ports
        // listed, the exact counts and positions below would depend on where the tests run.
        zt4r::winmm::setSystemPortsListed(false);
    }
    void TearDown() override { zt4r::winmm::setSystemPortsListed(true); }
};

TEST_F(SystemPorts, DeviceNamesCarryTheirDirection)
{
    zt4r::winmm::VirtualPortPair desk("ZT4R Desk");
    IMIDIPortAccessor* a = MIDIPortAccessor(kZt4rSettingsOrganization, testApplication());
    ASSERT_EQ(a->numberOfPlugs(false), 1);
    ASSERT_EQ(a->numberOfPlugs(true), 1);
    EXPECT_EQ(a->plugs(false).first(), "1;ZT4R Desk<[Inp]>");
    EXPECT_EQ(a->plugs(true).first(), "1;ZT4R Desk<[Out]>");
    a->Release();
}

TEST_F(SystemPorts, ANamelessDeviceHidesTheLastPosition)
{
    // Three devices give only two texts: the nameless one appears as a bare "2;" without a suffix,
    // and "Third" is not listed.
    zt4r::winmm::VirtualPortPair first("First"), nameless(""), third("Third");
    IMIDIPortAccessor* a = MIDIPortAccessor(kZt4rSettingsOrganization, testApplication());
    QStringList texts = a->plugs(false).values();
    texts.sort();
    EXPECT_EQ(texts, (QStringList { "1;First<[Inp]>", "2;" }));
    a->Release();
}

TEST_F(SystemPorts, AVanishedPortIsReportedUnknownAndKeepsItsIdForItsReturn)
{
    // Held by pointer so that one pair can be removed and made again during the test. "Keep" comes
    // first, which leaves "Gone" at position 2 both times; at another position it would get a new
    // id.
    auto keep = std::make_unique<zt4r::winmm::VirtualPortPair>("Keep");
    auto gone = std::make_unique<zt4r::winmm::VirtualPortPair>("Gone");
    IMIDIPortAccessor* a = MIDIPortAccessor(kZt4rSettingsOrganization, testApplication());
    QUuid goneId = a->portIdentity("Gone<[Inp]>", false);
    // With a null id the later comparisons would prove nothing, so the test stops here.
    ASSERT_FALSE(goneId.isNull());
    a->Release();

    gone.reset();
    a = MIDIPortAccessor(kZt4rSettingsOrganization, testApplication());
    EXPECT_EQ(a->numberOfPlugs(false), 1);
    EXPECT_EQ(a->portName(goneId), "<unknown port name>");
    EXPECT_EQ(a->portIdentity("Gone<[Inp]>", false), QUuid());
    TMIDITransport& transport = MIDITransportInstance(a);
    // An id the accessor does not know gives port 0, and its own text in place of a friendly name.
    EXPECT_EQ(transport.getInpDescriptorPort(goneId), 0);
    EXPECT_EQ(transport.friendlyName(goneId), goneId.toString());
    // The transport was made over this accessor, so it is released first.
    transport.Release();
    a->Release();

    gone = std::make_unique<zt4r::winmm::VirtualPortPair>("Gone");
    a = MIDIPortAccessor(kZt4rSettingsOrganization, testApplication());
    EXPECT_EQ(a->portIdentity("Gone<[Inp]>", false), goneId);
    a->Release();
}

} // namespace
