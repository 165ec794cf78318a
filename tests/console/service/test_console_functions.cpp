// Console functions arriving from the virtual console: library operations repeated with the
// console's masks and key, marks to fetch, window requests and channel functions; every prefix
// of every message changes nothing; window binding and the model variant.
#include "CSimpleNotifier.h"
#include "ConsoleTestSupport.h"
#include "TMemProxy.h"
#include "mem_desc_names.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <string>

using namespace zt4r::test;

namespace {

// One row is one message and everything it may cause. The test compares the whole lists, so an
// empty calls, announced or marked is an expectation too: that effect must not occur.
struct FunctionRow {
    const char* what;
    const char* first;
    const char* block;
    std::vector<int32_t> args;
    QStringList calls; // of the library operations
    QStringList announced; // libAttrChanged
    // Written as markedEntry() returns it, so "7 40" means entry 40 of library 7.
    QString marked; // "library index" marked to fetch, or empty
};

// The recorded calls end in the mask and the key. The console's mask 2031 is 2047, the mask of an
// edit made here, without the bit 16. An announcement gives the library, the entry and the
// message's second argument, or 0 where the message has none: a store of { 5, 512 } gives "0 5
// 512", a copy of { 6 } gives "0 6 0".
std::vector<FunctionRow> functionRows()
{
    auto l = [](std::initializer_list<const char*> t) {
        QStringList out;
        for (const char* s : t)
            out << QString::fromLatin1(s);
        return out;
    };
    // The arguments are not passed on one for one. A paste or insert takes its target from the
    // third argument, so { 6, 0, 8 } pastes into 8. The recall target 1283 becomes processor 1,
    // channel 3. Changed current data 3 is marked as 512 + 3 = 515, while a recalled scene is
    // marked as 512 whatever number came with it, here 77. An entry value arrives as parameter 0,
    // channel 3 and is passed on as channel 3, parameter 0.
    return {
        { "store scene 5", "LibStr__", "SCENE___", { 5, 512 }, l({ "store 0 0 0 5 2031 1" }),
            l({ "0 5 512" }), {} },
        { "recall EQ 7 onto input 3", "LibRcl__", "INEQ____", { 7, 3 },
            l({ "recall 5 0 3 7 2031 1" }), l({ "5 7 3" }), {} },
        { "recall dynamics onto a second processor", "LibRcl__", "DYNA____", { 2, 1283 },
            l({ "recall 7 1 3 2 2031 1" }), l({ "7 2 1283" }), {} },
        { "entry stored at the console", "LibUnStr", "DYNA____", { 40, 0 }, {}, {},
            QStringLiteral("7 40") },
        { "EQ recalled at the console", "LibUnRcl", "INEQ____", { 0, 1024 }, {}, {},
            QStringLiteral("5 1280") },
        { "scene recalled at the console", "LibUnRcl", "SCENE___", { 0, 77 }, {}, {},
            QStringLiteral("0 512") },
        { "current data changed", "ColUnStr", "MIXERSET", { 3 }, {}, {},
            QStringLiteral("-23 515") },
        { "store undo", "LibStrUd", "SCENE___", { 4, 9 }, l({ "undoStore 0 2031 1" }),
            l({ "0 4 9" }), {} },
        { "recall undo", "LibRclUd", "SCENE___", { 4 }, l({ "undoRecall 0 2031 1" }), {}, {} },
        { "scene copy", "LibCpy__", "SCENE___", { 6 }, l({ "editCopy 0 6 2031 1" }), l({ "0 6 0" }),
            {} },
        { "copy elsewhere does nothing", "LibCpy__", "GEQ_____", { 6 }, {}, {}, {} },
        { "scene paste", "LibPst__", "SCENE___", { 6, 0, 8 }, l({ "editPaste 0 8 2031 1" }),
            l({ "0 8 0" }), {} },
        { "scene clear is forced", "LibClr__", "SCENE___", { 6 }, l({ "editClear 0 6 1 2031 1" }),
            l({ "0 6 0" }), {} },
        { "effect clear", "LibClr__", "EFFECT__", { 6 }, l({ "clear 9 6 2031 1" }), l({ "9 6 0" }),
            {} },
        { "scene cut", "LibCut__", "SCENE___", { 6 }, l({ "editCut 0 6 2031 1" }), l({ "0 6 0" }),
            {} },
        { "scene insert", "LibIns__", "SCENE___", { 6, 0, 2 }, l({ "editInsert 0 2 2031 1" }),
            l({ "0 2 0" }), {} },
        { "edit undo", "LibEdtUd", "SCENE___", { 6 }, l({ "editUndo 0 2031 1" }), l({ "0 6 0" }),
            {} },
        { "move is ignored", "LibMov__", "SCENE___", {}, {}, {}, {} },
        { "entry value", "LibAtrbt", "INEQ____", { 9, kInputFader, 0, 3, 700 },
            l({ "setEntryValue 5 9 50 3 0 700 2031 0 1" }), l({ "5 9 0" }), {} },
        { "entry value of an address the memory lacks", "LibAtrbt", "INEQ____",
            { 9, 600, 0, 3, 700 }, {}, {}, {} },
        { "entry value of a channel beyond the element", "LibAtrbt", "INEQ____",
            { 9, kInputFader, 0, 9000, 700 }, {}, {}, {} },
        { "unknown block", "LibStr__", "NOBLOCK_", { 5, 512 }, {}, {}, {} },
    };
}

class ConsoleFunctions : public ConsoleTraffic, public ::testing::WithParamInterface<FunctionRow> {
protected:
    // Looks through the set for each upload flag, false before true, and gives the first set bit
    // as its key and position. A null set counts as empty, and without a set bit the answer is an
    // empty string, which is what the rows that mark nothing expect.
    QString markedEntry()
    {
        for (bool upload : { false, true }) {
            if (auto* pending = model()->takePendingEntries(false, upload)) {
                for (auto it = pending->constBegin(); it != pending->constEnd(); ++it) {
                    for (int i = 0; i < it->size(); ++i) {
                        if (it->testBit(i))
                            return QStringLiteral("%1 %2").arg(it.key()).arg(i);
                    }
                }
            }
        }
        return {};
    }
};

} // namespace

