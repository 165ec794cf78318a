// Pop-up lists: entries, generated lists, trims, groups, the open list and the user's choice.
#include "CPopup.h"

#include "IConfirmUserAction.h"
#include "ThreadUtilities.h"

#include <QApplication>
#include <QCursor>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Keeps a full label list, cuts the trimmed raw values out of it to get the entries shown, and
// holds the selection as a raw value, so that trims and rebuilds do not shift it. A press leads to
// act, which opens a CPopupList at once or after the double-click delay. The list handles keys and
// mouse and hands a pick to choose, which closes the list, asks, writes and reports. A value given
// to showValue is reported but not written. The open list is held in m_list, and that pointer
// settles whether cancel or listHidden deletes it.
constexpr int kGroupGap = 4;
constexpr int kListMargin = 2;

} // namespace

CPopup::CPopup(QWidget* parent, const char* name)
    : COnOffButton(parent, name)
{
    setToggleButton(false);
    // The list opens on the press, so that the press can be dragged onto an entry and let go.
    setOnStateTrigger(0);
    m_openDelay.setSingleShot(true);
    connect(&m_openDelay, &QTimer::timeout, this, &CPopup::dynamicPopup);
}

CPopup::~CPopup()
{
    // The list is also a child widget; deleting it here ends it while the pop-up's own members
    // still exist, not later in the base destructor.
    delete m_list;
    releaseRegistration();
}

void CPopup::setLabels(const QString& labels)
{
    // Fixed labels end the generated state, so process and forceDynamicListRecreation no longer
    // replace them.
    m_generated = false;
    // Blank entries in the middle stay because they take up a raw value: "A;;C;" gives A = 0, a
    // blank = 1 and C = 2.
    m_labels = labels.split(QLatin1Char(';'));
    // A list that ends in ";" has no blank entry after it.
    while (!m_labels.isEmpty() && m_labels.last().isEmpty())
        m_labels.removeLast();
    rebuildEntries();
}

void CPopup::setTableId(int id)
{
    m_tableId = id;
    m_generated = true;
    // Without a model the list stays marked as unbuilt, and process builds it once there is one.
    m_listBuilt = false;
    if (m_memAPI)
        buildGeneratedList();
}

void CPopup::forceDynamicListRecreation(int)
{
    if (m_generated && m_memAPI)
        buildGeneratedList();
    else if (m_generated)
        m_listBuilt = false;
}

void CPopup::buildGeneratedList()
{
    QStringList texts;
    // A failed fetch leaves an empty list that still counts as built, so process does not ask
    // again; setTableId or forceDynamicListRecreation does.
    if (m_memAPI->MAPI_stringList(m_tableId, &texts) != S_OK)
        texts.clear();
    m_labels = texts;
    m_listBuilt = true;
    rebuildEntries();
    emit dynamicListCreated(this);
}

void CPopup::removeMenuRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    // Trims are stored as inclusive raw ranges, not positions, so they mean the same entries
    // however many trims came before.
    const QPair<int, int> trim(first, last);
    if (!m_trims.contains(trim))
        m_trims.append(trim);
    rebuildEntries();
}

void CPopup::mappingsDelete()
{
    // The selected raw value stays, but with no entries its position is -1.
    m_trims.clear();
    m_labels.clear();
    m_entries.clear();
    update();
}

void CPopup::setGroupOverride(const QString& sizes)
{
    // Parts that are not positive numbers are skipped: "4;x;0;3" gives groups of 4 and 3. A list
    // that is already open keeps the groups it was laid out with.
    m_groups.clear();
    for (const QString& part : sizes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (ok && size > 0)
            m_groups.append(size);
    }
}

void CPopup::setColumnsCount(int columns)
{
    // At least one column, because layoutCells divides by this number.
    m_columns = std::max(1, columns);
}

void CPopup::setLabelSize(const QSize& size)
{
    m_labelSize = size.expandedTo(QSize(8, 8));
}

void CPopup::setButtonTextColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, color);
    setPalette(palette);
}

