// The window's send pairs, balance, routing mode and channel header over the real model and the
// virtual console: the pair's slash label and pan dial, the balance kept at the pair's odd
// channel, LCR swapping in the centre/side dial, the icon variant and the name, shown after
// every switch and edited in place with the keyboard.
#include "CDial.h"
#include "CNameEditor.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "CTransLabel.h"
#include "SelectedChannelTestSupport.h"
#include "StateDisplayWidget.h"
#include "TNameObserver.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "qtoptserver/CAppServer.h"

#include <QFrame>
#include <QLabel>
#include <QTest>

namespace zt4r::test {
namespace {

// Four characters of a name as the console keeps them, the first in the top byte.
int nameWord(const char* four)
{
    quint32 word = 0;
    for (int i = 0; i < 4; ++i)
        word = (word << 8) | quint8(four[i]);
    return int(word);
}

// The window in the host's setting (its re-shapings and the name observer's updates go
// through the host's dispatcher), shown at one channel after another.
class SendsHeaderTest : public SelectedChannelWindowTest {
protected:
    SendsHeaderTest()
        : m_server(CAppServer::Instance())
    {
        m_prefs.set(1, 1);
        m_prefs.set(2, 1);
    }
    ~SendsHeaderTest() override { m_server->release(); }

    void consoleNames(int element, int channel, const char* eight)
    {
        consoleSets(element, kNameShort1, channel, nameWord(eight));
        consoleSets(element, kNameShort2, channel, nameWord(eight + 4));
    }
    // The dial of a send cell: cell n (from 1) of the mix or the matrix grid.
    CDial* sendDial(bool mixGrid, int n)
    {
        const QList<QWidget*>& cells
            = mixGrid ? window().mixSendWidgets : window().matrixSendWidgets;
        return cells.at(n - 1)->findChild<CDial*>();
    }
    QWidget* slashLabel(bool mixGrid, int pair)
    {
        return (mixGrid ? window().mixPairButtons : window().matrixPairButtons).at(pair);
    }
    void expectBound(CMemProxyWidget* proxy, const char* name, int channel)
    {
        const Address want = resolveName(api(), QLatin1String(name));
        ASSERT_NE(want.element, 0) << name;
        const Address got = boundTo(proxy);
        EXPECT_EQ(got.element, want.element) << name;
        EXPECT_EQ(got.parameter, want.parameter) << name;
        EXPECT_EQ(got.channel, channel) << name;
    }

