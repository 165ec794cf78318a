// The rack plug-in over the real model and the virtual console: its kinds, the RACK window and
// its pages, the rack slots and the head-amp units.
#include "BoxAnswerer.h"
#include "CDial.h"
#include "CLabelDisplay.h"
#include "CMemProxyWidget.h"
#include "CPixmapSwitcher.h"
#include "CPopup.h"
#include "CQKTabWidget.h"
#include "CSearchablePopup.h"
#include "ExternalHA.h"
#include "FormChecks.h"
#include "GEQEffect.h"
#include "GEQEffectRack.h"
#include "NSPatchCommon.h"
#include "QWidgetStack.h"
#include "Rack.h"
#include "RackTestSupport.h"
#include "TestSupport.h"
#include "WidgetUtilities.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace zt4r::test {
namespace {

// ---- the plug-in object

TEST(RackAddOnKinds, FiveKindsAndOnlyTheRackInTheMenu)
{
    RackAddOn* addOn = TComObjectBlock::create<RackAddOn>(nullptr);
    // Starting from E_FAIL makes the check for 0 meaningful: the call itself has to write its
    // success.
    LONG result = E_FAIL;
    EXPECT_EQ(addOn->windowCount(&result), 5);
    EXPECT_EQ(result, 0);
    for (int kind = 1; kind <= 5; ++kind) {
        // The descriptor comes from the add-on and goes back to it through freeWindowDescriptor()
        // at the end of each round, so its strings must not be used after that.
        TEditorWindowDescriptor* d = addOn->windowDescriptor(kind, &result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->classId, QUuid("{14B5FCE1-640E-44D2-B4A8-6F5FF2F858C4}"));
        EXPECT_EQ(*d->caption, "Rack");
        if (kind == 1) {
            EXPECT_EQ(*d->menuPath, "&Windows[/]Rack[/]RACK");
            EXPECT_EQ(*d->shortcut, QKeySequence("Ctrl+6"));
            EXPECT_EQ(d->menuGroup, 300);
            EXPECT_EQ(d->menuOrder, 800);
        } else {
            EXPECT_EQ(d->menuPath, nullptr);
        }
        // The conditional covers the whole "or": kinds 3 and 5 expect 0, kinds 1, 2 and 4 expect
        // 1.
        EXPECT_EQ(d->flags, kind == 3 || kind == 5 ? 0 : 1) << kind;
        addOn->freeWindowDescriptor(d);
    }
    // Kind 6 is the first number past the five kinds. A refused kind gives a null window together
    // with E_FAIL.
    EXPECT_EQ(addOn->createWindow(6, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    addOn->Release();
}

// ---- forms

struct FormCase {
    // One form to check: the window kind from 1 to 5, and whether the console frame is the 48 or
    // the 32 one.
    int kind;
    bool is48;
};

class RackFormChecks : public RackTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(RackFormChecks, FormIsSound)
{
    // The frame is set before the window is created, so the form is checked as it is built for
    // that frame.
    setFrame(GetParam().is48);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_RACK_IMAGES);
    // The module pages share the stack's place, one raised at a time.
    options.sharing = { { "moduleImageBlank", "moduleImage31GEQ" },
        { "moduleImageBlank", "moduleImageVari15GEQ" }, { "moduleImageBlank", "moduleImageEffect" },
        { "moduleImage31GEQ", "moduleImageVari15GEQ" }, { "moduleImage31GEQ", "moduleImageEffect" },
        { "moduleImageVari15GEQ", "moduleImageEffect" }, { "page_geqEffect", "page_externalHA" } };
    // Slot and unit addresses carry their rack or unit in front.
    options.channels = { QStringLiteral("00"), QStringLiteral("05") };
    // The kind and the add-on pointer are copied into locals so that the lambda can capture them
    // by value. The check makes the window itself through that lambda, and each problem it finds
    // becomes one line of the failure message.
    const int kind = GetParam().kind;
    RackAddOn* addOn = m_addOn;
    const QStringList problems = formProblems(
        [addOn, kind] {
            LONG result = 0;
            return addOn->createWindow(kind, &result);
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(KindsAndFrames, RackFormChecks,
    ::testing::Values(FormCase { 1, true }, FormCase { 2, true }, FormCase { 3, true },
        FormCase { 4, true }, FormCase { 5, true }, FormCase { 1, false }, FormCase { 2, false },
        FormCase { 3, false }, FormCase { 4, false }, FormCase { 5, false }),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        // Test names may hold only letters and digits and must differ from each other, so both
        // fields go in, as in "Kind1On48".
        return "Kind" + std::to_string(info.param.kind) + (info.param.is48 ? "On48" : "On32");
    });

// ---- the RACK window

class RackWindowTest : public RackTest {
protected:
    Rack* openRack()
    {
        // A function that returns a value cannot use ASSERT, so a wrong window type is reported by
        // EXPECT and null is handed on.
        auto* rack = dynamic_cast<Rack*>(open(RackAddOn::kRack));
        EXPECT_NE(rack, nullptr);
        return rack;
    }
    static QList<GEQEffectRack*> slotsOf(QWidget* page)
    {
        // The list has one entry for each placeholder, null where no slot was put in, so an index
        // is always a rack index. A page of another type gives an empty list.
        QList<GEQEffectRack*> found;
        auto* geq = dynamic_cast<GEQEffect*>(page);
        if (!geq)
            return found;
        for (QFrame* place : geq->placeholders())
            found << place->findChild<GEQEffectRack*>();
        return found;
    }
    int rackOpens(int kind) const
    {
        // The services keep a log of their calls and this counts the lines for one kind. The
        // number grows until the log is cleared, so the tests compare totals and not the openings
        // of a single step.
        return int(m_services.calls.count(QStringLiteral("open rack %1").arg(kind)));
    }
};

TEST_F(RackWindowTest, ShownItOpensTheGeqPageWithEightSlotsInRackOrder)
{
    Rack* rack = openRack();
    EXPECT_EQ(rack->size(), QSize(640, 704));
    EXPECT_EQ(rack->windowTitle(), "Rack");
    auto* tabs = child<CQKTabWidget>(rack, "rackTab");
    EXPECT_EQ(tabs->titles(), QStringList({ "GEQ / EFFECT", "EXTERNAL HA" }));
    EXPECT_EQ(rack->pageEditor(0), nullptr) << "nothing before the first tab report";
    rack->show();
    ASSERT_TRUE(waitUntil([&] { return rack->pageEditor(0) != nullptr; }));
    const QList<GEQEffectRack*> found = slotsOf(rack->pageEditor(0));
    ASSERT_EQ(found.size(), 8);
    // Slots follow each other at 71 pixels within a group of four. Between the fourth and the
    // fifth the distance is 87 (245 to 332), which leaves 16 more pixels between the two groups.
    const int ys[] = { 32, 103, 174, 245, 332, 403, 474, 545 };
    for (int r = 0; r < 8; ++r) {
        ASSERT_NE(found[r], nullptr) << r;
        EXPECT_EQ(found[r]->rack(), r);
        // The position is that of the placeholder, the slot's parent, since the slot's own
        // geometry is relative to it.
        EXPECT_EQ(found[r]->parentWidget()->geometry(), QRect(10, ys[r], 513, 61));
        EXPECT_TRUE(found[r]->isVisible());
    }
    EXPECT_EQ(rackOpens(RackAddOn::kExternalHA), 0) << "the HA page waits for its tab";

    // EXTERNAL HA is made once; switching back and forth and the current tab open nothing.
    tabs->changeTab(1);
    ASSERT_NE(rack->pageEditor(1), nullptr);
    tabs->changeTab(0);
    tabs->changeTab(1);
    // The slot is called by name with the tab that is already current. Such a repeated report must
    // not open a second page, which the count of 1 below confirms.
    QMetaObject::invokeMethod(rack, "slotTabChanged", Q_ARG(int, 1));
    EXPECT_EQ(rackOpens(RackAddOn::kExternalHA), 1);
    EXPECT_EQ(rackOpens(RackAddOn::kGEQEffect), 1);
    // Eight slot openings in total show that coming back to the first tab did not build its slots
    // again.
    EXPECT_EQ(rackOpens(RackAddOn::kGEQEffectRack), 8);
    QVariant saved;
    rack->savePrivateData(saved);
    // What is stored is the index of the current tab, here 1 for EXTERNAL HA. The next test feeds
    // the same kind of value back in.
    EXPECT_EQ(saved.toUInt(), 1u);
}

TEST_F(RackWindowTest, AStoredPageReopensItsTabAndAnUnknownOneNothing)
{
    Rack* rack = openRack();
    // The window is not shown here: restoring the stored index alone must open the page of tab 1
    // and leave tab 0 without one.
    rack->loadPrivateData(QVariant(1u));
    ASSERT_NE(rack->pageEditor(1), nullptr);
    EXPECT_EQ(rack->pageEditor(0), nullptr);
    auto* units = dynamic_cast<ExternalHA*>(rack->pageEditor(1));
    ASSERT_NE(units, nullptr);
    int unit = 0;
    // The placeholders are walked in their own order and the units must count up from 0 along with
    // them. Each unit fills its label from the corner, hence the geometry at 0, 0.
    for (QLabel* place : units->placeholders()) {
        auto* found = place->findChild<ExternalHARack*>();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->unit(), unit++) << "top to bottom";
        EXPECT_EQ(found->geometry(), QRect(0, 0, 500, 79));
    }

    Rack* other = openRack();
    // 7 lies beyond the two tabs, so neither page is opened. The window must stay usable all the
    // same: the tab change that follows still brings up its page.
    other->loadPrivateData(QVariant(7u));
    EXPECT_EQ(other->pageEditor(0), nullptr);
    EXPECT_EQ(other->pageEditor(1), nullptr);
    child<CQKTabWidget>(other, "rackTab")->changeTab(0);
    EXPECT_NE(other->pageEditor(0), nullptr);
}

TEST_F(RackWindowTest, WithoutAWindowForSlot3TheRestStayEmpty)
{
    auto* page = open(RackAddOn::kGEQEffect); // page and its first slots
    delete page;
    // The log is emptied so that the count at the end covers only the second page.
    m_services.calls.clear();
    // Three openings are allowed: the page, slot 1 and slot 2. The attempt for slot 3 gets no
    // window.
    m_services.opensLeft = 3; // the page and slots 1 and 2
    auto* geq = dynamic_cast<GEQEffect*>(open(RackAddOn::kGEQEffect));
    ASSERT_NE(geq, nullptr);
    const QList<GEQEffectRack*> found = slotsOf(geq);
    EXPECT_NE(found[0], nullptr);
    EXPECT_NE(found[1], nullptr);
    for (int r = 2; r < 8; ++r)
        EXPECT_EQ(found[r], nullptr) << r;
    // Two slots that opened and one that was refused make three logged attempts. A page that went
    // on trying after the refusal would log eight.
    EXPECT_EQ(rackOpens(RackAddOn::kGEQEffectRack), 3);
}

// ---- the rack slot

class SlotTest : public RackTest {
protected:
    // Opens a slot window and gives it its rack before it is shown, so it first appears with that
    // rack's state. The short run of events lets it settle before a test looks at it.
    GEQEffectRack* slot(int r)
    {
        auto* s = dynamic_cast<GEQEffectRack*>(open(RackAddOn::kGEQEffectRack));
        EXPECT_NE(s, nullptr);
        s->setRack(r);
        s->show();
        processEventsFor(20);
        return s;
    }
    // The mount is sent as a change from the console (element 125, parameter 0, channel = rack),
    // so the slot has to follow it through the model and not through its own pop-up.
    void mount(GEQEffectRack* s, int type) { consoleSets(125, 0, s->rack(), type); }
    QWidget* raised(GEQEffectRack* s)
    {
        return child<QWidgetStack>(s, "widgetStackModuleImage")->visibleWidget();
    }
    CPixmapSwitcher* picture(GEQEffectRack* s, const char* name)
    {
        return child<CPixmapSwitcher>(s, name);
    }
    // The knob rows the miniature's picture shows in band b's column of sub-image sub.
    static QList<int> knobRows(CPixmapSwitcher* face, int band, int sub)
    {
        // The grab is scaled back to the widget's size, so that rows and columns are logical
        // pixels whatever the screen's ratio is.
        const QImage image = face->grab().toImage().scaled(face->size());
        QList<int> rows;
        (void)sub;
        for (int y = 0; y < image.height(); ++y) {
            // Each band takes 8 pixels and the probe is at the third of them: band 5 is read at x
            // = 42. A knob counts only when red and green are both above 200, so the grey knob of
            // a switched-off GEQ gives no rows.
            const QColor c = image.pixelColor(8 * band + 2, y);
            if (c.red() > 200 && c.green() > 200)
                rows << y;
        }
        return rows;
    }
};

// One mount and what the slot must show for it: the object name of the raised page and the image
// of the mount pop-up. Racks count from 0, so 4 is rack 5, the first that can take an effect.
struct MountRow {
    int rack;
    int type;
    const char* page;
    int category;
};

class SlotMountTable : public SlotTest, public ::testing::WithParamInterface<MountRow> { };

TEST_P(SlotMountTable, TheConsolesMountRaisesItsPage)
{
    const MountRow& row = GetParam();
    GEQEffectRack* s = slot(row.rack);
    auto* mountPopup = child<CPopup>(s, "popupMountModule");
    // Racks 1 to 4 offer three mounts; racks 5 to 8 have a fourth, the effect. The table therefore
    // uses type 3 with rack 4 only.
    EXPECT_EQ(mountPopup->entries().size(), row.rack < 4 ? 3 : 4);
    mount(s, row.type);
    if (row.page) {
        EXPECT_EQ(raised(s)->objectName(), row.page);
    }
    EXPECT_EQ(mountPopup->currentImage(), row.category);
    if (row.type == 3) {
        // Effect parameters are addressed by effect unit and not by rack, hence rack - 4: rack 5
        // is unit 0. Bypass on gives the dark label and image 1, bypass off the bright label and
        // image 0. Both directions are tried, so a picture that changes only once would fail.
        const auto [element, parameter] = resolve("kEffect/kEffectBypass");
        consoleSets(element, parameter, row.rack - 4, 1);
        auto* type = child<QLabel>(s, "labelEffectType");
        EXPECT_EQ(type->palette().color(QPalette::Window), QColor(25, 91, 156));
        EXPECT_EQ(picture(s, "pixmapSwitcher_effect")->currentImage(), 1);
        consoleSets(element, parameter, row.rack - 4, 0);
        EXPECT_EQ(type->palette().color(QPalette::Window), QColor(51, 153, 255));
        EXPECT_EQ(picture(s, "pixmapSwitcher_effect")->currentImage(), 0);
        EXPECT_FALSE(type->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Mounts, SlotMountTable,
    ::testing::Values(MountRow { 0, 0, "moduleImageBlank", 0 },
        MountRow { 0, 1, "moduleImage31GEQ", 1 }, MountRow { 0, 2, "moduleImageVari15GEQ", 2 },
        MountRow { 4, 0, "moduleImageBlank", 0 }, MountRow { 4, 1, "moduleImage31GEQ", 1 },
        MountRow { 4, 2, "moduleImageVari15GEQ", 2 }, MountRow { 4, 3, "moduleImageEffect", 3 }),
    [](const ::testing::TestParamInfo<MountRow>& info) {
        return "Rack" + std::to_string(info.param.rack + 1) + "Type"
            + std::to_string(info.param.type);
    });

// The effect's icon carries the number the effect type list gives the type ("001 REVERB
// HALL"), also where the console's own type number differs.
struct IconRow {
    int type; // the console's kEffectType
    int icon; // the sub-image shown
};

class SlotEffectIcon : public SlotTest, public ::testing::WithParamInterface<IconRow> { };

TEST_P(SlotEffectIcon, TheIconIsNumberedAsTheTypeList)
{
    const IconRow& row = GetParam();
    GEQEffectRack* s = slot(4);
    // An effect has to be mounted first. Slot 4 is rack 5, so its type is then set on effect unit
    // 0.
    mount(s, 3);
    const auto [element, parameter] = resolve("kEffect/kEffectType");
    consoleSets(element, parameter, 0, row.type);
    EXPECT_EQ(picture(s, "pixmapSwitcher_effect_image")->currentImage(), row.icon);

    // The icons' texts are the list's numbers, in the list's order.
    QFile file(QStringLiteral(ZT4R_RACK_IMAGES));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList icons;
    // The table is split by tabs. Field 0 is the picture's name, and the second ';' part of field
    // 4 holds the texts of its sub-images, separated by '|'. value() returns an empty field for
    // short or blank lines, so these simply do not match.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(0) == "zt4r_rack_icon_bitmap.png")
            icons = QString::fromUtf8(fields.value(4).split(';').value(1)).split('|');
    }
    QStringList list;
    ASSERT_EQ(api()->MAPI_stringList(260, &list), S_OK);
    // The picture has one sub-image more than the type list has entries. The check below is
    // therefore guarded by the list's size, as that last icon has no entry to compare with.
    ASSERT_EQ(icons.size(), list.size() + 1);
    if (row.icon < list.size()) {
        // Only the part before the first blank is compared: "001 REVERB HALL" must match an icon
        // that reads "001".
        EXPECT_EQ(icons.at(row.icon), list.at(row.icon).section(' ', 0, 0));
    }
}

// In the first three rows the type number and the sub-image agree. Type 59 shows sub-image 46, so
// using the console's number directly as the image index would pass three rows and fail this one.
INSTANTIATE_TEST_SUITE_P(Types, SlotEffectIcon,
    ::testing::Values(IconRow { 0, 0 }, IconRow { 11, 11 }, IconRow { 41, 41 }, IconRow { 59, 46 }),
    [](const ::testing::TestParamInfo<IconRow>& info) {
        return "Type" + std::to_string(info.param.type);
    });

TEST_F(SlotTest, MiniaturesFollowTheGainsAndTheOnSwitches)
{
    GEQEffectRack* s = slot(0);
    mount(s, 1);
    CPixmapSwitcher* face = picture(s, "pixmapSwitcher_31GEQ");
    // Gains and the topmost bright row expected for each: 150 units move the knob 17 rows, from 30
    // in the middle up to 13 or down to 47.
    const struct {
        int gain;
        int y;
    } gains[] = { { 150, 13 }, { 0, 30 }, { -150, 47 } };
    for (const auto& g : gains) {
        // Band parameters start at 9, so band 5 is 9 + 4 = 13. The same band is read from the
        // picture at column 42.
        consoleSets(126, 9 + 4, 0, g.gain); // band 5
        const QList<int> rows = knobRows(face, 5, 0);
        ASSERT_FALSE(rows.isEmpty()) << g.gain;
        EXPECT_EQ(rows.first(), g.y) << g.gain;
    }
    consoleSets(126, 3, 0, 0); // off: the next sub-image and the grey knob
    EXPECT_EQ(face->currentImage(), 1);
    EXPECT_TRUE(knobRows(face, 5, 1).isEmpty());

    mount(s, 2);
    CPixmapSwitcher* vari = picture(s, "pixmapSwitcher_vari15GEQ");
    // The image follows from the two switches: section A off adds 2 and section B off adds 1, so A
    // on with B off is 1 and both off is 3.
    const struct {
        int onA;
        int onB;
        int sub;
    } subs[] = { { 1, 1, 0 }, { 1, 0, 1 }, { 0, 1, 2 }, { 0, 0, 3 } };
    for (const auto& c : subs) {
        consoleSets(126, 3, 0, c.onA);
        consoleSets(126, 4, 0, c.onB);
        EXPECT_EQ(vari->currentImage(), c.sub) << c.onA << c.onB;
    }
    // The last round above left both sections off. They are switched on again, because grey knobs
    // would not be found by knobRows().
    consoleSets(126, 3, 0, 1);
    consoleSets(126, 4, 0, 1);
    consoleSets(126, 9 + 4, 0, 150);
    // The bands of section B start at 40, those of section A at 9, and both sections share the
    // picture's columns. With band 5 of both at 150, the A knob begins at row 5 and the B knob
    // shows at row 32, further down in the same column.
    consoleSets(126, 40 + 4, 0, 150);
    EXPECT_EQ(knobRows(vari, 5, 0).value(0), 5);
    EXPECT_TRUE(knobRows(vari, 5, 0).contains(32));
}

TEST_F(SlotTest, PatchListsFollowTheFrame)
{
    for (bool is48 : { true, false }) {
        SCOPED_TRACE(is48);
        setFrame(is48);
        // A new slot is opened after each change of frame, so its lists are built for that frame.
        GEQEffectRack* s = slot(4);
        // Collects the raw patch numbers a pop-up offers. The test compares these and not the
        // positions, which shift when a frame leaves entries out.
        auto raws = [](CPopup* p) {
            QList<int> r;
            for (const CPopup::Entry& e : p->entries())
                r << e.raw;
            return r;
        };
        // The first argument of patchPopup() is 0 for the input and 1 for the output. The second
        // picks the module page: 0 for the 31-band GEQ, 1 and 2 for the two Vari15 sections, 3 for
        // the effect.
        const QList<int> geqIn = raws(s->patchPopup(0, 0));
        EXPECT_TRUE(geqIn.contains(0));
        EXPECT_FALSE(geqIn.contains(78));
        // Input n has the raw number 78 + n, so input 32 is 110 and is offered in both frames,
        // while input 33 is 111 and needs the larger one. 78, just below input 1, is in neither.
        EXPECT_TRUE(geqIn.contains(79 + 31));
        EXPECT_EQ(geqIn.contains(79 + 32), is48) << "input 33";
        EXPECT_FALSE(geqIn.contains(154));
        const QList<int> effectIn = raws(s->patchPopup(0, 3));
        EXPECT_TRUE(effectIn.contains(27));
        EXPECT_FALSE(effectIn.contains(28));
        const QList<int> geqOut = raws(s->patchPopup(1, 0));
        EXPECT_FALSE(geqOut.contains(56));
        // Outputs follow the same pattern from 57 on: 88 is in both frames, 89 only in the 48 one.
        // The effect's list has other numbers, and there the border lies between 32 and 33.
        EXPECT_TRUE(geqOut.contains(57 + 31));
        EXPECT_EQ(geqOut.contains(57 + 32), is48);
        const QList<int> effectOut = raws(s->patchPopup(1, 3));
        EXPECT_TRUE(effectOut.contains(32));
        EXPECT_EQ(effectOut.contains(33), is48);
    }
}

TEST_F(SlotTest, OutputsAreFoundAtTheirSourcesAndPositionZeroClearsThem)
{
    GEQEffectRack* first = slot(0);
    GEQEffectRack* last = slot(7);
    mount(first, 2);
    mount(last, 2);
    const auto [insert, in] = resolve("kPatchInInsertInput/kPatchIn");
    // A rack output is not stored with the rack: it is found by looking for the insert input that
    // has it as its source. The sources run 105 + 2 * rack + section, so rack 1 has 105 and 106,
    // and rack 8 has 105 + 14 = 119 and 120. Channels 0 to 3 hold them and show up as the raw
    // outputs 57 to 60.
    consoleSets(insert, 0, 0, 105);
    consoleSets(insert, 0, 1, 106);
    consoleSets(insert, 0, 2, 119);
    consoleSets(insert, 0, 3, 120);
    EXPECT_EQ(first->patchPopup(1, 1)->currentRawSelection(), 57);
    EXPECT_EQ(first->patchPopup(1, 2)->currentRawSelection(), 58);
    EXPECT_EQ(last->patchPopup(1, 1)->currentRawSelection(), 59);
    EXPECT_EQ(last->patchPopup(1, 2)->currentRawSelection(), 60);
    // Preference 5 is the one that other tests set to 1 to get the patch question. It is 0 here,
    // as no answerer stands by to close a box.
    m_prefs.set(5, 0);
    m_prefs.set(13, 0);
    // Position 0 must write 0 at the place where the source was found, channel 3 for section B of
    // rack 8. Channel 2, which carries section A of the same rack, has to keep its 119.
    last->patchPopup(1, 2)->choose(0);
    EXPECT_TRUE(waitUntil([&] { return modelValue(insert, 0, 3) == 0; }));
    EXPECT_EQ(modelValue(insert, 0, 2), 119);
}

TEST_F(SlotTest, NameLabelsShowTheChosenChannelsName)
{
    GEQEffectRack* s = slot(0);
    mount(s, 1);
    const auto [name, shortName] = resolve("kNameInputChannel/kNameShort1");
    // A short name is packed four letters to a number, the first in the highest byte: 4B 49 43 4B
    // is K, I, C, K. Channel 11 is input 12.
    consoleSets(name, shortName, 11, int(0x4B49434B)); // "KICK"
    const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
    // 90 is 79 + 11, the raw number of input 12, whose name was just set. The label has to find
    // the name by way of this patch.
    consoleSets(source, in1, 0, 90);
    QLabel* label = s->nameLabel(0, 0);
    EXPECT_TRUE(waitUntil([&] { return label->text().trimmed() == "KICK"; }))
        << label->text().toStdString();
    EXPECT_FALSE(label->isHidden());
    // For this selection the effect's label must be hidden, not just left empty or with an older
    // text.
    s->patchPopup(0, 3)->setRawSelection(40);
    EXPECT_TRUE(s->nameLabel(0, 3)->isHidden());
}

TEST_F(SlotTest, PressesOpenTheirHalfsListAndDoubleClicksTheRackModule)
{
    GEQEffectRack* s = slot(5);
    mount(s, 2);
    auto* box = child<QWidget>(s, "pixmapSwitcherInputPatch_vari15GEQ");
    // Press and release land at x = 20, in the left part of the box, which belongs to section A.
    // So the list of pop-up 1 must open while that of pop-up 2 stays closed.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, box->height() / 2));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(20, box->height() / 2));
    EXPECT_TRUE(waitUntil([&] { return s->patchPopup(0, 1)->openList() != nullptr; }));
    EXPECT_EQ(s->patchPopup(0, 2)->openList(), nullptr);
    // The open list is closed before the double-clicks that follow, so that these are meant for
    // the slot's face alone.
    s->patchPopup(0, 1)->cancel();

    QWidget* face = picture(s, "pixmapSwitcher_vari15GEQ");
    QTest::mouseDClick(face, Qt::LeftButton, {}, QPoint(40, 20));
    // A plain double-click asks for module window kind 9, one with Ctrl for kind 6. The record of
    // kinds grows from call to call, which is why the second check expects both. The window is
    // given the rack through its "channel" property, 5 for rack 6.
    ASSERT_EQ(m_services.rackModuleKinds, QList<int>({ 9 }));
    ASSERT_NE(m_services.rackModuleWindow, nullptr);
    EXPECT_EQ(m_services.rackModuleWindow->property("channel").toInt(), 5);
    QTest::mouseDClick(face, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 20));
    EXPECT_EQ(m_services.rackModuleKinds, QList<int>({ 9, 6 }));
}

// Every control of a slot and of a unit is bound once it has its rack or unit (the output
// pop-ups follow their finders instead); the user's edits reach the console.
TEST_F(SlotTest, EveryControlIsBoundAndEditsReachTheConsole)
{
    GEQEffectRack* s = slot(4);
    auto* unitWindow = dynamic_cast<ExternalHARack*>(open(RackAddOn::kExternalHARack));
    unitWindow->setUnit(3);
    // The type of the list is spelled out because the two windows are pointers to different
    // classes, from which a bare braced list could not be deduced.
    for (QWidget* window : std::initializer_list<QWidget*> { s, unitWindow }) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // The cast sorts out the widgets that are no memory proxies, such as plain labels and
            // frames; these are passed over and not counted as unbound.
            auto* proxy = dynamic_cast<CMemProxyWidget*>(w);
            if (proxy && !w->objectName().startsWith("popupOutputPatch_")) {
                EXPECT_TRUE(proxy->isBound()) << w->objectName().toStdString();
            }
        }
    }
    mount(s, 1);
    auto* on = child<COnOffButton>(s, "onOff_31GEQ");
    // The switch's state is read first and the opposite expected, so the test does not depend on
    // how rack 5 starts. The final check reads the virtual console and not the model, to prove
    // that the edit was sent out.
    const int before = modelValue(126, 3, 4);
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return m_console.value(126, 3, 4) == (before ? 0 : 1); }));
}

