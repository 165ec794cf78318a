// Cell grids.
#include "CGrid.h"

#include "TParamInfo.h"
#include "ThreadUtilities.h"
#include "WidgetsLog.h"

#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Shows parameters as a grid of cells that are on or off and writes back what the user toggles.
// slotOf maps a cell to a slot, an entry of m_values with one address from slotAddress; kind()
// decides how slots are laid out and how a value lights cells. Values come in through process and
// refreshSlots, which redraws just the cells that change. Clicks and the space key go through
// userToggle to writeChanges. Counts and sizes feed relayout, whose edge tables serve painting and
// hit testing alike, so a change to them must end there.
constexpr int kMostCells = 256;

// Resolves the grid's named address for any index without touching the grid's own binding.
class IndexResolver : public TMemProxy {
public:
    // Copies the owner's address list, or its single address when there is no list, so that
    // selecting an entry changes this object's element, parameter and channel and leaves the
    // owner's alone.
    explicit IndexResolver(const IMemAPI::TAddressList& list, const TMemProxy& owner)
    {
        if (list.count > 0 && list.entries) {
            m_addresses.count = list.count;
            m_addresses.entries = new IMemAPI::TSingleAddress[list.count];
            std::copy(list.entries, list.entries + list.count, m_addresses.entries);
        } else {
            static_cast<IMemAPI::TSingleAddress&>(*this) = owner;
        }
    }
    // Empty, like process below: the resolver computes addresses and must not become an observer
    // itself.
    void connectMemAPI() override { }
    void process(const quint8*, int, quint32) override { }
    IMemAPI::TSingleBaseAddress at(int index)
    {
        IMemAPI::TSingleBaseAddress address;
        if (selectResolvedEntry(index)) {
            address.element = element;
            address.parameter = parameter;
            address.channel = channel;
        }
        return address;
    }
};

// Splits at commas and semicolons. Empty and non-numeric parts are dropped and take no place:
// "10,x,12" gives 10 and 12.
QVector<int> numberList(const QString& text)
{
    QVector<int> numbers;
    for (const QString& part : text.split(QRegularExpression("[,;]"), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            numbers.append(n);
    }
    return numbers;
}

// A negative part means that the address is not resolved; such slots are neither registered, read
// nor written.
bool complete(const IMemAPI::TSingleBaseAddress& a)
{
    return a.element >= 0 && a.parameter >= 0 && a.channel >= 0;
}

} // namespace

CGrid::CGrid(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, move events arrive only while a button is held, and the cursor could not
    // follow a hovering mouse.
    setMouseTracking(true);
    // Builds the edge tables from the default counts, before the first paint or size hint reads
    // them.
    relayout();
}

CGrid::~CGrid()
{
    // Done here rather than left to a base destructor, where virtual calls would no longer reach
    // this class's overrides.
    releaseRegistration();
}

void CGrid::setHorCount(int rows)
{
    m_rows = std::clamp(rows, 1, kMostCells);
    relayout();
}

void CGrid::setVerCount(int columns)
{
    m_columns = std::clamp(columns, 1, kMostCells);
    relayout();
}

void CGrid::setOrientation(int orientation)
{
    m_orientation = orientation;
    update();
}

void CGrid::setValueAsBitMask(bool on)
{
    m_bitMask = on;
    update();
}

void CGrid::setBitOrder(const QString& order)
{
    m_bitOrderText = order;
    // Only the part after a colon counts; without a colon the whole text is the list. "a:7,6,40"
    // gives bits 7 and 6.
    const int colon = order.indexOf(':');
    m_bitColumns = numberList(colon >= 0 ? order.mid(colon + 1) : order);
    // Values are tested as 32 bits, so a number outside 0 to 31 could not be shifted by.
    m_bitColumns.erase(std::remove_if(m_bitColumns.begin(), m_bitColumns.end(),
                           [](int bit) { return bit < 0 || bit > 31; }),
        m_bitColumns.end());
    update();
}