TEST_P(ConsoleFunctions, AreRepeatedHereAndNothingGoesBack)
{
    const FunctionRow& row = GetParam();
    const QList<int32_t> args(row.args.begin(), row.args.end());
    // Several rows expect no effect at all and would also pass if nothing had been sent, so a
    // message that could not be built has to fail here.
    ASSERT_FALSE(m_console.sendFunction(row.first, row.block, args).isEmpty());
    settle();
    // Most of these checks are that something did not happen, so work put off to the event loop
    // gets time to run before they are made.
    processEventsFor(20);
    EXPECT_EQ(m_libraries->calls(), row.calls);
    EXPECT_EQ(attrChanged, row.announced);
    EXPECT_EQ(markedEntry(), row.marked);
    EXPECT_TRUE(consoleReceived().empty());
}

// Every shorter form of the message gets its own end byte, so it is well framed and only its
// content is incomplete. The checks follow the loop, so a failure names the row but not the length
// that caused it.
TEST_P(ConsoleFunctions, NoPrefixOfTheMessageChangesAnything)
{
    const FunctionRow& row = GetParam();
    const QList<int32_t> args(row.args.begin(), row.args.end());
    const QByteArray whole = m_console.functionMessage(row.first, row.block, args);
    // The loop stops one short of the last data byte, because that prefix with F7 added is the
    // whole message again. For a message of 24 bytes keep runs from 0 to 22; 23 would rebuild it
    // and rightly have an effect.
    for (int keep = 0; keep < whole.size() - 1; ++keep) {
        // Handed over exactly as long as it is, so that a read past its end shows.
        QByteArray cut = whole.left(keep) + char(0xF7);
        auto* copy = new uint8_t[size_t(cut.size())];
        std::memcpy(copy, cut.constData(), size_t(cut.size()));
        api()->MAPI_readMIDI(copy, int(cut.size()), false, false);
        delete[] copy;
    }
    processEventsFor(20);
    EXPECT_TRUE(m_libraries->calls().isEmpty());
    EXPECT_TRUE(attrChanged.isEmpty());
    EXPECT_EQ(markedEntry(), QString());
}

