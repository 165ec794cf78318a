// CLayerData: the layers of one channel strip.
#include "CLayerData.h"

#include <QWidget>

void CLayerData::appendUILayer(QWidget* widget, bool collapsible, const char* name)
{
    if (!widget)
        return;
    m_layers.append(widget);
    m_layerNames.append(name ? QString::fromUtf8(name) : widget->objectName());
    // The append above already counts this layer, hence the minus 1; a 33rd layer shares bit 0
    // with the first.
    if (collapsible)
        m_collapsibleMask |= 1u << ((m_layers.size() - 1) % 32);
}
