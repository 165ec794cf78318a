// The direct out patch page: its grid over the omni and slot outputs' sources and its questions.
#include "DirectOutPatchIEditorExtensions.h"

#include "CGrid.h"
#include "CPatchEditor.h"
#include "CSimpleNotifier.h"
#include "PatchGridSetup.h"
#include "PatchRows.h"

namespace {

// The ports, in column order: omni outputs, then slot outputs; field 0 is "DIR CH1".
IMemAPI::TSymbolicAddress s_ports[] = { { "kPatchOutOmniOutSrc/kOmniOut", 0xFFFF, 0xFFFF },
    { "kPatchOutSlotOutSrc/kSlotOut1", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
// One entry for each address in s_ports, in the same order. The first two numbers multiply to 16
// and 48 ports, together the 64 of kColumns, so a change here must be matched there.
const TPortGroup kGroups[] = { { 16, 1, 31, 0 }, { 3, 16, 31, 0 } };

constexpr int kColumns = 64;
constexpr int kPortList = 152;
constexpr int kSourceList = 16;
constexpr int kBusSourceList = 17;
// Row r's direct out in the bus source list.
constexpr int kFirstDirectOut = 37;

const TPatchPageImages kImages { "zt4r_ptch_bak_direct_corner.png",
    "zt4r_ptch_bak_directout_upperframe.png", "zt4r_ptch_bak_direct_row_headings.png",
    "zt4r_ptch_bal_blue.png", "zt4r_directout_patch_port_off.png",
    "zt4r_directout_patch_port_on.png" };

} // namespace

DirectOutPatchIEditorExtensions::DirectOutPatchIEditorExtensions(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent,
    Qt::WindowFlags flags)
    : TPatchPageWindow(addOn, services, true, parent, flags)
{
    resize(minimumSizeHint().expandedTo(QSize(685, 521)));
}

LONG DirectOutPatchIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // The same memory again needs no work.
    if (memApi == boundMemAPI())
        return 0;
    m_common->setMemAPI(memApi);
    // m_common is given the memory even when it is null, but the page is built only once, on the
    // first call with a real one.
    if (!memApi || m_page)
        return 0;
    // The row count is settled here from the connected model, one row for each input channel.
    const int rows = is48ChannelFrame(memApi) ? 48 : 32;
    preparePatchSite(patchSite);
    CGrid* lines = addGridPage(new inputPatchRowHeader(patchSite, rows, memApi), rows, kColumns,
        kImages, QColor(177, 204, 255));
    connect(lines, qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue), this,
        &DirectOutPatchIEditorExtensions::confirmPatch);

    // s_ports is shared by all windows of this page, and 0xFFFF marks it as unresolved. The first
    // window resolves the whole table, so testing one entry is enough; appendPortAddresses below
    // uses the result.
    if (s_ports[0].element == 0xFFFF)
        memApi->MAPI_resolveAddressTable(s_ports);
    m_page->setRowHeaderMemAPI(memApi, true);
    auto* pairMode = CSimpleNotifier::Create(*memApi, m_common,
        QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(onVerticalPairModeChange(int)));
    memApi->MAPI_connectWidgets(this, 0);
    appendPortAddresses(grid(), s_ports, kGroups, int(std::size(kGroups)));
    // Applied explicitly now that the grid has its port addresses, using the value the notifier
    // holds.
    m_common->onVerticalPairModeChange(pairMode->getValue());
    resize(size().expandedTo(minimumSizeHint()));
    return 0;
}

void DirectOutPatchIEditorExtensions::confirmPatch(CGrid* grid, int row, int port, int value)
{
    if (!grid || !boundMemAPI())
        return;
    const int shown = grid->getValue(port, true);
    // A value outside the grid's range, such as -1, means the grid has no entry to show for this
    // port.
    const bool gridShows = shown >= 0 && shown < grid->horCount();
    const bool known = port >= 0 && port < kColumns;
    // A port outside 0 to 63 is not looked up; it counts as source 0 and its source text stays
    // empty.
    const int source = known ? m_common->portSource(port) : 0;
    // Row 0 reads entry 37 of the list and row 47 entry 84; a value of 0 clears the patch and
    // reads NONE.
    const QString chosen
        = value == 0 ? tr("NONE") : m_common->valueText(kBusSourceList, row + kFirstDirectOut);
    const QString text = CPatchWindowCommon::patchQuestion(m_common->valueText(kPortList, port + 1),
        known ? m_common->valueText(kSourceList, source) : QString(), chosen);
    // The last argument follows the new value if the grid shows an entry, otherwise the port's
    // present source. With shown at -1 and source 5 it is true, even when value is 0.
    m_common->confirmPatchChange(grid, text, gridShows ? value != 0 : source != 0);
}