// Raw values survive the trims while positions close up: five labels with raw values 1 to 2
// trimmed give raw 0, 3 and 4 at positions 0, 1 and 2. Call this after each change to the labels
// or trims.
void CPopup::rebuildEntries()
{
    m_entries.clear();
    for (int raw = 0; raw < m_labels.size(); ++raw) {
        const bool trimmed = std::any_of(m_trims.begin(), m_trims.end(),
            [raw](const QPair<int, int>& trim) { return raw >= trim.first && raw <= trim.second; });
        if (!trimmed)
            m_entries.append({ m_labels.at(raw), raw });
    }
    update();
}

// Returns -1 for a raw value that is trimmed away or was never in the list.
int CPopup::positionOfRaw(int raw) const
{
    for (int position = 0; position < m_entries.size(); ++position) {
        if (m_entries.at(position).raw == raw)
            return position;
    }
    return -1;
}

QString CPopup::entryText(int position) const
{
    return position >= 0 && position < m_entries.size() ? m_entries.at(position).text : QString();
}

int CPopup::currentSelection() const
{
    return positionOfRaw(m_raw);
}

void CPopup::setSelection(int position)
{
    if (position < 0 || position >= m_entries.size())
        return;
    m_raw = m_entries.at(position).raw;
    update();
    reportSelection();
}

void CPopup::setRawSelection(int raw)
{
    // The raw value is taken without a check against the entries; one that is not shown is
    // reported with position -1.
    m_raw = raw;
    update();
    reportSelection();
}

void CPopup::setSelectText(int position, bool report)
{
    if (position >= 0 && position < m_entries.size())
        m_raw = m_entries.at(position).raw;
    update();
    if (report)
        reportSelection();
}

// The position is worked out once, before the signals, so both forms of selectionChanged carry the
// same one even if a slot changes the entries.
void CPopup::reportSelection()
{
    const int position = currentSelection();
    emit selectionChanged(position);
    emit selectionChanged(position, this);
    emit rawSelectionChanged(m_raw);
}

void CPopup::choose(int position)
{
    // The list closes before the question is asked and for an invalid position too, so no pick
    // leaves it open.
    cancel();
    if (position < 0 || position >= m_entries.size())
        return;
    const int chosen = m_entries.at(position).raw;
    if (chosen == m_raw) {
        if (m_reportRepeatedPick)
            reportSelection();
        return;
    }
    // Anything but S_OK leaves the selection as it was, with nothing written or reported.
    if (m_confirm && m_confirm->confirm(0, m_raw, chosen) != S_OK)
        return;
    m_raw = chosen;
    // m_value follows only when writeAddress returns true; the selection moves in either case.
    if (writeAddress(element, parameter, channel, chosen))
        m_value = chosen;
    update();
    reportSelection();
}

void CPopup::process(const quint8* rawData, int operation, quint32 extra)
{
    // The list is built before the data is handled, so that a selection reported from that data
    // can find its position. If a condition fails, the flag stays unset and a later call tries
    // again.
    if (m_generated && !m_listBuilt && m_memAPI && NS_Utilities::mainThreadRunning())
        buildGeneratedList();
    handleProcess(rawData, operation, extra);
}

void CPopup::showValue(int value)
{
    // An unchanged value ends here, so a parameter that sends the same value repeatedly causes no
    // repeated reports.
    if (value == m_raw)
        return;
    m_raw = value;
    update();
    reportSelection();
}

void CPopup::act()
{
    // The delay applies to a press anywhere on the button, not just inside the label rectangle.
    if (labelEditEnabled && m_labelRect.isValid()) {
        // A double click may follow: it edits the label in place of opening the list.
        m_openDelay.start(QApplication::doubleClickInterval());
        return;
    }
    dynamicPopup();
}

bool CPopup::inLabelRect(const QPoint& pos) const
{
    return labelEditEnabled && m_labelRect.isValid() && m_labelRect.contains(pos);
}

void CPopup::mousePressEvent(QMouseEvent* event)
{
    COnOffButton::mousePressEvent(event);
}

void CPopup::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (inLabelRect(event->position().toPoint())) {
        // The first press of the double click started this timer; left running, it would open the
        // list over the label being edited.
        m_openDelay.stop();
        cancel();
        emit hideLabel();
        emit labelEdit();
        event->accept();
        return;
    }
    COnOffButton::mouseDoubleClickEvent(event);
}