// A mount change withdraws an open patch question: the answer is No and nothing is written.
TEST_F(SlotTest, AMountChangeClosesAnOpenQuestion)
{
    GEQEffectRack* s = slot(0);
    mount(s, 1);
    m_prefs.set(5, 1);
    const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
    consoleSets(source, in1, 0, 80);
    CPopup* popup = s->patchPopup(0, 0);
    // This answerer presses no button. While the question is open it lets the console send mount 2
    // for rack 1, and the box has to go away because of that change.
    BoxAnswerer answerer([&](QMessageBox*) { m_console.sendParameterChange(125, 0, 0, 2); });
    // The list is asked for the position of raw 81, since choose() takes a position. The input was
    // 80, so the choice is a real change and raises the question.
    popup->choose(popup->positionOfRaw(81));
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_FALSE(NSPatchCommon::confirmDialogOpen());
    settle();
    EXPECT_TRUE(waitUntil([&] { return modelValue(125, 0, 0) == 2; }));
    // More time is given so that a write of 81 that comes late would still be seen by the check
    // below.
    processEventsFor(50);
    // The console's own rule for the new mount may clear the input; the choice never lands.
    EXPECT_NE(modelValue(source, in1, 0), 81);
}

// The rack that is double-clicked, the effect unit selected at the console and the four mounts. In
// each row of the table below the selected unit is rack - 4 and that rack holds an effect (3).
struct SelectRow {
    int rack;
    int selectedUnit;
    QList<int> mounted; // mount types of racks 5-8
};

