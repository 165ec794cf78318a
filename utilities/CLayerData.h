// CLayerData: the layers of one channel strip (their widgets, names and which may be folded).
#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// A plain copyable description; the widgets belong to the strip, not to this object. The same
// widget may be appended more than once under different names: every append is a layer.
class CLayerData {
public:
    CLayerData() = default;

    // Appends a layer; a null widget is ignored. Without a name the widget's object name is
    // used. A collapsible layer sets bit (count - 1) mod 32 of the collapsible mask.
    void appendUILayer(QWidget* widget, bool collapsible, const char* name = nullptr);

    const QList<QWidget*>& getLayers() const { return m_layers; }
    const QStringList& getLayerNames() const { return m_layerNames; }
    unsigned getCollapsibleMask() const { return m_collapsibleMask; }

private:
    QList<QWidget*> m_layers;
    QStringList m_layerNames;
    unsigned m_collapsibleMask = 0;
};
