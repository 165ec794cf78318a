// layerBase: the interface of a window with foldable layers, through which the layer menu
// reads and changes the window's folding.
#pragma once

#include <QString>

class CLayerHandler;

// Implemented by layered windows, which are QWidgets as well. The fold mask has bit i set
// while layer i is shown; 0xFFFFFFFF shows every layer.
class layerBase {
public:
    explicit layerBase(const QString& name = QString())
        : m_layerBaseName(name)
    {
    }
    virtual ~layerBase();

    // Moves index to the next foldable layer at or after it and returns that layer's name;
    // null when there is none.
    virtual const char* nextLayerName(unsigned& index) const = 0;
    virtual bool isLayerHidden(int layer) const = 0;
    virtual bool isLayerFoldable(int layer) const = 0;
    // Folds (hide true) or unfolds the layer in every strip.
    virtual void setLayerHidden(int layer, bool hide) = 0;
    virtual int stripCount() const = 0;
    virtual void setBitMask(unsigned mask) = 0;
    virtual unsigned getBitMask() const = 0;
    virtual CLayerHandler* layerHandler() const = 0;

    // The window's name, the first part of the settings key of its default folding.
    const QString& layerBaseName() const { return m_layerBaseName; }

protected:
    QString m_layerBaseName;
};