void CGrid::setMultiMode(int mode)
{
    m_multi = mode;
    update();
}

void CGrid::setBallImg(const QString& name)
{
    m_ball.setImage(name);
    update();
}

void CGrid::setCursorThickness(int pixels)
{
    m_cursorThickness = std::max(1, pixels);
    update();
}

void CGrid::setCursorLineColor(const QColor& color)
{
    m_cursorColor = color;
    update();
}

void CGrid::setGridLineColor(const QColor& color)
{
    m_lineColor = color;
    update();
}

void CGrid::setGridWidths(const QString& list)
{
    m_gridWidthsText = list;
    m_lineWidths = numberList(list);
    relayout();
}

void CGrid::setGridHeights(const QString& list)
{
    m_gridHeightsText = list;
    m_lineHeights = numberList(list);
    relayout();
}

void CGrid::setCellWidths(const QString& list)
{
    m_cellWidthsText = list;
    m_cellWidths = numberList(list);
    // An entry that is no width keeps its column at the cell's own width.
    for (int& width : m_cellWidths)
        if (width <= 0)
            width = kCellWidth;
    relayout();
}

void CGrid::setDisabledRects(const QString& rects)
{
    m_disabledText = rects;
    m_disabled.clear();
    static const QRegularExpression group(
        "\\(\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)");
    // Each group is (column, row, width, height): "(2,0,1,4)" disables rows 0 to 3 of column 2.
    // Text that doesn't match the pattern is passed over.
    for (auto it = group.globalMatch(rects); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        m_disabled.append(QRect(m.captured(1).toInt(), m.captured(2).toInt(),
            m.captured(3).toInt(), m.captured(4).toInt()));
    }
    update();
}

void CGrid::swapChannels(int, int, int, int)
{
    // The lines are appended in the order the window wants them shown: nothing to exchange.
}

void CGrid::removeFieldRange(int first, int last)
{
    // The ends may come in either order, and both belong to the range: 12 and 8 remove fields 8 to
    // 12. A later call replaces the range.
    m_firstRemoved = std::min(first, last);
    m_lastRemoved = std::max(first, last);
    update();
}

