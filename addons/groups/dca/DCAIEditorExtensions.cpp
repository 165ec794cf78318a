// The DCA group editor: binding, the name highlight that follows the grid cursor, and the
// grid section's headers, scrolling and clear-row question.
#include "DCAIEditorExtensions.h"

#include "CNameEditor.h"
#include "CSimpleNotifier.h"
#include "DCAAddOn.h"
#include "GroupGridSection.h"
#include "TNameObserver.h"

#include <QButtonGroup>

namespace {

constexpr int kNameParameters = 2; // eight characters in two parameters
const QColor kNameText(255, 255, 0);
const QColor kLitNameText(51, 51, 51);
const QColor kLitNameBack(227, 224, 10);

const GroupGridSection::Look kLook { "zt4r_dca_mute_ch_list_off.png",
    "zt4r_dca_mute_ch_list_on.png", "zt4r_dca_mute_group_num_list_off.png",
    "zt4r_dca_mute_group_num_list_on.png", "Clear DCA %1 Assigns?" };

void colourName(CNameEditor* name, const QColor& text, const QColor& back)
{
    QPalette palette = name->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, back);
    name->setPalette(palette);
}

} // namespace

DCAIEditorExtensions::DCAIEditorExtensions(DCAAddOn* addOn)
    : TEditorWindow(addOn)
    , m_dcaAddOn(addOn)
{
    setWindowTitle(tr("DCA Group"));
    resize(size().expandedTo(QSize(709, 550)).expandedTo(minimumSizeHint()));
    m_section = new GroupGridSection(this, dcag_in_cGrid, dcag_in_label, dcag_in_group,
        dcag_in_scroll, dcag_in_buttonGroup, kLook);
    // The position in m_names is the grid row: dcag_in_name1 belongs to row 0.
    for (int n = 1; n <= 8; ++n)
        m_names << findChild<CNameEditor*>(QStringLiteral("dcag_in_name%1").arg(n));
    for (CNameEditor* name : std::as_const(m_names))
        colourName(name, kNameText, Qt::black);
    dcag_in_cGrid->setFocus();
    connect(m_section->clearGroup(), &QButtonGroup::idClicked, this,
        &DCAIEditorExtensions::clear_Dca_InputGrid);
    connect(dcag_in_cGrid, &CGrid::cursorMoved, this, &DCAIEditorExtensions::cursorMoved);
    connect(dcag_in_cGrid, &CGrid::cursorOff, this, &DCAIEditorExtensions::clearSelectedHeader);
    connect(dcag_in_cGrid, &CGrid::kbCursorMoved, this, &DCAIEditorExtensions::kbCursorMoved);
}

DCAIEditorExtensions::~DCAIEditorExtensions()
{
    // Done here, while the name fields still exist; Qt deletes the child widgets after this body
    // has run.
    tearDown();
}

void DCAIEditorExtensions::tearDown()
{
    qDeleteAll(m_notifiers);
    m_notifiers.clear();
    qDeleteAll(m_nameObservers);
    m_nameObservers.clear();
}

LONG DCAIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // Binding the same model again keeps its notifiers; a null model stops after the old ones are
    // gone.
    if (memApi == m_model)
        return 0;
    tearDown();
    m_model = memApi;
    if (!m_model)
        return 0;
    for (int n = 0; n < m_names.size(); ++n) {
        if (!m_names[n])
            continue;
        m_names[n]->setMaxLength(8);
        // A name typed and left by a click elsewhere is entered, as in the strips.
        m_names[n]->acceptOnFocusOut = true;
        // Names count from 0 in the address: dcag_in_name1 is 00kDCAName, dcag_in_name8 is
        // 07kDCAName.
        m_nameObservers << TNameObserver::CreateAndConnect(m_names[n],
            QStringLiteral("0%1kDCAName/kNameShort1").arg(n), true, kNameParameters, false);
    }
    m_model->MAPI_connectWidgets(this, 0);
    // One notifier for each group and column, all on one slot: it ignores the value, as the grid
    // is repainted whole.
    m_notifiers = GroupGridSection::createNotifiers(
        *m_model, this, "FEkInputDCA/kDCAAssign%1", 0, kColumns, SLOT(updateDcaInputGrid(int)));
    // Columns 32 to 47 in all eight rows: the 16 channels that the 32-channel frame lacks.
    dcag_in_cGrid->setDisabledRects(
        NSGroupWindow::is32ChannelFrame(m_model) ? QStringLiteral("(32, 0, 16, 8)") : QString());
    // Binding again does not double the filter: Qt moves one that is already installed to the
    // front.
    dcag_in_cGrid->installEventFilter(this);
    return 0;
}

void DCAIEditorExtensions::clear_Dca_InputGrid(int index)
{
    m_section->askClearRow(index);
}

void DCAIEditorExtensions::kbCursorMoved(int x, int y)
{
    // sender() is set during a signal from the grid, so a plain direct call scrolls nothing.
    if (sender() == dcag_in_cGrid)
        m_section->ensureCellVisible(x, y);
}

void DCAIEditorExtensions::updateDcaInputGrid(int)
{
    m_section->repaintGrid();
}

bool DCAIEditorExtensions::setHeaderSelected(int row, bool selected)
{
    // Row -1, the state with no highlight, ends here with false, so callers need not test
    // m_highlighted first.
    CNameEditor* name = row >= 0 && row < m_names.size() ? m_names[row] : nullptr;
    if (!name)
        return false;
    if (selected)
        colourName(name, kLitNameText, kLitNameBack);
    else
        colourName(name, kNameText, Qt::black);
    return true;
}

void DCAIEditorExtensions::cursorMoved(int x, int y)
{
    // The headers move before the test, since the column can change while the row stays the same.
    m_section->moveHeaders(x, y);
    if (y == m_highlighted)
        return;
    setHeaderSelected(m_highlighted, false);
    // From row 2 to row 5, row 2 goes back to yellow on black and 5 is stored; a row without a
    // name field stores -1.
    m_highlighted = setHeaderSelected(y, true) ? y : -1;
}

void DCAIEditorExtensions::clearSelectedHeader()
{
    m_section->clearHeaders();
    setHeaderSelected(m_highlighted, false);
    // Without the reset, coming back to the same row would match m_highlighted in cursorMoved and
    // leave the name unlit.
    m_highlighted = -1;
}

bool DCAIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dcag_in_cGrid)
        NSGroupWindow::followMouseFocus(this, m_dcaAddOn->services(), watched, event);
    // False passes the event on to the grid.
    return false;
}