void CPopup::dynamicPopup()
{
    m_openDelay.stop();
    if (m_list || m_entries.isEmpty())
        return;
    if (m_generated && !m_listBuilt && m_memAPI)
        buildGeneratedList();
    auto* list = new CPopupList(this, m_groups, m_columns, m_labelSize, m_cellSpacing);
    m_list = list;
    // The list opens below the button. It is pushed left to stay on the screen: with a right edge
    // of 1919 and a list 112 wide, x is at most 1807. If it would pass the bottom, it goes above
    // the button, but not above the top of the screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(
            std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - list->width())));
        if (at.y() + list->height() > area.bottom())
            at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - list->height()));
    }
    list->move(at);
    // The list takes the mouse from here on: the press that opened it ends in the list.
    setDown(false);
    list->show();
    list->setFocus(Qt::PopupFocusReason);
    // This comes after the move, since the list maps the global point into its own coordinates.
    list->notePointerAtOpening(QCursor::pos());
}

void CPopup::cancel()
{
    m_openDelay.stop();
    if (CPopupList* list = m_list) {
        // Hiding the list calls listHidden; with m_list already cleared, that call returns early
        // and the deletion is left to this method.
        m_list = nullptr;
        list->hide();
        // Deletion has to wait: a pick or Escape arrives from the list's own event handler, which
        // is still running.
        list->deleteLater();
    }
}

void CPopup::listHidden(CPopupList* list)
{
    // Closed by the list itself (a press outside it): the pop-up opens again on the next press.
    if (m_list != list)
        return;
    m_list = nullptr;
    list->deleteLater();
}

void CPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QString shown = text();
    // With one category or none the picture does not tell the entries apart, so the entry's text
    // is drawn, or the button's own text if nothing is selected.
    if (m_strip.categories() <= 1) {
        const QString entry = entryText(currentSelection());
        if (!entry.isEmpty())
            shown = entry;
    } else {
        shown.clear(); // the picture of the category is the selection's face
    }
    painter.setFont(
        NS_Widgets::fittingFont(font().family(), std::min(height(), 16), shown, width() - 2));
    shown = NS_Widgets::elidedToFit(painter.fontMetrics(), shown, std::max(4, width() - 2));
    drawFace(painter, shown);
}

CPopupList::CPopupList(
    CPopup* popup, const QList<int>& groups, int columns, const QSize& cell, int spacing)
    : QWidget(popup, Qt::Popup)
    , m_popup(popup)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Moves are then delivered with no button held, so the cursor follows the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    layoutCells(groups, columns, cell, spacing);
    // With no selection among the entries the cursor starts on the first one.
    m_cursor = std::max(0, popup->currentSelection());
}

void CPopupList::layoutCells(const QList<int>& groups, int columns, const QSize& cell, int spacing)
{
    // Limits the overlap so that neighbouring cells stay at least one pixel apart in both
    // directions: for cells of 55 x 16 the lowest spacing is -15, a row step of 1.
    spacing = std::max(spacing, 1 - std::min(cell.width(), cell.height()));
    const int count = int(m_popup->entries().size());
    int position = 0;
    int y = kListMargin;
    int row = 0;
    int widest = 0;
    int groupIndex = 0;
    while (position < count) {
        // Groups beyond the entries end early; entries beyond the groups form one last group.
        const int size = groupIndex < groups.size() ? groups.at(groupIndex) : count - position;
        // Each pass takes at least one entry, so the loop ends. Seven entries with one group of 3
        // and two columns give rows of 2 and 1, then a last group with rows of 2 and 2. With
        // 16-pixel cells and no spacing, the rows start at y = 2, 18, 38 and 54.
        const int end = std::min(count, position + std::max(1, size));
        for (int i = 0; position < end; ++position, ++i) {
            const int column = i % columns;
            if (i > 0 && column == 0) {
                y += cell.height() + spacing;
                ++row;
            }
            const int x = kListMargin + column * (cell.width() + spacing);
            m_cells.append(QRect(QPoint(x, y), cell));
            m_rowOf.append(row);
            m_columnOf.append(column);
            widest = std::max(widest, x + cell.width());
        }
        y += cell.height() + kGroupGap;
        ++row;
        ++groupIndex;
    }
    // The gap added after the last group is taken off again: in that example y ends at 74 and the
    // height is 72.
    resize(widest + kListMargin, y - kGroupGap + kListMargin);
}