void CGrid::appendAddress(short element, short parameter, short channel, int x1, int x2)
{
    Line line;
    line.address.element = element;
    line.address.parameter = parameter;
    line.address.channel = channel;
    line.x1 = x1;
    line.x2 = x2;
    m_lines.append(line);
    // The first line turns the grid into Kind::Lines, where the slots are the lines and no longer
    // the rows, so the size is taken after the append.
    m_values.resize(slotCount());
    // With the model already there the line is registered and read at once; otherwise registerAll
    // does both when the connection is made.
    if (m_memAPI && complete(line.address)) {
        const quint32 key = MAPI_observerKey(element, parameter, channel);
        // Lines may share an address; one registration per key is enough, since a refresh reads
        // every slot.
        if (!m_slotKeys.contains(key)) {
            noteRegistration();
            m_memAPI->MAPI_registerObserver(this, key, nullptr);
            m_slotKeys.append(key);
            m_connected = 1; // so that the lines' registrations go with the grid
        }
        m_values[m_lines.size() - 1]
            = m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
    update();
}

// Worked out afresh at each call, in order of precedence: appended lines win over multi mode, and
// that over bits. Fields is what remains.
CGrid::Kind CGrid::kind() const
{
    if (!m_lines.isEmpty())
        return Kind::Lines;
    if (m_multi != 0)
        return Kind::Multi;
    if (m_bitMask || !m_bitColumns.isEmpty())
        return Kind::Bits;
    return Kind::Fields;
}

int CGrid::slotCount() const
{
    switch (kind()) {
    case Kind::Lines:
        return int(m_lines.size());
    case Kind::Multi:
        return m_rows * m_columns;
    default:
        return m_rows;
    }
}

// Gives -1 for a cell outside the grid or without a slot, for instance a row beyond the last
// appended line. Callers rely on this to skip such cells.
int CGrid::slotOf(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return -1;
    int slot = row;
    switch (kind()) {
    case Kind::Lines:
        slot = m_orientation == 1 ? row : column;
        break;
    case Kind::Multi:
        // Column by column: with 8 rows, column 2 and row 3 give slot 2 * 8 + 3 = 19. slotAddress
        // undoes this with the same m_rows, so the two must change together.
        slot = column * m_rows + row;
        break;
    default:
        break;
    }
    return slot < slotCount() ? slot : -1;
}

IMemAPI::TSingleBaseAddress CGrid::slotAddress(int slot) const
{
    if (slot < 0 || slot >= slotCount())
        return {};
    switch (kind()) {
    case Kind::Lines:
        return m_lines[slot].address;
    case Kind::Multi: {
        // Each column has one resolved address and its rows are the parameters that follow: slot
        // 19 with 8 rows is column 2, parameter + 3.
        const int column = slot / m_rows;
        IMemAPI::TSingleBaseAddress address = m_indexAddresses.value(column);
        // An unresolved parameter stays negative. Adding the row to -1 could give 0 or more, which
        // complete() would accept.
        if (address.parameter >= 0)
            address.parameter = short(address.parameter + slot % m_rows);
        return address;
    }
    default:
        return m_indexAddresses.value(slot);
    }
}

// The field is the position along a line, the slot the line itself. For lines they swap axes with
// the orientation; in the other kinds the field is the column.
int CGrid::fieldOf(int column, int row) const
{
    return m_orientation == 1 || kind() != Kind::Lines ? column : row;
}

int CGrid::lineValue(int slot, int field) const
{
    // Fields from the threshold on jump over a block of values. With x1 = 1 and a threshold of 8,
    // field 7 stands for value 8 and field 8 for 9 + kSkippedChannels. A negative threshold turns
    // this off.
    const bool skips = m_altThreshold >= 0 && field >= m_altThreshold;
    return field + m_lines[slot].x1 + (skips ? kSkippedChannels : 0);
}

// The inverse of lineValue; both must treat the threshold alike, or a click would light another
// cell than the one hit.
int CGrid::lineField(int slot, int value) const
{
    int field = value - m_lines[slot].x1;
    if (m_altThreshold >= 0 && field >= m_altThreshold) {
        field -= kSkippedChannels;
        // A value among the skipped ones has no field.
        if (field < m_altThreshold)
            return -1;
    }
    return field;
}

int CGrid::bitOf(int column) const
{
    // Columns beyond the bit order, or all of them when there is none, show the bit of their own
    // number.
    return column < m_bitColumns.size() ? m_bitColumns[column] : column;
}

bool CGrid::isCellOn(int column, int row) const
{
    const int slot = slotOf(column, row);
    if (slot < 0 || slot >= m_values.size())
        return false;
    const int value = m_values[slot];
    switch (kind()) {
    case Kind::Lines:
        // Value 0 means that no field of the line is chosen, so it lights nothing even where
        // lineField would find a field for it.
        return value != 0 && lineField(slot, value) == fieldOf(column, row);
    case Kind::Multi:
        return value != 0;
    case Kind::Bits:
        // Without a bit order the column is the bit, and a grid may have more than 32 columns; the
        // first test keeps the shift in range. Value 5 lights bits 0 and 2.
        return bitOf(column) < 32 && ((quint32(value) >> bitOf(column)) & 1u);
    case Kind::Fields:
        // Fields are stored from 1 so that 0 can mean none: value 3 lights column 2.
        return value != 0 && value - 1 == column;
    }
    return false;
}

bool CGrid::isCellDisabled(int column, int row) const
{
    for (const QRect& r : m_disabled) {
        if (r.contains(column, row))
            return true;
    }
    const int field = fieldOf(column, row);
    return m_firstRemoved >= 0 && field >= m_firstRemoved && field <= m_lastRemoved;
}

// Returns the slot's whole new value, not just the cell's state, and writes nothing. Callers check
// the slot first.
int CGrid::toggledValue(int column, int row) const
{
    const int slot = slotOf(column, row);
    const int value = m_values.value(slot);
    const bool on = isCellOn(column, row);
    switch (kind()) {
    case Kind::Lines:
        return on ? 0 : lineValue(slot, fieldOf(column, row));
    case Kind::Multi:
        return on ? 0 : 1;
    case Kind::Bits:
        // Only this column's bit flips and the others of the row are kept: value 5 with bit 1
        // becomes 7. Unsigned, so that bit 31 can be flipped too.
        return int(quint32(value) ^ (1u << bitOf(column)));
    case Kind::Fields:
        return on ? 0 : column + 1;
    }
    return value;
}

// Bit grids speak to the outside with row and column exchanged. Signals go out through here and
// cells from outside come in through fromReported; inside, the order is always column, row.
QPoint CGrid::reported(int column, int row) const
{
    return bitGrid() ? QPoint(row, column) : QPoint(column, row);
}

QPoint CGrid::fromReported(const QPoint& cell) const
{
    return bitGrid() ? QPoint(cell.y(), cell.x()) : cell;
}

int CGrid::getValue(int line, bool asField) const
{
    if (line < 0 || line >= m_values.size())
        return -1;
    const int value = m_values[line];
    if (!asField)
        return value;
    // As a field, 0 means that none is chosen and gives -1, the same answer as for a line out of
    // range. In a field grid value 4 gives field 3.
    if (value == 0)
        return -1;
    return kind() == Kind::Lines ? lineField(line, value) : value - 1;
}

// --- geometry --------------------------------------------------------------------------------

int CGrid::columnWidth(int column) const
{
    // The list gives the first columns their widths; the columns after it keep the cell's.
    return column >= 0 && column < m_cellWidths.size() ? m_cellWidths[column] : kCellWidth;
}

void CGrid::relayout()
{
    // One entry more than there are columns: the last is the right edge of the whole grid, which
    // sizeHint uses and which ends the search in columnAt.
    m_columnLeft.resize(m_columns + 1);
    int x = 0;
    for (int c = 0; c < m_columns; ++c) {
        m_columnLeft[c] = x;
        // The grid line follows its column and is 1 pixel wide where the list has no entry.
        x += columnWidth(c) + (c < m_lineWidths.size() ? m_lineWidths[c] : 1);
    }
    m_columnLeft[m_columns] = x;
    m_rowTop.resize(m_rows + 1);
    int y = 0;
    for (int r = 0; r < m_rows; ++r) {
        m_rowTop[r] = y;
        y += kCellHeight + (r < m_lineHeights.size() ? m_lineHeights[r] : 1);
    }
    m_rowTop[m_rows] = y;
    // The slot count may follow the rows and columns, so the values are resized with them.
    m_values.resize(slotCount());
    updateGeometry();
    update();
}

int CGrid::columnLeft(int column) const
{
    return m_columnLeft.value(std::clamp(column, 0, m_columns));
}

int CGrid::rowTop(int row) const
{
    return m_rowTop.value(std::clamp(row, 0, m_rows));
}

QRect CGrid::cellRect(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return {};
    // Covers the cell without the grid lines after it, so painting it leaves the lines alone.
    return QRect(columnLeft(column), rowTop(row), columnWidth(column), kCellHeight);
}

void CGrid::index2PixelRect(const QPoint& cell, QRect& out) const
{
    const QPoint c = fromReported(cell);
    out = cellRect(c.x(), c.y());
}

int CGrid::columnAt(int x) const
{
    // Finds the first left edge beyond x; the column before it is the candidate. With cells 20
    // wide and lines of 1 the edges are 0, 21, 42: x = 21 gives column 1, while x = 20 falls on
    // the line after column 0 and gives -1.
    const auto it = std::upper_bound(m_columnLeft.begin(), m_columnLeft.end(), x);
    const int column = int(it - m_columnLeft.begin()) - 1;
    return column >= 0 && column < m_columns && x < columnLeft(column) + columnWidth(column)
        ? column
        : -1;
}

int CGrid::rowAt(int y) const
{
    const auto it = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), y);
    const int row = int(it - m_rowTop.begin()) - 1;
    return row >= 0 && row < m_rows && y < rowTop(row) + kCellHeight ? row : -1;
}

