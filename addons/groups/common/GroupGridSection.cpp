// One section of a group assignment window: headers, scrolling, clearing a row, repainting.
#include "GroupGridSection.h"

#include "CCursorLabel.h"
#include "CGrid.h"
#include "CSimpleNotifier.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "PatchGridSetup.h"
#include "UserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>

namespace {

// Group rows are 13 pixels with 2-pixel lines and a 4-pixel one after every fourth.
const char kRowLines[] = "2224";
const char kChannelCells[] = "14;15";
// Header cells step with the grid rows: 15 is the 13-pixel cell plus a 2-pixel line, 17 the cell
// plus the 4-pixel one. A change to kRowLines needs the same change here.
const char kGroupCells[] = "15;15;15;17";
constexpr int kCell = 13;

} // namespace

GroupGridSection::GroupGridSection(QWidget* window, CGrid* grid, QWidget* channelStrip,
    QWidget* groupColumn, QScrollArea* scroll, QWidget* clearButtons, const Look& look)
    : QObject(window)
    , m_window(window)
    , m_grid(grid)
    , m_scroll(scroll)
    , m_question(QString::fromLatin1(look.question))
{
    setGridSpacing(grid, QLatin1String(kRowLines), kGroups, false);
    const int columns = grid->verCount();
    m_channelHeader = new CCursorLabel(channelStrip, "cursolLabel", QLatin1String(look.channelOff),
        QLatin1String(look.channelOn), columns, kCell, kCell, QLatin1String(kChannelCells), true, 0,
        0);
    m_channelHeader->setGeometry(0, 15, channelStrip->width(), kCell);
    m_groupHeader = new CCursorLabel(groupColumn, "cursolLabel", QLatin1String(look.groupOff),
        QLatin1String(look.groupOn), kGroups, 56, kCell, QLatin1String(kGroupCells), false, 0, 0);
    // Two rounds of 15 + 15 + 15 + 17 are 124; without the line after the last row that leaves
    // 120.
    m_groupHeader->setGeometry(0, 32, 56, 120);

    m_clearGroup = new QButtonGroup(this);
    int id = 0;
    // The ids follow the order of the buttons as children of the frame, and askClearRow takes the
    // id as the row, so that order must be top to bottom.
    for (QAbstractButton* button :
        clearButtons->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        m_clearGroup->addButton(button, id++);
    connect(grid, &CGrid::cursorOff, this, &GroupGridSection::clearHeaders);
}

void GroupGridSection::moveHeaders(int x, int y)
{
    m_channelHeader->setCursorCell(x);
    m_groupHeader->setCursorCell(y);
}

void GroupGridSection::clearHeaders()
{
    m_channelHeader->cursorOff();
    m_groupHeader->cursorOff();
}

void GroupGridSection::ensureCellVisible(int x, int y)
{
    if (!m_scroll)
        return;
    QRect cell;
    m_grid->index2PixelRect(QPoint(x, y), cell);
    // ensureVisible counts in the coordinates of the scrolled widget, so the cell is moved there
    // from the grid's own; mapTo needs the grid to be inside that widget.
    const QRect inContent = cell.translated(m_grid->mapTo(m_scroll->widget(), QPoint()));
    m_scroll->ensureVisible(inContent.center().x(), inContent.center().y(), 2 * inContent.width(),
        2 * inContent.height());
}

void GroupGridSection::repaintGrid()
{
    m_grid->clearBG();
    m_grid->update();
}

QString GroupGridSection::question(int row) const
{
    return m_question.arg(row + 1);
}

void GroupGridSection::askClearRow(int row)
{
    if (row < 0 || row >= kGroups)
        return;
    // The window may close while the question is open: the box goes with it, and nothing of
    // this section is touched afterwards but through guarded pointers.
    const QPointer<CGrid> grid(m_grid);
    const QPointer<QMessageBox> box
        = new QMessageBox(QMessageBox::Question, QStringLiteral("CONFIRMATION"), question(row),
            QMessageBox::Yes | QMessageBox::No, m_window);
    // Enter and Escape both answer No, so clearing takes a deliberate Yes.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    const int answer = NS_Utilities::execModal(box);
    // If the window took the box with it, the guarded pointer is null and the delete does nothing.
    delete box.data();
    if (answer == QMessageBox::Yes && grid)
        grid->clearRow(row);
}

QList<CSimpleNotifier*> GroupGridSection::createNotifiers(
    IMemAPI& model, QObject* receiver, const char* pattern, int first, int count, const char* slot)
{
    QList<CSimpleNotifier*> made;
    // Addresses count groups from 1, rows count from 0. The list runs group by group: with a count
    // of 10, group 3 starts at position 20. The caller owns the notifiers and deletes them.
    for (int g = 1; g <= kGroups; ++g) {
        const QString address = QString::fromLatin1(pattern).arg(g);
        for (int i = first; i < first + count; ++i)
            made << CSimpleNotifier::Create(model, receiver, address, i, slot);
    }
    return made;
}

namespace NSGroupWindow {

bool isActiveEditor(QWidget* window, IClientServices* services)
{
    QWidget* active = nullptr;
    if (!services || services->UI_activeEditor(&active) != 0 || !active)
        return false;
    // isAncestorOf stops at window borders, so a separate top-level window opened from the active
    // one does not count.
    return active == window || active->isAncestorOf(window);
}

void followMouseFocus(QWidget* window, IClientServices* services, QObject* grid, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave)
        return;
    // Without a focus widget the application does not hold the keyboard, and the mouse must not
    // take it. A true isActiveEditor also means services is not null, which the Leave branch
    // relies on.
    if (!QApplication::focusWidget() || !isActiveEditor(window, services))
        return;
    // The cast is unchecked: grid must be a widget.
    auto* widget = static_cast<QWidget*>(grid);
    if (type == QEvent::Enter) {
        if (!widget->hasFocus())
            widget->setFocus();
        return;
    }
    QWidget* active = nullptr;
    services->UI_activeEditor(&active);
    if (active && !active->hasFocus())
        active->setFocus();
}

bool is32ChannelFrame(IMemAPI* model)
{
    // A null model or one without the extension gives false, so it is not treated as the
    // 32-channel frame.
    auto* xtnd = model ? dynamic_cast<IMemAPIxtnd*>(model->MAPI_xtnd(nullptr)) : nullptr;
    return xtnd && !xtnd->MAPI_is48ChannelModel(nullptr);
}

} // namespace NSGroupWindow
