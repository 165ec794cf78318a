// The rows of the library lists and the console list's filler.
#include "LibraryRows.h"

#include "CLibTemplateFile.h"
#include "LibraryCells.h"
#include "UserDialogs.h"

#include <QColor>

namespace NSLibrary {

// A number outside the six cases gives a null QString rather than a placeholder name.
QString libraryName(int library)
{
    switch (library) {
    case kScene:
        return QStringLiteral("Scene Memory");
    case kInputEq:
        return QStringLiteral("Input EQ Library");
    case kOutputEq:
        return QStringLiteral("Output EQ Library");
    case kDynamics:
        return QStringLiteral("Dynamics Library");
    case kGeq:
        return QStringLiteral("GEQ Library");
    case kEffect:
        return QStringLiteral("Effect Library");
    default:
        return QString();
    }
}

} // namespace NSLibrary

// --- base row --------------------------------------------------------------------------------

CBaseListItem::CBaseListItem(int entry, CListWidge* list, IMemAPI* api)
    : CListWidgeItem(list, entry)
    , m_api(api)
{
}

// The row owns its cells: whatever insertCell put into the map is deleted here with the row, so no
// other code may delete a cell or keep a pointer to it beyond the row's life.
CBaseListItem::~CBaseListItem()
{
    qDeleteAll(m_cells);
}

// The lookup is repeated on every call, and m_object is cleared first so that a failed lookup
// leaves null and not the object of an earlier entry. Negative numbers must be turned away before
// the cast: entry -1 would reach the API as quint16 65535.
QObject* CBaseListItem::libraryObject() const
{
    m_object = nullptr;
    if (!m_api || m_entry < 0 || m_library < 0)
        return nullptr;
    QObject* object = nullptr;
    IMemAPI::TLibraryDescription description;
    if (m_api->MAPI_libraryInfo(m_library, quint16(m_entry), &object, &description, m_file, 0) != 0)
        return nullptr;
    m_object = object;
    return object;
}

// The library must be set before this call, since the lookup for the new entry uses it. A null
// answer means that the row has no object for this entry; buildLibraryCells relies on that to
// stop.
QObject* CBaseListItem::setEntry(int entry)
{
    m_entry = entry;
    if (entry < 0)
        m_object = nullptr;
    return libraryObject();
}

// Asks for the description alone, passing null for the object. The row stays moved to the given
// entry afterwards, so later attribute calls on it address that entry. Without an API or with a
// negative library the description is returned as it was constructed.
IMemAPI::TLibraryDescription CBaseListItem::describe(int entry)
{
    m_entry = entry;
    IMemAPI::TLibraryDescription description;
    if (m_api && m_library >= 0)
        m_api->MAPI_libraryInfo(m_library, quint16(entry), nullptr, &description, m_file, 0);
    return description;
}

int CBaseListItem::lastEntry(int entry)
{
    return describe(entry).lastEntry;
}

int CBaseListItem::firstEntry(int entry)
{
    return describe(entry).firstEntry;
}

// The value is the number of the last read-only entry, handed on as it is; no entries are counted.
int CBaseListItem::presetCount(int entry)
{
    return describe(entry).lastReadOnlyEntry;
}

// Takes ownership of the cell and deletes the one that held the column before; a free column
// yields null, which delete ignores. Pass a new cell: inserting the one already stored there would
// leave a deleted pointer in the map.
void CBaseListItem::insertCell(int column, CBaseListItemElem* cell)
{
    delete m_cells.value(column);
    m_cells.insert(column, cell);
}

// Without an entry object the result is an invalid QVariant, which toBool turns into false.
// isValid, hasUndo and the two mark tests therefore answer false for such a row.
QVariant CBaseListItem::attribute(const char* name) const
{
    QObject* object = libraryObject();
    return object ? object->property(name) : QVariant();
}

