// The MIX window over the real console model and the virtual console: its plug-in contract,
// its form, the fold table, the private data, the binding of the strips, the bus-type labels,
// pairs, the port pop-up, the keys and the screenshots.
#include "CMemProxyWidget.h"
#include "CSearchablePopup.h"
#include "FormChecks.h"
#include "MixWindowTest.h"
#include "SendLevels.h"
#include "TNameObserver.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zt4r::test;

namespace {

struct AddOnDeleter {
    void operator()(MixerAddOn* addOn) const { addOn->Release(); }
};

TEST(MixerAddOnContract, OneKindWithItsDescriptorWindowAndResults)
{
    std::unique_ptr<MixerAddOn, AddOnDeleter> addOn(TComObjectBlock::create<MixerAddOn>(nullptr));
    LONG result = -1;
    // A kind number counts from 1. With one kind, 2 is out of range, and windowDescriptor and
    // createWindow both answer it below with null and E_FAIL.
    EXPECT_EQ(addOn->windowCount(&result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(addOn->setServices(nullptr, nullptr), 0);
    EXPECT_EQ(addOn->hostMenusChanged(1), 0);
    TEditorWindowDescriptor* d = addOn->windowDescriptor(1, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(d->classId, QUuid(QStringLiteral("{625E5D9D-92B3-403F-95A6-B115EEE0C540}")));
    EXPECT_EQ(*d->caption, "MIX");
    EXPECT_EQ(*d->menuPath, "&Windows[/]Overview[/]MIX");
    EXPECT_EQ(*d->shortcut, QKeySequence("Ctrl+Alt+5"));
    EXPECT_EQ(d->menuGroup, 300);
    EXPECT_EQ(d->menuOrder, 206);
    EXPECT_EQ(d->flags, kWindowSingleInstance);
    EXPECT_STREQ(d->controlTag, "OVERVIEW");
    EXPECT_EQ(d->controlIndex, 4);
    EXPECT_EQ(d->controlKind, 0);
    // A descriptor belongs to the caller until it is handed back here, so d is not read after this
    // line. Null is refused with E_FAIL, and the descriptor from menuWindowDescriptor needs a call
    // of its own.
    EXPECT_EQ(addOn->freeWindowDescriptor(d), 0);
    EXPECT_EQ(addOn->freeWindowDescriptor(nullptr), E_FAIL);
    TEditorWindowDescriptor* menu = addOn->menuWindowDescriptor(1, &result);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(addOn->freeWindowDescriptor(menu), 0);
    EXPECT_EQ(addOn->windowDescriptor(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(addOn->createWindow(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(addOn->setWindowKind(nullptr, 1), E_NOTIMPL);

    QWidget* window = addOn->createWindow(1, &result);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->windowTitle(), "MIX");
    // Sixteen strips of 54 pixels make 864. With no layer folded the fader section starts at 268
    // and takes 220, which gives 488.
    EXPECT_EQ(window->size(), QSize(864, 488));
    IEditorExtensions* extensions = addOn->editorExtensions(window, &result);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->addOn(&owner), 0);
    EXPECT_EQ(owner, addOn.get());
    EXPECT_EQ(extensions->addOn(nullptr), E_FAIL);
    EXPECT_EQ(extensions->execModal(), E_NOTIMPL);
    QWidget plain;
    EXPECT_EQ(addOn->editorExtensions(&plain, &result), nullptr);
    const QList<MixerChannelStrip*> strips
        = static_cast<MixerIEditorExtensions*>(window)->mixStrips();
    ASSERT_EQ(strips.size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(strips[i]->objectName(), QStringLiteral("ChannelStrip%1").arg(i + 1));
        EXPECT_EQ(strips[i]->hotChannel->text(), QString::number(i + 1));
    }
    delete window;
}

class MixFormChecks : public LinkedConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(MixFormChecks, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_MIXER_IMAGES);
    // The stereo and the LCR switch share their place: one of them shows.
    options.sharing = { { "onofLCR", "onofStereo" } };
    // The bus number reaches one pixel past the strip, clipped.
    options.reachingOut = { "hotChannel" };
    // The window (no name) and its viewport: the scroll area's own parts, placed when shown.
    options.unplacedParents = QStringLiteral("^(qt_scrollarea_viewport)?$");
    std::unique_ptr<MixerAddOn, AddOnDeleter> addOn(TComObjectBlock::create<MixerAddOn>(nullptr));
    const QStringList problems
        = formProblems([&] { return addOn->createWindow(1, nullptr); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, MixFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

// y of every layer of a strip after a fold; -1 for a hidden one.
struct MixFold {
    const char* label;
    // A set bit shows a layer and a clear one folds it. Bit 1 is EQ, bits 4 and 5 are the two
    // halves of the sends and bit 6 is pan, so ~0x30u folds both send layers.
    unsigned mask;
    // All of these are y positions except sendsHeight and height, which are heights, and
    // collapsed, which has one bit for each folded send layer: 3 means both.
    int port, eq, dynamics, insert, sends, sendsHeight, collapsed, pan, type, fader, height;
};

class MixFolding : public MixWindowTest, public ::testing::WithParamInterface<MixFold> { };

TEST_P(MixFolding, EveryStripFoldsAlikeAndTheWindowFits)
{
    const MixFold& c = GetParam();
    // From another mask, so that every case lays out.
    window().setBitMask(0x12345678u);
    window().setBitMask(c.mask);
    for (MixerChannelStrip* s : window().mixStrips()) {
        SCOPED_TRACE(s->objectName().toStdString());
        // isHidden reads the widget's own flag, so a folded layer is told apart even while the
        // window is not on screen. isVisible would then be false for every layer.
        auto at = [](QWidget* w) { return w->isHidden() ? -1 : w->y(); };
        EXPECT_EQ(at(s->Port), c.port);
        EXPECT_EQ(at(s->EQ), c.eq);
        EXPECT_EQ(at(s->Dynamics1), c.dynamics);
        EXPECT_EQ(at(s->Insert), c.insert);
        EXPECT_EQ(at(s->CompositeAux), c.sends);
        // In none of the cases are the sends hidden. With both layers folded a band of 28 pixels
        // stays, so their y is a real position each time.
        EXPECT_EQ(s->CompositeAux->height(), c.sendsHeight);
        EXPECT_EQ(s->CompositeAux->collapsedLayers(), c.collapsed);
        EXPECT_EQ(at(s->MixPan), c.pan);
        EXPECT_EQ(at(s->VariFix), c.type);
        EXPECT_EQ(at(s->MixFader), c.fader);
    }
    EXPECT_EQ(window().height(), c.height);
    EXPECT_EQ(window().width(), 864);
}

// Each fold takes its layer's height out of everything below. EQ covers 14 to 64, so without it
// the lower layers move up 50 and the window shrinks from 488 to 438. Folding the sends takes 95 -
// 28 = 67 and gives 421, folding pan takes 38 and gives 450. With all folded the fader sits at 40,
// below the 28 of the sends and the 12 of the type label, and 40 + 220 = 260.
INSTANTIATE_TEST_SUITE_P(Masks, MixFolding,
    ::testing::Values(
        MixFold { "AllShown", 0xFFFFFFFFu, 0, 14, 64, 92, 123, 95, 0, 218, 256, 268, 488 },
        MixFold { "HideAll", 0, -1, -1, -1, -1, 0, 28, 3, -1, 28, 40, 260 },
        MixFold { "EqFolded", ~0x2u, 0, -1, 14, 42, 73, 95, 0, 168, 206, 218, 438 },
        MixFold { "SendsFolded", ~0x30u, 0, 14, 64, 92, 123, 28, 3, 151, 189, 201, 421 },
        MixFold { "PanFolded", ~0x40u, 0, 14, 64, 92, 123, 95, 0, -1, 218, 230, 450 }),
    [](const ::testing::TestParamInfo<MixFold>& info) { return std::string(info.param.label); });

class MixWindow : public MixWindowTest { };

TEST_F(MixWindow, TheMenuNamesTheSevenLayersAndTheCurrentMaskAgainDoesNothing)
{
    QMenu menu;
    ASSERT_TRUE(window().layerHandler()->populateLayerMenu(&menu, &window()));
    QStringList texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts,
        QStringList({ "Show All", "Hide All", "Patch", "EQ", "Dynamics 1", "Insert", "Send 1-4",
            "Send 5-8", "Pan/Balance" }));
    // Separators were left out of the texts but count here: EQ is fourth in that list and has
    // index 4 in the menu because one separator comes before it.
    menu.actions()[4]->trigger(); // EQ
    EXPECT_EQ(window().getBitMask(), ~0x2u);
    EXPECT_EQ(window().height(), 438);
    // A height that does not suit the mask, so that a refit can be seen. setBitMask with an equal
    // mask leaves it as it is; setLayerHidden refits even when the bit is already clear.
    window().resize(864, 300);
    window().setBitMask(~0x2u);
    EXPECT_EQ(window().height(), 300) << "the current mask again: no relayout, no refit";
    window().setLayerHidden(1, true);
    EXPECT_EQ(window().height(), 438) << "the same bit again: refitted";
}

TEST_F(MixWindow, PrivateDataCarriesTheMaskAndOnlyANumberRestoresOne)
{
    window().setBitMask(~0x40u);
    QVariant saved;
    EXPECT_EQ(window().savePrivateData(saved), 0);
    EXPECT_EQ(saved.typeId(), QMetaType::UInt);
    EXPECT_EQ(saved.toUInt(), ~0x40u);

    auto addOn = TComObjectBlock::create<MixerAddOn>(nullptr);
    std::unique_ptr<MixerIEditorExtensions> reopened(
        static_cast<MixerIEditorExtensions*>(addOn->createWindow(1, nullptr)));
    EXPECT_EQ(reopened->loadPrivateData(saved), 0);
    EXPECT_EQ(reopened->getBitMask(), ~0x40u);
    EXPECT_EQ(reopened->height(), 450);
    // Each of these would turn into 0 through QVariant::toUInt, and 0 as a mask folds every layer.
    // The load still returns 0, as it does for a good value, but has to tell them from a number
    // and keep the old mask.
    for (const QVariant& notAMask :
        { QVariant(), QVariant(QStringLiteral("folded")), QVariant(QVariantList()) }) {
        EXPECT_EQ(reopened->loadPrivateData(notAMask), 0);
        EXPECT_EQ(reopened->getBitMask(), ~0x40u) << notAMask.typeName();
        EXPECT_EQ(reopened->height(), 450);
    }
    // The window goes before the add-on that made it, so reset comes ahead of Release; leaving it
    // to the unique_ptr would reverse the order.
    reopened.reset();
    addOn->Release();
}

TEST_F(MixWindow, BindingResolvesEveryAddressAndLeavesNothingUnbound)
{
    QStringList warnings;
    {
        // A message handler is a plain function pointer, so the lambda cannot capture and passes
        // its warnings on through a property of the application. While it is installed, messages
        // of other types are dropped.
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    qApp->setProperty(
                        "mixWarnings", qApp->property("mixWarnings").toStringList() << text);
            });
        bind();
        qInstallMessageHandler(previous);
        warnings = qApp->property("mixWarnings").toStringList();
        qApp->setProperty("mixWarnings", QVariant());
    }
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains("not connected")) << w.toStdString();
    QStringList unbound;
    for (QObject* object : window().findChildren<QObject*>()) {
        // The search runs over QObject and casts each one, since the address lives in
        // CMemProxyWidget. Those with an empty named address have nothing to resolve and are not
        // counted as unbound.
        auto* proxy = dynamic_cast<CMemProxyWidget*>(object);
        if (proxy && !proxy->namedAddress().isEmpty() && !proxy->isBound())
            unbound << object->objectName() + " " + proxy->namedAddress();
    }
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join('\n').toStdString();
    // A second binding with the same model adds nothing.
    const int objects = int(window().findChildren<QObject*>().size());
    window().setMemAPI(api());
    EXPECT_EQ(int(window().findChildren<QObject*>().size()), objects);
}

// strip counts from 0 and is at the same time the channel that the address is resolved for, so the
// fader case with 7 expects channel 7 of kMixFader.
struct BindCase {
    int strip;
    const char* control;
    const char* address;
};

class MixBinding : public MixWindowTest, public ::testing::WithParamInterface<BindCase> { };

TEST_P(MixBinding, EachStripShowsItsBusSendsItsEditAndFollowsTheConsole)
{
    const BindCase& c = GetParam();
    bind();
    showWindow();
    MixerChannelStrip* s = strip(c.strip);
    ASSERT_NE(s, nullptr);
    auto* widget = s->findChild<QWidget*>(QLatin1String(c.control));
    ASSERT_NE(widget, nullptr);
    auto* proxy = dynamic_cast<CMemProxyWidget*>(widget);
    ASSERT_NE(proxy, nullptr);
    const Address expected = resolve(c.address, c.strip);
    EXPECT_EQ(boundTo(proxy), expected);
    const int before = modelValue(expected);
    if (auto* fader = qobject_cast<CValueControl*>(widget)) {
        QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, 2));
        // The click near the top comes first and may itself send a change. Clearing afterwards
        // leaves only the single step of the Down key to be counted.
        m_console.clearReceived();
        QTest::keyClick(fader, Qt::Key_Down);
    } else {
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    const std::vector<Address> sent = awaitChanges(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expected);
    EXPECT_NE(modelValue(expected), before);
    // The console's own change shows.
    consoleSets(expected, before);
    if (auto* fader = qobject_cast<CValueControl*>(widget)) {
        EXPECT_EQ(fader->value(), before);
    } else if (auto* button = qobject_cast<COnOffButton*>(widget)) {
        EXPECT_EQ(button->isOn(), before != 0);
    }
}

// The faders and on buttons are tried on the first, a middle and the last strip, which catches an
// index that is off by one at either end.
INSTANTIATE_TEST_SUITE_P(Strips, MixBinding,
    ::testing::Values(BindCase { 0, "fader", "kMixFader/kFader" },
        BindCase { 7, "fader", "kMixFader/kFader" }, BindCase { 15, "fader", "kMixFader/kFader" },
        BindCase { 0, "onButton", "kMixOn/kChannelOn" },
        BindCase { 7, "onButton", "kMixOn/kChannelOn" },
        BindCase { 15, "onButton", "kMixOn/kChannelOn" },
        BindCase { 0, "eqButton", "kMixEQ/kEQOn" }, BindCase { 15, "eqButton", "kMixEQ/kEQOn" },
        BindCase { 7, "cueButton", "kSetupCueMix/kCueOn" },
        BindCase { 15, "cueButton", "kSetupCueMix/kCueOn" }),
    [](const ::testing::TestParamInfo<BindCase>& info) {
        return std::string(info.param.control) + std::to_string(info.param.strip);
    });

TEST_F(MixWindow, SelectAndNameFollowTheBus)
{
    bind();
    showWindow();
    const Address select = resolve("kBackupKeySelect/kKeySelectSelCh", 0);
    QTest::mouseClick(strip(7)->selectButton, Qt::LeftButton);
    // The mixes start at 56 in the selected-channel parameter, so strip 8 gives 63.
    ASSERT_TRUE(waitUntil([&] { return modelValue(select) == 56 + 7; }));
    // The name: the console's shows, an edit is written, a ninth character is refused.
    const Address name = resolve("kNameMixModule/kNameShort1", 15);
    ASSERT_NE(strip(15)->nameObserver(), nullptr);
    CNameEditor* editor = strip(15)->nameEdName;
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, "ABCDEFGHI");
    EXPECT_EQ(editor->text(), "ABCDEFGH");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return strip(15)->nameObserver()->getName().startsWith("ABCD"); }));
    EXPECT_NE(modelValue(name), 0);
    editor->setFocus();
    QTest::keyClicks(editor, "Z");
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return editor->text() == "ABCDEFGH"; }));
}

