// The meter tab window: its pages, size and colours, and its tab as private data.
#include "MeterIEditorExtensions.h"

#include "MeterPageIds.h"

#include <QVariant>

MeterIEditorExtensions::MeterIEditorExtensions(IGenericEditorPluginInterface* addOn,
    IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
    : CTabDialog(2, services, parent, "Meter", flags)
    , m_addOn(addOn)
{
    addPage(guidToQUuid(kInputMeterPageId), QStringLiteral("INPUT METER"));
    addPage(guidToQUuid(kOutputMeterPageId), QStringLiteral("OUTPUT METER"));
    setFixedSize(1000, 602);
    setDisablFontColor(QColor(102, 102, 102));
    setDisablTabColor(QColor(0, 0, 0));
    setPageColour(QColor(51, 51, 51), true);
    setBGColour(QColor(102, 102, 102));
}

LONG MeterIEditorExtensions::savePrivateData(QVariant& data)
{
    return savePageState(&data);
}

LONG MeterIEditorExtensions::loadPrivateData(const QVariant& data)
{
    return restorePageState(&data);
}

LONG MeterIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi != m_memApi)
        m_memApi = memApi;
    return 0;
}

LONG MeterIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return m_addOn ? 0 : E_FAIL;
}