class SlotSelectedEffect : public SlotTest, public ::testing::WithParamInterface<SelectRow> { };

// A double-click on the effect of the selected unit while a GEQ is selected moves no selection
// of its own: the rack module window it opens selects this rack at the console.
TEST_P(SlotSelectedEffect, TheSlotMovesNoSelectionItself)
{
    const SelectRow& row = GetParam();
    for (int u = 0; u < 4; ++u)
        consoleSets(125, 0, 4 + u, row.mounted[u]);
    // Parameter 37 at 1 puts the selection on the GEQs and parameter 36 holds the selected effect
    // unit. The slot must leave both as they are.
    consoleSets(305, 37, 0, 1);
    consoleSets(305, 36, 0, row.selectedUnit);
    GEQEffectRack* s = slot(row.rack);
    m_console.clearReceived();
    QTest::mouseDClick(picture(s, "pixmapSwitcher_effect"), Qt::LeftButton, {}, QPoint(60, 50));
    // Pending changes are let through first; otherwise a selection written by the double-click
    // could arrive after the checks and go unnoticed.
    settle();
    EXPECT_EQ(modelValue(305, 36, 0), row.selectedUnit);
    EXPECT_EQ(modelValue(305, 37, 0), 1);
    EXPECT_EQ(m_services.rackModuleKinds, QList<int>({ 9 }));
}