// "role": the surround role the model holds for the bus, in orange.
struct LabelCase {
    const char* label;
    int mode;
    int group;
    int busType; // of every bus
    const char* expected[16];
};

class MixLabels : public MixWindowTest, public ::testing::WithParamInterface<LabelCase> { };

TEST_P(MixLabels, BusTypesAndSurroundRolesShowInTheirColours)
{
    const LabelCase& c = GetParam();
    bind();
    ASSERT_TRUE(waitUntil([&] { return window().labelRefreshes() >= 1; }));
    const int before = window().labelRefreshes();
    for (int i = 0; i < 16; ++i) {
        const Address type = resolve("kMixBusType/kBusType", i);
        api()->MAPI_setValue(type.element, type.parameter, type.channel, c.busType, 2047, 1);
    }
    const Address group = resolve("kSetupSurrBusGroup/kSurrBusGroup", 0);
    api()->MAPI_setValue(group.element, group.parameter, 0, c.group, 2047, 1);
    const Address mode = resolve("kSceneSurroundMode/kSurroundMode", 0);
    api()->MAPI_setValue(mode.element, mode.parameter, 0, c.mode, 2047, 1);
    ASSERT_EQ(modelValue(mode), c.mode);
    const char* const roles51[] = { "L", "R", "Ls", "Rs", "C", "LFE", "LFE" };
    // Turns an entry of the table into the text to expect. For "role" it looks up what the model
    // holds instead of assuming a default assignment; a value outside 0 to 6 has no name and gives
    // an empty text.
    auto expectedAt = [&](int i, bool* role) {
        QString expected = QLatin1String(c.expected[i]);
        *role = expected == "role";
        if (*role) {
            // Both groups of eight buses read the same eight assignments: bus 9, i = 8, uses
            // channel 0 just as bus 1 does.
            const int value
                = modelValue(resolve("kSetupSurrBusAssign/kSurr51BusAssign", i < 8 ? i : i - 8));
            expected = value >= 0 && value < 7 ? QLatin1String(roles51[value]) : QString();
        }
        return expected;
    };
    // The labels are refreshed later than the writes, so all sixteen are polled until they agree.
    // The loop after the wait compares them again to report the strip by number and to check the
    // colour.
    auto matches = [&] {
        for (int i = 0; i < 16; ++i) {
            bool role = false;
            if (strip(i)->VariFix->text() != expectedAt(i, &role))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(matches));
    for (int i = 0; i < 16; ++i) {
        bool role = false;
        EXPECT_EQ(strip(i)->VariFix->text(), expectedAt(i, &role)) << i;
        const QColor colour = strip(i)->VariFix->palette().color(QPalette::WindowText);
        EXPECT_EQ(colour, role ? QColor(255, 128, 0) : QColor(255, 255, 255)) << i;
    }
    (void)before;
}

// Writes out all sixteen entries, because a shorter list would leave null pointers in the rest of
// expected.
#define ALL16(x)                                                                                   \
    {                                                                                              \
        x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x                                             \
    }
// In mode 2 six buses carry roles: 1 to 6 in group 0 and 9 to 14 in group 1. The others go on
// showing their bus type, as all do in mode 0.
INSTANTIATE_TEST_SUITE_P(Modes, MixLabels,
    ::testing::Values(LabelCase { "Mode0Vari", 0, 0, 0, ALL16("VARI") },
        LabelCase { "Mode0Fixed", 0, 0, 2, ALL16("FIXED") },
        LabelCase { "Mode2Group1", 2, 1, 2,
            { "FIXED", "FIXED", "FIXED", "FIXED", "FIXED", "FIXED", "FIXED", "FIXED", "role",
                "role", "role", "role", "role", "role", "FIXED", "FIXED" } },
        LabelCase { "Mode2Group0", 2, 0, 0,
            { "role", "role", "role", "role", "role", "role", "VARI", "VARI", "VARI", "VARI",
                "VARI", "VARI", "VARI", "VARI", "VARI", "VARI" } }),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.label); });

