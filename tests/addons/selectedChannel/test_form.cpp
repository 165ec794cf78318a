// The form without a model: its tree, places, pictures, texts and connections, and the send
// grids with their cells, slash labels and pair switch.
#include "CDial.h"
#include "CLabelDisplay.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "ImageRegistry.h"
#include "selectedChannel.h"
#include "sendGrids.h"

#include <QFrame>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Resizing is tried once below and once above 825 by 615, because a form with only a minimum or
// only a maximum size would still pass one of the two.
TEST(SelectedChannelForm, NameAndFixedSize)
{
    selectedChannel unnamed;
    EXPECT_EQ(unnamed.objectName(), "selectedChannel");
    EXPECT_EQ(unnamed.windowTitle(), "Selected Channel");
    selectedChannel named(nullptr, "mine");
    EXPECT_EQ(named.objectName(), "mine");
    EXPECT_EQ(named.size(), QSize(825, 615));
    named.resize(600, 400);
    EXPECT_EQ(named.size(), QSize(825, 615));
    named.resize(1000, 800);
    EXPECT_EQ(named.size(), QSize(825, 615));
}

// The rectangle is in the parent's coordinates, as geometry() reports it: HADial at 2, 15 is
// counted from the corner of HAGroup, not from the window's.
struct PlaceCase {
    const char* name;
    const char* parent; // null: the window
    QRect rect;
};

class SelectedChannelPlace : public ::testing::TestWithParam<PlaceCase> { };

// One control of each section and each kind of place (window, frame, frame in frame).
TEST_P(SelectedChannelPlace, ControlSitsInItsFrameAtItsRectangle)
{
    // The first row builds the form and the later rows reuse it, so a row may only read it. A row
    // that moved or renamed a control would change what the others see.
    static selectedChannel* form = new selectedChannel;
    const PlaceCase& c = GetParam();
    QWidget* widget = form->findChild<QWidget*>(QLatin1String(c.name));
    // The lines below dereference the widget, so a missing name has to end the row here.
    ASSERT_NE(widget, nullptr) << c.name;
    // A null parent is compared with the window's default object name. This works because the
    // shared form is made without a name of its own.
    EXPECT_EQ(widget->parentWidget()->objectName(), c.parent ? c.parent : "selectedChannel")
        << c.name;
    EXPECT_EQ(widget->geometry(), c.rect) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sections, SelectedChannelPlace,
    ::testing::Values(PlaceCase { "channelSelectPopup", nullptr, { 32, 12, 115, 16 } },
        PlaceCase { "ch_popup", nullptr, { 46, 34, 89, 49 } },
        PlaceCase { "ch_name", "ch_popup", { 5, 37, 62, 11 } },
        PlaceCase { "csInPatchPopup", nullptr, { 181, 51, 57, 11 } },
        PlaceCase { "HADial", "HAGroup", { 2, 15, 25, 25 } },
        PlaceCase { "phaseOnOff", "phaseGroup", { 0, 22, 24, 18 } },
        PlaceCase { "FrequencyLabel", "hpfGroup", { 4, 54, 47, 9 } },
        PlaceCase { "ModeLCR", "ModeGroup", { 62, 17, 55, 11 } },
        PlaceCase { "BalanceDial", "ModeBalance", { 15, 15, 25, 25 } },
        PlaceCase { "Equalizer", nullptr, { 272, 246, 191, 89 } },
        PlaceCase { "eqQ_4", "eq4_Group", { 4, 0, 25, 25 } },
        PlaceCase { "eqQ_4Display", "eq4_Group", { 0, 28, 33, 9 } },
        PlaceCase { "eqQ_2", nullptr, { 350, 469, 25, 25 } },
        PlaceCase { "eqG_3Display", nullptr, { 430, 450, 33, 9 } },
        PlaceCase { "eqHPF", nullptr, { 300, 540, 13, 13 } },
        PlaceCase { "gateGroup", nullptr, { 480, 0, 345, 212 } },
        PlaceCase { "gateFIlterFreq", "filterFRQGroup", { 5, 6, 21, 21 } },
        PlaceCase { "gateCompGRMeterR", "gateGroup", { 137, 51, 3, 69 } },
        PlaceCase { "compGroup", nullptr, { 480, 213, 350, 190 } },
        PlaceCase { "compKneeWidthLabel", "compKneeGroup", { 0, 40, 34, 9 } },
        PlaceCase { "compKeyInDeEsser", "compGroup", { 16, 174, 93, 11 } },
        PlaceCase { "insertPosPopup", "insertGroup", { 134, 32, 57, 11 } },
        PlaceCase { "DirectDisplay", "directoutGroup", { 21, 50, 42, 9 } },
        PlaceCase { "dca_8", "dcaGroup", { 0, 144, 24, 11 } },
        PlaceCase { "mute_8", "muteGroup", { 1, 113, 24, 11 } },
        PlaceCase { "stereoFader", nullptr, { 785, 431, 16, 138 } },
        PlaceCase { "faderMeter", nullptr, { 805, 466, 6, 103 } },
        PlaceCase { "mixSendGroup", nullptr, { 8, 128, 142, 472 } },
        PlaceCase { "matrixSendGroup", nullptr, { 170, 128, 67, 472 } },
        PlaceCase { "stMonoSendGroup", nullptr, { 170, 128, 67, 162 } },
        PlaceCase { "mixDialFrame_2", "mixSendGroup", { 75, 0, 67, 38 } },
        PlaceCase { "matrixDialFrame_8", "matrixSendGroup", { 0, 434, 67, 38 } }));