INSTANTIATE_TEST_SUITE_P(Units, SlotSelectedEffect,
    ::testing::Values(SelectRow { 4, 0, { 3, 0, 3, 0 } }, SelectRow { 7, 3, { 0, 3, 0, 3 } },
        SelectRow { 6, 2, { 3, 0, 3, 0 } }));

// ---- the head-amp units

class UnitTest : public RackTest {
protected:
    // Opens a head-amp unit window and sets its unit, counted from 0, before showing it.
    ExternalHARack* unit(int u)
    {
        auto* w = dynamic_cast<ExternalHARack*>(open(RackAddOn::kExternalHARack));
        EXPECT_NE(w, nullptr);
        w->setUnit(u);
        w->show();
        return w;
    }
};

TEST_F(UnitTest, TheTypeDecidesWhatTheUnitShowsAndConsoleChangesShowAtOnce)
{
    ExternalHARack* w = unit(2);
    EXPECT_EQ(child<CPixmapSwitcher>(w, "pixmapSwitcherRackNo")->currentImage(), 2);
    // The row of types ends with 0 again, so the test also sees the controls disappear after they
    // have been shown.
    const struct {
        int type;
        bool present;
    } types[] = { { 0, false }, { 1, true }, { 2, true }, { 0, false } };
    for (const auto& t : types) {
        consoleSets(183, 0, 2, t.type);
        EXPECT_EQ(child<CPixmapSwitcher>(w, "pixmapSwitcherType")->currentImage(), t.type);
        EXPECT_EQ(
            child<CPixmapSwitcher>(w, "pixmapSwitcherModule")->currentImage(), t.present ? 0 : 1);
        // Four controls in each channel add up to 32 for a present unit, that is eight channels.
        // With type 0 the sum must be 0, so a single control left visible fails the test.
        int shown = 0;
        for (const ExternalHARack::Channel& c : w->channels()) {
            for (QWidget* control :
                std::initializer_list<QWidget*> { c.gain, c.gainLabel, c.phantom, c.hpf })
                shown += control->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, t.present ? 32 : 0) << t.type;
        EXPECT_EQ(child<QWidget>(w, "pixmapSwitcherPhantomMaster")->isVisible(), t.present);
    }
    // The loop ended with no unit present, so the type is set to 1 again before the phantom master
    // is looked at. Its picture runs against the value: on (1) is image 0 and off (0) is image 1.
    consoleSets(183, 0, 2, 1);
    consoleSets(419, 0, 2, 1);
    EXPECT_EQ(child<CPixmapSwitcher>(w, "pixmapSwitcherPhantomMaster")->currentImage(), 0);
    consoleSets(419, 0, 2, 0);
    EXPECT_EQ(child<CPixmapSwitcher>(w, "pixmapSwitcherPhantomMaster")->currentImage(), 1);
    consoleSets(182, 0, 2, 3);
    EXPECT_EQ(child<CPopup>(w, "popupSlot")->currentImage(), 3);
}

