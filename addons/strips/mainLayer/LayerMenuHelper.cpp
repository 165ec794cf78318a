// LayerMenuHelper: the "Overview" menu's third input window follows the console frame.
#include "LayerMenuHelper.h"

#include "IMemAPI.h"

#include <QAction>
#include <QMenu>

bool NSLayer::is48ChannelModel(IMemAPI* memApi)
{
    // With no model there is nothing to rule the upper channels out, so the answer is the
    // permissive one.
    if (!memApi)
        return true;
    auto* extended = dynamic_cast<IMemAPIxtnd*>(memApi->MAPI_xtnd(nullptr));
    return !extended || extended->MAPI_is48ChannelModel(nullptr);
}

LayerMenuHelper::LayerMenuHelper(IMemAPI* memApi, QMenu* menu, IClientServices* services)
    : m_memApi(memApi)
    , m_menu(menu)
    , m_services(services)
{
    if (menu) {
        connect(menu, &QMenu::aboutToShow, this, &LayerMenuHelper::layerMenuActivated);
        // The helper has no parent, so the end of the menu is what releases it, once control is
        // back in the event loop.
        connect(menu, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

LayerMenuHelper::~LayerMenuHelper() = default;

void LayerMenuHelper::layerMenuActivated()
{
    if (!m_menu || !m_memApi)
        return;
    const QList<QAction*> actions = m_menu->actions();
    // Index 2 needs at least three actions; a shorter menu has no such entry to hide.
    if (actions.size() <= kThirdWindowItem)
        return;
    actions.at(kThirdWindowItem)->setVisible(NSLayer::is48ChannelModel(m_memApi));
}