    CAppServer* m_server;
};

struct PairRow {
    const char* name;
    int channel;
    bool mixGrid;
    int pair; // from 0: mixes 3-4 are pair 1
    const char* paired; // the first cell's dial while paired
    const char* unpaired;
    int dialChannel;
    int pairedTable;
};

class SendPairs : public ::testing::WithParamInterface<PairRow>, public SendsHeaderTest { };

TEST_P(SendPairs, ShowTheSlashAndTurnTheFirstDialToThePan)
{
    const PairRow& row = GetParam();
    const int pairElement = row.mixGrid ? kMixPair : kMatrixPair;
    const int first = 2 * row.pair;
    show(row.channel);
    CDial* dial = sendDial(row.mixGrid, first + 1);
    ASSERT_NE(dial, nullptr);
    auto check = [&](bool paired) {
        SCOPED_TRACE(paired ? "paired" : "unpaired");
        EXPECT_EQ(!slashLabel(row.mixGrid, row.pair)->isHidden(), paired);
        expectBound(dial, paired ? row.paired : row.unpaired, row.dialChannel);
        EXPECT_EQ(dial->tableId(), paired ? row.pairedTable : 3);
        // The neighbouring pair is left alone.
        EXPECT_TRUE(slashLabel(row.mixGrid, row.pair == 0 ? 1 : row.pair - 1)->isHidden());
    };
    check(false);
    consoleSets(pairElement, kPair, first, 1);
    check(true);
    // A re-shaping keeps the pair.
    show(row.channel == 0 ? 1 : 0);
    show(row.channel);
    check(true);
    consoleSets(pairElement, kPair, first, 0);
    check(false);
}

const PairRow kPairs[] = {
    { "InputMixes3And4", 0, true, 1, "kInputToMixPan/kMix0304Pan", "kInputToMix/kMix3Level", 0, 2 },
    { "StereoInputMixes15And16", 49, true, 7, "kInputToMixPan/kMix1516Pan",
        "kInputToMix/kMix15Level", 49, 2 },
    // A matrix bus receives the mix's level either way.
    { "MatrixMixes3And4", 72, true, 1, "kMixToMatrix/kMatrix1Level", "kMixToMatrix/kMatrix1Level",
        2, 3 },
    { "InputMatrices1And2", 5, false, 0, "kInputToMatrixPan/kMatrix0102Pan",
        "kInputToMatrix/kMatrix1Level", 5, 2 },
    { "MixMatrices5And6", 58, false, 2, "kMixToMatrixPan/kToMatrixPan0506",
        "kMixToMatrix/kMatrix5Level", 2, 2 },
    { "StereoMatrices1And2", 80, false, 0, "kStereoToMatrixPan/kToMatrixPan0102",
        "kStereoToMatrix/kMatrix1Level", 0, 2 },
};
INSTANTIATE_TEST_SUITE_P(Rows, SendPairs, ::testing::ValuesIn(kPairs),
    [](const ::testing::TestParamInfo<PairRow>& info) { return testName(info.param.name); });

struct BalanceRow {
    const char* name;
    int channel;
    int pairElement; // -1: nothing paired
    int pairFirst;
    bool balance;
    const char* address; // of BalanceDial, when shown
    int addressChannel;
    int caption; // ToStereoMonoLabel: 0 the words, 1 blank
};

class Balance : public ::testing::WithParamInterface<BalanceRow>, public SendsHeaderTest { };

TEST_P(Balance, ShowsForAPairAtItsOddChannel)
{
    const BalanceRow& row = GetParam();
    bind();
    if (row.pairElement >= 0)
        consoleSets(row.pairElement, kPair, row.pairFirst, 1);
    show(row.channel);
    selectedChannel& w = window();
    EXPECT_EQ(!w.ModeBalance->isHidden(), row.balance);
    EXPECT_EQ(w.ToStereoMonoLabel->state(), row.caption);
    if (row.balance)
        expectBound(w.BalanceDial, row.address, row.addressChannel);
}

const BalanceRow kBalances[] = {
    { "Mix3Paired", 58, kMixPair, 2, true, "kMixBalance/kBalance", 3, 0 },
    { "Mix4Paired", 59, kMixPair, 2, true, "kMixBalance/kBalance", 3, 0 },
    { "Mix3Alone", 58, -1, 0, false, nullptr, 0, 0 },
    { "Matrix1Paired", 72, kMatrixPair, 0, true, "kMatrixBalance/kBalance", 1, 0 },
    // No pan section and no balance: the caption goes.
    { "Matrix1Alone", 72, -1, 0, false, nullptr, 0, 1 },
    { "StereoLeft", 80, -1, 0, true, "kStereoBalance/kBalance", 1, 0 },
    { "StereoRight", 81, -1, 0, true, "kStereoBalance/kBalance", 1, 0 },
    { "Mono", 82, -1, 0, false, nullptr, 0, 1 },
    { "InputPaired", 0, kInputPair, 0, false, nullptr, 0, 0 },
};
INSTANTIATE_TEST_SUITE_P(Rows, Balance, ::testing::ValuesIn(kBalances),
    [](const ::testing::TestParamInfo<BalanceRow>& info) { return testName(info.param.name); });

TEST_F(SendsHeaderTest, PairingTheShownMixShowsItsBalance)
{
    show(60); // mix 5
    EXPECT_TRUE(window().ModeBalance->isHidden());
    consoleSets(kMixPair, kPair, 4, 1);
    EXPECT_FALSE(window().ModeBalance->isHidden());
    expectBound(window().BalanceDial, "kMixBalance/kBalance", 5);
    consoleSets(kMixPair, kPair, 4, 0);
    EXPECT_TRUE(window().ModeBalance->isHidden());
}

struct RoutingRow {
    int channel;
    int element; // of kStMonoLCR; -1: the kind has none
    int index;
    int mode;
    bool lcr;
};

class RoutingMode : public ::testing::WithParamInterface<RoutingRow>, public SendsHeaderTest { };

TEST_P(RoutingMode, LcrSwapsInTheCentreSideRatio)
{
    const RoutingRow& row = GetParam();
    bind();
    if (row.element >= 0)
        consoleSets(row.element, kStMonoLCR, row.index, row.mode);
    show(row.channel);
    selectedChannel& w = window();
    auto check = [&](bool lcr) {
        EXPECT_EQ(!w.ModeCSR->isHidden(), lcr);
        if (row.element < 0)
            return;
        EXPECT_EQ(!w.PanLCR->isHidden(), lcr);
        EXPECT_EQ(!w.PanST->isHidden(), !lcr);
        EXPECT_EQ(!w.PanMono->isHidden(), !lcr);
    };
    check(row.lcr);
    if (row.element < 0) {
        // Whatever the value, a kind without LCR shows no centre/side dial.
        w.StMonoLCRChange(1);
        check(false);
        return;
    }
    // The console switching the shown channel's routing.
    consoleSets(row.element, kStMonoLCR, row.index, row.lcr ? 0 : 1);
    check(!row.lcr);
}

const RoutingRow kRoutings[] = {
    { 0, kInputStMonoLCR, 0, 0, false },
    { 0, kInputStMonoLCR, 0, 1, true },
    { 50, kInputStMonoLCR, 50, 1, true },
    { 57, kMixStMonoLCR, 1, 1, true },
    { 57, kMixStMonoLCR, 1, 0, false },
    { 72, -1, 0, 0, false },
    { 80, -1, 0, 0, false },
};
INSTANTIATE_TEST_SUITE_P(Rows, RoutingMode, ::testing::ValuesIn(kRoutings));

TEST_F(SendsHeaderTest, NameLabelStopsAtTheFirstZeroByteOfEachWord)
{
    bind();
    consoleSets(kNameInputChannel, kNameShort1, 3, nameWord("Kick"));
    consoleSets(kNameInputChannel, kNameShort2, 3, 0);
    show(3);
    EXPECT_EQ(window().NameEditLabel->text(), "Kick");
    // The second byte from the top is zero: only the first character counts.
    consoleSets(kNameInputChannel, kNameShort1, 3, nameWord("K\0ck"));
    consoleSets(kNameInputChannel, kNameShort2, 3, nameWord("In\0\0"));
    show(4);
    show(3);
    EXPECT_EQ(window().NameEditLabel->text(), "KIn");
}

// After every switch the icon (its input-side or bus variant) and the name are the new
// channel's, also where two channels in a row have the same icon.
TEST_F(SendsHeaderTest, EverySwitchShowsTheNewChannelsIconAndName)
{
    const struct {
        int channel;
        int iconElement, index;
        int icon;
        int nameElement;
        const char* name;
    } steps[] = {
        { 3, kIconInputChannel, 3, 5, kNameInputChannel, "Kick    " },
        { 56, kIconMixChannel, 0, 5, kNameMixModule, "Bass    " },
        { 57, kIconMixChannel, 1, 2, kNameMixModule, "Vox\0\0\0\0\0" },
        { 73, kIconMatrixChannel, 1, 7, kNameMatrixModule, "Matrix 2" },
        { 49, kIconInputChannel, 49, 0, kNameInputChannel, "Keys R\0\0" },
        { 3, kIconInputChannel, 3, 5, kNameInputChannel, "Kick    " },
    };
    bind();
    for (const auto& step : steps) {
        consoleSets(step.iconElement, kIconID, step.index, step.icon);
        consoleNames(step.nameElement, step.index, step.name);
    }
    for (const auto& step : steps) {
        SCOPED_TRACE(step.channel);
        show(step.channel);
        EXPECT_EQ(window().ch_popup->currentImage(), 2 * step.icon + (step.channel >= 56));
        const QString name = QString::fromLatin1(step.name).trimmed();
        EXPECT_EQ(window().NameEditLabel->text().trimmed(), name);
        EXPECT_EQ(window().ch_name->text().trimmed(), name);
    }
}

TEST_F(SendsHeaderTest, TheConsoleRenamingTheShownChannelReachesTheLabel)
{
    show(58);
    consoleNames(kNameMixModule, 2, "Drums\0\0\0");
    EXPECT_TRUE(waitUntil([&] { return window().NameEditLabel->text() == "Drums"; }))
        << window().NameEditLabel->text().toStdString();
    // A name of another channel does not.
    consoleNames(kNameMixModule, 3, "Other\0\0\0");
    consoleNames(kNameInputChannel, 58, "Input58\0");
    EXPECT_EQ(window().NameEditLabel->text(), "Drums");
}

TEST_F(SendsHeaderTest, AFreshWindowNamesTheConsolesChannelInItsList)
{
    m_console.sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 60);
    settle();
    ASSERT_TRUE(waitUntil([&] {
        return api()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr) == 60;
    }));
    bind();
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
    CPopup* list = window().channelSelectPopup;
    EXPECT_EQ(list->currentRawSelection(), 60);
    EXPECT_EQ(list->entryText(list->currentSelection()), "MIX 5");
    EXPECT_EQ(window().channel_label->text(), "MIX 5");
    m_console.clearReceived();
    processEventsFor(100);
    EXPECT_TRUE(changesReceived().empty());
}

