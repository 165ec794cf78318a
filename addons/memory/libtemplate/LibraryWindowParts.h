// Pieces both library windows share: the outside scroll bar that copies a list's own, the
// "Z_READY_FOR_CLOSE" property, and the wrappers' coalesced repaint after library changes.
#pragma once

#include <QObject>

#include <functional>

class IMemAPI;
class QEvent;
class QScrollBar;
class QTimer;

namespace NSLibraryWindow {
// The outside bar takes the range, line step and page step of the list's hidden one.
void copyScrollSteps(const QScrollBar& own, QScrollBar& outside);
// Setting the dynamic property "Z_READY_FOR_CLOSE" on window asks (false) or closes (true)
// the library file through readyForClose; true when event was that property's change.
bool handleReadyForClose(
    QObject& window, QEvent* event, const std::function<bool(bool)>& readyForClose);
// A wrapper's ties to the model: the model's libAttrChanged to its handle_libAttrChanged, and
// a notifier on the protect-mark preference (channel 14) calling handle_updateProtectMark.
void connectLibraryChanges(IMemAPI& api, QObject* wrapper);
} // namespace NSLibraryWindow

// A burst of library changes, of any library, gives one repaint a while after its first
// change.
class CLibraryRepaintCoalescer : public QObject {
    Q_OBJECT
public:
    static constexpr int kRepaintDelayMs = 750;

    // repaint runs when the wait is over; it calls reset.
    CLibraryRepaintCoalescer(std::function<void()> repaint, QObject* parent);
    // One change more; the first of a burst starts the wait.
    void changed();
    int pending() const { return m_pending; }
    QTimer* timer() const { return m_timer; }
    // The repaint is done (or is being done): the next change starts a new wait.
    void reset() { m_pending = 0; }

private:
    std::function<void()> m_repaint;
    int m_pending = 0;
    QTimer* m_timer;
};
