// The output meter page: its two cell groups and their binding.
#include "outputMeterIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "CTextSlider.h"
#include "MeterCells.h"

namespace {

// Shows the output meters and binds them to the mixer's memory. The constructor lets two layout
// objects create the cells, which outWidgetCreated collects in m_cells. setMemAPI then creates a
// notifier for each of the two meter points, addresses the bus displays by way of kFaderGroups and
// hides the displays that have no fader. Everything finds a cell by its index in m_cells, so the
// ranges in the table must match the order of creation.
constexpr int kFaderTable = 103;

// The fader each bus cell's display follows.
struct FaderGroup {
    // Both ends are cell indexes and belong to the group; the fader number restarts at 0 with each
    // group.
    int first;
    int last;
    const char* address;
};
// The ranges join without gaps and stop at cell 26, just before kFirstUnfadedCell.
constexpr FaderGroup kFaderGroups[] = {
    { 0, 15, "kMixFader/kFader" },
    { 16, 23, "kMatrixFader/kFader" },
    { 24, 26, "kStereoFader/kFader" },
};

} // namespace

outputMeterIEditorExtensions::outputMeterIEditorExtensions(
    IGenericEditorPluginInterface* addOn, QWidget* parent)
    : TEditorWindow(addOn, parent)
{
    setObjectName(QStringLiteral("OutputMeter"));
    languageChange();
    resize(QSize(942, 517).expandedTo(minimumSizeHint()));
    // The page frame fills the form from the start, not first when it is shown.
    layout()->activate();
    {
        meterLayoutOut1 buses(output_base);
        // Each connection is made before its createGroup call, or the cells created there would be
        // missed. The buses go first so that their cells take the lowest indexes, where
        // kFaderGroups looks for them.
        connect(&buses, &meterLayoutOut1::outputCreated, this,
            &outputMeterIEditorExtensions::outWidgetCreated);
        buses.createGroup(nullptr);
        meterLayoutOut2 outputs(output_base);
        connect(&outputs, &meterLayoutOut2::outputCreated, this,
            &outputMeterIEditorExtensions::outWidgetCreated);
        outputs.createGroup(nullptr);
    }
    popup_meterpoint->setColumnsCount(1);
    popup_meterpoint->setLabelSize(84, 18);
    popup_meterpoint->setTableId(-1);
    popup_meterpoint->setButtonTextColor(QColor(255, 255, 255));
    popup_meterpoint->setLabels(QStringLiteral("PRE EQ;PRE FADER;POST ON;"));
}

void outputMeterIEditorExtensions::languageChange()
{
    setWindowTitle(tr("METER"));
    popup_meterpoint->setText(QString());
    popup_meterpoint->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"));
    onoff_peakhold2->setText(QString());
    onoff_peakhold2->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"));
}

void outputMeterIEditorExtensions::outWidgetCreated(QWidget* cell)
{
    if (cell)
        m_cells.append(cell);
}

LONG outputMeterIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // Returning here for the same memory avoids a second pair of notifiers.
    if (memApi == m_api)
        return 0;
    // Both handlers read m_api, so it is set before the notifiers that call them exist.
    m_api = memApi;
    if (!m_api)
        return 0;
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"),
        0, SLOT(handle_meterModeOutputChange(int)));
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupCuePoint"),
        0, SLOT(handle_meterModeCueChange(int)));
    for (const FaderGroup& group : kFaderGroups) {
        // The size test ends the loop early if fewer cells were created than the table names.
        for (int n = group.first; n <= group.last && n < m_cells.size(); ++n) {
            auto* cell = qobject_cast<QFrame*>(m_cells.at(n));
            auto* display = cell ? cell->findChild<CTextSlider*>() : nullptr;
            if (!display)
                continue;
            display->setFocusPolicy(Qt::ClickFocus);
            display->setTableId(kFaderTable);
            display->setUseTableId(true);
            display->setEditable(true);
            // The fader number within the group, as two hexadecimal digits, precedes the address:
            // cell 15 gets "0fkMixFader/kFader", cell 18 gets "02kMatrixFader/kFader" and cell 26
            // gets "02kStereoFader/kFader".
            display->setNamedAddress(QStringLiteral("%1").arg(n - group.first, 2, 16, QChar(u'0'))
                + QString::fromLatin1(group.address));
            display->setEnabled(false);
        }
    }
    // The monitor and cue cells have no fader: their displays would show a level of nothing.
    for (int n = kFirstUnfadedCell; n < m_cells.size(); ++n) {
        if (auto* cell = qobject_cast<QFrame*>(m_cells.at(n)))
            if (auto* display = cell->findChild<CTextSlider*>())
                display->hide();
    }
    m_api->MAPI_connectWidgets(this, 0);
    postInitialize();
    return 0;
}

void outputMeterIEditorExtensions::handle_meterModeOutputChange(int point)
{
    // Both handlers pass the full cell list; the last argument tells setMeterAddresses which part
    // the point applies to, so a change of one point is kept apart from the other.
    setMeterAddresses(m_api, &m_cells, point, kMeterBindOutputBus);
}

void outputMeterIEditorExtensions::handle_meterModeCueChange(int point)
{
    setMeterAddresses(m_api, &m_cells, point, kMeterBindMonitorCue);
}
