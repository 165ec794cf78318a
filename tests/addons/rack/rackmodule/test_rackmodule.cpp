// The rack module plug-in over the real model and the virtual console: its kinds, the "Rack"
// menu texts, the form, following and moving the console's selection, and the embedded editor
// chosen by the mount type.
#include "AddOnWindowTest.h"
#include "FormChecks.h"
#include "RackModule.h"
#include "RackModuleAddOn.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace zt4r::test {
namespace {

// Tests the window that shows one rack and embeds the editor fitting the module mounted there. The
// services create real rack module windows but answer requests for other editors with a plain
// double that records the rack or unit it was told, so the tests see which class and kind was
// asked for and where it was sent. Racks count from 0, buttons and menu entries from 1. On the
// console a GEQ in rack r is selected as 2 * r + 1, and an effect as its unit, r - 4.
constexpr short kRackMount = 125;
constexpr short kKeySelect = 305;
constexpr short kKeySelectEff = 36;
constexpr short kKeySelectGEQ = 37;

// ---- the plug-in object

TEST(RackModuleAddOnKinds, NineKindsAndEightMenuEntries)
{
    RackModuleAddOn* addOn = TComObjectBlock::create<RackModuleAddOn>(nullptr);
    LONG result = E_FAIL;
    EXPECT_EQ(addOn->windowCount(&result), 9);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        TEditorWindowDescriptor* d = addOn->windowDescriptor(k, &result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->classId, QUuid("{BD2C73AC-1972-4EFB-8BD6-B78022FA92F4}"));
        EXPECT_EQ(*d->caption, QStringLiteral("Rack Module - %1").arg(k));
        // Kinds 1 to 8 are the locked windows with a menu entry; kind 9, the free one, has none.
        if (k < 9) {
            EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Rack[/]%1 - Rack Module").arg(k));
            EXPECT_EQ(d->menuGroup, 300);
            // The order follows the rack, so entry 3 has order 803.
            EXPECT_EQ(d->menuOrder, 800 + k);
            EXPECT_EQ(d->flags, k == 1 ? 0x3 : 0x1);
            // Compared as exactly eight bytes, which does not depend on a terminating zero after
            // the tag.
            EXPECT_EQ(QByteArray(d->controlTag, 8), "RACKEDIT");
            EXPECT_EQ(d->controlIndex, k);
            // The index counts from 1 and the kind from 0: window 3 has index 3 and kind 2.
            EXPECT_EQ(d->controlKind, k - 1);
        } else {
            EXPECT_EQ(d->menuPath, nullptr);
            EXPECT_EQ(d->menuGroup, 2100);
        }
        addOn->freeWindowDescriptor(d);
    }
    // With the bit 0x4000 added, kind 3 is refused while kind 9 is still accepted.
    EXPECT_EQ(addOn->windowDescriptor(3 | 0x4000, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    TEditorWindowDescriptor* free = addOn->windowDescriptor(9 | 0x4000, &result);
    ASSERT_NE(free, nullptr);
    addOn->freeWindowDescriptor(free);
    for (int k : { 0, 10 })
        EXPECT_EQ(addOn->windowDescriptor(k, &result), nullptr);

    // Locked windows need both services; the free one does not.
    EXPECT_EQ(addOn->createWindow(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    QWidget* window = addOn->createWindow(9 | 0x4000, &result);
    EXPECT_NE(window, nullptr);
    // The window has no parent and no fixture to delete it, so it goes here, before the plug-in
    // object is released.
    delete window;
    EXPECT_EQ(addOn->setServices(nullptr, nullptr), E_FAIL);
    addOn->Release();
}

// ---- the fixture: the model, and host services that hand out editor doubles

// An editor window as the host hands it out: it remembers the rack it was told.
class EditorDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int channel MEMBER channel)
public:
    // No rack has this number, so a double that has not been told its rack cannot pass for one on
    // rack 0.
    int channel = -1;
};

class ModuleServices : public PlacingServices {
public:
    RackModuleAddOn* addOn = nullptr;
    IMemAPI* model = nullptr;
    // Guarded pointers: an entry turns null when its editor is deleted, which is how a test sees
    // that it was closed.
    QList<QPointer<QWidget>> editors;
    // While this is null, UI_menu() fails as if the host had no such menu.
    QMenu* rackMenu = nullptr;

    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool) override
    {
        // Recorded before anything is created, so failed requests are in the list too. Tests look
        // for the exact text, the id in braces followed by the kind.
        calls << QStringLiteral("open %1 %2").arg(id.toString(QUuid::WithBraces)).arg(kind);
        // The plug-in's own id yields a real window, bound and told its kind; any other id yields
        // a double.
        if (id == guidToQUuid(RackModuleAddOn::kClassId)) {
            LONG result = 0;
            QWidget* window = addOn->createWindow(kind, &result);
            if (!window)
                return E_FAIL;
            addOn->editorExtensions(window, &result)->setMemAPI(model);
            addOn->setWindowKind(window, kind);
            *out = window;
            return S_OK;
        }
        auto* editor = new EditorDouble;
        // Makes the close() in UI_closeEditor() delete the double as well, and with that clears
        // its entry in editors.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editors << editor;
        *out = editor;
        return S_OK;
    }
    LONG UI_closeEditor(QWidget* window) override
    {
        calls << QStringLiteral("close");
        window->close();
        return S_OK;
    }
    LONG UI_menu(const QString& title, QMenu** out) override
    {
        *out = title == "Rack" ? rackMenu : nullptr;
        return *out ? S_OK : E_FAIL;
    }
};

class RackModuleTest : public AddOnWindowTest {
protected:
    RackModuleTest()
        : m_addOn(TComObjectBlock::create<RackModuleAddOn>(nullptr))
    {
        // The services need the plug-in object and the model before they are handed over, since
        // UI_openEditor() uses both.
        m_services.addOn = m_addOn;
        m_services.model = api();
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
        m_addOn->setServices(api(), &m_services);
    }
    ~RackModuleTest() override
    {
        // The windows are deleted while the plug-in object that created them still holds its
        // reference.
        deleteWindows();
        m_addOn->Release();
    }