// False means no object or a refused write. Qt's setProperty also answers false for a name the
// object's class does not declare, although it then keeps the value as a dynamic property.
bool CBaseListItem::setAttribute(const char* name, const QVariant& value)
{
    QObject* object = libraryObject();
    return object && object->setProperty(name, value);
}

// Read from the cell in column 0 and not from m_entry, so a row without cells answers -1. Sorting
// depends on this number.
int CBaseListItem::entryNumber() const
{
    const CBaseListItemElem* number = m_cells.value(0);
    return number ? number->number() : -1;
}

void CBaseListItem::setEntryNumber(int number)
{
    if (CBaseListItemElem* title = m_cells.value(1))
        title->setRowNumber(number);
}

// Picture cells answer false to showsText, so their columns give a null string here, as a column
// without a cell does.
QString CBaseListItem::cellText(int column, int flag) const
{
    const CBaseListItemElem* c = m_cells.value(column);
    return c && c->showsText() ? c->text(flag) : QString();
}

QPixmap CBaseListItem::cellPixmap(int column, bool variant) const
{
    CBaseListItemElem* c = m_cells.value(column);
    return c ? c->pixmap(variant) : QPixmap();
}

bool CBaseListItem::cellHasText(int column, int) const
{
    const CBaseListItemElem* c = m_cells.value(column);
    return c && c->showsText();
}

void CBaseListItem::setCellText(int column, const QString& text)
{
    if (CBaseListItemElem* c = m_cells.value(column))
        c->setTextFromRow(text);
}

void CBaseListItem::setCellNumber(int column, int value, int flag)
{
    if (CBaseListItemElem* c = m_cells.value(column))
        c->setNumberFromRow(value, flag);
}

// An empty but non-null byte array counts as a buffer; a null one does not. On false, out keeps
// its previous content.
bool CBaseListItem::getBuffer(QByteArray& out) const
{
    const QVariant v = attribute("lib_buffer");
    if (v.isNull() || v.toByteArray().isNull())
        return false;
    out = v.toByteArray();
    return true;
}

void CBaseListItem::setBuffer(const QByteArray& bytes)
{
    setAttribute("lib_buffer", bytes);
}

// The order matters: lib_store is written first and the error text read afterwards, so the text is
// the one left after this store. Without an entry object nothing is written and a null string
// comes back. A row outside a list passes 0 as the argument.
QString CBaseListItem::store()
{
    CListWidge* list = listWidge();
    if (!libraryObject())
        return QString();
    setAttribute("lib_store", list ? list->storeRecallArgument() : 0);
    return attribute("lib_recallstoreerr").toString();
}

// Follows the same steps as store, with lib_recall_lib as the attribute written before the error
// text is read.
QString CBaseListItem::recall()
{
    CListWidge* list = listWidge();
    if (!libraryObject())
        return QString();
    setAttribute("lib_recall_lib", list ? list->storeRecallArgument() : 0);
    return attribute("lib_recallstoreerr").toString();
}

// No error text is read back here, so the result is a null string whatever the write did.
QString CBaseListItem::clear()
{
    setAttribute("lib_clear", 1);
    return QString();
}

void CBaseListItem::undo()
{
    setAttribute("lib_undo", 1);
}

void CBaseListItem::clearUndo()
{
    setAttribute("lib_clear_undo", 1);
}

QString CBaseListItem::toggleProtect()
{
    if (libraryObject())
        setAttribute("lib_protect", !attribute("lib_protect").toBool());
    return QString();
}

// The mark counts only when column 2 holds a picture cell. A file row of an EQ library has no cell
// there and answers false whatever the attribute says. A dynamics file row has its type indicator
// there, which passes the cast because it derives from CItemElemPix.
bool CBaseListItem::isReadOnly() const
{
    return dynamic_cast<CItemElemPix*>(m_cells.value(2)) && attribute("lib_read_only").toBool();
}

bool CBaseListItem::isProtected() const
{
    return dynamic_cast<CItemElemPix*>(m_cells.value(2)) && attribute("lib_protect").toBool();
}

