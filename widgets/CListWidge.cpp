// Library lists.
#include "CListWidge.h"

#include "CImageStrip.h"
#include "COnOffButton.h"
#include "UserDialogs.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>

#include <cmath>

namespace {

// The drag handlers accept this format alone. The rows themselves travel in s_dragRows, not in the
// mime data.
const QString kRowsFormat = QStringLiteral("application/x-zt4r-library-rows");

// The list a drag of rows started in, and its rows; a drop takes them in the same process.
QPointer<CListWidge> s_dragSource;
// Plain pointers: each row takes itself out when it is destroyed, so a drop cannot reach a deleted
// row.
QList<CListWidgeItem*> s_dragRows;

// The condition for overwriting a row by store, clear or drop. Undo does not ask it, and Protect
// tests for read-only alone, since it must reach protected rows.
bool changeable(const CListWidgeItem* row)
{
    return !row->isReadOnly() && !row->isProtected();
}

} // namespace

// --- rows ------------------------------------------------------------------------------------

CListWidgeItem::CListWidgeItem(CListWidge* list, int entry)
    : QTreeWidgetItem(list)
    , m_entry(entry)
{
}

CListWidgeItem::~CListWidgeItem()
{
    s_dragRows.removeAll(this);
}

CListWidge* CListWidgeItem::listWidge() const
{
    return qobject_cast<CListWidge*>(treeWidget());
}

QString CListWidgeItem::cellText(int column, int) const
{
    return m_texts.value(column);
}

QPixmap CListWidgeItem::cellPixmap(int, bool) const
{
    return {};
}

bool CListWidgeItem::getBuffer(QByteArray& out) const
{
    // Null means that no buffer was set, and out is left as it was. An empty but non-null buffer
    // still counts as content.
    if (m_buffer.isNull())
        return false;
    out = m_buffer;
    return true;
}

void CListWidgeItem::setBuffer(const QByteArray& bytes)
{
    m_buffer = bytes;
}

bool CListWidgeItem::cellHasText(int column, int) const
{
    // A column set to an empty text counts as having text; only a column never set does not.
    return m_texts.contains(column);
}

void CListWidgeItem::setCellText(int column, const QString& text)
{
    m_texts.insert(column, text);
    // The texts live in m_texts, outside the storage of QTreeWidgetItem, so the view has to be
    // told of the change.
    emitDataChanged();
}

void CListWidgeItem::setCellNumber(int column, int value, int)
{
    setCellText(column, QString::number(value));
}

bool CListWidgeItem::doubleClicked(int, const QPoint&)
{
    return false;
}

bool CListWidgeItem::clicked(int, const QPoint&)
{
    return false;
}

// Text and picture come from cellText and cellPixmap, so a derived row can supply them by
// overriding. A text or icon set through QTreeWidgetItem itself would not show; the other roles
// still come from there.
QVariant CListWidgeItem::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return cellHasText(column, 0) ? QVariant(cellText(column, 0)) : QVariant();
    case Qt::DecorationRole: {
        const QPixmap picture = cellPixmap(column, false);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

// --- the list --------------------------------------------------------------------------------

CListWidge::CListWidge(QWidget* parent, const char* name)
    : QTreeWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setFocusPolicy(Qt::ClickFocus);
    // The view takes the height of one row for all of them, so rows must not differ in height.
    setUniformRowHeights(true);
    m_colours[0] = QColor(1, 29, 80);
    m_colours[1] = QColor(102, 102, 102);
    m_colours[2] = QColor(153, 153, 153);
    m_colours[3] = QColor(1, 29, 80);
    m_colours[4] = QColor(0, 255, 255);
    m_colours[5] = QColor(102, 102, 102);
    m_colours[6] = QColor(102, 102, 102);
    // One call is enough: setColour puts the whole colour array into the palettes, so it comes
    // after the array is filled.
    setColour(2, m_colours[2]);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CListWidge::slotSelectionChanged);
}

CListWidge::~CListWidge()
{
    // Covers a list destroyed while its own drag is still running; a drop then finds no source and
    // is ignored.
    if (s_dragSource == this) {
        s_dragSource = nullptr;
        s_dragRows.clear();
    }
}