QRect CPopupList::cellRect(int position) const
{
    return position >= 0 && position < m_cells.size() ? m_cells.at(position) : QRect();
}

int CPopupList::cellAt(const QPoint& pos) const
{
    // Searches backwards because later cells are painted over earlier ones when they overlap; the
    // one on top gets the click.
    for (int position = int(m_cells.size()) - 1; position >= 0; --position) {
        if (m_cells.at(position).contains(pos))
            return position;
    }
    return -1;
}

void CPopupList::moveCursorTo(int position)
{
    if (position < 0 || position >= m_cells.size())
        return;
    m_cursor = position;
    update();
}

void CPopupList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(18, 20, 26));
    painter.setPen(QColor(90, 100, 120));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int selected = m_popup->currentSelection();
    for (int position = 0; position < m_cells.size(); ++position) {
        const QRect cell = m_cells.at(position);
        const bool current = position == m_cursor;
        // The cursor's colour wins over that of the selected entry when both are on the same cell.
        painter.fillRect(cell.adjusted(0, 0, -1, -1),
            current ? QColor(70, 110, 170)
                    : (position == selected ? QColor(50, 60, 80) : QColor(32, 34, 42)));
        painter.setFont(NS_Widgets::fittingFont(m_popup->font().family(), cell.height() - 2,
            m_popup->entryText(position), cell.width() - 4));
        painter.setPen(QColor(235, 235, 235));
        const QString text = NS_Widgets::elidedToFit(
            painter.fontMetrics(), m_popup->entryText(position), cell.width() - 4);
        painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

void CPopupList::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_cells.size());
    auto sameColumnRow = [this, count](int delta) {
        if (m_cursor < 0)
            return 0;
        const int row = m_rowOf.at(m_cursor) + delta;
        const int column = m_columnOf.at(m_cursor);
        int best = -1;
        // Keeps the last cell of the row that is not right of the cursor, so a shorter row gives
        // its last cell. Rows are numbered through all groups, so Up and Down cross from one group
        // to the next. With no such row the cursor stays.
        for (int p = 0; p < count; ++p) {
            if (m_rowOf.at(p) == row && m_columnOf.at(p) <= column)
                best = p;
        }
        return best >= 0 ? best : m_cursor;
    };
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and Right follow the entry order across row ends; moveCursorTo ignores a step past
        // either end.
        moveCursorTo(m_cursor - 1);
        break;
    case Qt::Key_Right:
        moveCursorTo(m_cursor + 1);
        break;
    case Qt::Key_Up:
        moveCursorTo(sameColumnRow(-1));
        break;
    case Qt::Key_Down:
        moveCursorTo(sameColumnRow(+1));
        break;
    case Qt::Key_Home:
        moveCursorTo(0);
        break;
    case Qt::Key_End:
        moveCursorTo(count - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_popup->choose(m_cursor);
        break;
    case Qt::Key_Escape:
        m_popup->cancel();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CPopupList::notePointerAtOpening(const QPoint& global)
{
    m_cellAtOpening = cellAt(mapFromGlobal(global));
}

void CPopupList::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event); // closes the list
        return;
    }
    // A press inside the list starts a new click, so its release may pick even the cell the
    // pointer was over at opening.
    m_releasePicks = true;
    const int position = cellAt(event->position().toPoint());
    if (position >= 0)
        moveCursorTo(position);
    event->accept();
}

void CPopupList::mouseMoveEvent(QMouseEvent* event)
{
    const int position = cellAt(event->position().toPoint());
    if (position < 0)
        return;
    // If the pointer was over no cell at opening, m_cellAtOpening is -1 and reaching any cell is
    // enough. This lets one drag from the button pick an entry.
    if (position != m_cellAtOpening)
        m_releasePicks = true;
    moveCursorTo(position);
}

void CPopupList::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of the press that opened the list picks nothing, wherever the list lies.
    if (!m_releasePicks)
        return;
    if (!rect().contains(event->position().toPoint())) {
        m_popup->cancel();
        return;
    }
    // A release in a gap or margin picks nothing and leaves the list open.
    const int position = cellAt(event->position().toPoint());
    if (position >= 0)
        m_popup->choose(position);
}

void CPopupList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Runs for every hide, including the one from cancel, which listHidden recognises by the
    // cleared m_list.
    m_popup->listHidden(this);
}