bool CBaseListItem::isValid() const
{
    return attribute("lib_valid").toBool();
}

bool CBaseListItem::hasUndo() const
{
    return attribute("lib_has_undo").toBool();
}

// Rows whose entry is valid get white text; other rows and other roles keep what the base item
// gives.
QVariant CBaseListItem::data(int column, int role) const
{
    if (role == Qt::ForegroundRole && isValid())
        return QColor(255, 255, 255);
    return CListWidgeItem::data(column, role);
}

// Compares entry numbers as integers, so 9 comes before 12. An item of another class compares as
// equal, which makes operator< false for it.
int CBaseListItem::compare(const QTreeWidgetItem* other) const
{
    const auto* row = dynamic_cast<const CBaseListItem*>(other);
    if (!row)
        return 0;
    const int mine = entryNumber();
    const int theirs = row->entryNumber();
    return mine < theirs ? -1 : mine > theirs ? 1 : 0;
}

bool CBaseListItem::operator<(const QTreeWidgetItem& other) const
{
    return compare(&other) < 0;
}

// Columns are filled from the left and next holds the first free one. A console dynamics row has
// the mark in 2, the type in 3 and the processors in 4 and 5; a file row has no mark, so these
// three move to 2, 3 and 4. If the entry has no object, no cell is built.
void CBaseListItem::buildLibraryCells(int entry, bool fileRow)
{
    if (!setEntry(entry))
        return;
    // The format pads with zeros to three digits, so entry 7 shows as 007.
    insertCell(0, new CItemElemId(0, this, entry, QString(), QStringLiteral("%03d")));
    insertCell(1,
        new CItemElemSring(
            1, this, QStringLiteral("lib_title"), 16, QStringLiteral("[NO DATA!]"), QString()));
    int next = 2;
    if (!fileRow || m_library == NSLibrary::kScene) {
        // The state is the position of the last attribute that is true: 0 for neither, 1 for
        // protected, 2 for read-only. An entry with both marks therefore shows as read-only. The
        // picture lists below must keep this order.
        auto* mark
            = new CItemElemPix(2, this, QStringLiteral("None;lib_protect;lib_read_only"), false);
        if (m_library == NSLibrary::kScene)
            mark->setPictures({ QStringLiteral("zt4r_scen_btn_rock_blank.png"),
                QStringLiteral("zt4r_scen_btn_rock.png"),
                QStringLiteral("zt4r_libr_btn_r_on.png") });
        else
            mark->setPictures({ QStringLiteral("zt4r_libr_btn_r_blank.png"),
                QStringLiteral("zt4r_libr_btn_r_on.png"),
                QStringLiteral("zt4r_libr_btn_r_on.png") });
        insertCell(2, mark);
        next = 3;
    }
    if (m_library == NSLibrary::kDynamics) {
        auto* type = new CItemElemPixIndicator(next, this);
        // The pictures are indexed by lib_type + 1, with 0 left for an entry without data: type 0
        // shows the gate picture at index 1, type 6 the de-esser at index 7. Reordering the list
        // would show wrong types.
        type->setPictures({ QStringLiteral("zt4r_libr_txt_dynatype_blank.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_gate.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_ducking.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_comp.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_expand.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_compa_h.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_compa_s.png"),
            QStringLiteral("zt4r_libr_txt_dynatype_deesser.png") });
        insertCell(next, type);
        auto* first = new CItemElemPixEffectiveDynamics(
            next + 1, this, CItemElemPixEffectiveDynamics::kFirstProcessor);
        first->setPictures({ QStringLiteral("zt4r_libr_btn_r_blank.png"),
            QStringLiteral("zt4r_libr_btn_1_on.png") });
        insertCell(next + 1, first);
        auto* second = new CItemElemPixEffectiveDynamics(
            next + 2, this, CItemElemPixEffectiveDynamics::kSecondProcessor);
        second->setPictures({ QStringLiteral("zt4r_libr_btn_r_blank.png"),
            QStringLiteral("zt4r_libr_btn_2_on.png") });
        insertCell(next + 2, second);
    } else if (m_library == NSLibrary::kGeq) {
        auto* type = new CItemElemPixIndicator(next, this);
        // Console entry 0 gets the blank picture for state 1 too, so its type 0 does not show as
        // 31 band.
        if (!fileRow && entry == 0)
            type->setPictures({ QStringLiteral("zt4r_scen_txt_geqtype_blank.png"),
                QStringLiteral("zt4r_scen_txt_geqtype_blank.png") });
        else
            type->setPictures({ QStringLiteral("zt4r_scen_txt_geqtype_blank.png"),
                QStringLiteral("zt4r_scen_txt_31band.png"),
                QStringLiteral("zt4r_scen_txt_vari15.png") });
        insertCell(next, type);
    } else if (m_library == 4 && entry == 0) {
        // The constructor may have made the row draggable, so the flag is taken away again for
        // this entry.
        setFlags(flags() & ~Qt::ItemIsDragEnabled);
    } else if (m_library == NSLibrary::kScene) {
        buildSceneCells(next);
    }
}