// googletest needs a different name for each parameter, so the names made from what must not
// coincide between rows.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleFunctions, ::testing::ValuesIn(functionRows()),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(ConsoleTraffic, RepliesAndUnknownNamesAreNoFunctions)
{
    // The reply form puts an R in front and drops one underscore to stay at eight characters.
    // Taken for LibClr__, this message would clear scene 1.
    m_console.sendFunction("RLibClr_", "SCENE___", { 1, 1, 1, 0 });
    // The head and the block name are valid, so the unknown function name is what has to stop this
    // one.
    m_console.sendRaw(
        QByteArray::fromHex("f043103e1100") + "LibXxx__SCENE___" + QByteArray(2, 0) + char(0xF7));
    settle();
    EXPECT_TRUE(m_libraries->calls().isEmpty());
    EXPECT_TRUE(consoleReceived().empty());
}

// The count is compared with its value at the start, since other models may be alive in the same
// process. From 0 it would go to 2 with both models, to 1 when b is gone and back to 0.
TEST(ConsoleFunctionTable, SharedByModelsAndFreedWithTheLast)
{
    const int before = PluvoIMemAPI::consoleFunctionMapUsers();
    {
        ModelHolder a;
        {
            ModelHolder b;
            EXPECT_EQ(PluvoIMemAPI::consoleFunctionMapUsers(), before + 2);
        }
        EXPECT_EQ(PluvoIMemAPI::consoleFunctionMapUsers(), before + 1);
    }
    EXPECT_EQ(PluvoIMemAPI::consoleFunctionMapUsers(), before);
}

namespace {

// Adds a visible workspace, switches preference 10 on, without which window requests are ignored,
// and registers one window control for the tests to ask for.
class ConsoleWindows : public ConsoleTraffic {
protected:
    ConsoleWindows()
    {
        m_workspace.resize(600, 400);
        m_workspace.show();
        api()->MAPI_setWorkspace(&m_workspace);
        m_prefs.set(10, true);
        api()->MAPI_registerWindowControl("SEL_CH__", kEditor, 4, 0);
    }
    // The workspace is a member of this class and so is destroyed before the base class part that
    // provides the model. The model has to let go of it first, or it would keep a dangling
    // pointer.
    ~ConsoleWindows() override { api()->MAPI_setWorkspace(nullptr); }

    // The request comes over the port, so the traffic is settled before the list is read. The list
    // keeps growing; a test that expects no further open must clear it first.
    QStringList opens()
    {
        settle();
        processEventsFor(20);
        return m_services.calls.filter(QStringLiteral("open"));
    }

    const QUuid kEditor { QStringLiteral("{11111111-2222-3333-4444-555555555555}") };
    QMdiArea m_workspace;
};

} // namespace

TEST_F(ConsoleWindows, WindowControlAsksForTheNextKindAndTogglesTheActiveWindow)
{
    // The name has to fill all eight characters: this one has seven and is refused, as is a null
    // name.
    EXPECT_EQ(api()->MAPI_registerWindowControl("SEL_CH_", kEditor, 4, 0), E_FAIL);
    EXPECT_EQ(api()->MAPI_registerWindowControl(nullptr, kEditor, 4, 0), E_FAIL);
    EXPECT_EQ(api()->MAPI_sendWindowControl("SEL_CH__", 0), E_NOTIMPL);

    auto* editor = new QWidget;
    QMdiSubWindow* sub = m_workspace.addSubWindow(editor);
    sub->show();
    m_workspace.setActiveSubWindow(sub);
    // The services hand out this widget as the opened window. It sits in the active subwindow,
    // which is the case where a request closes instead of opening.
    m_services.nextWindow = editor;
    m_console.sendFunction("WindCtrl", "SEL_CH__", { 0 });
    // Registered with 4, the control asks for 4 + 1 = 5. The last number is 1 here and 0 for a
    // window that opens hidden.
    EXPECT_EQ(opens(), QStringList { QStringLiteral("open %1 5 1").arg(kEditor.toString()) });
    // The window asked for is the active one: the request closes it.
    EXPECT_TRUE(waitUntil(
        [&] { return m_workspace.subWindowList().isEmpty() || !sub->isVisible(); }, 2000));

    // Without this the open recorded above would still be found and the next check would fail.
    m_services.calls.clear();
    m_console.sendFunction("WindCtrl", "SEL_CH__", { 1 }); // not registered
    m_console.sendFunction("WindCtrl", "SEL_CH__", { 0 }, 23); // half a number
    EXPECT_TRUE(opens().isEmpty());

    // The same request that worked at the start now has no effect, so the preference alone makes
    // the difference.
    m_prefs.set(10, false);
    m_console.sendFunction("WindCtrl", "SEL_CH__", { 0 });
    EXPECT_TRUE(opens().isEmpty());
}

