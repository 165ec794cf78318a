// LayerMenuHelper: keeps the "CH33-48" entry of the host's "Overview" menu shown only on the
// 48-channel console frame.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class IClientServices;
class IMemAPI;

// Lives as long as the menu it serves: it goes with that menu, or with the plug-in object that
// made it, whichever goes first.
class LayerMenuHelper : public QObject {
    Q_OBJECT
public:
    // The entry of "CH33-48" among the menu's actions (separators count).
    static constexpr int kThirdWindowItem = 2;

    LayerMenuHelper(IMemAPI* memApi, QMenu* menu, IClientServices* services);
    ~LayerMenuHelper() override;

    QMenu* menu() const { return m_menu; }

public slots:
    // Shows or hides "CH33-48" by the console frame; a menu with fewer entries is left alone.
    void layerMenuActivated();

private:
    IMemAPI* m_memApi;
    QPointer<QMenu> m_menu;
    IClientServices* m_services;
};

namespace NSLayer {
// True on the 48-channel frame, and when the model offers no extended interface.
bool is48ChannelModel(IMemAPI* memApi);
} // namespace NSLayer
