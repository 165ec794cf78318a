// The mute group editor: binding both sections, the input safe buttons' addresses, the
// sections' headers, scrolling and clear-row questions, and the 32-channel frame.
#include "MuteIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "GroupGridSection.h"
#include "MuteAddOn.h"

#include <QButtonGroup>

namespace {

// Shows the mute assignments as two grids, inputs and outputs, each run by a GroupGridSection
// built in the constructor. setMemAPI ties the window to a model: it connects the widgets and
// creates the notifiers that call the two update slots, which repaint a grid. Signals from the
// grids and clear buttons pass through thin slots to the section concerned. m_model and
// m_notifiers are replaced together, so no notifier is kept from an earlier binding.
constexpr int kFirstMissingOn32 = 32;
constexpr int kLastMissingOn32 = 47;

const GroupGridSection::Look kInputLook { "zt4r_mute_ch_list_off.png", "zt4r_mute_ch_list_on.png",
    "zt4r_mute_group_num_list_off.png", "zt4r_mute_group_num_list_on.png",
    "Clear MUTE MASTER %1 Assigns?" };
const GroupGridSection::Look kOutputLook { "zt4r_mute_ch_list_off_output.png",
    "zt4r_mute_ch_list_on_output.png", "zt4r_mute_group_num_list_off.png",
    "zt4r_mute_group_num_list_on.png", "Clear MUTE MASTER %1 Assigns?" };

// The output columns: mix buses, matrices, stereo outputs, each following channel i of its
// element for index i.
struct OutputRun {
    const char* pattern;
    int count;
};
// The order gives the output columns: mix 0-15, matrix 16-23, stereo 24-26, together the 27 of
// kOutputColumns.
const OutputRun kOutputRuns[] = {
    { "FEkMixGroup/kMuteAssign%1", 16 },
    { "FEkMatrixGroup/kMuteAssign%1", 8 },
    { "FEkStereoGroup/kMuteAssign%1", 3 },
};

QList<COnOffButton*> buttonsOf(QWidget* row)
{
    // The buttons come in child order, and callers use a button's list position as its column.
    return row->findChildren<COnOffButton*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

MuteIEditorExtensions::MuteIEditorExtensions(MuteAddOn* addOn)
    : TEditorWindow(addOn)
    , m_muteAddOn(addOn)
{
    setWindowTitle(tr("Mute Group"));
    resize(size().expandedTo(QSize(753, 550)).expandedTo(minimumSizeHint()));
    m_inputSafes = buttonsOf(mutg_in_buttonGroup);
    m_outputSafes = buttonsOf(mutg_out_buttonGroup);
    // Needs m_inputSafes filled, since it loops over that list.
    initInputMuteSafeButtons();
    m_input = new GroupGridSection(this, mutg_in_cGrid, mutg_in_label, mutg_in_group,
        mutg_in_scroll, mutg_in_clearGroup, kInputLook);
    // No scroll area is passed here, which is why only the input grid's kbCursorMoved is connected
    // below.
    m_output = new GroupGridSection(this, mutg_out_cGrid, mutg_out_label, mutg_out_group, nullptr,
        mutg_out_clearGroup, kOutputLook);
    mutg_in_scroll->viewport()->setAutoFillBackground(true);
    QPalette viewport = mutg_in_scroll->viewport()->palette();
    viewport.setColor(QPalette::Window, QColor(102, 102, 102));
    mutg_in_scroll->viewport()->setPalette(viewport);

    connect(m_input->clearGroup(), &QButtonGroup::idClicked, this,
        &MuteIEditorExtensions::clear_Mute_InputGrid);
    connect(m_output->clearGroup(), &QButtonGroup::idClicked, this,
        &MuteIEditorExtensions::clear_Mute_OutputGrid);
    connect(mutg_in_cGrid, &CGrid::cursorMoved, this, &MuteIEditorExtensions::inCursorMoved);
    connect(mutg_in_cGrid, &CGrid::cursorOff, this, &MuteIEditorExtensions::clearSelectedHeaderIn);
    connect(mutg_in_cGrid, &CGrid::kbCursorMoved, this, &MuteIEditorExtensions::kbCursorMoved);
    connect(mutg_out_cGrid, &CGrid::cursorMoved, this, &MuteIEditorExtensions::outCursorMoved);
    connect(
        mutg_out_cGrid, &CGrid::cursorOff, this, &MuteIEditorExtensions::clearSelectedHeaderOut);
}

MuteIEditorExtensions::~MuteIEditorExtensions()
{
    qDeleteAll(m_notifiers);
}

int MuteIEditorExtensions::initInputMuteSafeButtons()
{
    for (int i = 0; i < m_inputSafes.size(); ++i) {
        // The index becomes two upper-case hex digits before the name: button 10 gets
        // "0AkMuteSafeInput/kMuteSafeOn", button 47 starts with "2F".
        m_inputSafes[i]->setNamedAddress(
            QString::number(i, 16).rightJustified(2, QLatin1Char('0')).toUpper()
            + QLatin1String("kMuteSafeInput/kMuteSafeOn"));
    }
    return int(m_inputSafes.size());
}

LONG MuteIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_model)
        return 0;
    qDeleteAll(m_notifiers);
    // qDeleteAll leaves the dead pointers in the list, so it must be emptied before the early
    // return for a null model.
    m_notifiers.clear();
    m_model = memApi;
    if (!m_model)
        return 0;
    m_model->MAPI_connectWidgets(this, 0);
    m_notifiers = GroupGridSection::createNotifiers(*m_model, this, "FEkInputMute/kMuteAssign%1", 0,
        kInputColumns, SLOT(updateMuteInputGrid(int)));
    // Appended to the input notifiers, so one deletion takes down both sets.
    for (const OutputRun& run : kOutputRuns)
        m_notifiers << GroupGridSection::createNotifiers(
            *m_model, this, run.pattern, 0, run.count, SLOT(updateMuteOutputGrid(int)));
    const bool missing = NSGroupWindow::is32ChannelFrame(m_model);
    // Column 32, 16 wide, 8 rows: columns 32-47, the same range as the constants used for the
    // buttons. Both are set at each binding, so a larger frame gets them back.
    mutg_in_cGrid->setDisabledRects(missing ? QStringLiteral("(32, 0, 16, 8)") : QString());
    for (int i = kFirstMissingOn32; i <= kLastMissingOn32 && i < m_inputSafes.size(); ++i)
        m_inputSafes[i]->setEnabled(!missing);
    // Qt keeps a filter object once per watched object, so binding again does not make it run
    // twice.
    mutg_in_cGrid->installEventFilter(this);
    mutg_out_cGrid->installEventFilter(this);
    return 0;
}