// Controls meant to share a place lie at one place, the later on top (the form checks keep
// every other pair of siblings apart).
TEST(SelectedChannelForm, SharedPlacesHoldTheirPartnersAtOnePlace)
{
    selectedChannel form;
    // Only the corner is compared, not the size, since partners may differ in extent:
    // matrixSendGroup is 472 high and stMonoSendGroup 162, both starting at 170, 128.
    const QList<QPair<QString, QString>> sharing = {
        { "PanST", "PanLCR" },
        { "gateCurve", "gateCompCurve" },
        { "compKeyInPopup", "compKeyInDeEsser" },
        { "insertOutOutPopup", "insertOutInPopup" },
        { "csInPatchPopup", "csOutPatchPopup" },
        { "ch_name", "NameEditLabel" },
        { "matrixSendGroup", "stMonoSendGroup" },
    };
    for (const auto& [a, b] : sharing) {
        QWidget* first = form.findChild<QWidget*>(a);
        QWidget* second = form.findChild<QWidget*>(b);
        ASSERT_NE(first, nullptr) << a.toStdString();
        ASSERT_NE(second, nullptr) << b.toStdString();
        // pos() is relative to the parent, so equal positions mean one place on the window only
        // when both partners have the same parent.
        EXPECT_EQ(first->parentWidget(), second->parentWidget()) << a.toStdString();
        EXPECT_EQ(first->pos(), second->pos()) << a.toStdString();
    }
    // The later-made partner lies on top.
    const QWidgetList top = form.findChild<QWidget*>("ModePanGroup")->findChildren<QWidget*>();
    // Qt keeps sibling widgets in stacking order, new ones at the end, and findChildren keeps the
    // order of siblings. A greater index therefore means nearer to the viewer.
    EXPECT_LT(top.indexOf(form.findChild<QWidget*>("PanST")),
        top.indexOf(form.findChild<QWidget*>("PanLCR")));
}

// Every picture a control asks for is one of the plug-in's images.
TEST(SelectedChannelForm, PictureNamesExist)
{
    selectedChannel form;
    QSet<QString> names;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        // A widget without this property gives an invalid QVariant, whose string is empty, so the
        // loop can ask every widget and keep only those that name a picture.
        const QString combined = w->property("combinedImage").toString();
        if (!combined.isEmpty())
            names.insert(combined);
    }
    // The loop above skips empty names without a word, so a dial that lost its picture has to be
    // caught separately.
    for (CDial* dial : form.findChildren<CDial*>()) {
        EXPECT_FALSE(dial->combinedImageName().isEmpty()) << dial->objectName().toStdString();
    }
    // The set holds distinct names. This lower bound keeps the lookup below from passing on an
    // empty or nearly empty set, for instance after the property was renamed.
    EXPECT_GT(names.size(), 60);
    for (const QString& name : names)
        EXPECT_FALSE(NS_Utilities::registeredImage(name).isNull()) << name.toStdString();
    for (QLabel* label : form.findChildren<QLabel*>()) {
        // A label without text must show something else, a picture or a filled background. Value
        // displays are left out, as are the two labels named here, which may be empty while no
        // channel is shown.
        if (!qobject_cast<CLabelDisplay*>(label) && label->text().isEmpty()
            && label->objectName() != "channel_label" && label->objectName() != "NameEditLabel") {
            EXPECT_TRUE(!label->pixmap().isNull() || label->autoFillBackground())
                << label->objectName().toStdString();
        }
    }
}

