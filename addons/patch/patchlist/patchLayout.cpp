// The patch list's row layout and its two row forms.
#include "patchLayout.h"

#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "CPopup.h"
#include "FormProperties.h"
#include "PatchRows.h"
#include "ui_patchListInRow.h"
#include "ui_patchListOutRow.h"

namespace {

// Places the patch list's rows in columns and builds the two kinds of row. A patchLayout serves
// one list: the constructor passes the number of rows and the rows per column to CGridLayout, and
// createCell then makes a row by its number, shifts the position for gaps and announces the row by
// signal, so that the page can collect it. The position is passed by reference, so a gap added
// there reaches the caller too. The static row makers use no layout state and can be called on
// their own.
constexpr int kInputPerColumn = 24;
constexpr int kOutputPerColumn = 16;
constexpr int kColumnGap = 4;
constexpr int kInputRowWidth = 139;
// Rows come in blocks of four, 2 pixels apart; the bus rows only up to row 26.
constexpr int kBlockGap = 2;
constexpr int kLastBlockedBusRow = 26;
// The monitor rows (28 to 30) stand apart.
constexpr int kMonitorGap = 17;
constexpr int kFirstMonitorListRow = 28;
// On the 32-channel frame the stereo inputs (row 33 on) start a column of their own.
constexpr int kFirstStereoRow32 = 33;

} // namespace

patchLayout::patchLayout(QWidget* frame, int base, bool is48, IMemAPI* mem)
    : CGridLayout(frame, QPoint(8, 11), base,
        base == kOutputBase ? kOutputRows
            : is48          ? kInputRows48
                            : kInputRows32,
        base == kOutputBase ? kOutputPerColumn : kInputPerColumn, kColumnGap, 2, false,
        QPoint(0, 0))
    , m_is48(is48)
    , m_mem(mem)
{
}

QWidget* patchLayout::createCell(QWidget* group, QPoint& position, int number, int base)
{
    QWidget* row = nullptr;
    if (base == kOutputBase) {
        // The place in the column counts from 0: row 5 has place 4 and gets a gap, while row 17
        // has place 0 at the head of the second column and gets none.
        const int inColumn = (number - 1) % kOutputPerColumn;
        // Row 29 has place 12, but 28 is past kLastBlockedBusRow, so no block gap splits the
        // monitor rows.
        if (number == kFirstMonitorListRow)
            position.ry() += kMonitorGap;
        else if (inColumn > 0 && inColumn % 4 == 0 && number - 1 <= kLastBlockedBusRow)
            position.ry() += kBlockGap;
        row = makeOutputRow(group, number);
        emit outPatchCreated(row);
    } else {
        const bool ownColumn = !m_is48 && number >= kFirstStereoRow32;
        const int first = ownColumn ? kFirstStereoRow32 : 1;
        // In the stereo column the count starts again at row 33, so row 37 has place 4 and begins
        // the next block.
        const int inColumn = (number - first) % kInputPerColumn;
        if (ownColumn && number == kFirstStereoRow32) {
            // From the second column (rows 25 to 32) to the top of the third.
            position = QPoint(position.x() + kInputRowWidth + kColumnGap, 0);
        } else if (inColumn > 0 && inColumn % 4 == 0) {
            position.ry() += kBlockGap;
        }
        row = makeInputRow(group, number, m_is48, m_mem);
        emit inPatchCreated(row);
    }
    row->move(position);
    return row;
}

QWidget* patchLayout::makeInputRow(QWidget* group, int number, bool is48, IMemAPI* mem)
{
    auto* row = new QFrame(group);
    Ui::patchListInRow ui;
    ui.setupUi(row);
    NSFormProperties::applyQt3Properties(row);
    ui.chDisplay->setText(rowLabelText(mem, true, number, false));
    ui.busPopup->setButtonTextColor(Qt::white);
    // The sizes add up to 121 entries, or 105 without the 16 inputs that the smaller frame lacks.
    // They have to match the entries left after the page removes 33 to 48.
    ui.busPopup->setGroupOverride(
        is48 ? QStringLiteral("1;48;8;48;16") : QStringLiteral("1;32;8;48;16"));
    const int channel = inputRowChannel(number - 1, is48);
    // The address starts with the channel as two hexadecimal digits: channel 10 gives
    // "0akPatchInInput/kPatchIn".
    ui.busPopup->setNamedAddress(
        QString::asprintf("%02x", channel) + QStringLiteral("kPatchInInput/kPatchIn"));
    return row;
}

// The pop-up gets no address here; the page attaches a search object to it when the row is
// announced.
QWidget* patchLayout::makeOutputRow(QWidget* group, int number)
{
    auto* row = new QFrame(group);
    Ui::patchListOutRow ui;
    ui.setupUi(row);
    NSFormProperties::applyQt3Properties(row);
    ui.chDisplayOut->setText(rowLabelText(nullptr, false, number, false));
    ui.busPopupOut->setButtonTextColor(Qt::white);
    return row;
}
