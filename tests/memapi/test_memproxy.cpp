// Memory proxies: the parameter record, the silence guard, addresses, and binding a proxy for a
// window index from its resolved entries.
#include "ModelDouble.h"

#include "TMemProxy.h"
#include "TParamInfo.h"

#include <QBuffer>
#include <QDataStream>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Entry = IMemAPI::TSingleAddress;
using Entries = std::vector<Entry>;

// The cast undoes the promotion to int. at(3) is -4; with index 6 in an entry that starts at 4 the
// step is 2, so the parameter becomes 3 + 3 * 2 = 9.
constexpr short at(short parameter)
{
    return short(-1 - parameter); // "@": three parameters per index step
}
// hash(3) is -1004. Index 10 from a first index of 0 gives parameter 3 + 3 * 10 = 33, though the
// entry's count is 2.
constexpr short hash(short parameter)
{
    return short(-1001 - parameter); // "#": the same, for every later index too
}
// The second argument goes into channel: zero or more is a fixed channel, while codes such as -2
// derive it from the window index. Mind the order element, channel, parameter; SelectionCase has
// parameter before channel.
constexpr Entry entry(short element, short code, short parameter, short first, short count)
{
    Entry e;
    e.element = element;
    e.channel = code;
    e.parameter = parameter;
    e.firstIndex = first;
    e.indexCount = count;
    return e;
}

// Stores a copy of entries in a proxy's list, as the model's resolver does.
void giveEntries(IMemAPI::TAddressList* out, const Entries& entries)
{
    // The list must be empty on entry, since the old entries pointer is overwritten. The new array
    // belongs to the list afterwards.
    out->count = qint32(entries.size());
    out->entries = new Entry[entries.size()];
    std::copy(entries.begin(), entries.end(), out->entries);
}

// A memory proxy that registers like a notifier and records what it is asked to do.
class ProbeProxy : public QObject, public TMemProxy {
    Q_OBJECT
public:
    std::vector<int> operations;

    void connectMemAPI() override
    {
        // The key is made from the present address, so the address has to be chosen before this
        // runs. An incomplete address registers nothing.
        if (m_memAPI && memAPIReady())
            m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    }

public slots:
    void process(const quint8*, int operation, quint32) override
    {
        operations.push_back(operation);
    }
};

class ProbeWidget : public QWidget, public TMemProxy {
    Q_OBJECT
public:
    // Returned by disableAutoHide; true keeps the widget visible for an index no entry covers.
    bool noAutoHide = false;
    int refreshes = 0;

    void connectMemAPI() override
    {
        if (m_memAPI && memAPIReady())
            m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    }
    bool disableAutoHide() override { return noAutoHide; }

public slots:
    void process(const quint8*, int operation, quint32) override
    {
        if (operation == kProxyRefresh)
            ++refreshes;
    }
};

QByteArray recordBytes(TMemProxy& proxy, int value, short parameter)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The writer does its work in the constructor, so a temporary is enough. A parameter of -1
    // stands for the proxy's own.
    TParamInfoWriter(proxy, value, &stream, parameter);
    return bytes;
}

} // namespace

TEST(ParamRecord, IsTenBigEndianBytesInChannelElementParameterValueOrder)
{
    ProbeProxy proxy;
    proxy.setMemAPIaddress(12, 4, 3);
    // Three 16-bit fields and a 32-bit value make ten bytes: channel 3, element 12 (0c), parameter
    // 4, value 100 (64).
    EXPECT_EQ(recordBytes(proxy, 100, -1).toHex(' '), "00 03 00 0c 00 04 00 00 00 64");
    // An explicit parameter is written whatever the proxy's own is.
    EXPECT_EQ(recordBytes(proxy, -2, 9).toHex(' '), "00 03 00 0c 00 09 ff ff ff fe");
}

TEST(ParamRecord, ReadsBackWhatWasWrittenAndRefusesATruncatedRecord)
{
    TParamInfo info;
    info.element = 300;
    info.channel = 47;
    info.parameter = 2;
    info.value = -123456;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfoWriter(info, &out);
    }
    QDataStream in(bytes);
    const TParamInfoReader back(&in);
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.element, 300);
    EXPECT_EQ(back.channel, 47);
    EXPECT_EQ(back.parameter, 2);
    EXPECT_EQ(back.value, -123456);

    // Seven bytes hold the three short fields and one byte of the value.
    QDataStream shortStream(bytes.left(7));
    EXPECT_FALSE(TParamInfoReader(&shortStream).isValid());
    EXPECT_FALSE(TParamInfoReader(nullptr).isValid());
}

