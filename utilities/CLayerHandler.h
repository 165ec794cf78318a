// CLayerHandler: builds and runs the layer menu of a layered window (its context menu and the
// host's view menu), and stores and re-applies the window's default folding in the settings.
#pragma once

#include <QObject>

class QMenu;
class QPoint;
class QWidget;
class layerBase;

// Owned by the layered window, its QObject parent; the slots act on that window. GUI thread.
class CLayerHandler : public QObject {
    Q_OBJECT
public:
    explicit CLayerHandler(QObject* parent);
    ~CLayerHandler() override;

    // Clears menu and fills it with "Show All", "Hide All", a separator and one checkable item
    // per foldable layer of layer (checked while shown); both commands are disabled when there
    // is none. True when at least one layer item was added.
    bool populateLayerMenu(QMenu* menu, layerBase* layer);
    // Runs the layer menu of a window (a QWidget) at a screen position; true when it was shown.
    bool executeLayerMenu(layerBase* layer, const QPoint& globalPos);
    // The same menu for context-menu events of any widget inside a layered window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Applies the stored default folding of the window, when one is stored.
    void applyDefaultLayering(layerBase* layer);

public slots:
    // Folds a shown foldable layer, shows a folded one.
    void changeLayer(int layer);
    void showAll();
    void foldAll();
    // Stores the window's present folding as its default.
    void setDefault();

protected:
    // The object or its nearest ancestor that is a layerBase; null if none.
    static layerBase* findLayer(QObject* object);
    // The parent window as a layerBase; null when it is none.
    layerBase* getCurrentLayerBase() const;
    static unsigned getBitMask(layerBase* layer);
    static void setBitMask(layerBase* layer, unsigned mask);

private:
    // Shows the layer menu of layer as a popup child of menuParent, modally.
    bool runLayerMenu(QWidget* menuParent, layerBase* layer, const QPoint& globalPos);
};