void CListWidge::setColour(int index, const QColor& colour)
{
    // Colours 0 and 1 go to the header and 2 to 4 to the rows; 5 and 6 are only stored here.
    m_colours[index] = colour;
    QPalette p = palette();
    p.setColor(QPalette::Text, m_colours[2]);
    p.setColor(QPalette::Highlight, m_colours[3]);
    p.setColor(QPalette::HighlightedText, m_colours[4]);
    // The calls above set every colour group, so the disabled shades must follow them. darker(170)
    // divides the brightness by 1.7: 153 becomes 90.
    p.setColor(QPalette::Disabled, QPalette::Text, m_colours[2].darker(170));
    p.setColor(QPalette::Disabled, QPalette::Highlight, m_colours[3].darker(150));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, m_colours[4].darker(200));
    setPalette(p);
    QPalette h = header()->palette();
    h.setColor(QPalette::Button, m_colours[0]);
    h.setColor(QPalette::Mid, m_colours[1]);
    h.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    header()->setPalette(h);
}

void CListWidge::setColTitles(const QString& titles)
{
    m_titles = titles;
    applyColumns();
}

void CListWidge::setColSizes(const QString& sizes)
{
    m_sizes = sizes;
    applyColumns();
}

// Titles and sizes can be set in either order, since each setter rebuilds all columns from both
// texts.
void CListWidge::applyColumns()
{
    m_columns.clear();
    QStringList labels;
    QList<QPixmap> icons;
    const QStringList titles = m_titles.split(';');
    for (int i = 0; i < titles.size(); ++i) {
        const QStringList subs = titles[i].split(':');
        for (int j = 0; j < subs.size(); ++j) {
            // "Name;In:Out" gives three shown columns with the pairs (0, 0), (1, 0) and (1, 1),
            // which getRealColumn reads back.
            m_columns.append({ i, j });
            const QString text = subs[j].trimmed();
            // "@" marks the name of a picture for the header; if there is no such picture, the
            // name itself becomes the label.
            if (text.startsWith('@')) {
                CImageStrip image;
                image.setImage(text.mid(1));
                icons.append(image.pixmap());
                labels.append(image.isNull() ? text.mid(1) : QString());
            } else {
                icons.append(QPixmap());
                labels.append(text);
            }
        }
    }
    // Set explicitly, because setHeaderLabels adds missing columns but does not remove surplus
    // ones.
    setColumnCount(int(m_columns.size()));
    setHeaderLabels(labels);
    for (int c = 0; c < icons.size(); ++c) {
        if (!icons[c].isNull())
            headerItem()->setIcon(c, QIcon(icons[c]));
    }
    // Sizes in the same shape: ";" per column, ":" per sub-column.
    QVector<int> widths;
    for (const QString& size : m_sizes.split(';', Qt::SkipEmptyParts)) {
        for (const QString& sub : size.split(':')) {
            bool ok = false;
            const double w = sub.trimmed().toDouble(&ok);
            // -1 stands for a size that is no number: the column is shown and keeps its present
            // width.
            widths.append(ok ? int(std::lround(w)) : -1);
        }
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        const int w = c < widths.size() ? widths[c] : -1;
        // Called for visible columns too, so one hidden by an earlier size of 0 comes back. With
        // the titles "Name;In:Out", the sizes "80;40:0" hide the third column.
        setColumnHidden(c, w == 0);
        if (w > 0)
            setColumnWidth(c, w);
    }
}

// With the titles "Name;In:Out", shown column 2 gives 1 and the sub-column 1. Outside the shown
// columns both answers are -1.
int CListWidge::getRealColumn(int shownColumn, int* subColumn) const
{
    if (shownColumn < 0 || shownColumn >= m_columns.size()) {
        if (subColumn)
            *subColumn = -1;
        return -1;
    }
    if (subColumn)
        *subColumn = m_columns[shownColumn].second;
    return m_columns[shownColumn].first;
}

void CListWidge::insertItem(CListWidgeItem* item)
{
    if (!item)
        return;
    // A row constructed with this list as its parent is already in it and must not be added twice.
    if (item->treeWidget() != this)
        addTopLevelItem(item);
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    if (m_noDrag)
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
}

CListWidgeItem* CListWidge::row(int index) const
{
    // Null for an index outside the list and also for an item that is no CListWidgeItem, so
    // callers test the result.
    return dynamic_cast<CListWidgeItem*>(topLevelItem(index));
}

QList<CListWidgeItem*> CListWidge::selectedRows() const
{
    // Collected from top to bottom, whatever the order of selecting. dropRows relies on this
    // order, as it pairs sources and targets by position.
    QList<CListWidgeItem*> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->isSelected()) {
            if (auto* r = dynamic_cast<CListWidgeItem*>(item))
                rows.append(r);
        }
    }
    return rows;
}

void CListWidge::setStore(COnOffButton* button)
{
    m_store = button;
    // The new button gets its state at once and need not wait for the next change of selection;
    // the other button setters do the same.
    slotSelectionChanged();
}

void CListWidge::setRecall(COnOffButton* button)
{
    m_recall = button;
    slotSelectionChanged();
}