TEST(SilentHelper, RaisesTheCounterOnlyForARefresh)
{
    unsigned char counter = 0;
    {
        TMemSilentHelper paste(counter, kProxyPaste);
        EXPECT_EQ(counter, 0);
        TMemSilentHelper refresh(counter, kProxyRefresh);
        EXPECT_EQ(counter, 1);
    }
    // Leaving the scope must undo the refresh alone; a decrement by the paste helper as well would
    // wrap the unsigned counter to 255.
    EXPECT_EQ(counter, 0);
}

TEST(MemProxyAddress, KeepsTheChannelWhenNoneIsGiven)
{
    ProbeProxy proxy;
    proxy.setMemAPIaddress(1, 1, 7);
    proxy.setMemAPIaddress(5, 3, -1);
    EXPECT_EQ(proxy.element, 5);
    EXPECT_EQ(proxy.parameter, 3);
    EXPECT_EQ(proxy.channel, 7);
    EXPECT_TRUE(proxy.memAPIReady());
    for (const auto& [e, p, c] : { std::tuple { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } }) {
        ProbeProxy incomplete;
        incomplete.setMemAPIaddress(short(e), short(p), 0);
        // Assigned directly, because setMemAPIaddress takes -1 as a request to keep the channel.
        incomplete.channel = short(c);
        EXPECT_FALSE(incomplete.memAPIReady()) << e << " " << p << " " << c;
    }
}

TEST(MemProxyAddress, InformationNeedsACompleteAddress)
{
    ModelDouble model;
    ProbeProxy proxy;
    proxy.m_memAPI = &model;
    // The -7 is a marker: a refused call must leave the outputs untouched.
    double value = -7, min = -7, max = -7;
    bool valid = false;
    EXPECT_FALSE(proxy.getInformation(value, min, max, valid));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(min, -7);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(proxy.setInformation(5.0));

    proxy.setMemAPIaddress(2, 1, 1);
    // The fraction is dropped, not rounded: 42.9 is stored as 42. The write also sets the console
    // mark checked at the end.
    EXPECT_TRUE(proxy.setInformation(42.9));
    ASSERT_TRUE(proxy.getInformation(value, min, max, valid));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(min, ModelDouble::minValue(1));
    EXPECT_EQ(max, ModelDouble::maxValue(1, 1));
    EXPECT_TRUE(valid);
    EXPECT_EQ(model.MAPI_testChangeMark(2, 1, 1, ModelDouble::kConsoleMark, false), S_OK);
}

TEST(MemProxyAddress, CopyPasteAndResetPassTheirOperationAndStream)
{
    ProbeProxy proxy;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    proxy.copyParameters(stream, 0);
    proxy.pasteParameters(stream, 0);
    proxy.reset2defaults(0);
    proxy.reset2AltDefaults(0);
    EXPECT_EQ(proxy.operations,
        (std::vector<int> { kProxyCopy, kProxyPaste, kProxyReset, kProxyResetAlt }));
}

// One case of binding a proxy for a window index: the entries, the index and the address that
// results (-1 for unset), and whether the proxy is then bound.
struct SelectionCase {
    const char* what;
    Entries entries;
    int index;
    short element, parameter, channel;
    bool bound;
};

class EntrySelection : public ::testing::TestWithParam<SelectionCase> { };

TEST_P(EntrySelection, PicksTheEntryAndWorksOutChannelAndParameter)
{
    const SelectionCase& c = GetParam();
    ProbeProxy proxy;
    giveEntries(&proxy.m_addresses, c.entries);
    // Matches the state MAPI_connectProxy leaves after resolving: entries filled in and the name
    // replaced.
    proxy.m_namedAddress = QStringLiteral("VOID");
    EXPECT_EQ(proxy.selectResolvedEntry(c.index), c.bound);
    EXPECT_EQ(proxy.element, c.element);
    EXPECT_EQ(proxy.parameter, c.parameter);
    EXPECT_EQ(proxy.channel, c.channel);
    EXPECT_EQ(proxy.m_connected, c.bound ? 1 : 0);
}