TEST_F(SendsHeaderTest, ASecondModelLeavesOneNameObserver)
{
    bind();
    bind();
    show(56);
    EXPECT_EQ(window().ch_name->findChildren<TNameObserver*>().size(), 1);
    EXPECT_EQ(window().nameObserver->parameterCount(), 2);
}

// Editing the name in place: a double click on its place on the icon opens the editor over the
// label; Enter writes the channel's own name, Esc restores it, a ninth character is refused.
class SendsHeaderScreens : public SendsHeaderTest {
protected:
    void openNameEditor()
    {
        CPopup* icon = window().ch_popup;
        QTest::mouseDClick(icon, Qt::LeftButton, {}, window().NameEditLabel->geometry().center());
        ASSERT_TRUE(waitUntil([&] { return window().ch_name->hasFocus(); }));
        EXPECT_FALSE(window().ch_name->isHidden());
        EXPECT_TRUE(window().NameEditLabel->isHidden());
        EXPECT_EQ(icon->openList(), nullptr);
    }
    // The name the model keeps for a channel.
    QString modelName(int element, int channel)
    {
        QString text;
        for (int parameter : { int(kNameShort1), int(kNameShort2) }) {
            const auto word
                = quint32(api()->MAPI_getValue(element, parameter, channel, 0, nullptr));
            for (int shift = 24; shift >= 0 && (word >> shift) & 0xFF; shift -= 8)
                text += QChar::fromLatin1(char((word >> shift) & 0xFF));
        }
        return text;
    }
};