QSize CGrid::sizeHint() const
{
    return { columnLeft(m_columns), rowTop(m_rows) };
}

// --- binding ---------------------------------------------------------------------------------

void CGrid::resolveIndexes()
{
    m_indexAddresses.clear();
    // Lines carry their own addresses, and slotAddress doesn't look at this list for them.
    if (kind() == Kind::Lines)
        return;
    // In multi mode an index stands for a column, in the bit and field grids for a row.
    const int count = kind() == Kind::Multi ? m_columns : m_rows;
    IndexResolver resolver(m_addresses, *this);
    for (int i = 0; i < count; ++i)
        m_indexAddresses.append(resolver.at(i));
}

void CGrid::registerSlots()
{
    for (int slot = 0; slot < slotCount(); ++slot) {
        const IMemAPI::TSingleBaseAddress a = slotAddress(slot);
        if (!complete(a))
            continue;
        const quint32 key = MAPI_observerKey(a.element, a.parameter, a.channel);
        // The key of the grid's own binding stays out of m_slotKeys, or unregisterSlots would end
        // that registration as well. Slots that share a parameter register once.
        if (key == observerKey() || m_slotKeys.contains(key))
            continue;
        m_memAPI->MAPI_registerObserver(this, key, nullptr);
        m_slotKeys.append(key);
    }
}