TEST_F(MixWindow, ARoleOutsideTheTableLeavesTheLabelAndTheModelHoldsNoModeFour)
{
    const Address mode = resolve("kSceneSurroundMode/kSurroundMode", 0);
    EXPECT_LT(api()->MAPI_getMaxValue(mode.element, mode.parameter, 0, nullptr), 4);
    bind();
    ASSERT_TRUE(waitUntil([&] { return strip(0)->VariFix->text() == "VARI"; }));
    const Address role = resolve("kSetupSurrBusAssign/kSurr51BusAssign", 0);
    // 7 is the first value past the seven roles, 0 to 6. The model accepts it, so the window has
    // to cope with it.
    api()->MAPI_setValue(role.element, role.parameter, 0, 7, 2047, 1);
    ASSERT_EQ(modelValue(role), 7);
    // A marker text, so that a label left alone can be told from one written again. The refresh
    // count, read before the mode changes, proves that a refresh did run, and strip 2 in orange
    // that it handled the other roles.
    strip(0)->setVariText(QStringLiteral("before"), Qt::white);
    const int before = window().labelRefreshes();
    api()->MAPI_setValue(mode.element, mode.parameter, 0, 2, 2047, 1);
    ASSERT_TRUE(waitUntil([&] { return window().labelRefreshes() > before; }));
    EXPECT_EQ(strip(0)->VariFix->text(), "before");
    EXPECT_EQ(strip(1)->VariFix->palette().color(QPalette::WindowText), QColor(255, 128, 0));
}