// The port's face is painted with the names the port list gives (one category per entry, a
// '|' in the picture's texts breaking a name over two lines).
TEST_F(UnitTest, TheFaceNamesThePortAsTheListDoes)
{
    QFile file(QStringLiteral(ZT4R_RACK_IMAGES));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList faces;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(0) != "zt4r_rack_bak_textbox_right_ha.png")
            continue;
        // Field 4 lists the labels separated by commas, and only the part of each before '@' is
        // its text. With '|' turned into a blank, a name broken over two lines reads as in the
        // port list.
        for (const QByteArray& label : fields.value(4).split(','))
            faces << QString::fromUtf8(label.split('@').value(0)).replace('|', ' ');
    }
    QStringList ports;
    ASSERT_EQ(api()->MAPI_stringList(14, &ports), S_OK);
    // The lists are compared whole, so a missing name, an extra one or a changed order fails. Were
    // the order different, the face would show one port's name for another.
    EXPECT_EQ(faces, ports);
    ExternalHARack* w = unit(1);
    EXPECT_EQ(child<CPopup>(w, "popupSlot")->imageCategories(), ports.size());
}

// The gain knobs turn the way their gain reads: a drag up, the wheel up and the Up key give
// more gain, and a typed gain puts the knob where its text says (+10 dB at the right stop).
enum class GainGesture { DragUp, DragDown, WheelUp, KeyUp, TypedMost, TypedLeast };