// The entries cover indices 0 to 14 without a gap or overlap. Index 9 falls in the fourth, which
// starts at 7, and its step of 2 gives channel 50; index 13 is step 1 of the sixth and gives 57.
const Entries kEveryCode {
    entry(5, -2, 1, 0, 4), // FE
    entry(6, -3, 1, 4, 2), // FD
    entry(7, -8, 0, 6, 1), // F8
    entry(8, -4, 0, 7, 4), // FC
    entry(9, -5, 0, 11, 1), // FB
    entry(10, -6, 0, 12, 2), // FA
    entry(11, -7, 0, 14, 1), // F9
};
// The placeholder occupies indices 4 to 19, so the entry after it keeps its place: index 21 is
// step 1 there and gives channel 1, while index 6 binds nothing.
const Entries kWithPlaceholder {
    entry(5, -2, 0, 0, 4),
    entry(0, -2, 0, 4, 16), // a name the model did not know, or an empty one
    entry(6, -2, 0, 20, 3),
};

// A case that is not bound expects the fresh proxy's -1 in all three fields. A fixed first entry
// applies whatever the index, even past its count or where a later entry covers it. "FE past
// count" fails because a count of 8 from 0 ends at index 7. In the F0 case -16 comes through
// unchanged as the channel and still counts as bound.
INSTANTIATE_TEST_SUITE_P(Table, EntrySelection,
    ::testing::Values(
        SelectionCase { "fixed first entry", { entry(5, 3, 2, 0, 10) }, 0, 5, 2, 3, true },
        SelectionCase { "fixed beyond count", { entry(5, 3, 2, 0, 10) }, 40, 5, 2, 3, true },
        SelectionCase {
            "fixed wins", { entry(5, 3, 2, 0, 1), entry(6, -2, 0, 1, 8) }, 4, 5, 2, 3, true },
        SelectionCase { "FE", { entry(5, -2, 2, 0, 8) }, 5, 5, 2, 5, true },
        SelectionCase { "FE past count", { entry(5, -2, 2, 0, 8) }, 8, -1, -1, -1, false },
        SelectionCase { "FE second", kEveryCode, 2, 5, 1, 2, true },
        SelectionCase { "FD", kEveryCode, 5, 6, 1, 2, true },
        SelectionCase { "F8", kEveryCode, 6, 7, 0, 2, true },
        SelectionCase { "FC", kEveryCode, 9, 8, 0, 50, true },
        SelectionCase { "FB", kEveryCode, 11, 9, 0, 49, true },
        SelectionCase { "FA", kEveryCode, 13, 10, 0, 57, true },
        SelectionCase { "F9", kEveryCode, 14, 11, 0, 57, true },
        SelectionCase { "@ on a fixed channel", { entry(5, -2, 0, 0, 4), entry(6, 0, at(3), 4, 8) },
            6, 6, 9, 0, true },
        SelectionCase { "# beyond count", { entry(5, -2, hash(3), 0, 2) }, 10, 5, 33, 10, true },
        SelectionCase { "# reached by the scan",
            { entry(5, -2, 0, 0, 2), entry(6, -2, hash(0), 2, 1) }, 7, 6, 15, 5, true },
        SelectionCase { "placeholder binds nothing", kWithPlaceholder, 6, -1, -1, -1, false },
        SelectionCase { "after a placeholder", kWithPlaceholder, 21, 6, 0, 1, true },
        SelectionCase { "F0 stays negative", { entry(5, -16, 1, 0, 4) }, 2, 5, 1, -16, true },
        SelectionCase { "FF is fixed", { entry(5, -1, 1, 0, 4) }, 9, 5, 1, -1, true }),
    [](const auto& info) {
        std::string name = info.param.what;
        // GoogleTest does not accept spaces or signs in these names, so "FE past count" becomes
        // FE_past_count. The cast matters because isalnum is undefined for negative values other
        // than EOF.
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(EntrySelectionState, AnUncoveredIndexKeepsTheAddressItHad)
{
    ProbeProxy proxy;
    giveEntries(&proxy.m_addresses, { entry(3, -2, 1, 0, 2) });
    proxy.m_namedAddress = QStringLiteral("VOID");
    ASSERT_TRUE(proxy.selectResolvedEntry(1));
    proxy.m_connected = 0; // as the model's disconnection before a new binding leaves it
    // The entry covers indices 0 and 1, so 2 finds nothing, and channel 1 from the previous
    // selection remains.
    EXPECT_FALSE(proxy.selectResolvedEntry(2));
    EXPECT_EQ(proxy.channel, 1);
    EXPECT_EQ(proxy.m_connected, 0);
}

TEST(EntrySelectionState, AFixedAddressWithoutNamedAddressIsBoundForEveryIndex)
{
    ProbeProxy proxy;
    EXPECT_FALSE(proxy.selectResolvedEntry(0)); // nothing to bind
    proxy.setMemAPIaddress(2, 1, 0);
    // With no name and no entries the index is not applied to the channel, which stays 0.
    EXPECT_TRUE(proxy.selectResolvedEntry(17));
    EXPECT_EQ(proxy.channel, 0);
    proxy.m_namedAddress = QStringLiteral("not resolved yet");
    proxy.m_connected = 0;
    // A name still waiting to be resolved prevents binding even though the address is complete.
    EXPECT_FALSE(proxy.selectResolvedEntry(0));
}

// Binding through the model: the model resolves the named address once and the widget shows
// or hides itself by whether its index has an entry.
class WidgetBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counting the calls lets the tests prove when entries are reused. Text missing from named
        // fails like a name the model does not know.
        model.onResolve = [this](IMemAPI::TAddressList* out, const QString& text) {
            ++resolutions;
            const auto found = named.find(text);
            if (found == named.end())
                return E_INVALIDARG;
            giveEntries(out, found->second);
            return S_OK;
        };
        widget.setNamedAddress(QStringLiteral("two channels"));
        widget.show();
    }
    TObserverProxy* observerOf(short element, short parameter, short channel)
    {
        return model.MAPI_findObserver(MAPI_observerKey(element, parameter, channel), nullptr);
    }

    // Declared before the widget, so it is destroyed after it and outlives the widget's
    // registration.
    ModelDouble model;
    std::map<QString, Entries> named { { QStringLiteral("two channels"),
        { entry(1, -2, 3, 0, 2) } } };
    int resolutions = 0;
    ProbeWidget widget;
};