TEST_F(MixWindow, TwentyChangesInOneGoRefreshTheLabelsOnce)
{
    bind();
    ASSERT_TRUE(waitUntil([&] { return window().labelRefreshes() >= 1; }));
    // Lets any refresh still due from the binding run, or it would be counted with the one under
    // test.
    processEventsFor(80);
    const int before = window().labelRefreshes();
    for (int n = 0; n < 20; ++n) {
        const Address a = resolve("kMixBusType/kBusType", n % 16);
        api()->MAPI_setValue(a.element, a.parameter, a.channel, n % 2 ? 2 : 0, 2047, 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(window().labelRefreshes(), before + 1, 3000);
    // Waits on after the count is reached, since a second refresh would come late and the check
    // above has already passed.
    processEventsFor(120);
    EXPECT_EQ(window().labelRefreshes(), before + 1);
}

TEST_F(MixWindow, PairedBusesShareTheOddMembersBalance)
{
    bind();
    const Address pair3 = resolve("kMixPair/kPair", 2);
    api()->MAPI_setValue(pair3.element, pair3.parameter, 2, 1, 2047, 1);
    const Address pair4 = resolve("kMixPair/kPair", 3);
    api()->MAPI_setValue(pair4.element, pair4.parameter, 3, 1, 2047, 1);
    // Channels 2 and 3 are the strips labelled 3 and 4. Both take the balance of channel 3, so
    // moving either knob edits the same parameter; while unpaired, each is bound to the pan of its
    // own channel.
    const Address balance = resolve("kMixBalance/kBalance", 3);
    ASSERT_TRUE(waitUntil([&] { return boundTo(strip(2)->Pan) == balance; }));
    EXPECT_EQ(boundTo(strip(3)->Pan), balance);
    EXPECT_EQ(strip(2)->Pan->combinedImageName(), "zt4r_mix_knob_balance_61.png");
    EXPECT_EQ(boundTo(strip(1)->Pan), resolve("kMixToStereo/kMixToStereoPan", 1));
    api()->MAPI_setValue(pair3.element, pair3.parameter, 2, 0, 2047, 1);
    api()->MAPI_setValue(pair4.element, pair4.parameter, 3, 0, 2047, 1);
    ASSERT_TRUE(waitUntil(
        [&] { return boundTo(strip(3)->Pan) == resolve("kMixToStereo/kMixToStereoPan", 3); }));
    EXPECT_EQ(boundTo(strip(2)->Pan), resolve("kMixToStereo/kMixToStereoPan", 2));
    EXPECT_EQ(strip(2)->Pan->combinedImageName(), "zt4r_mix_knob_st_61.png");
}

TEST_F(MixWindow, TheLcrSwitchReplacesStereoAndMono)
{
    bind();
    const Address lcr = resolve("kMixStMonoLCR/kStMonoLCR", 5);
    consoleSets(lcr, 1);
    EXPECT_FALSE(strip(5)->onofLCR->isHidden());
    EXPECT_TRUE(strip(5)->onofStereo->isHidden());
    EXPECT_TRUE(strip(5)->onofMono->isHidden());
    EXPECT_TRUE(strip(4)->onofLCR->isHidden());
    consoleSets(lcr, 0);
    EXPECT_TRUE(strip(5)->onofLCR->isHidden());
    EXPECT_FALSE(strip(5)->onofStereo->isHidden());
}

// Answers the next question box with a key; what it asked.
class QuestionAnswer {
public:
    explicit QuestionAnswer(Qt::Key key)
    {
        m_timer.setInterval(5);
        // choose() does not return while the question box is open, so the answer has to come from
        // a timer that fires inside the box's own event loop. The timer is a member, so it stops
        // with the object that the lambda points to.
        QObject::connect(&m_timer, &QTimer::timeout, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !asked.isEmpty())
                return;
            asked = box->text();
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the focused widget if that lies in the box, otherwise to the box
            // itself, so it is not sent to the window behind.
            QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, key);
        });
        m_timer.start();
    }
    // Stays empty if no box came up, so the check of its text also fails when the question is left
    // out.
    QString asked;