// One gesture and its expected effect. Where the exact knob position depends on the gesture's step
// size, knobAt is -1 and only the side of the middle is checked.
struct GainCase {
    const char* label;
    GainGesture gesture;
    int direction; // of the gain in dB: +1 more, -1 less
    int knobAt; // -1: anywhere; else the strip position expected (0 = the left stop)
};

class GainKnob : public UnitTest, public ::testing::WithParamInterface<GainCase> { };

TEST_P(GainKnob, ClockwiseIsMoreGain)
{
    const GainCase& g = GetParam();
    ExternalHARack* w = unit(0);
    // The unit needs a type other than 0, since its controls are hidden without one.
    consoleSets(183, 0, 0, 1);
    const ExternalHARack::Channel& c = w->channels().at(1);
    auto* knob = qobject_cast<CDial*>(c.gain);
    ASSERT_NE(knob, nullptr);
    const auto [element, parameter] = resolve("kHX530/kHX530Gain2");
    // The gain in dB is 10 - value, so a larger console value means less gain: 36 gives -26 dB.
    // The ends are 0 for +10 dB and 72 for -62 dB, with 36 half way between them.
    consoleSets(element, parameter, 0, 36); // -26 dB, the knob half way
    // Reads the gain from the label's text, so the checks follow what the user sees and not the
    // reversed console value.
    auto gainDb = [&] { return c.gainLabel->text().remove("dB").toInt(); };
    const int before = gainDb();
    ASSERT_EQ(before, -26);
    const QPoint middle = knob->rect().center();
    switch (g.gesture) {
    case GainGesture::DragUp:
    case GainGesture::DragDown: {
        // Widget rows grow downwards, so a drag up is -30. The press is at the knob's centre, and
        // the release repeats the last point to add no further movement.
        const QPoint to = middle + QPoint(0, g.gesture == GainGesture::DragUp ? -30 : 30);
        QTest::mousePress(knob, Qt::LeftButton, {}, middle);
        QTest::mouseMove(knob, to);
        QTest::mouseRelease(knob, Qt::LeftButton, {}, to);
        break;
    }
    case GainGesture::WheelUp: {
        // An angle of 120 is one notch of a usual wheel, positive when turned away from the user.
        // sendEvent() delivers at once, so an event on the stack is enough.
        QWheelEvent wheel(QPointF(middle), knob->mapToGlobal(QPointF(middle)), QPoint(),
            QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &wheel);
        break;
    }
    case GainGesture::KeyUp:
        // The key goes to the knob as the focused widget.
        knob->setFocus();
        QTest::keyClick(knob, Qt::Key_Up);
        break;
    case GainGesture::TypedMost:
    case GainGesture::TypedLeast:
        // The number is the gain in dB as a user would type it, not the console value, which would
        // be 0 and 72.
        knob->acceptNum(g.gesture == GainGesture::TypedMost ? 10 : -62);
        break;
    }
    EXPECT_TRUE(waitUntil([&] { return gainDb() != before; })) << "the gain moved";
    EXPECT_EQ(gainDb() > before ? 1 : -1, g.direction) << c.gainLabel->text().toStdString();
    // The middle position of the strip; with 61 positions, from 0 to 60, it is 30. The middle
    // itself is accepted on both sides below, because one step of the wheel or a key is one of 72
    // and may be too small to change the picture.
    const int half = (knob->subImages() - 1) / 2;
    if (g.knobAt >= 0) {
        EXPECT_EQ(knob->knobImage(), g.knobAt) << "where the text says";
    } else if (g.direction > 0) {
        EXPECT_GE(knob->knobImage(), half) << "clockwise";
    } else {
        EXPECT_LE(knob->knobImage(), half) << "counter-clockwise";
    }
}