TEST_F(WidgetBinding, ACoveredIndexShowsAndRegistersTheWidget)
{
    ASSERT_EQ(model.MAPI_connectProxy(&widget, 1), S_OK);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.channel, 1);
    EXPECT_EQ(widget.namedAddress(), "VOID");
    TObserverProxy* observer = observerOf(1, 3, 1);
    ASSERT_NE(observer, nullptr);
    // Activating the observer calls the widget's process with a refresh, without needing the sweep
    // task.
    observer->activate(nullptr);
    EXPECT_EQ(widget.refreshes, 1);

    // Bound again for the other index: the first key no longer reaches it, and the text is
    // not resolved again.
    model.MAPI_connectProxy(&widget, 0);
    observer->activate(nullptr);
    EXPECT_EQ(widget.refreshes, 1);
    observerOf(1, 3, 0)->activate(nullptr);
    EXPECT_EQ(widget.refreshes, 2);
    EXPECT_EQ(resolutions, 1);
}

TEST_F(WidgetBinding, AnUncoveredIndexHidesTheWidgetAndRegistersNothing)
{
    model.MAPI_connectProxy(&widget, 5);
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(widget.m_connected, 0);
    EXPECT_EQ(observerOf(1, 3, 5), nullptr);
}

TEST_F(WidgetBinding, WithoutAutoHideAnUncoveredWidgetStaysVisibleAndUnregistered)
{
    widget.noAutoHide = true;
    model.MAPI_connectProxy(&widget, 5);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.m_connected, 0);
    EXPECT_EQ(observerOf(1, 3, 5), nullptr);
}

TEST_F(WidgetBinding, ANegativeIndexIsRefused)
{
    // The index is tested before the model is stored in the proxy, so m_memAPI stays null.
    EXPECT_EQ(model.MAPI_connectProxy(&widget, -1), E_FAIL);
    EXPECT_EQ(widget.m_memAPI, nullptr);
}

TEST_F(WidgetBinding, ANewNamedAddressDropsTheEntriesAndResolvesWithTheModel)
{
    model.MAPI_connectProxy(&widget, 0);
    named[QStringLiteral("fixed")] = { entry(2, 1, 0, 0, 1) };
    // The widget already has its model, so the new name is resolved here and not at the next
    // binding. It stays unbound until it is connected again.
    widget.setNamedAddress(QStringLiteral("fixed"));
    EXPECT_EQ(widget.m_connected, 0);
    ASSERT_EQ(widget.m_addresses.count, 1);
    EXPECT_EQ(widget.m_addresses.entries[0].element, 2);
    EXPECT_EQ(resolutions, 2);
}

#include "test_memproxy.moc"