void CListWidge::setClear(COnOffButton* button)
{
    m_clear = button;
    slotSelectionChanged();
}

void CListWidge::setUndo(COnOffButton* button)
{
    m_undo = button;
    slotSelectionChanged();
}

void CListWidge::setProtect(COnOffButton* button)
{
    m_protect = button;
    slotSelectionChanged();
}

void CListWidge::setStoreButtonEnablePred(RowRule rule)
{
    m_storeRule = std::move(rule);
    slotSelectionChanged();
}

void CListWidge::setRecallButtonEnablePred(RowRule rule)
{
    m_recallRule = std::move(rule);
    slotSelectionChanged();
}

void CListWidge::setDropEnablePred(RowRule rule)
{
    // No button depends on this rule, so nothing is refreshed; dropRows asks it at each drop.
    m_dropRule = std::move(rule);
}

bool CListWidge::storeAllowed() const
{
    const QList<CListWidgeItem*> rows = selectedRows();
    // One read-only or protected row blocks the whole store, whereas Clear just skips such rows.
    // The test for an empty selection is needed because all_of is true for no rows.
    if (rows.isEmpty() || !std::all_of(rows.begin(), rows.end(), changeable))
        return false;
    return !m_storeRule || m_storeRule(rows);
}

bool CListWidge::recallAllowed() const
{
    const QList<CListWidgeItem*> rows = selectedRows();
    // Exactly one row, and one with content: recalling several at once has no meaning here.
    if (rows.size() != 1 || !rows.first()->isValid())
        return false;
    return !m_recallRule || m_recallRule(rows);
}

bool CListWidge::clearAllowed() const
{
    const QList<CListWidgeItem*> rows = selectedRows();
    // One suitable row is enough, because Clear leaves out the others. With nothing selected
    // any_of is false.
    return std::any_of(rows.begin(), rows.end(),
        [](const CListWidgeItem* r) { return r->isValid() && changeable(r); });
}

bool CListWidge::undoAllowed() const
{
    const QList<CListWidgeItem*> rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(), [](const CListWidgeItem* r) { return r->hasUndo(); });
}

bool CListWidge::protectAllowed() const
{
    const QList<CListWidgeItem*> rows = selectedRows();
    // Protected rows count as well, since the same command takes the protection off again.
    return std::any_of(rows.begin(), rows.end(),
        [](const CListWidgeItem* r) { return r->isValid() && !r->isReadOnly(); });
}

void CListWidge::slotSelectionChanged()
{
    // Buttons shared by two lists follow the list that has the focus, or the one that asks.
    if (m_store)
        m_store->setEnabled(storeAllowed());
    if (m_recall)
        m_recall->setEnabled(recallAllowed());
    if (m_clear)
        m_clear->setEnabled(clearAllowed());
    if (m_undo)
        m_undo->setEnabled(undoAllowed());
    if (m_protect)
        m_protect->setEnabled(protectAllowed());
}

QString CListWidge::entries(int count)
{
    return count == 1 ? tr("1 entry") : tr("%1 entries").arg(count);
}

bool CListWidge::ask(const QString& question) const
{
    // A question handler answers in place of the dialog, and report then opens no box either.
    if (m_question)
        return m_question(question);
    QMessageBox box(QMessageBox::Question, tr("Confirmation"), question,
        QMessageBox::Yes | QMessageBox::No, const_cast<CListWidge*>(this));
    // Return, Escape and closing the box all answer No, so only a deliberate Yes lets the command
    // run.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return NS_Utilities::execModal(&box) == QMessageBox::Yes;
}

void CListWidge::report(const QStringList& errors)
{
    // A command can change what rows hold or whether they are protected without changing the
    // selection, so the rows are redrawn and the buttons set again even when nothing failed.
    viewport()->update();
    slotSelectionChanged();
    if (errors.isEmpty())
        return;
    const QString message = errors.join('\n');
    // Emitted before the box opens, so listeners need not wait for the user to close it.
    emit commandFailed(message);
    if (!m_question) { // an interactive list shows it; a list with a question handler reports it
        QMessageBox box(QMessageBox::Warning, tr("Library"), message, QMessageBox::Ok, this);
        NS_Utilities::execModal(&box);
    }
}

