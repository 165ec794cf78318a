// The row headers of the patch grids: row widgets, their names, labels and colours.
#include "PatchRows.h"

#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "FormProperties.h"
#include "IMemAPI.h"
#include "Qt3Shims.h"
#include "TNameObserver.h"
#include "ui_patchRowHeader.h"

#include <QFrame>

namespace {

constexpr int kNameLength = 8;
constexpr int kNameParameters = 2;
constexpr int kChannelLabelList = 23;
constexpr int kRowGap = 2;
constexpr int kBlock = 4;

// The fixed labels of the bus rows, from row 1.
const char* const kBusLabels[] = { "MATRIX1", "MATRIX2", "MATRIX3", "MATRIX4", "MATRIX5", "MATRIX6",
    "MATRIX7", "MATRIX8", "ST L", "ST R", "MONO(C)", "MONITOR L", "MONITOR R", "MONITOR C" };
// MIX labels take numbers 1 to 16, so the first entry of kBusLabels belongs to number 17.
constexpr int kMixLabels = 16;

// The row ranges with a name, and the element that holds it.
struct NameRange {
    // Both ends are included. Each range ends one row before the next begins, so moving one of the
    // first-row constants moves the neighbouring ranges with it.
    int first;
    int last;
    const char* address;
};
// Monitor rows have no entry, which is why rowNameAddress returns an empty string for them.
const NameRange kNameRanges[] = {
    { kFirstInputRow, kFirstMixRow - 1, "kNameInputChannel/kNameShort1" },
    { kFirstMixRow, kFirstMatrixRow - 1, "kNameMixModule/kNameShort1" },
    { kFirstMatrixRow, kFirstStereoRow - 1, "kNameMatrixModule/kNameShort1" },
    { kFirstStereoRow, kFirstMonitorRow - 1, "kNameStereoOutModule/kNameShort1" },
};

} // namespace

// Outside the 48-channel frame the rows skip channels 32 to 47: row 31 is channel 31, but row 32
// is channel 48. With the frame, row and channel are the same.
int inputRowChannel(int row, bool is48)
{
    return !is48 && row >= 32 ? row + 16 : row;
}

QString rowNameAddress(int row, bool is48)
{
    for (const NameRange& range : kNameRanges) {
        if (row < range.first || row > range.last)
            continue;
        // Input rows go through the frame's channel mapping; the bus rows count from the start of
        // their own range.
        const int channel
            = range.first == kFirstInputRow ? inputRowChannel(row, is48) : row - range.first;
        // The channel leads the address as two hex digits: input row 32 outside the 48-channel
        // frame is channel 48 and gives "30kNameInputChannel/kNameShort1".
        return QString::asprintf("%02x", channel) + QLatin1String(range.address);
    }
    return {};
}

void bindRowName(CNameEditor* editor, int row, IMemAPI* mem)
{
    if (!editor || row < 0)
        return;
    // These rows have no name in the model, so the field is locked instead of being connected.
    if (row >= kFirstMonitorRow) {
        editor->setReadOnly(true);
        return;
    }
    const QString address = rowNameAddress(row, is48ChannelFrame(mem));
    if (address.isEmpty())
        return;
    editor->setMaxLength(kNameLength);
    // A name typed and left by a click elsewhere is entered, as in the strips.
    editor->acceptOnFocusOut = true;
    TNameObserver::CreateAndConnect(editor, address, true, kNameParameters, false);
}

// Numbers count from 1. With fromModel the text comes from the model for an input channel and
// depends on pairFlag; otherwise it is a fixed bus label and neither mem nor pairFlag is used.
// Numbers without a label give an empty string.
QString rowLabelText(IMemAPI* mem, bool fromModel, int n, bool pairFlag)
{
    if (fromModel) {
        if (!mem || n < 1)
            return {};
        const int channel = inputRowChannel(n - 1, is48ChannelFrame(mem));
        QString text;
        if (mem->MAPI_valueToText(
                0, kChannelLabelList, &text, nullptr, channel, pairFlag ? 1 : 0, 0, 0)
            != S_OK)
            text.clear();
        return text;
    }
    // The space keeps "MIX 9" as long as "MIX10".
    if (n >= 1 && n <= 9)
        return QStringLiteral("MIX %1").arg(n);
    if (n >= 10 && n <= kMixLabels)
        return QStringLiteral("MIX%1").arg(n);
    // Number 17 gives 0, MATRIX1; 25 gives 8, ST L; 30 gives 13, the last entry, and 31 falls
    // through to the empty string.
    const int bus = n - kMixLabels - 1;
    if (bus >= 0 && bus < int(std::size(kBusLabels)))
        return QLatin1String(kBusLabels[bus]);
    return {};
}