void MuteIEditorExtensions::clear_Mute_InputGrid(int index)
{
    m_input->askClearRow(index);
}

void MuteIEditorExtensions::clear_Mute_OutputGrid(int index)
{
    m_output->askClearRow(index);
}

void MuteIEditorExtensions::kbCursorMoved(int x, int y)
{
    // sender() is null on a direct call, which therefore scrolls nothing.
    if (sender() == mutg_in_cGrid)
        m_input->ensureCellVisible(x, y);
}

void MuteIEditorExtensions::updateMuteOutputGrid(int)
{
    m_output->repaintGrid();
}

// setMemAPI names this slot as text through SLOT(), so a rename here must be made there too; the
// compiler won't notice.
void MuteIEditorExtensions::updateMuteInputGrid(int)
{
    m_input->repaintGrid();
}

void MuteIEditorExtensions::inCursorMoved(int x, int y)
{
    m_input->moveHeaders(x, y);
}

void MuteIEditorExtensions::outCursorMoved(int x, int y)
{
    m_output->moveHeaders(x, y);
}

void MuteIEditorExtensions::clearSelectedHeaderIn()
{
    m_input->clearHeaders();
}

void MuteIEditorExtensions::clearSelectedHeaderOut()
{
    m_output->clearHeaders();
}

bool MuteIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mutg_in_cGrid || watched == mutg_out_cGrid)
        NSGroupWindow::followMouseFocus(this, m_muteAddOn->services(), watched, event);
    // The event is only observed; false lets the grid still handle it.
    return false;
}
