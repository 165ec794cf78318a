// The input patch page: its grid over the channels' input patch, its questions and buttons.
#include "InputPatchIEditorExtensions.h"

#include "CGrid.h"
#include "CPatchEditor.h"
#include "CSimpleNotifier.h"
#include "NSPatchCommon.h"
#include "PatchRows.h"

#include <QMessageBox>

namespace {

// The input patch: its source parameter, one channel per input channel.
IMemAPI::TSymbolicAddress s_inputPatch[]
    = { { "kPatchInInput/kPatchIn", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };

// List numbers for valueText, used by confirmPatch to name the channel and its sources.
constexpr int kChannelLabelList = 23;
constexpr int kInputSourceList = 15;
constexpr int kChannels = 56;
constexpr int kMonoChannels = 48;
// The preset patches ST IN 1L-4R to the returns of racks 5-8.
constexpr int kStereoPresetOffset = 65;

const TPatchPageImages kImages48 { "zt4r_ptch_bak_input_corner.png",
    "zt4r_input_patch_upperframe.png", "zt4r_ptch_bak_input_row_headings.png",
    "zt4r_ptch_bal_blue.png", "zt4r_input_patch_port_off.png", "zt4r_input_patch_port_on.png" };
const TPatchPageImages kImages32 { "zt4r_ptch_bak_input_corner.png",
    "zt4r_input_patch_upperframe_32.png", "zt4r_ptch_bak_input_row_headings.png",
    "zt4r_ptch_bal_blue.png", "zt4r_input_patch_port_off_32ch.png",
    "zt4r_input_patch_port_on_32ch.png" };

} // namespace

// The page is not built here: its row and column counts depend on the frame, which is known only
// once setMemAPI gets a model.
InputPatchIEditorExtensions::InputPatchIEditorExtensions(IGenericEditorPluginInterface* addOn,
    IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
    : TPatchPageWindow(addOn, services, true, parent, flags)
{
    resize(minimumSizeHint().expandedTo(QSize(770, 544)));
}

// The answer depends on m_is48, so it holds for the console's frame only after setMemAPI has read
// it; until then the 48-channel order applies.
int InputPatchIEditorExtensions::rowChannel(int row) const
{
    return inputRowChannel(row, m_is48);
}

LONG InputPatchIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == boundMemAPI())
        return 0;
    // The helper gets each new model, null included, but what follows runs once: with the page in
    // place, a later model does not rebuild the grid or append its lines again.
    m_common->setMemAPI(memApi);
    if (!memApi || m_page)
        return 0;
    // The address table is static and so shared by all windows of this page; 0xFFFF marks it as
    // not yet resolved.
    if (s_inputPatch[0].element == 0xFFFF)
        memApi->MAPI_resolveAddressTable(s_inputPatch);
    // Must come before buildPage and rowChannel, which both choose by m_is48.
    m_is48 = is48ChannelFrame(memApi);
    buildPage();
    m_page->setRowHeaderMemAPI(memApi, true);

    auto* pairMode = CSimpleNotifier::Create(*memApi, m_common,
        QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(onVerticalPairModeChange(int)));
    // One notifier per row, its address starting with the channel as two hex digits: channel 55
    // gives 37kPatchInInput/kPatchIn. updateGrid ignores the row it is sent and repaints the whole
    // grid.
    for (int row = 0; row < m_page->rowCount(); ++row)
        CSimpleNotifier::Create(*memApi, this,
            QString::asprintf("%02X", unsigned(rowChannel(row)))
                + QLatin1String("kPatchInInput/kPatchIn"),
            row, SLOT(updateGrid(int)));
    memApi->MAPI_connectWidgets(this, 0);

    CGrid* lines = grid();
    lines->setOrientation(1);
    const short element = short(s_inputPatch[0].element);
    const short parameter = short(s_inputPatch[0].parameter);
    // Each row gets one line, with 1 as its first source. In the 32-channel frame rows 32 to 39
    // pass 17 as last argument instead of 0, and the threshold set below starts at the same row.
    for (int row = 0; row < m_page->rowCount(); ++row)
        lines->appendAddress(
            element, parameter, short(rowChannel(row)), 1, m_is48 || row < 32 ? 0 : 17);
    if (!m_is48)
        lines->setAltChannelThreshold(32);
    // The current value is handed over by hand, so that the page starts in the console's pair mode
    // without waiting for a change.
    m_common->onVerticalPairModeChange(pairMode->getValue());
    resize(size().expandedTo(minimumSizeHint()));
    return 0;
}

void InputPatchIEditorExtensions::buildPage()
{
    // 48 or 32 channels plus 8 more rows; the smaller frame also has 16 columns fewer, 104 against
    // 120.
    const int rows = m_is48 ? 56 : 40;
    const int columns = m_is48 ? 120 : 104;
    preparePatchSite(patchSite);
    CGrid* lines = addGridPage(new inputPatchRowHeader(patchSite, rows, boundMemAPI()), rows,
        columns, m_is48 ? kImages48 : kImages32, QColor(177, 204, 255));
    lines->removeFieldRange(136, 147);
    connect(lines, qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue), this,
        &InputPatchIEditorExtensions::confirmPatch);
    connect(
        clearAllButton, &QAbstractButton::clicked, this, &InputPatchIEditorExtensions::doClearAll);
    connect(presetButton, &QAbstractButton::clicked, this, &InputPatchIEditorExtensions::doPreset);
}

void InputPatchIEditorExtensions::confirmPatch(CGrid* grid, int, int row, int value)
{
    if (!grid || !boundMemAPI())
        return;
    const int channel = rowChannel(row);
    // The source the channel has, not its column: the columns skip the inputs a 32-channel
    // frame lacks, and a source without a column is named too.
    const int current = grid->getValue(row, false);
    const QString text = CPatchWindowCommon::patchQuestion(
        m_common->valueText(kChannelLabelList, channel, channel),
        m_common->valueText(kInputSourceList, current),
        m_common->valueText(kInputSourceList, value));
    // The flag is set only when one source replaces another: a first patch (current 0) and a
    // removal (value 0) both pass false.
    m_common->confirmPatchChange(grid, text, current > 0 && value != 0);
}

void InputPatchIEditorExtensions::updateGrid(int)
{
    if (grid())
        grid()->update();
}

void InputPatchIEditorExtensions::doClearAll()
{
    if (NSPatchCommon::execConfirmDialog(this, nullptr, tr("Clear All Input Patches?"))
            != QMessageBox::Yes
        || !grid())
        return;
    grid()->clearAll();
}

void InputPatchIEditorExtensions::doPreset()
{
    if (NSPatchCommon::execConfirmDialog(
            this, nullptr, tr("Load Factory Presets to All Input Patches?"))
        != QMessageBox::Yes)
        return;
    IMemAPI* mem = boundMemAPI();
    if (!mem)
        return;
    const unsigned int marks = mem->MAPI_allChangeMarks(nullptr);
    // Every channel in order, whatever the frame: the model decides what it takes.
    for (int channel = 0; channel < kChannels; ++channel) {
        // Channels 0 to 47 take ports 1 to 48; channels 48 to 55 take 48 + 65 = 113 up to 55 + 65
        // = 120.
        const int port = channel < kMonoChannels ? channel + 1 : channel + kStereoPresetOffset;
        mem->MAPI_setValue(short(s_inputPatch[0].element), short(s_inputPatch[0].parameter),
            short(channel), port, marks, 1);
    }
    updateGrid(0);
}
