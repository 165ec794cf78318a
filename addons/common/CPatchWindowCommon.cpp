// CPatchWindowCommon: the behaviour the patch editor windows share around their grids.
#include "CPatchWindowCommon.h"

#include "CGrid.h"
#include "CPatchEditor.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "NSPatchCommon.h"
#include "PatchRows.h"
#include "TPatchGridWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QMessageBox>
#include <QScrollArea>

namespace {

// Ties the row headers, the grid pages and the memory model of one editor window together. Rows
// are collected through onRowHeaderCreate and pages through addPage, which connects each grid's
// cursor signals to the slots here and installs the event filter. The lit row is one index shared
// by all pages, so a cursor moving on any page replaces the highlight left by another. Model reads
// go through the pointer given to setMemAPI and yield empty or zero results before it is set.
constexpr int kPrefConfirmEveryPatch = 5;
constexpr int kPrefConfirmReplacedPatch = 13;
constexpr int kCursorThickness = 13;

} // namespace

CPatchWindowCommon::CPatchWindowCommon(QWidget* window, IClientServices* services, bool inputSide)
    : QObject(window)
    , m_window(window)
    , m_services(services)
    , m_inputSide(inputSide)
{
}

CPatchWindowCommon::~CPatchWindowCommon() = default;

void CPatchWindowCommon::addPage(CPatchEditor* page, const QColor& cursorLineColour)
{
    // A page built without a parent has no grid and is ignored. A page is to be added once, since
    // a second call would connect its signals again.
    CGrid* grid = page ? page->grid() : nullptr;
    if (!grid)
        return;
    m_pages.append(page);
    grid->setCursorThickness(kCursorThickness);
    grid->setGridLineColor(QColor(102, 102, 102));
    grid->setCursorLineColor(cursorLineColour);
    grid->installEventFilter(this);
    connect(grid, &CGrid::cursorMoved, this, &CPatchWindowCommon::cursorMoved);
    connect(grid, &CGrid::kbCursorMoved, this, &CPatchWindowCommon::kbCursorMoved);
    connect(grid, &CGrid::cursorOff, this, &CPatchWindowCommon::clearSelectedHeader);
}

// The order of the calls gives the row numbers: the first row appended is the one lit for y = 0.
void CPatchWindowCommon::onRowHeaderCreate(QWidget* row)
{
    if (row)
        m_rows.append(row);
}

void CPatchWindowCommon::colourRow(int row, bool highlighted)
{
    if (row >= 0 && row < m_rows.size() && m_rows[row])
        colourRowHeader(m_rows[row], patchRowColours(m_inputSide, highlighted));
}

void CPatchWindowCommon::cursorMoved(int, int y)
{
    if (y == m_highlighted)
        return;
    // The old row gets its plain colours back before the new one is lit. At the start the index is
    // -1, which colourRow ignores.
    colourRow(m_highlighted, false);
    if (y >= 0 && y < m_rows.size()) {
        colourRow(y, true);
        m_highlighted = y;
    } else {
        m_highlighted = -1;
    }
}

void CPatchWindowCommon::clearSelectedHeader()
{
    colourRow(m_highlighted, false);
    m_highlighted = -1;
}

void CPatchWindowCommon::kbCursorMoved(int x, int y)
{
    // The slot finds its page through the signal's sender. Called directly, outside a signal, it
    // has no grid to match and scrolls nothing.
    auto* grid = qobject_cast<CGrid*>(sender());
    for (const QPointer<CPatchEditor>& page : m_pages) {
        if (!page || page->grid() != grid)
            continue;
        QRect cell;
        grid->index2PixelRect(QPoint(x, y), cell);
        if (cell.isValid())
            page->scrollView()->ensureVisible(
                cell.center().x(), cell.center().y(), 2 * cell.width(), 2 * cell.height());
        return;
    }
}

void CPatchWindowCommon::onVerticalPairModeChange(int mode)
{
    for (int i = 0; i < m_rows.size(); ++i)
        refreshRowLabels(m_mem, m_rows[i], i, mode == 1);
}

