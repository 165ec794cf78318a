// The model's meter observer: it asks the console for the meter groups the windows use,
// renews those requests, spreads incoming levels over one element object per meter and hands
// each window's meter its level and peak every update cycle.
#pragma once

#include "IMemAPI.h"
#include "MeterAddress.h"

#include <QMap>

#include <array>

class CSimpleNotifier;
class QTimer;

// One meter: the levels that arrived since the last update, folded into one (the largest, or
// the smallest for a meter that shows a reduction), and its peak. Its trigger carries the
// four bytes of TMeterReading to the meter's windows, on the GUI thread, only after a change.
// Every step runs under the model lock.
class CMeterObserverElement : public TObserverProxy {
    Q_OBJECT
public:
    CMeterObserverElement(IMemAPI* model, bool inverted);

    // Takes one level pair (high, low).
    void activate(const quint8* data) override;
    bool event(QEvent* e) override;

    // The element is in use again: the next update emits what it holds.
    void markChanged();
    bool inverted() const { return m_inverted; }
    int meterPoint() const { return m_meterPoint; }

public slots:
    void updateMeter();
    void resetMeter();
    void peakHoldChange(int value);
    void positionChange(int value);

private:
    using Pair = std::array<quint8, 2>;
    Pair restingLevel() const;

    Pair m_current {};
    Pair m_peak {};
    int m_peakHold = 0;
    int m_meterPoint = 0;
    bool m_inverted;
    bool m_changed = true;
    bool m_hasLevel = false;
    IMemAPI* m_model;
};

// Lives on the GUI thread; its operations may be called on any thread.
class TMeterObserverProxy : public TObserverProxy {
    Q_OBJECT
public:
    // pauses: the stream starts paused that many times (made while it is paused).
    explicit TMeterObserverProxy(IMemAPI* model, int pauses = 0);
    ~TMeterObserverProxy() override;

    // Meter data from its group byte on: group, block, first position, data; length bytes
    // in all, F7 excluded. Skipped while stopped.
    void readMeterData(const quint8* data, int length);
    // A meter data message from its 43 through its F7 (the frame checked): read as above.
    void activate(const quint8* message) override;
    bool event(QEvent* e) override;

    // Stopping sends the stop request and resets every meter; starting requests every key in
    // use.
    void setActive(bool active);
    bool active() const;
    // Counted: the stream stops at the first pause and starts again at the last resume. A
    // resume without a pause changes nothing.
    void pause();
    void resume();
    int pauseCount() const;

    // The element object of a meter, made on first use, else marked changed; null for an
    // address without a slot.
    CMeterObserverElement* meterElement(short element, short parameter, short channel);
    CMeterObserverElement* slot(int index) const;
    // The user count of the key of (element, parameter) after one more (on) or one fewer.
    int changeUsage(bool on, short element, short parameter);
    int usage(quint32 key) const;
    // Sends the request of one key in use, while the stream runs and meters are in use.
    void requestKey(quint32 key);

    // The windows' meters in use over every key. addUser and removeUser return the new count.
    int addUser();
    int removeUser();
    int userCount() const;

public slots:
    // Requests every key in use (in key order) and starts the renewal.
    void postMeterRequest();
    void handlePeakHoldChanged(int);
    void handleMeterPointChanged(int);
    // Connected to the model's online state: a change resets every meter.
    void handleResetMeter(bool online);
    void changeMeterPoint();
    // The update cycle: every meter emits what changed, again after each cycle while meters
    // are in use.
    void updateMeter();
    void postMeterStopRequest();

signals:
    void peakHoldChanged(int value);
    void inpPointChanged(int value);
    void outPointChanged(int value);
    void cuePointChanged(int value);
    void meterReset();
    void meterUpdate();

private:
    bool running() const { return m_active && m_pauseCount == 0; }
    bool onGuiThread() const;
    // Posts call(this) to the GUI thread.
    void postToGui(void (*call)(QObject*));
    void createNotifiers();
    void startRenewal();
    void requestKeysInUse();
    CMeterObserverElement* createMeterElement(const MeterAddress::TMeter& meter);
    void sendRequest(quint32 key);
    static int notifierValue(CSimpleNotifier* notifier);

    IMemAPI* m_model;
    CSimpleNotifier* m_peakHold = nullptr;
    CSimpleNotifier* m_inpPoint = nullptr;
    CSimpleNotifier* m_outPoint = nullptr;
    CSimpleNotifier* m_cuePoint = nullptr; // no notifier follows the cue meter point
    qint32 m_pauseCount = 0;
    bool m_link = true;
    std::array<CMeterObserverElement*, MeterAddress::kSlotCount> m_slots {};
    QMap<quint32, int> m_keyUsage;
    int m_users = 0;
    bool m_active = true;
    QTimer* m_renewal = nullptr;
    QTimer* m_cycle = nullptr;
    bool m_updatePending = false;
};