struct NameRow {
    int channel;
    int element;
    int index;
};

class NameEditingScreens : public ::testing::WithParamInterface<NameRow>,
                           public SendsHeaderScreens { };

TEST_P(NameEditingScreens, EnterWritesTheChannelsOwnName)
{
    const NameRow& row = GetParam();
    consoleNames(kNameInputChannel, 56, "Input56\0");
    showWindow();
    show(row.channel);
    m_console.clearReceived();
    openNameEditor();
    QTest::keyClicks(window().ch_name, QStringLiteral("Kick"));
    QTest::keyClick(window().ch_name, Qt::Key_Return);

    const std::vector<Address> changes = awaitChanges(2);
    ASSERT_EQ(changes.size(), 2u);
    for (const Address& change : changes) {
        EXPECT_EQ(change.element, row.element);
        EXPECT_EQ(change.channel, row.index);
    }
    EXPECT_EQ(m_console.value(row.element, kNameShort1, row.index), nameWord("Kick"));
    EXPECT_EQ(modelName(row.element, row.index), "Kick");
    // An output channel's name never lands in the input names.
    if (row.element != kNameInputChannel) {
        EXPECT_EQ(modelName(kNameInputChannel, 56), "Input56");
    }
    EXPECT_EQ(window().NameEditLabel->text(), "Kick");
    EXPECT_FALSE(window().NameEditLabel->isHidden());
    EXPECT_TRUE(window().ch_name->isHidden());
}

const NameRow kNames[] = {
    { 3, kNameInputChannel, 3 },
    { 55, kNameInputChannel, 55 },
    { 56, kNameMixModule, 0 },
    { 71, kNameMixModule, 15 },
    { 73, kNameMatrixModule, 1 },
    { 81, kNameStereoOutModule, 1 },
    { 82, kNameStereoOutModule, 2 },
};
INSTANTIATE_TEST_SUITE_P(Channels, NameEditingScreens, ::testing::ValuesIn(kNames),
    [](const ::testing::TestParamInfo<NameRow>& info) {
        return "Channel" + std::to_string(info.param.channel);
    });