private:
    QTimer m_timer;
};

TEST_F(MixWindow, ThePortPopupShowsTheOmniOutOfBusOneAndAsksBeforeMovingIt)
{
    // Omni out 3 carries mix bus 1 (output-patch source 1), omni out 5 bus 2.
    const Address omni3 = resolve("kPatchOutOmniOutSrc/kOmniOut", 2);
    const Address omni5 = resolve("kPatchOutOmniOutSrc/kOmniOut", 4);
    api()->MAPI_setValue(omni3.element, omni3.parameter, omni3.channel, 1, 2047, 1);
    api()->MAPI_setValue(omni5.element, omni5.parameter, omni5.channel, 2, 2047, 1);
    bind();
    // The pop-up's raw value is the number of the output counted from 1, with 0 for none: omni out
    // 3, channel 2 of the patch, shows as 3. The patch itself is stored the other way round, as a
    // source for each output, so the strip's port has to be found from the outputs.
    ASSERT_TRUE(waitUntil([&] { return strip(0)->port_popup->currentRawSelection() == 3; }));
    EXPECT_EQ(strip(1)->port_popup->currentRawSelection(), 5);
    EXPECT_EQ(strip(2)->port_popup->currentRawSelection(), 0);
    EXPECT_EQ(strip(0)->searchablePopup()->sourceValue(), 56);

    m_prefs.set(13, 1);
    {
        QuestionAnswer no(Qt::Key_Escape);
        strip(0)->port_popup->choose(5);
        EXPECT_TRUE(no.asked.startsWith("Change patch?")) << no.asked.toStdString();
    }
    processEventsFor(50);
    EXPECT_EQ(modelValue(omni3), 1);
    EXPECT_EQ(modelValue(omni5), 2);
    {
        QuestionAnswer yes(Qt::Key_Y);
        strip(0)->port_popup->choose(5);
        EXPECT_TRUE(yes.asked.startsWith("Change patch?"));
    }
    // After Yes the bus moves and is not doubled: omni out 5 takes source 1 in place of bus 2, and
    // omni out 3 falls back to 0.
    ASSERT_TRUE(waitUntil([&] { return modelValue(omni5) == 1; }));
    EXPECT_EQ(modelValue(omni3), 0);
    EXPECT_TRUE(waitUntil([&] { return strip(0)->port_popup->currentRawSelection() == 5; }));
}

