// RackModuleMenuHelper: names the rack module entries of the host's "Rack" menu after what each
// rack holds, each time the menu is about to show.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class IClientServices;
class IMemAPI;

// Goes with the menu it serves, or with the plug-in object that made it, whichever goes first.
class RackModuleMenuHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int kRacks = 8;

    RackModuleMenuHelper(IMemAPI* memApi, QMenu* menu, IClientServices* services);

    // What rack r (0-7) holds, as its menu entry names it; empty without a model.
    QString mountName(int r) const;
    QMenu* menu() const { return m_menu; }

public slots:
    // Renames the entries "k - ..." of racks 1 to 8; any other entry stays as it is and a
    // missing one is skipped.
    void rackmoduleMenuActivated();

private:
    IMemAPI* m_memApi;
    QPointer<QMenu> m_menu;
    IClientServices* m_services;
};
