// The meter tab window: its pages, size and colours.
#include "MeterIEditorExtensions.h"

#include "MeterPageIds.h"

// Builds the fixed-size, two-tab meter window, naming its pages by class id. The input page is
// added before the output page, in step with kInputPage 0 and kOutputPage 1.
MeterIEditorExtensions::MeterIEditorExtensions(IGenericEditorPluginInterface* addOn,
    IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
    : CTabWindow(addOn, 2, services, parent, "Meter", flags)
{
    addPage(guidToQUuid(kInputMeterPageId), QStringLiteral("INPUT METER"));
    addPage(guidToQUuid(kOutputMeterPageId), QStringLiteral("OUTPUT METER"));
    setFixedSize(1000, 602);
    setDisablFontColor(QColor(102, 102, 102));
    setDisablTabColor(QColor(0, 0, 0));
    setPageColour(QColor(51, 51, 51), true);
    setBGColour(QColor(102, 102, 102));
}
