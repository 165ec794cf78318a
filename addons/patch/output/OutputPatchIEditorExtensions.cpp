// The output patch page: its grid over the output ports' sources and its questions.
#include "OutputPatchIEditorExtensions.h"

#include "CGrid.h"
#include "CPatchEditor.h"
#include "NSPatchCommon.h"
#include "PatchGridSetup.h"
#include "PatchRows.h"

namespace {

// The ports, in column order: omni outputs, slot outputs, rack inputs, 2-track outputs.
IMemAPI::TSymbolicAddress s_ports[] = { { "kPatchOutOmniOutSrc/kOmniOut", 0xFFFF, 0xFFFF },
    { "kPatchOutSlotOutSrc/kSlotOut1", 0xFFFF, 0xFFFF },
    { "kPatchOutRackSrc/kRackIn1", 0xFFFF, 0xFFFF },
    { "kPatchOutD2trSrc/kD2trOut", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
// One entry per address of s_ports, in the same order. The first two numbers multiply to the ports
// of a kind: 16 x 1, 3 x 16, 8 x 2 and 2 x 1 make 16 + 48 + 16 + 2 = 82, which is kColumns.
const TPortGroup kGroups[] = { { 16, 1, 1, 0 }, { 3, 16, 1, 0 }, { 8, 2, 1, 0 }, { 2, 1, 1, 0 } };

// 27 bus rows, channels 56 to 82, then 3 monitor rows from 83 on.
constexpr int kRows = 30;
constexpr int kColumns = 82;
constexpr int kPortList = 152;
constexpr int kSourceList = 16;
constexpr int kChannelLabelList = 23;
// Row r is bus r + 56 of the channel numbering; the monitor outputs follow the buses.
constexpr int kFirstBus = 56;
constexpr int kFirstMonitor = 83;

const TPatchPageImages kImages { "zt4r_ptch_bak_output_corner.png",
    "zt4r_ptch_bak_output_l_upperframe.png", "zt4r_ptch_bak_output_row_headings.png",
    "zt4r_ptch_bal_orange.png", "zt4r_output_patch_port_off.png", "zt4r_output_patch_port_on.png" };

} // namespace

OutputPatchIEditorExtensions::OutputPatchIEditorExtensions(IGenericEditorPluginInterface* addOn,
    IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
    : TPatchPageWindow(addOn, services, false, parent, flags)
{
    // The row and column counts are fixed, so the page can be built before a model is bound.
    preparePatchSite(patchSite);
    CGrid* lines = addGridPage(new outputPatchRowHeader(patchSite, kRows), kRows, kColumns, kImages,
        QColor(255, 214, 135));
    // The monitor outputs cannot feed the rack inputs.
    lines->setDisabledRects(QStringLiteral("(64, 27, 16, 3)"));
    lines->swapChannels(39, 192, 40, 191);
    connect(lines, qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue), this,
        &OutputPatchIEditorExtensions::confirmPatch);
    resize(minimumSizeHint().expandedTo(QSize(685, 521)));
}

LONG OutputPatchIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == boundMemAPI())
        return 0;
    // Read before m_common takes the new model, so that it tells whether one was bound before this
    // call; the port lines are appended only the first time, or they would be added twice.
    const bool first = !boundMemAPI();
    m_common->setMemAPI(memApi);
    if (!memApi || !m_page || !first)
        return 0;
    if (s_ports[0].element == 0xFFFF)
        memApi->MAPI_resolveAddressTable(s_ports);
    m_page->setRowHeaderMemAPI(memApi, false);
    memApi->MAPI_connectWidgets(this, 0);
    appendPortAddresses(grid(), s_ports, kGroups, int(std::size(kGroups)));
    grid()->setAltChannelThreshold(36);
    return 0;
}

void OutputPatchIEditorExtensions::confirmPatch(CGrid* grid, int row, int port, int value)
{
    if (!grid || !boundMemAPI())
        return;
    // Two views of the port's present patch: shown is the grid's row and counts only within 0 to
    // 29, while source is the model's own value, which the grid may have no row for.
    const int shown = grid->getValue(port, true);
    const bool gridShows = shown >= 0 && shown < kRows;
    const int source = m_common->portSource(port);
    const bool known = port >= 0 && port < kColumns;
    QString chosen = tr("NONE");
    if (value != 0) {
        // Row 26 is bus 82 and takes its channel label; row 27 is 83 and takes monitor name 0.
        const int bus = row + kFirstBus;
        chosen = bus < kFirstMonitor ? m_common->valueText(kChannelLabelList, bus, bus)
                                     : NSPatchCommon::monitorSourceNames.value(bus - kFirstMonitor);
    }
    const QString text = CPatchWindowCommon::patchQuestion(m_common->valueText(kPortList, port + 1),
        known ? m_common->valueText(kSourceList, source) : QString(), chosen);
    // A source the grid does not show sets the flag even when it is being cleared, while clearing
    // a shown one passes false.
    m_common->confirmPatchChange(grid, text, gridShows ? value != 0 : source != 0);
}