TEST_F(MixWindow, ThePortReadsAsDarkTextOnALightFaceWithOrWithoutAPort)
{
    const Address omni3 = resolve("kPatchOutOmniOutSrc/kOmniOut", 2);
    api()->MAPI_setValue(omni3.element, omni3.parameter, omni3.channel, 1, 2047, 1);
    bind();
    showWindow();
    ASSERT_TRUE(waitUntil([&] { return strip(0)->port_popup->currentRawSelection() == 3; }));
    for (int i : { 0, 1 }) { // a port, and none
        CPopup* popup = strip(i)->port_popup;
        const QImage face = popup->grab().toImage();
        const QColor text = popup->palette().color(QPalette::ButtonText);
        // The face's own colour: the pixel most seen.
        QHash<QRgb, int> seen;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                ++seen[face.pixel(x, y)];
        // Dereferencing a QHash iterator gives the value, here the count, so max_element finds the
        // most frequent pixel and key() gives its colour.
        const QRgb background = std::max_element(seen.begin(), seen.end()).key();
        // The difference keeps its sign, so light text on a dark face fails too. qGray runs from 0
        // to 255, and 120 asks for nearly half of that range.
        EXPECT_GT(qGray(background) - qGray(text.rgb()), 120)
            << popup->entryText(popup->currentSelection()).toStdString();
    }
}