TEST_F(ConsoleWindows, HighKindsOpenHiddenAndAreShownDirectly)
{
    // The highest kind tried, 16383, is asked for as 16384 and opens hidden, so the window is
    // visible afterwards only if the model shows it itself.
    api()->MAPI_registerWindowControl("RACK____", kEditor, 16383, 2);
    auto* window = new QWidget;
    m_services.nextWindow = window;
    m_console.sendFunction("WindCtrl", "RACK____", { 2 });
    EXPECT_EQ(opens(), QStringList { QStringLiteral("open %1 16384 0").arg(kEditor.toString()) });
    EXPECT_TRUE(window->isVisible());
    // The widget was created without a parent, so the test deletes it.
    delete window;
}

TEST_F(ConsoleWindows, ModelVariantRebuildsTheWindowsLaterUnderADialog)
{
    // Starts from the 48-channel variant, in which a selected channel of 40 is accepted. After the
    // switch below the same address reads 31.
    m_prefs.set(514, 1);
    ASSERT_EQ(model()->applyModelVariant(), S_OK);
    api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, 40, 2047, 1);
    ASSERT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), 40);
    // Drops whatever the first change of variant recorded, because the list is compared as a whole
    // below.
    m_services.calls.clear();

    EXPECT_EQ(model()->MAPI_setModelVariant(false), S_OK);
    EXPECT_FALSE(model()->MAPI_is48ChannelModel(nullptr));
    EXPECT_EQ(api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), 31);
    // The variant and the values change within the call, but the windows are closed and restored
    // later from the event loop, so this has to wait.
    EXPECT_TRUE(
        waitUntil([&] { return m_services.calls.contains(QStringLiteral("restore 0")); }, 3000));
    EXPECT_EQ(m_services.calls,
        (QStringList { QStringLiteral("close all"), QStringLiteral("restore 0") }));
    EXPECT_EQ(m_prefs.value(514).toInt(), 0);

    // Under an open dialog the rebuild waits for it.
    m_services.calls.clear();
    QWidget dialog;
    // Qt applies the modality when a widget is shown, so it must be set before show().
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    model()->MAPI_setModelVariant(true);
    processEventsFor(200);
    EXPECT_TRUE(m_services.calls.isEmpty());
    dialog.close();
    EXPECT_TRUE(
        waitUntil([&] { return m_services.calls.contains(QStringLiteral("restore 0")); }, 3000));
}

// Both values are tried, so at least one round has to change the variant and a rebuild that
// ignored the preference would fail in it.
TEST_F(ConsoleWindows, ARebuiltModelTakesTheVariantOfThePreferences)
{
    for (const bool is48 : { false, true }) {
        m_prefs.set(514, int(is48));
        model()->rebuildModel(true);
        EXPECT_EQ(bool(model()->MAPI_is48ChannelModel(nullptr)), is48);
    }
}