void CListWidge::Store()
{
    // Checked again, since the slot can also be called without the button whose enabled state
    // reflects the rule.
    if (!storeAllowed())
        return;
    const QList<CListWidgeItem*> rows = selectedRows();
    const bool overwrites = std::any_of(rows.begin(), rows.end(),
        [](const CListWidgeItem* r) { return r->isValid(); });
    // Storing into empty rows alone asks nothing; the question comes as soon as one of them has
    // content.
    if (overwrites && !ask(tr("Overwrite %1?").arg(entries(int(rows.size())))))
        return;
    QStringList errors;
    for (CListWidgeItem* r : rows) {
        // A failing row does not stop the others; the error texts are gathered and shown together
        // at the end.
        const QString error = r->store();
        if (!error.isEmpty())
            errors << error;
    }
    report(errors);
}

void CListWidge::Recall()
{
    if (!recallAllowed())
        return;
    CListWidgeItem* r = selectedRows().first();
    if (!ask(tr("Recall entry %1?").arg(r->entryNumber())))
        return;
    const QString error = r->recall();
    report(error.isEmpty() ? QStringList() : QStringList { error });
}

void CListWidge::Clear()
{
    // Filtered before the question, so the number it names is the number of rows that will be
    // cleared.
    QList<CListWidgeItem*> rows;
    for (CListWidgeItem* r : selectedRows()) {
        if (r->isValid() && changeable(r))
            rows << r;
    }
    if (rows.isEmpty() || !ask(tr("Clear %1?").arg(entries(int(rows.size())))))
        return;
    QStringList errors;
    for (CListWidgeItem* r : rows) {
        const QString error = r->clear();
        if (!error.isEmpty())
            errors << error;
    }
    report(errors);
}

void CListWidge::Undo(bool askFirst)
{
    QList<CListWidgeItem*> rows;
    for (CListWidgeItem* r : selectedRows()) {
        if (r->hasUndo())
            rows << r;
    }
    // Nothing to undo ends it before a question is asked. With askFirst false the undo runs at
    // once.
    if (rows.isEmpty()
        || (askFirst && !ask(tr("Undo the last change of %1?").arg(entries(int(rows.size()))))))
        return;
    for (CListWidgeItem* r : rows)
        r->undo();
    // undo gives no error text to collect, so this only redraws and sets the buttons.
    report({});
}

void CListWidge::Protect()
{
    QStringList errors;
    // Each row is toggled by itself: in a mixed selection protected rows become free and free ones
    // protected.
    for (CListWidgeItem* r : selectedRows()) {
        if (!r->isValid() || r->isReadOnly())
            continue;
        const QString error = r->toggleProtect();
        if (!error.isEmpty())
            errors << error;
    }
    report(errors);
}

void CListWidge::ClearAll()
{
    // Goes through the whole list whatever is selected, and leaves out empty, read-only and
    // protected rows.
    QList<CListWidgeItem*> rows;
    for (int i = 0; i < rowCount(); ++i) {
        CListWidgeItem* r = row(i);
        if (r && r->isValid() && changeable(r))
            rows << r;
    }
    if (rows.isEmpty() || !ask(tr("Clear all %1?").arg(entries(int(rows.size())))))
        return;
    QStringList errors;
    for (CListWidgeItem* r : rows) {
        const QString error = r->clear();
        if (!error.isEmpty())
            errors << error;
    }
    report(errors);
}

void CListWidge::goClearAllUndo()
{
    for (int i = 0; i < rowCount(); ++i) {
        if (CListWidgeItem* r = row(i))
            r->clearUndo();
    }
    // No row has an undo left, so the undo button must be set again although the selection is the
    // same.
    slotSelectionChanged();
}

bool CListWidge::dropRows(const QList<CListWidgeItem*>& sources, CListWidgeItem* target)
{
    // -1 for no target and for a row that is not in this list; both refuse the drop.
    const int first = target ? indexOfTopLevelItem(target) : -1;
    if (sources.isEmpty() || first < 0)
        return false;
    QList<CListWidgeItem*> targets;
    // Sources go to consecutive rows from the target down. Three sources dropped on row 8 of a
    // list of 10 reach rows 8 and 9, and the third is left out.
    for (int i = 0; i < sources.size() && first + i < rowCount(); ++i)
        targets << row(first + i);
    // All or nothing: one target that may not change refuses the whole drop. Null rows are ruled
    // out first, because changeable reads the row.
    if (targets.contains(nullptr) || !std::all_of(targets.begin(), targets.end(), changeable))
        return false;
    if (m_dropRule && !m_dropRule(targets))
        return false;
    bool copied = false;
    for (int i = 0; i < targets.size(); ++i) {
        QByteArray bytes;
        // A source without a buffer is passed over and its target keeps what it had. The result is
        // true once at least one row was copied.
        if (sources[i] && sources[i]->getBuffer(bytes)) {
            targets[i]->setBuffer(bytes);
            copied = true;
        }
    }
    report({});
    return copied;
}