TEST_F(SendsHeaderScreens, EscRestoresTheNameAndANinthCharacterIsRefused)
{
    consoleNames(kNameMixModule, 0, "Bass\0\0\0\0");
    showWindow();
    show(56);
    m_console.clearReceived();

    openNameEditor();
    QTest::keyClicks(window().ch_name, QStringLiteral("Snare"));
    EXPECT_EQ(window().ch_name->text(), "Snare");
    QTest::keyClick(window().ch_name, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window().ch_name->text() == "Bass"; }))
        << window().ch_name->text().toStdString();
    EXPECT_TRUE(window().ch_name->isHidden());
    EXPECT_EQ(window().NameEditLabel->text(), "Bass");
    processEventsFor(300);
    settle();
    EXPECT_TRUE(changesReceived().empty());

    openNameEditor();
    QTest::keyClicks(window().ch_name, QStringLiteral("Overhead"));
    QTest::keyClicks(window().ch_name, QStringLiteral("s"));
    EXPECT_EQ(window().ch_name->text(), "Overhead");
    shoot(window(), "name_edited");
    QTest::keyClick(window().ch_name, Qt::Key_Return);
    EXPECT_EQ(awaitChanges(2).size(), 2u);
    EXPECT_EQ(modelName(kNameMixModule, 0), "Overhead");
    EXPECT_EQ(window().NameEditLabel->text(), "Overhead");
}

// The console selecting another channel while a name is typed: the typing is withdrawn, and
// neither channel's name changes.
TEST_F(SendsHeaderScreens, ASwitchWithdrawsANameBeingTyped)
{
    consoleNames(kNameMixModule, 0, "Bass\0\0\0\0");
    consoleNames(kNameMixModule, 1, "Vox\0\0\0\0\0");
    showWindow();
    show(56);
    openNameEditor();
    QTest::keyClicks(window().ch_name, QStringLiteral("Kick"));
    m_console.clearReceived();

    m_console.sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, 57);
    settle();
    ASSERT_TRUE(waitUntil([&] {
        return window().channelProxy->getValue() == 57 && window().pendingChannelChanges == 0;
    }));
    EXPECT_TRUE(window().ch_name->isHidden());
    EXPECT_FALSE(window().NameEditLabel->isHidden());
    EXPECT_TRUE(waitUntil([&] { return window().ch_name->text() == "Vox"; }))
        << window().ch_name->text().toStdString();
    EXPECT_EQ(window().NameEditLabel->text(), "Vox");
    QTest::keyClick(window().ch_name, Qt::Key_Return);
    processEventsFor(300);
    settle();
    EXPECT_TRUE(changesReceived().empty());
    EXPECT_EQ(modelName(kNameMixModule, 0), "Bass");
    EXPECT_EQ(modelName(kNameMixModule, 1), "Vox");
}

TEST_F(SendsHeaderScreens, Mix3Paired)
{
    bind();
    consoleSets(kMixPair, kPair, 2, 1);
    consoleSets(kMatrixPair, kPair, 0, 1);
    consoleSets(kIconMixChannel, kIconID, 2, 5);
    consoleNames(kNameMixModule, 2, "Drums\0\0\0");
    showWindow();
    show(58);
    ASSERT_FALSE(window().ModeBalance->isHidden());
    ASSERT_FALSE(slashLabel(false, 0)->isHidden());
    shoot(window(), "mix3_paired");

    // The input side's view of the same pair: the slash and the pan dial in the mix grid.
    show(0);
    ASSERT_FALSE(slashLabel(true, 1)->isHidden());
    shoot(window(), "ch1_mixes3_4_paired");
}

TEST_F(SendsHeaderScreens, Lcr)
{
    bind();
    consoleSets(kInputStMonoLCR, kStMonoLCR, 0, 1);
    showWindow();
    show(0);
    ASSERT_FALSE(window().ModeCSR->isHidden());
    ASSERT_FALSE(window().PanLCR->isHidden());
    shoot(window(), "lcr");
}

} // namespace
} // namespace zt4r::test
