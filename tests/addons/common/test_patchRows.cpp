// The row headers of the patch grids over the real model: the names each row binds, the labels
// it shows, its colours, the blocks of four, and the port address lines of a grid.
#include "CGrid.h"
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "ConsoleTestSupport.h"
#include "PatchGridSetup.h"
#include "PatchRows.h"
#include "TNameObserver.h"

#include <QTest>
#include <QWidget>

namespace zt4r::test {
namespace {

class PatchRowsTest : public ::testing::Test {
protected:
    IMemAPI* api() const { return m_model.api(); }
    // Switches the model between the 48-channel and the 32-channel frame. A failed ASSERT leaves
    // this helper alone, not the test that called it.
    void useFrame(bool is48) { ASSERT_EQ(m_model.xtnd()->MAPI_setModelVariant(is48), S_OK); }
    // The expected label is read from the model by its channel number, counted from 0, so the
    // tests do not repeat the model's texts.
    QString channelLabel(int channel)
    {
        QString text;
        api()->MAPI_valueToText(0, 23, &text, nullptr, channel, 0, 0, 0);
        return text;
    }
    static QList<QWidget*> makeRows(CPatchRowHeader& header, QWidget& parent)
    {
        QList<QWidget*> rows;
        // Connected before createGroup(), since the rows are announced while the group is being
        // made. The lambda refers to the local list, so all rows of the header have to be made
        // within this call.
        QObject::connect(&header, &NS_Utilities::CGridLayout::widgetCreated,
            [&rows](QWidget* row) { rows.append(row); });
        header.createGroup(&parent);
        return rows;
    }
    // Gives null when the row has no such child; the tests use the result without checking.
    static CNameEditor* nameOf(QWidget* row) { return row->findChild<CNameEditor*>(); }
    static CLabelDisplay* labelOf(QWidget* row) { return row->findChild<CLabelDisplay*>(); }