    RackModuleEditorExtensions* module(int kind)
    {
        QWidget* window = nullptr;
        EXPECT_EQ(m_services.UI_openEditor(
                      guidToQUuid(RackModuleAddOn::kClassId), kind, &window, nullptr, false),
            S_OK);
        m_windows << window;
        // Gives null if the window is missing or of another class.
        return dynamic_cast<RackModuleEditorExtensions*>(window);
    }
    // Counts the requests for a class whatever their kind, by the start of the recorded text.
    int opens(const char* classId) const
    {
        int n = 0;
        for (const QString& call : m_services.calls)
            n += call.startsWith(QStringLiteral("open ") + QLatin1String(classId)) ? 1 : 0;
        return n;
    }
    // The editor shown in the window, once it shows the rack (or unit) expected.
    EditorDouble* shownEditor(RackModule* w, int channel)
    {
        EditorDouble* editor = nullptr;
        // Both conditions are polled together, because the editor may be replaced, or told its
        // rack, some time after the change that causes it.
        EXPECT_TRUE(waitUntil([&] {
            editor = qobject_cast<EditorDouble*>(w->embeddedEditor());
            return editor && editor->channel == channel;
        })) << channel;
        return editor;
    }

    RackModuleAddOn* m_addOn;
    ModuleServices m_services;
};

// The ids are in lower case because QUuid::toString() writes them so and the recorded calls are
// compared as text.
constexpr char k31Band[] = "{0c7e9f91-94a8-4ee9-a1f8-934524df27d8}";
constexpr char kVari15[] = "{466fca50-bde3-49e0-8840-6fafa7a2cba2}";
constexpr char kEffectEditor[] = "{bdcce7be-08b7-4e95-a5b7-a2965bc8f3dd}";

// ---- the "Rack" menu

TEST_F(RackModuleTest, TheRackMenuNamesEachModuleEntryAfterItsRack)
{
    // The model takes no effect on racks 1-4.
    const int mounts[8] = { 0, 1, 2, 0, 3, 3, 4, 3 };
    for (int r = 0; r < 8; ++r)
        consoleSets(kRackMount, 0, r, mounts[r]);
    QMenu menu;
    menu.addAction(QStringLiteral("RACK"));
    menu.addSeparator();
    for (int k = 1; k <= 8; ++k)
        menu.addAction(QStringLiteral("%1 - Rack Module").arg(k));
    m_services.rackMenu = &menu;
    // Phase 0 attaches a helper to the menu and names the entries at once.
    m_addOn->hostMenusChanged(0);
    // An assertion, because the list's first element is used below.
    ASSERT_EQ(m_addOn->menuHelpers().size(), 1);
    const QList<QAction*> items = menu.actions();
    EXPECT_EQ(items.at(0)->text(), "RACK");
    const QString effect6 = m_addOn->menuHelpers().first()->mountName(5);
    EXPECT_FALSE(effect6.isEmpty());
    // The names of the fixed types are spelled out. Effect names are taken from the helper with
    // runs of blanks reduced, so those rows check the number and the placing, not the name itself.
    // mountName() counts racks from 0.
    const QStringList expected = { "1 - BLANK", "2 - 31BandGEQ", "3 - Vari15GEQ", "4 - BLANK",
        "5 - " + m_addOn->menuHelpers().first()->mountName(4).simplified(),
        "6 - " + effect6.simplified(), "7 - ?? PEQ ??",
        "8 - " + m_addOn->menuHelpers().first()->mountName(7).simplified() };
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(items.at(k + 1)->text(), expected.at(k - 1));

    // Each showing names them again.
    consoleSets(kRackMount, 0, 0, 1);
    // The signal is emitted by hand, which renames the entries without opening a menu on the
    // screen.
    emit menu.aboutToShow();
    EXPECT_EQ(items.at(2)->text(), "1 - 31BandGEQ");

    // Phase 1 drops the helper; a deleted menu takes its helper along.
    m_addOn->hostMenusChanged(1);
    EXPECT_TRUE(m_addOn->menuHelpers().isEmpty());
    // On the heap because the test deletes it while its helper is still attached.
    auto* other = new QMenu;
    m_services.rackMenu = other;
    m_addOn->hostMenusChanged(0);
    QPointer<RackModuleMenuHelper> helper = m_addOn->menuHelpers().first();
    delete other;
    // The helper goes by deferred deletion, which no running loop would deliver here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helper.isNull());
}

TEST_F(RackModuleTest, OnlyTheModuleEntriesAreRenamedWhateverElseTheMenuHolds)
{
    consoleSets(kRackMount, 0, 1, 1);
    // No RACK entry and no separator, another plug-in's item among them, rack 8's entry missing.
    QMenu menu;
    for (int k = 1; k <= 3; ++k)
        menu.addAction(QStringLiteral("%1 - Rack Module").arg(k));
    menu.addAction(QStringLiteral("Patch Bay"));
    for (int k = 4; k <= 7; ++k)
        menu.addAction(QStringLiteral("%1 - Rack Module").arg(k));
    m_services.rackMenu = &menu;
    m_addOn->hostMenusChanged(0);
    const QList<QAction*> items = menu.actions();
    // Three entries, the foreign one and four more make eight; the fixed places used below rely on
    // it.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.at(1)->text(), "2 - 31BandGEQ");
    EXPECT_EQ(items.at(3)->text(), "Patch Bay");
    // Rack 4's entry sits one place further on because of the foreign item, so entries must be
    // found by their text and not by their position.
    EXPECT_EQ(items.at(4)->text(), "4 - BLANK");
}

// ---- the form

class RackModuleForm : public RackModuleTest, public ::testing::WithParamInterface<bool> { };

TEST_P(RackModuleForm, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    // The variant is set before the forms are created, so they are built for that frame.
    xtnd->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_RACKMODULE_IMAGES);
    // The rack buttons lie over the page with the embedded editor.
    options.sharing = { { "page_frame", "rack_no_frame" } };
    RackModuleAddOn* addOn = m_addOn;
    // One locked window and the free one.
    for (int kind : { 1, 9 }) {
        const QStringList problems = formProblems(
            [addOn, kind] {
                LONG result = 0;
                return addOn->createWindow(kind, &result);
            },
            *api(), options);
        EXPECT_TRUE(problems.isEmpty()) << kind << problems.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, RackModuleForm, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On48" : "On32"; });

// ---- following the console and the embedded editor

TEST_F(RackModuleTest, TheFreeWindowFollowsTheSelectedGEQThenTheSelectedEffect)
{
    consoleSets(kRackMount, 0, 2, 1);
    consoleSets(kRackMount, 0, 5, 3);
    RackModuleEditorExtensions* w = module(9);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Rack Module Editor");
    // Selection 5 is rack (5 - 1) / 2 = 2, whose button is number 3.
    consoleSets(kKeySelect, kKeySelectGEQ, 0, 5);
    ASSERT_TRUE(waitUntil([&] { return w->rack() == 2; }));
    EditorDouble* geq = shownEditor(w, 2);
    ASSERT_NE(geq, nullptr);
    EXPECT_TRUE(m_services.calls.contains(QStringLiteral("open %1 9").arg(k31Band)));
    EXPECT_TRUE(w->rackButton(3)->isOn());

    // Unit 1 sits in rack 5, as the units begin at rack 4. The embedded effect editor is told the
    // unit, 1, where a GEQ editor is told the rack.
    consoleSets(kKeySelect, kKeySelectEff, 0, 1);
    consoleSets(kKeySelect, kKeySelectGEQ, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return w->rack() == 5; }));
    EditorDouble* effect = shownEditor(w, 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(m_services.calls.contains(QStringLiteral("open %1 9").arg(kEffectEditor)))
        << "the effect editor by its class id, the window's own kind";
    // Closing deletes the double through the event loop, so its entry is polled until it turns
    // null.
    EXPECT_TRUE(waitUntil([&] { return !m_services.editors.first(); })) << "the GEQ's closed";
}

TEST_F(RackModuleTest, ItsButtonsMoveTheConsolesSelection)
{
    consoleSets(kRackMount, 0, 1, 1);
    consoleSets(kRackMount, 0, 6, 3);
    consoleSets(kKeySelect, kKeySelectGEQ, 0, 3);
    RackModuleEditorExtensions* w = module(9);
    ASSERT_TRUE(waitUntil([&] { return w->rack() == 1; }));
    w->rackButton(7)->click();
    // The window moves at the click itself and does not wait for the console to answer.
    EXPECT_EQ(w->rack(), 6);
    // Rack 6 holds unit 2. Selecting an effect also clears the GEQ selection, so one of the two is
    // in force.
    EXPECT_TRUE(waitUntil([&] {
        return modelValue(kKeySelect, kKeySelectEff, 0) == 2
            && modelValue(kKeySelect, kKeySelectGEQ, 0) == 0;
    }));
    EXPECT_NE(shownEditor(w, 2), nullptr);
    w->rackButton(2)->click();
    // Button 2 is rack 1, selected on the console as 2 * 1 + 1 = 3.
    EXPECT_TRUE(waitUntil([&] { return modelValue(kKeySelect, kKeySelectGEQ, 0) == 3; }));
}

TEST_F(RackModuleTest, AMountChangeReplacesTheEditorAndARackChangeMovesIt)
{
    consoleSets(kRackMount, 0, 0, 1);
    consoleSets(kRackMount, 0, 1, 1);
    RackModuleEditorExtensions* w = module(4);
    EXPECT_EQ(w->windowTitle(), "Rack Module Editor [Locked]");
    EXPECT_EQ(w->rack(), 3) << "window 4 starts on rack 4";
    w->setChannel(0);
    EditorDouble* onRack1 = shownEditor(w, 0);
    ASSERT_NE(onRack1, nullptr);
    EXPECT_TRUE(m_services.calls.contains(QStringLiteral("open %1 4").arg(k31Band)));
    // Taken before the move, so that reopening the same class for rack 1 would show as a higher
    // count.
    const int geqOpens = opens(k31Band);
    w->setChannel(1);
    EXPECT_EQ(shownEditor(w, 1), onRack1) << "same mount: the same editor, moved";
    EXPECT_EQ(opens(k31Band), geqOpens);

    consoleSets(kRackMount, 0, 1, 2);
    EditorDouble* vari = nullptr;
    // Waits for a double other than the old one, since the old editor stays embedded until the
    // mount change has been handled.
    ASSERT_TRUE(waitUntil([&] {
        vari = qobject_cast<EditorDouble*>(w->embeddedEditor());
        return vari && vari != onRack1;
    }));
    EXPECT_TRUE(m_services.calls.contains(QStringLiteral("open %1 4").arg(kVari15)));
    EXPECT_TRUE(waitUntil([&] { return vari->channel == 1; }));

    // Nothing to show: BLANK, a type without editor; nor has an effect on racks 1-4 an editor.
    EXPECT_TRUE(RackModule::editorClassId(3, 3).isNull());
    // The class depends on the mount type and the rack together: type 3 has an editor from rack 4
    // on.
    EXPECT_FALSE(RackModule::editorClassId(3, 4).isNull());
    for (int mount : { 0, 4 }) {
        SCOPED_TRACE(mount);
        consoleSets(kRackMount, 0, 1, mount);
        EXPECT_TRUE(waitUntil([&] { return w->embeddedEditor() == nullptr; }));
        // In the second round no editor is embedded from the start, so only the mount type shows
        // that the change to 4 has arrived.
        EXPECT_TRUE(waitUntil([&] { return w->currentMountType() == mount; }));
    }
    EXPECT_EQ(opens(kEffectEditor), 0);
}

TEST_F(RackModuleTest, ALockedWindowEmbedsItsOwnKindAndIgnoresTheConsole)
{
    consoleSets(kRackMount, 0, 2, 2);
    // Rack 0 gets a GEQ as well, so the selection made below points at something the window could
    // wrongly follow.
    consoleSets(kRackMount, 0, 0, 1);
    RackModuleEditorExtensions* w = module(3);
    // No setChannel() is needed: window 3 starts on rack 2, where the type 2 module is mounted.
    ASSERT_NE(shownEditor(w, 2), nullptr);
    EXPECT_TRUE(m_services.calls.contains(QStringLiteral("open %1 3").arg(kVari15)));
    consoleSets(kKeySelect, kKeySelectGEQ, 0, 1);
    // Staying put cannot be polled for, so the selection gets a fixed time to take effect.
    processEventsFor(150);
    EXPECT_EQ(w->rack(), 2);
    EXPECT_EQ(modelValue(kKeySelect, kKeySelectGEQ, 0), 1) << "nothing written back";
    QVariant saved;
    w->savePrivateData(saved);
    EXPECT_EQ(saved.toInt(), 2);
    RackModuleEditorExtensions* free = module(9);
    // Filled beforehand to show that the free window leaves the variant as it was.
    QVariant untouched(QStringLiteral("x"));
    free->savePrivateData(untouched);
    EXPECT_EQ(untouched.toString(), "x");
    // The nearest numbers outside racks 0 to 7; the window keeps rack 2.
    for (int wrong : { 8, -1 })
        w->setChannel(wrong);
    EXPECT_EQ(w->property("channel").toInt(), 2);
}

// ---- screenshots

TEST_F(RackModuleTest, ScreensOfAnEmptyModule)
{
    // No module is mounted by this test, so the window is shown without an embedded editor.
    RackModuleEditorExtensions* w = module(6);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    processEventsFor(150);
    const QPixmap grab = w->grab();
    const qreal ratio = grab.devicePixelRatio();
    // The grab is in device pixels: at a ratio of 2, 836 x 468 becomes 1672 x 936.
    EXPECT_EQ(grab.size(), devicePixels(QSize(836, 468), ratio));
    saveScreenshot(grab.toImage(), QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("geq_rackModuleEmpty_%1.png").arg(scaleTag(ratio)));
}

} // namespace
} // namespace zt4r::test

#include "test_rackmodule.moc"