TEST_F(MixWindow, FaderKeysAndTheTypedValue)
{
    bind();
    showWindow();
    CFader* fader = strip(3)->fader;
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, 2));
    // Home gives a known start of 0, and the next steps are measured from there: Up to 1, a page
    // up to more than 2, which is more than one step, and a page down back to exactly 1.
    QTest::keyClick(fader, Qt::Key_Home);
    EXPECT_EQ(fader->value(), 0);
    QTest::keyClick(fader, Qt::Key_Up);
    EXPECT_EQ(fader->value(), 1);
    QTest::keyClick(fader, Qt::Key_PageUp);
    const int paged = fader->value();
    EXPECT_GT(paged, 2);
    QTest::keyClick(fader, Qt::Key_PageDown);
    EXPECT_EQ(fader->value(), 1);
    QTest::keyClick(fader, Qt::Key_End);
    const int high = fader->value();
    EXPECT_GT(high, paged);
    QTest::keyClick(fader, Qt::Key_Down);
    EXPECT_EQ(fader->value(), high - 1);
    ASSERT_TRUE(waitUntil([&] { return modelValue(resolve("kMixFader/kFader", 3)) == high - 1; }));

    CLabelDisplay* display = strip(3)->fader_display;
    QTest::mouseDClick(display, Qt::LeftButton);
    QLineEdit* edit = display->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "-10");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return display->text().startsWith("-10"); }))
        << display->text().toStdString();
    const int typed = fader->value();
    EXPECT_NE(typed, high);
    QTest::mouseDClick(display, Qt::LeftButton);
    edit = display->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "-30");
    QTest::keyClick(edit, Qt::Key_Escape);
    processEventsFor(30);
    EXPECT_EQ(fader->value(), typed);
    EXPECT_TRUE(display->text().startsWith("-10"));
}