namespace {

// The focus switches after ALL, one column each: bit and picture stem.
const struct {
    // The bits are distinct masks within lib_focusrecall, and the table order is the column order.
    // The entry with bit 64 must stay directly after the one with bit 32, because buildSceneCells
    // links neighbours.
    int bit;
    const char* stem;
} kFocusCells[] = { { 8, "rack" }, { 1, "ha" }, { 2, "inpatch" }, { 4, "outpatch" }, { 16, "in" },
    { 32, "out" }, { 64, "withsend" } };

// Off comes first and on second, matching states 0 and 1; "ha" gives
// zt4r_scen_btn_focus_ha_off.png and then the _on file.
QStringList offOn(const QString& stem)
{
    return { QStringLiteral("zt4r_scen_btn_focus_%1_off.png").arg(stem),
        QStringLiteral("zt4r_scen_btn_focus_%1_on.png").arg(stem) };
}

} // namespace

// Called with column 3, it puts the comment in 3, ALL in 4, the seven focus switches in 5 to 11,
// the date in 12 and FADING in 13. Adding a table entry moves the last two.
void CBaseListItem::buildSceneCells(int column)
{
    const QString disabled = QStringLiteral("zt4r_scen_btn_focus_outpatch_dis.png");
    insertCell(column,
        new CItemElemSring(column, this, QStringLiteral("lib_comment"), 32, QString(), QString()));
    ++column;
    auto* all = new CItemElemPixFocusAll(column, this);
    all->setPictures(offOn(QStringLiteral("all")));
    all->setDisabledPicture(disabled);
    insertCell(column++, all);
    CItemElemPixFocus* out = nullptr;
    for (const auto& f : kFocusCells) {
        auto* focus = new CItemElemPixFocus(column, this, f.bit, true);
        focus->setPictures(offOn(QLatin1String(f.stem)));
        focus->setDisabledPicture(disabled);
        insertCell(column++, focus);
        // WITH SEND follows OUT.
        if (out)
            out->setLinked(focus);
        // Holds the OUT cell for one round: set at bit 32, used in the next round to link the cell
        // of bit 64, then null again. The link is a plain pointer to a cell the row owns, so
        // replacing the WITH SEND cell later needs a new setLinked call.
        out = f.bit == 32 ? focus : nullptr;
    }
    insertCell(column, new CItemElemDate(column, this, QStringLiteral("lib_data_time")));
    ++column;
    auto* fading = new CItemElemPixFading(column, this);
    fading->setPictures(offOn(QStringLiteral("fading")));
    fading->setDisabledPicture(QStringLiteral("zt4r_scen_btn_focus_fading_dis.png"));
    insertCell(column, fading);
}

// --- list rows -------------------------------------------------------------------------------

