// The input meter page: its cells, its binding and the 32-channel frame.
#include "inputMeterIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "CTextSlider.h"
#include "MeterCells.h"
#include "Qt3Shims.h"
#include "WidgetUtilities.h"

namespace {

// Shows one meter cell per input and binds it to the mixer's memory. The constructor has
// meterLayout1 create the cells, and each one announced through inputCreated is appended to
// m_cells. setMemAPI later ties the meters to the chosen meter point and each cell's display to
// its fader, then postInitialize fits the page to the frame size. A cell's place in m_cells is its
// channel index throughout, so the order of creation matters.
constexpr int kFaderTable = 103;

} // namespace

inputMeterIEditorExtensions::inputMeterIEditorExtensions(
    IGenericEditorPluginInterface* addOn, QWidget* parent)
    : TEditorWindow(addOn, parent)
{
    setObjectName(QStringLiteral("InputMeter"));
    languageChange();
    resize(QSize(942, 517).expandedTo(minimumSizeHint()));
    // The page frame fills the form from the start, not first when it is shown.
    layout()->activate();
    {
        // The layout object lives only for this block, while its cells stay on the page. The
        // connection must come before createGroup, or the cells made there would not reach
        // m_cells.
        meterLayout1 layout(input_base);
        connect(&layout, &meterLayout1::inputCreated, this,
            &inputMeterIEditorExtensions::inWidgetCreated);
        layout.createGroup(nullptr);
    }
    popup_inpoint->setColumnsCount(1);
    popup_inpoint->setLabelSize(84, 18);
    popup_inpoint->setTableId(-1);
    popup_inpoint->setButtonTextColor(QColor(255, 255, 255));
    popup_inpoint->setLabels(QStringLiteral("PRE HPF;PRE FADER;POST ON;"));
}

void inputMeterIEditorExtensions::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_peakhold->setText(QString());
    onoff_peakhold->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"));
    popup_inpoint->setText(QString());
    popup_inpoint->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"));
}

void inputMeterIEditorExtensions::inWidgetCreated(QWidget* cell)
{
    if (cell)
        m_cells.append(cell);
}

LONG inputMeterIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // A repeated call with the same memory must not create a second notifier.
    if (memApi == m_api)
        return 0;
    // Stored before the notifier is created, because its immediate first report runs
    // handle_meterModeInputChange, which reads m_api.
    m_api = memApi;
    if (!m_api)
        return 0;
    // Reports the current point at once, so the meters are bound before the rest.
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"),
        0, SLOT(handle_meterModeInputChange(int)));

    QFont displayFont = font();
    displayFont.setFamily(QStringLiteral("Tarvik Dot Font 1"));
    displayFont.setPointSize(8);
    for (int n = 0; n < m_cells.size(); ++n) {
        auto* cell = qobject_cast<QFrame*>(m_cells.at(n));
        auto* display = cell ? cell->findChild<CTextSlider*>() : nullptr;
        if (!display)
            continue;
        display->setFont(displayFont);
        display->setFocusPolicy(Qt::ClickFocus);
        display->setTableId(kFaderTable);
        display->setUseTableId(true);
        display->setEditable(true);
        // The index becomes two hexadecimal digits: cell 10 gets "0akInputFader/kFader" and cell
        // 55 gets "37kInputFader/kFader".
        display->setNamedAddress(QStringLiteral("%1kInputFader/kFader").arg(n, 2, 16, QChar(u'0')));
        display->setEnabled(false);
    }
    m_api->MAPI_connectWidgets(this, 0);
    postInitialize();
    return 0;
}

void inputMeterIEditorExtensions::handle_meterModeInputChange(int point)
{
    setMeterAddresses(m_api, &m_cells, point, kMeterBindInput);
}

void inputMeterIEditorExtensions::postInitialize()
{
    auto* xtnd = m_api ? dynamic_cast<IMemAPIxtnd*>(m_api->MAPI_xtnd(nullptr)) : nullptr;
    // A model without IMemAPIxtnd is treated as a 48-channel frame, so no cells are hidden.
    const bool frame48 = !xtnd || xtnd->MAPI_is48ChannelModel(nullptr);
    const QString background = frame48 ? QStringLiteral("zt4r_metr_bak_input.png")
                                       : QStringLiteral("zt4r_metr_bak_input_32.png");
    // The frame's own picture only: its controls keep their colours.
    input_base->setProperty("paletteBackgroundPixmap", background);
    NS_Qt3::setPaletteBackgroundPixmap(input_base, NS_Utilities::loadPixmap(background));
    if (frame48)
        return;
    // Index 32 is channel 33. The cells are hidden, not removed, so those from index 48 on keep
    // their places and addresses.
    for (int n = kFirst32FrameHidden; n <= kLast32FrameHidden && n < m_cells.size(); ++n)
        m_cells.at(n)->hide();
}
