// The rack a GEQ editor shows and the coalescing of its changes.
#include "GEQRackSelection.h"

#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "IMemAPI.h"

#include <QVariant>
#include <QWidget>

namespace {

// Keeps the rack a GEQ editor shows in a notifier and turns its changes into delayed rebindings.
// Each change reaches updateUnitChange(), which reports a different rack at once but starts the
// timer for rebindingDue only on the first change of a burst. rebound() has to follow that signal:
// until it sets the count back to 0, no further change starts a timer.
constexpr int kCoalesceMs = 100;

} // namespace

GEQRackSelection::GEQRackSelection(QWidget* window, bool locked)
    : QObject(window)
    , m_window(window)
    , m_locked(locked)
{
}

void GEQRackSelection::create(IMemAPI& api)
{
    if (m_selection)
        return;
    // A local value, never the model's: rack 1 until one is chosen.
    m_selection = new CValueRangeProxy(m_window);
    m_selection->setValue(0);
    CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectGEQ"), -1,
        SLOT(updateUnitChange(int)), m_selection);
    m_selection->setRange(0, 7);
    m_selection->disableActiveMode();
    if (!m_locked) {
        CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectGEQ"), -1,
            SLOT(handle_selGEQChange(int)), new CSimpleNotifier(m_window));
    }
}

int GEQRackSelection::rack() const
{
    const int r = m_selection ? m_selection->getValue() : 0;
    return r >= 0 && r < kRacks ? r : 0;
}

void GEQRackSelection::select(int r)
{
    if (m_selection && r >= 0 && r < kRacks)
        m_selection->setValue(r);
}

void GEQRackSelection::rebound(bool done)
{
    m_count = 0;
    if (done)
        ++m_rebindings;
}

LONG GEQRackSelection::save(QVariant& data) const
{
    if (m_locked)
        data = rack();
    return 0;
}

LONG GEQRackSelection::load(const QVariant& data)
{
    bool ok = false;
    const int r = data.toInt(&ok);
    // Data that is no number leaves the rack alone, and the upper limit is left to select().
    if (m_locked && ok && r >= 0)
        select(r);
    return 0;
}

void GEQRackSelection::start(IMemAPI* api)
{
    if (!api)
        return;
    api->MAPI_connectWidgets(m_window, 0);
    // Schedules the first rebinding even if the rack is still 0, where m_shownRack also starts and
    // no rackNoChanged goes out.
    updateUnitChange(-1);
}

void GEQRackSelection::updateUnitChange(int)
{
    const int r = rack();
    if (r != m_shownRack) {
        m_shownRack = r;
        emit rackNoChanged();
    }
    if (m_count++ == 0)
        NSDelayedCall::after(kCoalesceMs, this, &GEQRackSelection::rebindingDue);
}

// Values 1 and 2 give rack 0, and 15 and 16 give rack 7; 17 would give 8, which select() drops.
void GEQRackSelection::handle_selGEQChange(int value)
{
    // The console counts its GEQ channels from 1, two per rack; 0 selects none.
    if (value > 0)
        select((value - 1) / 2);
    else
        emit rackNoChanged();
}