TEST_F(MixWindow, ADoubleClickOnTheBusNumberOpensSelectedChannelOnIt)
{
    bind();
    showWindow();
    for (int i : { 0, 9 }) {
        // The record of calls is emptied before each double click, so exactly one call per double
        // click is proved. Ctrl changes only the first number after the id, from 1 to 2.
        m_services.calls.clear();
        QTest::mouseDClick(strip(i)->hotChannel, Qt::LeftButton);
        ASSERT_EQ(m_services.calls.size(), 1);
        EXPECT_EQ(m_services.calls[0], "open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} 1 1");
        m_services.calls.clear();
        QTest::mouseDClick(strip(i)->hotChannel, Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(m_services.calls.size(), 1);
        EXPECT_EQ(m_services.calls[0], "open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} 2 1");
    }
}

class MixScreens : public MixWindowTest { };

TEST_F(MixScreens, States)
{
    showWindow();
    shoot(window(), "unbound");
    bind();
    processEventsFor(100);
    shoot(window(), "bound");
    window().setBitMask(0);
    processEventsFor(30);
    shoot(window(), "hideall");
    window().setBitMask(0xFFFFFFFFu);
    // Both members get the pair flag; then the wait for the balance picture makes sure that the
    // screenshot does not show the strips halfway.
    for (int bus : { 2, 3 }) {
        const Address pair = resolve("kMixPair/kPair", bus);
        api()->MAPI_setValue(pair.element, pair.parameter, pair.channel, 1, 2047, 1);
    }
    ASSERT_TRUE(waitUntil(
        [&] { return strip(2)->Pan->combinedImageName() == "zt4r_mix_knob_balance_61.png"; }));
    processEventsFor(30);
    shoot(window(), "pair34");
    const Address group = resolve("kSetupSurrBusGroup/kSurrBusGroup", 0);
    api()->MAPI_setValue(group.element, group.parameter, 0, 1, 2047, 1);
    const Address mode = resolve("kSceneSurroundMode/kSurroundMode", 0);
    api()->MAPI_setValue(mode.element, mode.parameter, 0, 2, 2047, 1);
    // Group 1 puts the roles on buses 9 to 14, so the first strip of that range, strip(8), tells
    // when the labels have turned orange.
    ASSERT_TRUE(waitUntil([&] {
        return strip(8)->VariFix->palette().color(QPalette::WindowText) == QColor(255, 128, 0);
    }));
    processEventsFor(30);
    shoot(window(), "surround51");
    // A click on a picture lands on its control at any scale.
    const QPoint onButton = strip(4)->onButton->mapTo(&window(), QPoint(20, 5));
    // childAt gives the topmost child at a point, so this fails if another widget covers the
    // button.
    EXPECT_EQ(window().childAt(onButton), strip(4)->onButton);
}

TEST_F(MixScreens, SendLevels)
{
    bind();
    showWindow();
    // Strips 1-3: -inf, half and full with the sends on; strips 4-6 the same, off.
    ASSERT_TRUE(showSendLevels(
        api(), window().mixStrips(), [](MixerChannelStrip* s) { return s->CompositeAux; }));
    shoot(window(), "sends");
}

} // namespace