    ModelHolder m_model;
};

struct NameCase {
    int row;
    bool is48;
    const char* address; // empty: no name
};

class RowNameAddress : public ::testing::TestWithParam<NameCase> { };

TEST_P(RowNameAddress, FollowsTheRowTable)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(rowNameAddress(c.row, c.is48), QLatin1String(c.address));
}

// The two leading hex digits are the channel within the named block, from 0. Row 32 gives 20 (32)
// in the 48-channel frame but 30 (48) in the other, where 16 is added from row 32 on; row 39
// becomes 55, which is 37. The mixes start again from 00 at row 64, the matrices at 80 and the
// stereo outs at 88, and rows from 91 on have no name.
INSTANTIATE_TEST_SUITE_P(Rows, RowNameAddress,
    ::testing::Values(NameCase { 0, true, "00kNameInputChannel/kNameShort1" },
        NameCase { 31, false, "1fkNameInputChannel/kNameShort1" },
        NameCase { 32, true, "20kNameInputChannel/kNameShort1" },
        NameCase { 32, false, "30kNameInputChannel/kNameShort1" },
        NameCase { 39, false, "37kNameInputChannel/kNameShort1" },
        NameCase { 55, true, "37kNameInputChannel/kNameShort1" },
        NameCase { 64, true, "00kNameMixModule/kNameShort1" },
        NameCase { 79, false, "0fkNameMixModule/kNameShort1" },
        NameCase { 80, true, "00kNameMatrixModule/kNameShort1" },
        NameCase { 87, true, "07kNameMatrixModule/kNameShort1" },
        NameCase { 88, true, "00kNameStereoOutModule/kNameShort1" },
        NameCase { 90, true, "02kNameStereoOutModule/kNameShort1" }, NameCase { 91, true, "" },
        NameCase { 93, true, "" }, NameCase { 94, true, "" }, NameCase { -1, true, "" }));

TEST_F(PatchRowsTest, ATypedNameReachesTheModelAndEveryEditorOfTheChannel)
{
    useFrame(false);
    // Row 32 of the 32-channel frame is ST IN 1L, channel 48; row 48 of the 48-channel frame is
    // the same channel.
    QWidget window;
    CNameEditor typed(&window);
    bindRowName(&typed, 32, api());
    EXPECT_EQ(typed.maxLength(), 8);
    ASSERT_EQ(api()->MAPI_connectWidgets(&window, 0), S_OK);

    QWidget other;
    CNameEditor shown(&other);
    // The first editor is bound already and stays on its channel, so changing the frame here
    // affects the second binding only.
    useFrame(true);
    bindRowName(&shown, 48, api());
    ASSERT_EQ(api()->MAPI_connectWidgets(&other, 0), S_OK);

    typed.setFocus();
    // Text left in the field would count towards the limit of eight characters.
    typed.clear();
    // Eleven characters are typed and the last three are refused, which leaves VOCALS-L.
    QTest::keyClicks(&typed, QStringLiteral("VOCALS-LEAD"));
    EXPECT_EQ(typed.text(), QStringLiteral("VOCALS-L"));
    // Return completes the edit. The second editor learns of it through the model, so its text is
    // waited for, and padding around the name is ignored.
    QTest::keyClick(&typed, Qt::Key_Return);
    QTRY_COMPARE(shown.text().trimmed(), QStringLiteral("VOCALS-L"));
}

TEST_F(PatchRowsTest, MonitorRowsAreReadOnlyAndUnbound)
{
    for (int row : { 91, 92, 93 }) {
        CNameEditor editor;
        bindRowName(&editor, row, api());
        EXPECT_TRUE(editor.isReadOnly()) << row;
        EXPECT_EQ(editor.findChild<TNameObserver*>(), nullptr) << row;
    }
    CNameEditor negative;
    bindRowName(&negative, -1, api());
    // A row below the table stays unbound like the monitor rows, but its editor is not locked.
    EXPECT_FALSE(negative.isReadOnly());
    EXPECT_EQ(negative.findChild<TNameObserver*>(), nullptr);
    bindRowName(nullptr, 3, api());
}

struct LabelCase {
    int n;
    const char* text;
};

class FixedRowLabel : public ::testing::TestWithParam<LabelCase> { };

TEST_P(FixedRowLabel, NamesTheBus)
{
    // The null model shows that bus labels are fixed texts and need no model.
    EXPECT_EQ(rowLabelText(nullptr, false, GetParam().n, false), QLatin1String(GetParam().text));
}

// Numbers count from 1 here. Mixes are padded to two places, so 9 gives "MIX 9" and 10 gives
// "MIX10", while matrices are not. Beyond 30 and below 1 the label is empty.
INSTANTIATE_TEST_SUITE_P(Buses, FixedRowLabel,
    ::testing::Values(LabelCase { 1, "MIX 1" }, LabelCase { 9, "MIX 9" }, LabelCase { 10, "MIX10" },
        LabelCase { 16, "MIX16" }, LabelCase { 17, "MATRIX1" }, LabelCase { 24, "MATRIX8" },
        LabelCase { 25, "ST L" }, LabelCase { 27, "MONO(C)" }, LabelCase { 28, "MONITOR L" },
        LabelCase { 29, "MONITOR R" }, LabelCase { 30, "MONITOR C" }, LabelCase { 31, "" },
        LabelCase { 0, "" }, LabelCase { -4, "" }));

TEST_F(PatchRowsTest, ModelLabelsFollowTheFrame)
{
    // Input labels come from the model, so without one the text is empty.
    EXPECT_EQ(rowLabelText(nullptr, true, 1, false), QString());
    useFrame(true);
    EXPECT_EQ(rowLabelText(api(), true, 1, false), channelLabel(0));
    EXPECT_EQ(rowLabelText(api(), true, 33, false), channelLabel(32));
    useFrame(false);
    // The first stereo input row of the 32-channel frame.
    EXPECT_FALSE(channelLabel(48).isEmpty());
    // Label 33 is row 32 counted from 0, and the 32-channel frame adds 16, which leads to channel
    // 48. Label 32 is the last one before that jump.
    EXPECT_EQ(rowLabelText(api(), true, 33, false), channelLabel(48));
    EXPECT_EQ(rowLabelText(api(), true, 32, false), channelLabel(31));
}

TEST_F(PatchRowsTest, InputRowsComeInBlocksOfFourAndBindWhenTheModelComes)
{
    QWidget site;
    inputPatchRowHeader header(&site, 56);
    const QList<QWidget*> rows = makeRows(header, site);
    ASSERT_EQ(rows.size(), 56);
    // No model has been given yet, so all 56 rows wait to be bound.
    EXPECT_EQ(header.pendingCount(), 56);
    EXPECT_EQ(rows[0]->objectName(), QStringLiteral("baseFrameIn"));
    EXPECT_EQ(rows[0]->geometry(), QRect(0, 0, 121, 13));
    // Rows inside a block are 15 pixels apart, so the fourth starts at 45. Four of them take 60,
    // and 2 more separate the blocks.
    EXPECT_EQ(rows[3]->y(), 45);
    EXPECT_EQ(rows[4]->y(), 62); // a block of four rows is 62 pixels high
    // Row 55 is the fourth row of the fourteenth block: 13 * 62 + 45 = 851.
    EXPECT_EQ(rows[55]->y(), 13 * 62 + 3 * 15);
    EXPECT_EQ(labelOf(rows[0])->text(), QString());
    EXPECT_EQ(labelOf(rows[0])->palette().color(QPalette::WindowText), QColor(102, 204, 255));

    // The frame is chosen before the model is handed over, because a row's channel depends on it
    // when the row is bound.
    useFrame(true);
    header.setMemAPI(api());
    EXPECT_EQ(header.pendingCount(), 0);
    EXPECT_NE(nameOf(rows[0])->findChild<TNameObserver*>(), nullptr);
    EXPECT_NE(nameOf(rows[55])->findChild<TNameObserver*>(), nullptr);

    // Made with the model, a row binds at once.
    inputPatchRowHeader bound(&site, 4, api());
    const QList<QWidget*> boundRows = makeRows(bound, site);
    EXPECT_EQ(bound.pendingCount(), 0);
    EXPECT_NE(nameOf(boundRows[3])->findChild<TNameObserver*>(), nullptr);
    EXPECT_EQ(labelOf(boundRows[0])->text(), channelLabel(0));
}

TEST_F(PatchRowsTest, BusRowsShowFixedLabelsAndBindFromTheFirstMix)
{
    QWidget site;
    outputPatchRowHeader header(&site, 30);
    const QList<QWidget*> rows = makeRows(header, site);
    ASSERT_EQ(rows.size(), 30);
    EXPECT_EQ(labelOf(rows[0])->text(), QStringLiteral("MIX 1"));
    EXPECT_EQ(labelOf(rows[28])->text(), QStringLiteral("MONITOR R"));
    EXPECT_EQ(labelOf(rows[0])->palette().color(QPalette::WindowText), QColor(255, 153, 0));
    header.setMemAPI(api());
    // Bus row i stands for row 64 + i of the name table, so 26 is row 90, the last one with a
    // name, and 27 to 29 are the monitor rows 91 to 93.
    EXPECT_NE(nameOf(rows[26])->findChild<TNameObserver*>(), nullptr); // MONO(C)
    for (int i : { 27, 28, 29 }) {
        EXPECT_TRUE(nameOf(rows[i])->isReadOnly()) << i;
        EXPECT_EQ(nameOf(rows[i])->findChild<TNameObserver*>(), nullptr) << i;
    }
    // Handing the model again binds nothing twice.
    header.setMemAPI(api());
    EXPECT_EQ(nameOf(rows[0])->findChildren<TNameObserver*>().size(), 1);
}

TEST_F(PatchRowsTest, RowsTakeTheColoursAndLabelsTheyAreGiven)
{
    QWidget site;
    inputPatchRowHeader header(&site, 4);
    const QList<QWidget*> rows = makeRows(header, site);
    // The second argument turns the highlight on: label and name editor then share one background.
    // With false the editor goes back to black.
    colourRowHeader(rows[1], patchRowColours(true, true));
    EXPECT_EQ(labelOf(rows[1])->palette().color(QPalette::Window), QColor(10, 109, 255));
    EXPECT_EQ(labelOf(rows[1])->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(nameOf(rows[1])->palette().color(QPalette::Base), QColor(10, 109, 255));
    colourRowHeader(rows[1], patchRowColours(true, false));
    EXPECT_EQ(nameOf(rows[1])->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(patchRowColours(false, true).labelBack, QColor(255, 102, 0));
    colourRowHeader(nullptr, patchRowColours(false, true));

    useFrame(true);
    // The row is counted from 0 here but from 1 in rowLabelText(), so 2 here matches 3 below.
    refreshRowLabels(api(), rows[2], 2, true);
    EXPECT_EQ(labelOf(rows[2])->text(), rowLabelText(api(), true, 3, true));
    EXPECT_FALSE(labelOf(rows[2])->text().isEmpty());
    refreshRowLabels(api(), nullptr, 2, true);
}

TEST_F(PatchRowsTest, PortAddressLinesFollowKeyChannelAndParameter)
{
    IMemAPI::TSymbolicAddress keys[] = { { "kPatchOutOmniOutSrc/kOmniOut", 0xFFFF, 0xFFFF },
        { "kPatchOutSlotOutSrc/kSlotOut1", 0xFFFF, 0xFFFF },
        { "kPatchOutRackSrc/kRackIn1", 0xFFFF, 0xFFFF },
        { "kPatchOutD2trSrc/kD2trOut", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    // A group's lines are the product of its first two numbers: 16 * 1 + 3 * 16 + 8 * 2 + 2 * 1 =
    // 82.
    const TPortGroup groups[]
        = { { 16, 1, 1, 0 }, { 3, 16, 1, 0 }, { 8, 2, 1, 0 }, { 2, 1, 1, 0 } };
    CGrid grid;
    // An unresolved table adds no line that would write element 0xFFFF.
    EXPECT_EQ(appendPortAddresses(&grid, keys, groups, 4), 0);
    ASSERT_EQ(api()->MAPI_resolveAddressTable(keys), S_OK);
    EXPECT_EQ(appendPortAddresses(nullptr, keys, groups, 4), 0);
    EXPECT_EQ(appendPortAddresses(&grid, nullptr, groups, 4), 0);
    EXPECT_EQ(appendPortAddresses(&grid, keys, nullptr, 4), 0);
    // A missing grid, table or group list gives 0 and leaves the grid without lines, even though
    // the keys are resolved by now.
    EXPECT_EQ(grid.lineCount(), 0);
    EXPECT_EQ(appendPortAddresses(&grid, keys, groups, 4), 82);
    EXPECT_EQ(portAddressCount(groups, 4), 82);
    EXPECT_EQ(grid.lineCount(), 82);
    // The last argument limits the groups taken; the first two alone give 16 + 48 = 64.
    EXPECT_EQ(appendPortAddresses(&grid, keys, groups, 2), 64);
}

} // namespace
} // namespace zt4r::test