// The echo check reads bytes 6 and 7 of each parameter change, which hold the element: 00 32 is
// 50, the input fader.
TEST_F(ConsoleWindows, ChannelClearFromTheConsoleIsNotEchoed)
{
    api()->MAPI_setValue(kInputFader, kFader, 3, 700, 2047, 1);
    // The console's answer to the write (its backup fader, which writes through to the fader)
    // is in before the console's function, as the console sends them.
    settleWithConsole();
    m_console.clearReceived();
    const int before = api()->MAPI_getValue(kInputFader, kFader, 3, 0, nullptr);
    // Shows that the console's answer left the fader at 700, so the different value found later
    // comes from the clear.
    ASSERT_EQ(before, 700);
    m_console.sendFunction("ChCPMvCl", "CHCLEAR_", { 0, 3, 1, 0 });
    settle();
    processEventsFor(50);
    EXPECT_NE(api()->MAPI_getValue(kInputFader, kFader, 3, 0, nullptr), 700);
    // Nothing of the cleared channel goes back (a late scene edit mark of the write above may).
    for (const QByteArray& m : m_console.received(ConsoleSysEx::Kind::ParameterChange))
        EXPECT_NE(m.mid(6, 2), QByteArray::fromHex("0032")) << m.toHex().constData();
    // An unknown channel function changes nothing.
    api()->MAPI_setValue(kInputFader, kFader, 4, 600, 2047, 1);
    // The arguments have the form that cleared channel 3, now for channel 4, so only the unknown
    // name can keep the 600 in place.
    m_console.sendFunction("ChCPMvCl", "CHXXXX__", { 0, 4, 1, 0 });
    settle();
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, 4, 0, nullptr), 600);
}

// The first binding turns the name into numbers and leaves VOID in its place. The second therefore
// has no name to resolve and must keep the element and channel it finds. A second registration
// would show as two signals for one incoming change.
TEST_F(LinkedConsole, BindingAWindowTwiceKeepsItsAddressesAndOneRegistration)
{
    QObject window;
    int changes = 0;
    CSimpleNotifier* fader = CSimpleNotifier::Create(
        *api(), &window, QStringLiteral("FEkInputFader/kFader"), -1, nullptr);
    QObject::connect(fader, &CSimpleNotifier::valueChanged, [&](int) { ++changes; });
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(api()->MAPI_connectWidgets(&window, 3), S_OK);
        EXPECT_EQ(fader->element, kInputFader);
        EXPECT_EQ(fader->channel, 3);
        EXPECT_EQ(fader->namedAddress(), QStringLiteral("VOID"));
    }
    // Binding may itself have raised the signal; only the change sent next is to be counted.
    changes = 0;
    m_console.sendParameterChange(kInputFader, kFader, 3, 321);
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return changes > 0;
    }));
    // Leaves time for a second signal to arrive, which the wait above would not have noticed.
    processEventsFor(50);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(api()->MAPI_connectProxy(fader, -1), E_FAIL);
}

// With the engine's own libraries: what the console stores is stored here and not echoed;
// what the editor stores reaches the console and its reply is matched at once.
TEST_F(LinkedConsole, SceneStoredAtTheConsoleIsStoredHere)
{
    // The entry must be empty beforehand, or the wait below would succeed without the message.
    ASSERT_FALSE(model()->libraryEntryValid(0, 5));
    m_console.sendFunction("LibStr__", "SCENE___", { 5, 512 });
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return model()->libraryEntryValid(0, 5);
    }));
    processEventsFor(50);
    EXPECT_EQ(m_console.receivedCount(ConsoleSysEx::Kind::Function), 0);
}

TEST_F(LinkedConsole, SceneStoredInTheEditorUnderTwoLockLevelsIsAnsweredAtOnce)
{
    ConsoleTimeouts::setScale(1); // an unanswered wait would take 10 s and answer 1460
    api()->MAPI_setOnline(3); // the link up: the store waits for the console's answer
    settle();
    // The count below must be of the store's own message alone.
    m_console.clearReceived();
    api()->MAPI_lock(true);
    api()->MAPI_lock(true);
    // The store waits for the console's answer while this thread holds the lock twice, so the wait
    // must succeed at that depth too. The result is kept and checked after both levels are
    // released, so no failed check can leave the model locked.
    const MemResult stored = model()->libraries()->store(0, 0, 0, 12, 2047, 1);
    api()->MAPI_lock(false);
    api()->MAPI_lock(false);
    EXPECT_EQ(stored, kMemOK);
    EXPECT_TRUE(model()->libraryEntryValid(0, 12));
    settle();
    const auto functions = m_console.received(ConsoleSysEx::Kind::Function);
    ASSERT_EQ(functions.size(), 1);
    // The function name and the block name, eight characters each, follow the six bytes of the
    // head.
    EXPECT_EQ(functions[0].mid(6, 16), QByteArray("LibStr__SCENE___"));
    EXPECT_EQ(model()->libraryResult(0, 12, nullptr), S_OK);
}