QWidget* CPatchWindowCommon::activeEditor() const
{
    QWidget* active = nullptr;
    if (!m_services || m_services->UI_activeEditor(&active) < 0 || !active)
        return nullptr;
    // The name lookup returns the first match only, and another window of the same form may bear
    // the same name, so the pointer is compared too.
    const bool holds
        = active == m_window || active->findChild<QWidget*>(m_window->objectName()) == m_window;
    return holds ? active : nullptr;
}

bool CPatchWindowCommon::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* grid = qobject_cast<CGrid*>(watched);
    // Without a focus widget the application does not hold the keyboard focus, and the mouse
    // passing over a grid then changes nothing.
    if (grid && (type == QEvent::Enter || type == QEvent::Leave) && qApp
        && QApplication::focusWidget()) {
        QWidget* active = activeEditor();
        if (active && type == QEvent::Enter && !grid->hasFocus())
            grid->setFocus(Qt::MouseFocusReason);
        else if (active && type == QEvent::Leave && !active->hasFocus())
            active->setFocus(Qt::MouseFocusReason);
    }
    return QObject::eventFilter(watched, event);
}

QString CPatchWindowCommon::patchQuestion(
    const QString& destination, const QString& current, const QString& chosen)
{
    return tr("Change patch?\n[%1] : %2 -> %3").arg(destination, current, chosen);
}

QString CPatchWindowCommon::valueText(int list, int value, int channel) const
{
    QString text;
    if (!m_mem
        || m_mem->MAPI_valueToText(short(channel), list, &text, nullptr, value, 0, 0, 0) != S_OK)
        text.clear();
    return text;
}

int CPatchWindowCommon::modelValue(short element, short parameter, short channel) const
{
    return m_mem ? m_mem->MAPI_getValue(element, parameter, channel, 0, nullptr) : 0;
}

int CPatchWindowCommon::portSource(int port) const
{
    using namespace NSPatchCommon;
    if (port < 0)
        return 0;
    if (port < 16)
        return modelValue(kPatchOutOmniOutSrc, 0, short(port));
    // Slot ports run 16 to a slot: port 37 is 21 past the start, so parameter 5 of channel 1.
    if (port < 64)
        return modelValue(kPatchOutSlotOutSrc, short((port - 16) % 16), short((port - 16) / 16));
    // Rack ports come in pairs: port 70 is 6 past the start, so parameter 0 of channel 3.
    if (port < 80)
        return modelValue(kPatchOutRackSrc, short((port - 64) % 2), short((port - 64) / 2));
    if (port < 82)
        return modelValue(kPatchOutD2trSrc, 0, short(port - 80));
    return 0;
}

void CPatchWindowCommon::confirmPatchChange(CGrid* grid, const QString& text, bool replaces)
{
    IPrefsQuery* prefs = m_mem ? m_mem->MAPI_prefs() : nullptr;
    if (!grid || !prefs)
        return;
    const bool everyChange = prefs->value(kPrefConfirmEveryPatch).toBool();
    const bool replacedPatch = prefs->value(kPrefConfirmReplacedPatch).toBool();
    if (!everyChange && !(replacedPatch && replaces))
        return;
    // The window or the grid may be destroyed while the dialog is open. This object is the
    // window's child and goes with it, so after the dialog no member is touched and only the two
    // guarded pointers are used.
    const QPointer<QWidget> window(m_window);
    const QPointer<CGrid> guardedGrid(grid);
    QWidget* parent = m_window->parentWidget() ? m_window->parentWidget() : m_window;
    const int answer = NSPatchCommon::execConfirmDialog(parent, m_window, text);
    if (!window || !guardedGrid)
        return;
    // Any answer but Yes cancels, closing the dialog included. Yes writes false, which clears a
    // cancellation left from before.
    guardedGrid->setChangeOperationCancelled(answer != QMessageBox::Yes);
    guardedGrid->setFocus();
}

QGridLayout* preparePatchSite(QWidget* site)
{
    auto* layout = new QGridLayout(site);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