void CListWidge::doEditBox(CListWidgeItem* item, int column)
{
    if (!item || item->treeWidget() != this || column < 0 || column >= columnCount())
        return;
    // There is one editor at a time; opening another discards the earlier one with its unsaved
    // text.
    delete m_editBox;
    auto* editor = new QLineEdit(viewport());
    m_editBox = editor;
    editor->setFrame(false);
    // The row's rectangle is moved to the left edge of the column and then cut to its width, so
    // the editor covers just this cell.
    editor->setGeometry(visualItemRect(item).adjusted(columnViewportPosition(column), 0, 0, 0)
                            .intersected(QRect(columnViewportPosition(column),
                                visualItemRect(item).top(), columnWidth(column),
                                visualItemRect(item).height())));
    editor->setText(item->cellText(column, 0));
    editor->selectAll();
    connect(editor, &QLineEdit::returnPressed, this, [this, editor, item, column] {
        const QString text = editor->text();
        // Forgotten before the text is stored, and deleted later because this runs inside the
        // editor's own signal.
        m_editBox = nullptr;
        editor->deleteLater();
        item->setCellText(column, text);
        viewport()->update();
    });
    editor->show();
    editor->setFocus();
}

void CListWidge::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the selection is already up to date when the row's clicked
    // runs.
    QTreeWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (auto* r = dynamic_cast<CListWidgeItem*>(itemAt(pos)))
        r->clicked(columnAt(pos.x()), pos);
}

void CListWidge::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (auto* r = dynamic_cast<CListWidgeItem*>(itemAt(pos))) {
        // The row is asked first; a true answer ends the double click here, and otherwise the tree
        // handles it as usual.
        if (r->doubleClicked(columnAt(pos.x()), pos)) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CListWidge::startDrag(Qt::DropActions)
{
    const QList<CListWidgeItem*> rows = selectedRows();
    if (m_noDrag || rows.isEmpty())
        return;
    // exec returns only after the drag has ended, so the source and its rows are set for its whole
    // duration and cleared right after.
    s_dragSource = this;
    s_dragRows = rows;
    auto* data = new QMimeData;
    data->setData(kRowsFormat, QByteArray::number(quintptr(this)));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Only copying is offered: the source rows keep their content.
    drag->exec(Qt::CopyAction);
    s_dragSource = nullptr;
    s_dragRows.clear();
}

void CListWidge::dragEnterEvent(QDragEnterEvent* event)
{
    // Rows go between two different lists of this process. Without s_dragSource the drag comes
    // from elsewhere, and its rows cannot be reached.
    if (event->mimeData()->hasFormat(kRowsFormat) && s_dragSource && s_dragSource != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CListWidge::dragMoveEvent(QDragMoveEvent* event)
{
    // In addition there must be a row under the pointer, since a drop needs a target to start
    // from.
    if (event->mimeData()->hasFormat(kRowsFormat) && s_dragSource && s_dragSource != this
        && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CListWidge::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kRowsFormat) || !s_dragSource || s_dragSource == this) {
        event->ignore();
        return;
    }
    auto* target = dynamic_cast<CListWidgeItem*>(itemAt(event->position().toPoint()));
    if (dropRows(s_dragRows, target))
        event->acceptProposedAction();
    else
        event->ignore();
}

// --- paired lists ----------------------------------------------------------------------------

CPairedListWidge::CPairedListWidge(QWidget* parent, const char* name)
    : CListWidge(parent, name)
{
}

CPairedListWidge::~CPairedListWidge() = default;

void CPairedListWidge::setPair(CListWidge* other)
{
    m_pair = other;
}

void CPairedListWidge::slotSelectionChanged()
{
    CListWidge::slotSelectionChanged();
    // The flag stops a selection change that arrives during mirroring from starting another round.
    if (!m_pair || m_mirroring)
        return;
    // The pair shows the same rows: it takes the same selection, without reporting back.
    m_mirroring = true;
    {
        // With the pair's signals blocked, its own selection handler does not run and cannot
        // mirror the change back to this list.
        const QSignalBlocker blocker(m_pair);
        // The lists may differ in length; rows beyond the shorter one keep their selection.
        const int rows = std::min(rowCount(), m_pair->rowCount());
        for (int i = 0; i < rows; ++i)
            m_pair->topLevelItem(i)->setSelected(topLevelItem(i)->isSelected());
    }
    // The blocked signal would have set the pair's buttons, so it is done here. The qualified call
    // runs the base version, which does no mirroring even if the pair is a CPairedListWidge
    // itself.
    m_pair->CListWidge::slotSelectionChanged();
    m_pair->viewport()->update();
    m_mirroring = false;
}