// Only the two typed gains name an exact position, as they go to the stops: +10 dB to 60 at the
// right and -62 dB to 0 at the left.
INSTANTIATE_TEST_SUITE_P(Gestures, GainKnob,
    ::testing::Values(GainCase { "DragUp", GainGesture::DragUp, +1, -1 },
        GainCase { "DragDown", GainGesture::DragDown, -1, -1 },
        GainCase { "WheelUp", GainGesture::WheelUp, +1, -1 },
        GainCase { "KeyUp", GainGesture::KeyUp, +1, -1 },
        GainCase { "TypedPlus10", GainGesture::TypedMost, +1, 60 },
        GainCase { "TypedMinus62", GainGesture::TypedLeast, -1, 0 }),
    [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.label); });

TEST_F(UnitTest, LabelAndKnobFollowEachOther)
{
    ExternalHARack* w = unit(0);
    consoleSets(183, 0, 0, 1);
    const ExternalHARack::Channel& c = w->channels().at(3);
    const auto [element, parameter] = resolve("kHX530/kHX530Gain4");
    // 10 - 20 gives the -10 dB read from the label. Channel index 3 goes with the parameter
    // kHX530Gain4, which counts from 1.
    consoleSets(element, parameter, 0, 20);
    EXPECT_EQ(c.gainLabel->text(), "-10dB");
    // The line edit is looked up only after editing has begun. Return then commits the typed gain,
    // which has to reach the model and come back as the label's text.
    c.gainLabel->beginEdit();
    QLineEdit* edit = c.gainLabel->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("-20");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return modelValue(element, parameter, 0) != 20; }));
    EXPECT_EQ(c.gainLabel->text(), "-20dB");
}