void CGrid::unregisterSlots()
{
    if (m_memAPI) {
        for (quint32 key : std::as_const(m_slotKeys))
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    // Cleared even without a model, so that a later registerSlots doesn't take old keys for
    // registered ones.
    m_slotKeys.clear();
}

void CGrid::connectMemAPI()
{
    CMemProxyWidget::connectMemAPI();
    // The base class settles first whether the named address connects; the slots follow only if it
    // did. Grids that have just lines are handled in applyConnection.
    if (m_connected)
        registerAll();
}

void CGrid::applyConnection(int index)
{
    TMemProxy::applyConnection(index);
    // Appended lines are addresses of their own: they follow the model also when the named
    // address gave the grid none.
    if (!m_connected && !m_lines.isEmpty() && m_memAPI) {
        if (QWidget* widget = this; !disableAutoHide())
            widget->show();
        registerAll();
    }
}

void CGrid::registerAll()
{
    if (!m_memAPI)
        return;
    // The order matters: old keys go before the new addresses are known, registerSlots needs the
    // resolved addresses, and the values are read last.
    unregisterSlots();
    resolveIndexes();
    registerSlots();
    if (!m_slotKeys.isEmpty()) {
        noteRegistration();
        m_connected = 1; // so that the registrations go with the grid
    }
    refreshSlots();
}

void CGrid::disconnectMemAPI()
{
    // Goes first because unregisterSlots needs m_memAPI to take its keys back.
    unregisterSlots();
    CMemProxyWidget::disconnectMemAPI();
}

void CGrid::process(const quint8* rawData, int operation, quint32 extra)
{
    if (!m_memAPI)
        return;
    // Widgets may be touched only on the main thread, so a call from another one is posted as an
    // event and nothing is read here.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (operation == kProxyRefresh && !rawData) {
        refreshSlots();
        return;
    }
    if (operation == kProxyCopy && rawData) {
        // Every cell's parameter, so that a key's undo record holds the cell it changed.
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData));
        for (int slot = 0; slot < slotCount(); ++slot) {
            const IMemAPI::TSingleBaseAddress a = slotAddress(slot);
            if (!complete(a))
                continue;
            TParamInfo info;
            info.element = a.element;
            info.parameter = a.parameter;
            info.channel = a.channel;
            info.value = m_memAPI->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
            TParamInfoWriter(info, stream);
        }
        return;
    }
    handleProcess(rawData, operation, extra);
}