// Works for input rows only, since it asks for the model's text. index counts from 0, the label
// number from 1. Every label display below the frame gets the same text.
void refreshRowLabels(IMemAPI* mem, QWidget* rowFrame, int index, bool pairFlag)
{
    if (!rowFrame)
        return;
    const QString text = rowLabelText(mem, true, index + 1, pairFlag);
    for (CLabelDisplay* label : rowFrame->findChildren<CLabelDisplay*>()) {
        label->setText(text);
        label->update();
    }
}

// The reference points into a static table, so callers may keep it.
const TRowColours& patchRowColours(bool inputSide, bool highlighted)
{
    static const TRowColours colours[2][2] = {
        { { { 255, 153, 0 }, { 51, 51, 51 }, Qt::white, Qt::black },
            { Qt::white, { 255, 102, 0 }, Qt::white, { 255, 102, 0 } } },
        { { { 102, 204, 255 }, { 51, 51, 51 }, Qt::white, Qt::black },
            { Qt::white, { 10, 109, 255 }, Qt::white, { 10, 109, 255 } } },
    };
    return colours[inputSide ? 1 : 0][highlighted ? 1 : 0];
}

// Searches the whole tree below rowFrame, so labels and name editors in nested widgets are
// coloured too.
void colourRowHeader(QObject* rowFrame, const QColor& labelText, const QColor& labelBack,
    const QColor& nameText, const QColor& nameBack)
{
    if (!rowFrame)
        return;
    for (CLabelDisplay* label : rowFrame->findChildren<CLabelDisplay*>()) {
        NS_Qt3::setPaletteForegroundColor(label, labelText);
        NS_Qt3::setPaletteBackgroundColor(label, labelBack);
        label->update();
    }
    for (CNameEditor* name : rowFrame->findChildren<CNameEditor*>()) {
        NS_Qt3::setPaletteForegroundColor(name, nameText);
        NS_Qt3::setPaletteBackgroundColor(name, nameBack);
    }
}

void colourRowHeader(QObject* rowFrame, const TRowColours& colours)
{
    colourRowHeader(
        rowFrame, colours.labelText, colours.labelBack, colours.nameText, colours.nameBack);
}

// A virtual call from the base constructor cannot reach this class's createCell, so the model and
// side are always set before a cell reads them.
CPatchRowHeader::CPatchRowHeader(QWidget* parent, int rows, bool inputSide, IMemAPI* mem)
    : CGridLayout(parent, QPoint(0, 0), 0, rows, 1, kRowGap, kRowGap, true, QPoint(0, 0))
    , m_mem(mem)
    , m_inputSide(inputSide)
{
}

// Binds the names of rows that were created before a model was there. Their labels are not redone:
// input labels made without a model are empty, and refreshRowLabels can fill them.
void CPatchRowHeader::setMemAPI(IMemAPI* mem)
{
    if (!mem || mem == m_mem)
        return;
    m_mem = mem;
    // Emptying the list first means a later call cannot bind the same editors a second time.
    const QList<QPointer<CNameEditor>> pending = std::exchange(m_pending, {});
    int row = firstRow();
    // Relies on the editors having been added in row order. The row advances for a deleted editor
    // too, which bindRowName ignores, so those after it keep their own rows.
    for (const QPointer<CNameEditor>& editor : pending)
        bindRowName(editor, row++, m_mem);
}

// number counts from 1. The shift is written into the caller's position: it applies at rows 5, 9,
// 13 and so on, and the test for number > 1 keeps row 1 at the top. The group owns the returned
// frame.
QWidget* CPatchRowHeader::createCell(QWidget* group, QPoint& position, int number, int)
{
    // Every block of four rows starts a little lower than the rows before it.
    if (number > 1 && (number - 1) % kBlock == 0)
        position.ry() += kRowGap;
    auto* row = new QFrame(group);
    Ui::patchRowHeader form;
    form.setupUi(row);
    NSFormProperties::applyQt3Properties(row);
    row->move(position);
    colourRowHeader(row, patchRowColours(m_inputSide, false));
    form.chDisplay->setText(rowLabelText(m_mem, m_inputSide, number, false));
    // Without a model the editor waits in m_pending until setMemAPI supplies one.
    if (m_mem)
        bindRowName(form.nameEditor, firstRow() + number - 1, m_mem);
    else
        m_pending.append(form.nameEditor);
    return row;
}