// The texts are read right after construction and no language event is sent, so the constructor
// itself must already have set them.
TEST(SelectedChannelForm, LanguageChangeSetsTextsListsAndFormats)
{
    selectedChannel form;
    EXPECT_EQ(form.findChild<CPopup*>("csInPatchPopup")->text(), "slot");
    EXPECT_EQ(form.findChild<CPopup*>("compKeyInPopup")->text(), "selfpost eq");
    EXPECT_EQ(form.findChild<QLabel*>("compKeyInDeEsser")->text(), "SELF POST EQ");
    EXPECT_EQ(form.findChild<CPopup*>("DirectPointPopup")->entryText(2), "PRE FADER");
    EXPECT_EQ(form.findChild<CPopup*>("gateFilterType")->entries().size(), 3);
    EXPECT_EQ(form.findChild<CLabelDisplay*>("HADisplay")->format(), "%.0f");
    EXPECT_EQ(form.findChild<CLabelDisplay*>("eqQ_3Display")->format(), "%.2f");
    // The frequency display is expected to have no number pattern, unlike its neighbours with
    // fixed decimals, where 1.234 would appear as 1 with the first pattern and as 1.23 with the
    // second.
    EXPECT_EQ(form.findChild<CLabelDisplay*>("eqF_3Display")->format(), "");
    for (COnOffButton* b : form.findChildren<COnOffButton*>()) {
        // The search by COnOffButton also returns the popups, which do carry a text. Only the
        // plain buttons must be without one.
        if (!qobject_cast<CPopup*>(b)) {
            EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
        }
    }
    EXPECT_EQ(
        form.findChild<COnOffButton*>("onof48v")->namedAddress(), "FEkBackupInputHA/kHAPhantom");
    EXPECT_EQ(form.findChild<COnOffButton*>("dca_7")->namedAddress(), "FEkInputDCA/kDCAAssign7");
    // The address has one part for each kind of channel, joined by semicolons: input, mix, matrix
    // and stereo. The button's own number, 2, ends every part, so a wrong number in a single part
    // shows up here.
    EXPECT_EQ(form.findChild<COnOffButton*>("mute_2")->namedAddress(),
        "FEkInputMute/kMuteAssign2;10FEkMixGroup/kMuteAssign2;08FEkMatrixGroup/kMuteAssign2;"
        "03FEkStereoGroup/kMuteAssign2");
    EXPECT_EQ(form.findChild<CDial*>("eqG_4")->namedAddress(),
        "FEkInputEQ/kEQ4G;10FEkMixEQ/kEQ4G;08FEkMatrixEQ/kEQ4G;03FEkStereoEQ/kEQ4G");
}

// Each dial's text reaches its display.
TEST(SelectedChannelForm, DialsFeedTheirDisplays)
{
    selectedChannel form;
    int pairs = 0;
    for (CDial* dial : form.findChildren<CDial*>()) {
        CLabelDisplay* display = nullptr;
        // In a send cell the display is found by its type within the cell, so the cell's number
        // and kind need not be known.
        if (dial->parentWidget()->objectName().contains("DialFrame_")) {
            display = dial->parentWidget()->findChild<CLabelDisplay*>();
        } else {
            // Elsewhere the display's name is derived from the dial's: eqQ_4 gives eqQ_4Display,
            // HADial gives HADialDisplay and then HADisplay, and gateFIlterFreq gives
            // gateFilterFreqDisplay. A new dial has to follow one of these forms to be counted.
            QString name = dial->objectName() + "Display";
            name.replace("DialDisplay", "Display").replace("FIlter", "Filter");
            display = form.findChild<CLabelDisplay*>(name);
        }
        // A dial without a display is passed over, so a renamed or lost display is noticed only by
        // the count at the end.
        if (!display)
            continue;
        ++pairs;
        // No model supplies a range or a value, so the range is set by hand and the dial is made
        // to announce its value without being turned.
        dial->setRange(0, 100);
        dial->triggerEmitValueChanged(false);
        EXPECT_EQ(display->text(), dial->currentText()) << dial->objectName().toStdString();
        // Two empty texts would also be equal, so the text must be there as well.
        EXPECT_FALSE(display->text().isEmpty()) << dial->objectName().toStdString();
    }
    // The 27 are the send cells, 16 mix, 8 matrix and 3 stereo and mono. The 33 are the dials
    // outside the grids that have a display. Adding or removing such a dial means changing the
    // sum.
    EXPECT_EQ(pairs, 27 + 33); // the grids' dials and every dial of the form
}

