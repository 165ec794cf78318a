// GEQRackSelection: the rack a GEQ editor shows, a local value that starts at rack 1; set by
// the "channel" property, the layout record or, for a free editor, the console's selected GEQ.
// Its changes lead to one rebinding of the window per 100 ms burst.
#pragma once

#include "win/wintypes.h"

#include <QObject>

class CValueRangeProxy;
class IMemAPI;
class QVariant;
class QWidget;

class GEQRackSelection : public QObject {
    Q_OBJECT
public:
    static constexpr int kRacks = 8;

    GEQRackSelection(QWidget* window, bool locked);

    // Makes the selection's notifiers once, as children of the window (its tree connects
    // them); a free editor's also follows the console.
    void create(IMemAPI& api);
    // After the window made its notifiers: they join the window's tree, and the window shows
    // rack 1 until the first rebinding, which also fits the patch lists to the frame. Nothing
    // without a model.
    void start(IMemAPI* api);
    bool exists() const { return m_selection != nullptr; }
    bool isLocked() const { return m_locked; }
    // The rack index 0-7; 0 before a rack was chosen.
    int rack() const;
    // A rack index 0-7; other values change nothing.
    void select(int r);
    // Rebindings made so far.
    int rebindings() const { return m_rebindings; }
    // The window has rebound (done) or had nothing to bind: the next change starts a burst.
    void rebound(bool done);
    // A locked editor keeps its rack in the layout record; a free one keeps nothing.
    LONG save(QVariant& data) const;
    LONG load(const QVariant& data);

signals:
    // The shown rack changed, or the console deselected its GEQ.
    void rackNoChanged();
    // The 100 ms after the first change of a burst are over.
    void rebindingDue();

public slots:
    void updateUnitChange(int unit);
    void handle_selGEQChange(int value);

private:
    QWidget* m_window;
    const bool m_locked;
    CValueRangeProxy* m_selection = nullptr;
    int m_count = 0;
    int m_rebindings = 0;
    int m_shownRack = 0;
};