// ---- keys

class RackKeys : public SlotTest { };

TEST_F(RackKeys, APatchListTakesArrowsEnterAndEscAndItsQuestionTheYesKey)
{
    GEQEffectRack* s = slot(0);
    mount(s, 1);
    const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
    // 80 is input 2, as inputs start at 79. One step to the right in the list is 81, input 3, and
    // the question's text below names both.
    consoleSets(source, in1, 0, 80);
    CPopup* popup = s->patchPopup(0, 0);
    m_prefs.set(5, 1);
    // Esc and Return both leave the patch at 80, so Return must not count as a Yes; only the Y key
    // lets 81 through. The refused rounds come first, so that every round starts from 80 and asks
    // the same question.
    const struct {
        int answer; // the key for the question
        int expected;
    } rounds[] = { { Qt::Key_Escape, 80 }, { Qt::Key_Return, 80 }, { Qt::Key_Y, 81 } };
    for (const auto& round : rounds) {
        popup->dynamicPopup();
        ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
        QWidget* list = popup->openList();
        // The answerer is set up before the keys are sent, because Return in the list brings up
        // the question.
        BoxAnswerer answerer([&](QMessageBox* box) { press(box, round.answer); });
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return answerer.shown == 1; }));
        EXPECT_EQ(answerer.text, "Change patch?\n[GEQ1] : INS CH2 -> INS CH3");
        EXPECT_TRUE(waitUntil([&] { return modelValue(source, in1, 0) == round.expected; }));
        // Where 80 is expected, the wait above is met at once, as that is the value already held.
        // The value is read again after some more events to catch a write that comes late.
        processEventsFor(20);
        EXPECT_EQ(modelValue(source, in1, 0), round.expected) << round.answer;
    }
    popup->dynamicPopup();
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    // Moving the mark must not patch anything by itself: Esc closes the list and 81 from the last
    // round stays.
    QTest::keyClick(popup->openList(), Qt::Key_Right);
    QTest::keyClick(popup->openList(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return popup->openList() == nullptr; }));
    EXPECT_EQ(modelValue(source, in1, 0), 81);
}

TEST_F(RackKeys, AClickedHeadAmpKnobTakesTheArrows)
{
    auto* w = dynamic_cast<ExternalHARack*>(open(RackAddOn::kExternalHARack));
    w->setUnit(1);
    w->show();
    // The click can give the knob the focus only in a window that is really on screen, so the test
    // stops here if it does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    consoleSets(183, 0, 1, 1);
    const auto [element, parameter] = resolve("kHX530/kHX530Gain2");
    consoleSets(element, parameter, 1, 20);
    CDial* knob = w->channels().at(1).gain;
    // The click is to give the focus and leave the gain alone. The Up key then takes the value
    // from 20 to 19, that is from -10 to -9 dB; had the click moved the knob as well, 19 would not
    // be reached.
    QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(knob->hasFocus());
    QTest::keyClick(knob, Qt::Key_Up); // clockwise: one step more gain, "10 - value"
    EXPECT_TRUE(waitUntil([&] { return modelValue(element, parameter, 1) == 19; }))
        << modelValue(element, parameter, 1);
}

} // namespace
} // namespace zt4r::test