CLibTemplateListItem::CLibTemplateListItem(
    int entry, CListWidge* list, IMemAPI* api, bool draggable)
    : CBaseListItem(entry, list, api)
{
    // Both cases are written out because Qt's tree items are draggable by default; leaving the
    // flag alone would not switch dragging off.
    if (draggable)
        setFlags(flags() | Qt::ItemIsDragEnabled);
    else
        setFlags(flags() & ~Qt::ItemIsDragEnabled);
}

void CLibTemplateListItem::setBuffer(const QByteArray& bytes)
{
    // Rows from a file skip both tests. The attributes are read directly and not through
    // isReadOnly and isProtected, so the answer does not depend on the cells. An entry with both
    // marks reports "Read only".
    if (!fromFile()) {
        // The model writes a console entry whatever its marks say: the row keeps them.
        if (attribute("lib_read_only").toBool()) {
            NS_Utilities::showCritical(
                listWidge(), QStringLiteral("Error"), QStringLiteral("Read only"));
            return;
        }
        if (attribute("lib_protect").toBool()) {
            NS_Utilities::showCritical(
                listWidge(), QStringLiteral("Error"), QStringLiteral("Protected"));
            return;
        }
    }
    CBaseListItem::setBuffer(bytes);
    if (m_document)
        m_document->setDirty();
}

// The top and height come from the row and the left edge and width from the column, in viewport
// coordinates. A row outside a list gives a null rectangle.
QRect CLibTemplateListItem::cellRect(int column) const
{
    CListWidge* list = listWidge();
    if (!list)
        return {};
    const QRect r = list->visualItemRect(this);
    return QRect(
        list->columnViewportPosition(column), r.top(), list->columnWidth(column), r.height());
}

bool CLibTemplateListItem::handle(int column, bool doubleClick, const QPoint& pos)
{
    // The list's shown columns are the cell keys (a sub-column is a column of its own).
    CBaseListItemElem* c = cell(column);
    CListWidge* list = listWidge();
    // Clicks on rows without a valid entry end here, before the cell sees them.
    if (!c || !list || !isValid())
        return false;
    const QRect rect = cellRect(column);
    const bool changed
        = doubleClick ? c->edit(list, rect, memAPI(), pos) : c->click(list, rect, memAPI(), pos);
    if (changed) {
        if (m_document)
            m_document->setDirty();
        // The whole viewport is repainted because one click can change several cells: ALL clears
        // every focus bit, and switching OUT off also switches WITH SEND off.
        list->viewport()->update();
    }
    return changed;
}

bool CLibTemplateListItem::doubleClicked(int column, const QPoint& pos)
{
    return handle(column, true, pos);
}

bool CLibTemplateListItem::clicked(int column, const QPoint& pos)
{
    return handle(column, false, pos);
}

// --- filler ----------------------------------------------------------------------------------

void CLibTemplateListFiller::fill(int library)
{
    if (!m_api || !m_list)
        return;
    m_list->setLibrary(library);
    // A temporary row outside the list, used to ask for the entry range. Its library must be set
    // before lastEntry and firstEntry, as describe passes that number to the API.
    CLibTemplateListItem probe(-1, nullptr, m_api, false);
    probe.setLibrary(library);
    const int last = probe.lastEntry(0);
    const int first = probe.firstEntry(0);
    // Both ends are included, and a last entry below the first adds no rows.
    for (int entry = last; entry >= first; --entry) {
        auto* row = new CLibTemplateListItem(entry, m_list, m_api, !m_list->noDrag());
        row->setFromFile(false);
        // The origin and the library are set before the cells are built, since the entry lookup
        // and the choice of columns depend on the library.
        row->setLibrary(library);
        row->buildCells(entry);
        m_list->insertItem(row);
    }
    // Rows were added from the highest entry down; the sort goes through the row's operator< and
    // leaves them in rising entry order.
    m_list->sortItems(0, Qt::AscendingOrder);
}