std::optional<IMemAPI::TSingleBaseAddress> CGrid::partAt(const QPoint& position) const
{
    const int column = columnAt(position.x());
    const int row = rowAt(position.y());
    const int slot = slotOf(column, row);
    // Off the cells, on a grid line or on a disabled cell the answer is an empty address, not an
    // absent one.
    if (slot < 0 || isCellDisabled(column, row))
        return IMemAPI::TSingleBaseAddress {};
    return slotAddress(slot);
}

void CGrid::updateSlotCells(int slot, int before, int after)
{
    // Only the cells whose look changes are drawn again.
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (slotOf(column, row) != slot)
                continue;
            // isCellOn reads m_values, so the old and the new value are put in turn into the slot
            // and compared cell by cell. The slot's own value is restored after each cell.
            const int saved = m_values[slot];
            m_values[slot] = before;
            const bool wasOn = isCellOn(column, row);
            m_values[slot] = after;
            if (wasOn != isCellOn(column, row))
                update(cellRect(column, row));
            m_values[slot] = saved;
        }
    }
}

void CGrid::refreshSlots()
{
    if (!m_memAPI)
        return;
    m_values.resize(slotCount());
    for (int slot = 0; slot < slotCount(); ++slot) {
        const IMemAPI::TSingleBaseAddress a = slotAddress(slot);
        // A slot without a complete address reads as 0 and so shows no cell on.
        const int value
            = complete(a) ? m_memAPI->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr)
                          : 0;
        if (value != m_values[slot]) {
            const int before = m_values[slot];
            m_values[slot] = value;
            updateSlotCells(slot, before, value);
        }
    }
}

void CGrid::clearBG()
{
    refreshSlots();
    // refreshSlots redraws only cells whose look changed; this repaints the rest too.
    update();
}

// --- changes ---------------------------------------------------------------------------------

bool CGrid::canWrite() const
{
    // Appended lines can be written without a named address, as each has its own. While m_silence
    // is not 0 nothing is written.
    return m_memAPI && m_silence == 0 && (isBound() || !m_lines.isEmpty());
}

void CGrid::writeChanges(const QVector<Change>& changes, bool undoStep)
{
    if (!canWrite() || changes.isEmpty())
        return;
    if (undoStep) {
        // The old values of every cell written, as one record: one undo step.
        auto* record = new QBuffer;
        record->open(QIODevice::WriteOnly);
        {
            QDataStream stream(record);
            for (const Change& change : changes) {
                const IMemAPI::TSingleBaseAddress a = slotAddress(change.slot);
                TParamInfo info;
                info.element = a.element;
                info.parameter = a.parameter;
                info.channel = a.channel;
                // m_values still holds the old values here, so the record must be built before the
                // loop below changes them.
                info.value = m_values[change.slot];
                TParamInfoWriter(info, &stream);
            }
        }
        record->close();
        m_memAPI->MAPI_pushUndoObject(record);
    }
    // Fetched once, so that all changes of this call carry the same marks.
    const unsigned marks = m_memAPI->MAPI_allChangeMarks(nullptr);
    for (const Change& change : changes) {
        const IMemAPI::TSingleBaseAddress a = slotAddress(change.slot);
        if (!complete(a))
            continue;
        const int before = m_values[change.slot];
        // Stored before the model is told, so a refresh during the call already finds the new
        // value here and sees no difference.
        m_values[change.slot] = change.value;
        m_memAPI->MAPI_setValue(a.element, a.parameter, a.channel, change.value, marks, 1);
        updateSlotCells(change.slot, before, change.value);
    }
}

