// CLayerHandler: the layer menu of layered windows and their default folding.
#include "CLayerHandler.h"

#include "layerBase.h"

#include "win/checkedfile.h"
#include "win/settingslocation.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <limits>
#include <memory>

namespace {

// The default foldings live in the component's user-scope settings.
std::unique_ptr<QSettings> layerSettings()
{
    return std::make_unique<Zt4rSettings>(
        QLatin1String(kZt4rSettingsOrganization), QStringLiteral("Pluvo Editor Component"));
}

QString defaultLayeringKey(const layerBase* layer)
{
    return layer->layerBaseName() + QLatin1String("/Preferences/LayerDefault");
}

} // namespace

CLayerHandler::CLayerHandler(QObject* parent)
    : QObject(parent)
{
}

CLayerHandler::~CLayerHandler() = default;

bool CLayerHandler::populateLayerMenu(QMenu* menu, layerBase* layer)
{
    if (!menu)
        return false;
    menu->clear();
    if (!layer)
        return false;

    QAction* showAllAction
        = menu->addAction(QStringLiteral("Show All"), this, &CLayerHandler::showAll);
    QAction* hideAllAction
        = menu->addAction(QStringLiteral("Hide All"), this, &CLayerHandler::foldAll);
    menu->addSeparator();

    // Items are numbered by their position: windows append their foldable layers first, so the
    // k-th item is layer k. The window's index may run past its layers when none folds, so the
    // item count, not the index, tells whether any item was added.
    unsigned index = 0;
    int items = 0;
    for (const char* name = layer->nextLayerName(index); name; name = layer->nextLayerName(index)) {
        Q_ASSERT_X(index == unsigned(items), "CLayerHandler::populateLayerMenu",
            "foldable layers must come before the fixed ones");
        QAction* item
            = menu->addAction(QString::fromUtf8(name).replace(QLatin1Char('_'), QLatin1Char('-')));
        item->setCheckable(true);
        item->setChecked(!layer->isLayerHidden(items));
        const int k = items;
        connect(item, &QAction::triggered, this, [this, k] { changeLayer(k); });
        ++items;
        ++index;
    }
    if (items == 0) {
        showAllAction->setEnabled(false);
        hideAllAction->setEnabled(false);
    }
    return items > 0;
}

bool CLayerHandler::executeLayerMenu(layerBase* layer, const QPoint& globalPos)
{
    return runLayerMenu(dynamic_cast<QWidget*>(layer), layer, globalPos);
}

bool CLayerHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    layerBase* layer = findLayer(watched);
    QWidget* widget = qobject_cast<QWidget*>(watched);
    if (!layer || !widget)
        return false;
    return runLayerMenu(widget, layer, static_cast<QContextMenuEvent*>(event)->globalPos());
}

bool CLayerHandler::runLayerMenu(QWidget* menuParent, layerBase* layer, const QPoint& globalPos)
{
    if (!layer || !menuParent)
        return false;
    // The menu is a child of the window; the window may go while the menu runs.
    QPointer<QMenu> menu = new QMenu(menuParent);
    const bool filled = populateLayerMenu(menu, layer);
    if (filled)
        menu->exec(globalPos);
    delete menu.data();
    return filled;
}

void CLayerHandler::applyDefaultLayering(layerBase* layer)
{
    if (!layer)
        return;
    const QVariant stored = layerSettings()->value(defaultLayeringKey(layer));
    if (!stored.isValid())
        return;
    // The mask is stored as a signed integer (0xFFFFFFFF as -1); its unsigned form is taken as
    // well. Anything else is no mask and leaves the folding as it is.
    bool ok = false;
    const qlonglong value = stored.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min()
        || value > std::numeric_limits<quint32>::max())
        return;
    setBitMask(layer, quint32(value));
}

void CLayerHandler::changeLayer(int layer)
{
    if (layerBase* base = getCurrentLayerBase())
        base->setLayerHidden(layer, !base->isLayerHidden(layer));
}

void CLayerHandler::showAll()
{
    setBitMask(getCurrentLayerBase(), 0xFFFFFFFFu);
}

void CLayerHandler::foldAll()
{
    setBitMask(getCurrentLayerBase(), 0);
}

void CLayerHandler::setDefault()
{
    layerBase* base = getCurrentLayerBase();
    if (!base)
        return;
    const std::unique_ptr<QSettings> settings = layerSettings();
    settings->setValue(defaultLayeringKey(base), qint32(getBitMask(base)));
    syncSettingsChecked(*settings); // a failure is logged; the folding applies all the same
}

layerBase* CLayerHandler::findLayer(QObject* object)
{
    for (; object; object = object->parent())
        if (layerBase* layer = dynamic_cast<layerBase*>(object))
            return layer;
    return nullptr;
}

layerBase* CLayerHandler::getCurrentLayerBase() const
{
    return dynamic_cast<layerBase*>(parent());
}

unsigned CLayerHandler::getBitMask(layerBase* layer)
{
    return layer ? layer->getBitMask() : 0;
}

void CLayerHandler::setBitMask(layerBase* layer, unsigned mask)
{
    if (layer)
        layer->setBitMask(mask);
}