TEST(SendGrids, CellsNumbersAndSlashLabels)
{
    selectedChannel form;
    // The lists are indexed further down, so a wrong length must stop the test. Two cells share
    // one slash label, which gives 8 for the 16 mix cells and 4 for the 8 matrix cells.
    ASSERT_EQ(form.mixSendWidgets.size(), 16);
    ASSERT_EQ(form.matrixSendWidgets.size(), 8);
    ASSERT_EQ(form.stMonoSendWidgets.size(), 3);
    EXPECT_EQ(form.mixPairButtons.size(), 8);
    EXPECT_EQ(form.matrixPairButtons.size(), 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(
            form.mixSendWidgets[i]->objectName(), QStringLiteral("mixDialFrame_%1").arg(i + 1));

    QWidget* cell1 = form.mixSendWidgets[0];
    QWidget* cell2 = form.mixSendWidgets[1];
    // The two cells of a row mirror each other: the left one has its dial at 2 and its number at
    // 56, the right one its number at 0 and its dial at 14, so that the numbers meet in the
    // middle.
    EXPECT_EQ(cell1->findChild<QWidget*>("mixDialNumber_1")->pos(), QPoint(56, 8));
    EXPECT_EQ(cell2->findChild<QWidget*>("mixDialNumber_2")->pos(), QPoint(0, 8));
    EXPECT_EQ(cell1->findChild<QWidget*>("mixDial_1")->pos(), QPoint(2, 1));
    EXPECT_EQ(cell2->findChild<QWidget*>("mixDial_2")->pos(), QPoint(14, 1));
    // The button starts at 43 and is 46 wide, so it ends at 89, although the cell is only 67 wide.
    EXPECT_EQ(cell2->findChild<QWidget*>("preButton_2")->geometry(), QRect(43, 0, 46, 35));
    EXPECT_EQ(form.mixSendWidgets[15]->findChild<CDial*>("mixDial_16")->combinedImageName(),
        "zt4r_slch_knob_mix13_16_61.png");
    EXPECT_EQ(
        form.stMonoSendWidgets[2]->findChild<CDial*>("matrixStMonoDial_3")->combinedImageName(),
        "zt4r_slch_knob_mono_yellow_61.png");

    // A slash between the two cells of each pair: beside the right one, above the lower one.
    const QRect mixSlash = form.mixPairButtons[0]->geometry();
    // QRect::right() is the last column inside a rectangle, not the one after it. The second cell
    // starts at 75, so a slash 7 wide may end at 74 at the latest.
    EXPECT_EQ(mixSlash.size(), QSize(7, 9));
    EXPECT_GE(mixSlash.left(), cell1->geometry().right());
    EXPECT_LT(mixSlash.right(), cell2->geometry().left());
    // The matrix group is 67 wide, the width of one cell, so the partners of a pair stand one
    // below the other and the slash is checked by its top and bottom.
    const QRect matrixSlash = form.matrixPairButtons[0]->geometry();
    EXPECT_GT(matrixSlash.top(), form.matrixSendWidgets[0]->geometry().bottom());
    EXPECT_LT(matrixSlash.bottom(), form.matrixSendWidgets[1]->geometry().top());
}

TEST(SendGrids, CellAddressesByKind)
{
    selectedChannel form;
    // Cells are counted from 1, as in the object names, and the list is 0 for mix, 1 for matrix
    // and anything else for stereo and mono.
    auto address = [&](int list, int cell, const char* control) {
        const QList<QWidget*>& cells = list == 0 ? form.mixSendWidgets
            : list == 1                          ? form.matrixSendWidgets
                                                 : form.stMonoSendWidgets;
        // The widget is found as a QWidget and then cast across to its address interface. A
        // missing widget gives null and ends as "(none)", so the comparison fails with a readable
        // text instead of a crash.
        auto* proxy = dynamic_cast<TMemProxy*>(
            cells[cell - 1]->findChild<QWidget*>(QStringLiteral("%1_%2").arg(control).arg(cell)));
        return proxy ? proxy->namedAddress() : QStringLiteral("(none)");
    };
    // In the mix grid the two digits after 08 are the cell number less one in hexadecimal: cell 1
    // gives 00, cell 11 gives 0A and cell 16 gives 0F. The input part carries the cell number in
    // the parameter's name instead.
    EXPECT_EQ(
        address(0, 1, "onButton"), "FEkInputToMix/kMix1On;10FE;0800kMixToMatrix/@kMatrix1On;03FE;");
    EXPECT_EQ(address(0, 16, "preButton"),
        "FEkInputToMix/kMix16Pos;10FE;080FkMixToMatrix/@kMatrix1Pos;03FE;");
    EXPECT_EQ(address(0, 11, "mixDial"),
        "FEkInputToMix/kMix11Level;10FE;080AkMixToMatrix/@kMatrix1Level;03FE;");
    EXPECT_EQ(address(1, 3, "onButton"),
        "FEkInputToMatrix/kMatrix3On;10FEkMixToMatrix/kMatrix3On;08FE;03FEkStereoToMatrix/"
        "kMatrix3On");
    // Only the last part names a parameter for these cells, again with the cell number less one:
    // cell 3 gives 02.
    EXPECT_EQ(address(2, 3, "matrixStMonoDial"),
        "FEkInputToMatrix;10FEkMixToMatrix;0802kStereoToMatrix/@kMatrix1Level");
}

// The pair switch touches only the control of its kind in the cell it names.
TEST(SendGrids, PairSwitchFindsItsControl)
{
    selectedChannel form;
    QWidget* cell3 = form.mixSendWidgets[2];
    Pair<COnOffButton> buttons;
    Pair<CLabelDisplay> displays;
    Pair<CDial> dials;
    // The second and fourth arguments add up to the control's number, counted from 1: 0 and 2 give
    // preButton_3. The third picks the name pattern and the last says whether the control is
    // shown.
    buttons.apply(cell3, 0, 1, 2, false);
    // The form itself is never shown, so isVisible() would be false for everything. isHidden()
    // tells only what was hidden explicitly.
    EXPECT_TRUE(cell3->findChild<QWidget*>("preButton_3")->isHidden());
    EXPECT_FALSE(cell3->findChild<QWidget*>("onButton_3")->isHidden());
    displays.apply(cell3, 0, 2, 2, false);
    EXPECT_TRUE(cell3->findChild<QWidget*>("mixDialDisplay_3")->isHidden());
    // Position 1 would make the number 4, yet mixDial_3 is hidden, because an empty pattern leaves
    // the number out of the search.
    dials.apply(cell3, 1, 0, 2, false); // the empty pattern: the cell's one dial
    EXPECT_TRUE(cell3->findChild<QWidget*>("mixDial_3")->isHidden());
    // This call and the next have no expectation of their own. They must simply return, once for a
    // name the cell does not hold and once for no cell at all.
    buttons.apply(cell3, 1, 1, 2, false); // names preButton_4, not in this cell
    dials.apply(nullptr, 0, 0, 0, false);
    QWidget* matrix1 = form.matrixSendWidgets[0];
    // The pattern makes mixDialDisplay_1, a name that a matrix cell does not have, so its own
    // display must stay shown.
    displays.apply(matrix1, 0, 2, 0, false);
    EXPECT_FALSE(matrix1->findChild<QWidget*>("matrixDialDisplay_1")->isHidden());
    // A class that is not the kind's is never switched.
    displays.apply(cell3, 0, 1, 2, true);
    EXPECT_TRUE(cell3->findChild<QWidget*>("preButton_3")->isHidden());
}

// A name that merely begins with the pair's name is another control.
TEST(SendGrids, PairSwitchTakesTheExactName)
{
    selectedChannel form;
    QWidget* cell1 = form.mixSendWidgets[0];
    // The extra button is a child of the cell, which deletes it together with the form.
    auto* longer = new COnOffButton(cell1);
    longer->setObjectName(QStringLiteral("preButton_1x"));
    Pair<COnOffButton> buttons;
    buttons.apply(cell1, 0, 1, 0, false);
    EXPECT_TRUE(cell1->findChild<QWidget*>("preButton_1")->isHidden());
    EXPECT_FALSE(longer->isHidden());
}

} // namespace