void CGrid::userToggle(int column, int row)
{
    const int slot = slotOf(column, row);
    if (slot < 0 || isCellDisabled(column, row) || !complete(slotAddress(slot)) || !canWrite())
        return;
    const int value = toggledValue(column, row);
    // Listeners get field and line in a line grid, otherwise the cell as reported() orders it.
    const QPoint at = kind() == Kind::Lines
        ? QPoint(fieldOf(column, row), slot)
        : reported(column, row);
    // Cleared before the signals go out, so that only a cancel made during them counts.
    m_cancelled = false;
    // A slot may ask a question, and the grid's window may close while it is open.
    const QPointer<CGrid> self(this);
    emit aboutToChangeValue(this, at.x(), at.y());
    if (!self)
        return;
    // The second form also tells the value to come, or 0 when the cell is being switched off, even
    // if other bits of the row stay set.
    emit aboutToChangeValue(this, at.x(), at.y(), isCellOn(column, row) ? 0 : value);
    if (!self)
        return;
    if (m_cancelled) {
        m_cancelled = false;
        qCDebug(lcWidgets) << "grid change cancelled at" << column << row;
        return;
    }
    writeChanges({ { slot, value } }, false);
}

void CGrid::setAllChannelsForField(int column, bool on)
{
    if (column < 0 || column >= m_columns)
        return;
    QVector<Change> changes;
    for (int row = 0; row < m_rows; ++row) {
        const int slot = slotOf(column, row);
        // Cells already in the wanted state are left out, so toggling the others sets the whole
        // column to it.
        if (slot < 0 || isCellDisabled(column, row) || isCellOn(column, row) == on)
            continue;
        changes.append({ slot, toggledValue(column, row) });
    }
    writeChanges(changes, true);
}

void CGrid::clearRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    QVector<Change> changes;
    for (int column = 0; column < m_columns; ++column) {
        const int slot = slotOf(column, row);
        if (slot < 0 || !isCellOn(column, row))
            continue;
        const int value = toggledValue(column, row);
        auto known = std::find_if(
            changes.begin(), changes.end(), [slot](const Change& c) { return c.slot == slot; });
        if (known == changes.end())
            changes.append({ slot, value });
        else if (kind() == Kind::Bits)
            known->value &= value; // a further bit of the same row
    }
    writeChanges(changes, true);
}

void CGrid::clearAll()
{
    QVector<Change> changes;
    for (int slot = 0; slot < slotCount(); ++slot) {
        // 0 is the off value in every kind, so no cell needs to be looked at.
        if (m_values.value(slot) != 0)
            changes.append({ slot, 0 });
    }
    writeChanges(changes, true);
}

// --- input -----------------------------------------------------------------------------------

void CGrid::moveCursor(int column, int row, bool byKeyboard)
{
    // Clamped, so the arrow keys stop at the edges instead of leaving the grid or wrapping.
    column = std::clamp(column, 0, m_columns - 1);
    row = std::clamp(row, 0, m_rows - 1);
    if (QPoint(column, row) == m_cursor) {
        // Back onto the cell the mouse left: the listeners lit nothing since cursorOff.
        if (m_cursorOff && !byKeyboard) {
            m_cursorOff = false;
            const QPoint at = reported(column, row);
            emit cursorMoved(at.x(), at.y());
        }
        return;
    }
    m_cursorOff = false;
    // Before the first move there is no cursor; the empty rectangle then makes the two updates for
    // the old bands do nothing.
    const QRect before = m_cursor.x() >= 0 ? cellRect(m_cursor.x(), m_cursor.y()) : QRect();
    m_cursor = QPoint(column, row);
    // The cursor marks its row and column: both bands are drawn again.
    update(QRect(0, before.top(), width(), before.height()));
    update(QRect(before.left(), 0, before.width(), height()));
    const QRect now = cellRect(column, row);
    update(QRect(0, now.top(), width(), now.height()));
    update(QRect(now.left(), 0, now.width(), height()));
    const QPoint at = reported(column, row);
    if (byKeyboard)
        emit kbCursorMoved(at.x(), at.y());
    emit cursorMoved(at.x(), at.y());
}

void CGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int column = columnAt(pos.x());
    const int row = rowAt(pos.y());
    if (event->button() != Qt::LeftButton || column < 0 || row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    moveCursor(column, row, false);
    userToggle(column, row);
    event->accept();
}

void CGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int column = columnAt(pos.x());
    const int row = rowAt(pos.y());
    if (column >= 0 && row >= 0)
        moveCursor(column, row, false);
    QWidget::mouseMoveEvent(event);
}

void CGrid::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // m_cursor keeps its cell, so the arrow keys go on from there; the flag lets moveCursor
    // announce the same cell again when the mouse returns.
    m_cursorOff = true;
    emit cursorOff();
}

void CGrid::keyPressEvent(QKeyEvent* event)
{
    const QPoint at = m_cursor.x() >= 0 ? m_cursor : QPoint(0, 0);
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(at.x() - 1, at.y(), true);
        break;
    case Qt::Key_Right:
        // Without a cursor yet, Right and Down enter at the first cell rather than step past it.
        moveCursor(m_cursor.x() < 0 ? 0 : at.x() + 1, at.y(), true);
        break;
    case Qt::Key_Up:
        moveCursor(at.x(), at.y() - 1, true);
        break;
    case Qt::Key_Down:
        moveCursor(at.x(), m_cursor.y() < 0 ? 0 : at.y() + 1, true);
        break;
    case Qt::Key_Space:
        if (m_cursor.x() >= 0)
            userToggle(m_cursor.x(), m_cursor.y());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The grid lines are never drawn as such: they are what the cells painted over this colour
    // leave uncovered.
    painter.fillRect(dirty, m_lineColor);
    // columnAt gives -1 when the dirty area starts on a grid line; painting then starts at column
    // 0 and the intersection test skips what isn't needed.
    const int firstColumn = std::max(0, columnAt(dirty.left()) >= 0 ? columnAt(dirty.left()) : 0);
    const bool enabled = isEnabled();
    const QPixmap ball = m_ball.frame(0);
    const QSize ballSize = m_ball.frameSize(); // in the widget's pixels, at 200 % too
    for (int column = firstColumn; column < m_columns; ++column) {
        if (columnLeft(column) > dirty.right())
            break;
        for (int row = 0; row < m_rows; ++row) {
            const QRect cell = cellRect(column, row);
            if (!cell.intersects(dirty))
                continue;
            const bool disabled = isCellDisabled(column, row);
            painter.fillRect(cell, disabled || !enabled ? QColor(40, 40, 40) : QColor(16, 16, 18));
            const bool inCursor = m_cursor.x() == column || m_cursor.y() == row;
            if (inCursor && enabled) {
                QColor band = m_cursorColor;
                band.setAlpha(m_cursor == QPoint(column, row) ? 150 : 60);
                painter.fillRect(cell, band);
            }
            if (disabled) {
                painter.setPen(QColor(80, 80, 80));
                painter.drawLine(cell.topLeft(), cell.bottomRight());
            }
            if (!isCellOn(column, row))
                continue;
            if (!ball.isNull()) {
                // QRect::center rounds down, hence the 1: a cell 20 wide at 0 has its centre at 9,
                // and a ball 10 wide starts at 9 - 5 + 1 = 5, with 5 pixels free on both sides.
                const QPoint at(cell.center().x() - ballSize.width() / 2 + 1,
                    cell.center().y() - ballSize.height() / 2 + 1);
                if (enabled)
                    painter.drawPixmap(at, ball);
                else
                    NS_Widgets::drawGreyed(painter, at, ball);
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(enabled ? QColor(90, 160, 255) : QColor(120, 120, 120));
                painter.drawEllipse(QRectF(cell).adjusted(2.5, 2.5, -2.5, -2.5));
                // Switched off again so that the diagonals of disabled cells drawn later look the
                // same as those drawn before.
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
        }
    }
}
