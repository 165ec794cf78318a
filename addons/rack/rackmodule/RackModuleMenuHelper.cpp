// RackModuleMenuHelper: the "Rack" menu's module entries follow the racks' mounts.
#include "RackModuleMenuHelper.h"

#include "IMemAPI.h"

#include <QAction>

namespace {

// Renames the rack entries of a menu after what the model says each rack holds. The constructor
// ties the helper to its menu, so that each opening runs rackmoduleMenuActivated, which finds the
// entries by their number prefix and asks mountName for the rest.
constexpr short kRackMount = 125;
constexpr int kFirstEffectRack = 4;

} // namespace

RackModuleMenuHelper::RackModuleMenuHelper(IMemAPI* memApi, QMenu* menu, IClientServices* services)
    : m_memApi(memApi)
    , m_menu(menu)
    , m_services(services)
{
    if (menu) {
        connect(menu, &QMenu::aboutToShow, this, &RackModuleMenuHelper::rackmoduleMenuActivated);
        // The helper has no parent, so the end of the menu has to trigger its deletion.
        connect(menu, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

QString RackModuleMenuHelper::mountName(int r) const
{
    if (!m_memApi)
        return QString();
    switch (m_memApi->MAPI_getValue(kRackMount, 0, short(r), 0, nullptr)) {
    case 0:
        return tr("BLANK");
    case 1:
        return tr("31BandGEQ");
    case 2:
        return tr("Vari15GEQ");
    case 3: {
        if (r < kFirstEffectRack)
            return tr("?? EFFECT ??");
        QString name;
        // Without the extended interface the name stays empty and the entry shows just its prefix.
        if (auto* xtnd = dynamic_cast<IMemAPIxtnd*>(m_memApi->MAPI_xtnd(nullptr)))
            xtnd->MAPI_rackEffectName(r - kFirstEffectRack, &name);
        return name;
    }
    case 4:
        return tr("?? PEQ ??");
    default:
        return tr("?? unknown ??");
    }
}

void RackModuleMenuHelper::rackmoduleMenuActivated()
{
    if (!m_menu)
        return;
    const QList<QAction*> actions = m_menu->actions();
    for (int r = 0; r < kRacks; ++r) {
        // The entry of rack r + 1 keeps its "k - " in front whatever it was renamed to.
        const QString prefix = QStringLiteral("%1 - ").arg(r + 1);
        for (QAction* action : actions) {
            // The prefix survives each renaming, so "3 - " finds rack 2's entry again next time.
            // The first match is taken.
            if (!action->isSeparator() && action->text().startsWith(prefix)) {
                action->setText(prefix + mountName(r).simplified());
                break;
            }
        }
    }
}
