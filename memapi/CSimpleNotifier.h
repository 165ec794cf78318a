// Notifiers: QObjects that follow one console parameter as a plain integer, emit it to a
// window's slot and write the window's changes back; with a range, or over a run of channels.
#pragma once

#include "IMemAPI.h"
#include "TMemProxy.h"

#include <QObject>

// Follows one address of the model. A change in the model arrives on the GUI thread and is
// emitted without being written back; setValue() from the window writes to the model (and to
// the console) and emits.
class CSimpleNotifier : public QObject, public TMemProxy {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool alwaysUpdate READ alwaysUpdate WRITE setAlwaysUpdate)
public:
    // The value before any was set; the first setValue of another value counts as a change.
    static constexpr int kUnsetValue = int(0xDEADBEEF);

    explicit CSimpleNotifier(QObject* parent = nullptr, const char* name = nullptr);
    ~CSimpleNotifier() override;

    // Uses existing, or makes a notifier that is a child of receiver. With a receiver (or,
    // without one, the notifier's parent): stores refCon, connects valueChangedObj to member
    // when member's text names CSimpleNotifier, else valueChanged, sets the named address and,
    // for an index of 0 or more, lets the model connect the notifier for that index (a negative
    // index leaves it to the window's own connection of its widgets).
    static CSimpleNotifier* Create(IMemAPI& api, QObject* receiver, const QString& namedAddress,
        int index, const char* member, CSimpleNotifier* existing = nullptr, void* refCon = nullptr);
    // The same with a fixed address in place of a named one.
    static CSimpleNotifier* Create(IMemAPI& api, QObject* receiver,
        const IMemAPI::TSingleAddress* address, int index, const char* member,
        CSimpleNotifier* existing = nullptr, void* refCon = nullptr);

    // In active mode with a model and a complete address, re-reads the value; returns it.
    virtual int getValue();
    // Emits valueChanged(value), then valueChangedObj(value, this).
    virtual void triggerValueChanged();
    virtual int clipWithinRange(int value);
    // Outside active mode the notifier keeps a local value: it neither reads nor writes the
    // model.
    virtual bool inActiveMode();

    void connectMemAPI() override;

    bool alwaysUpdate() const { return m_alwaysUpdate; }
    void setRefCon(void* refCon) { m_refCon = refCon; }
    void* refCon() const { return m_refCon; }

signals:
    void valueChanged(int value);
    void valueChangedObj(int value, CSimpleNotifier* notifier);

public slots:
    // GUI thread only. A new value is stored, written to the model unless silenced, and
    // emitted; the stored value again is emitted only with always-update set.
    virtual void setValue(int value);
    // A user's choice: as setValue, and first one undo step of the model when it changes the
    // value (and the notifier's undo is enabled).
    void setValueAsUndoStep(int value);
    // A one-shot trigger pressed: value is written even when the notifier or the model reads
    // it already, and emitted.
    void press(int value);
    void setAlwaysUpdate(bool always) { m_alwaysUpdate = always; }
    // The memory proxy's own, offered as slots.
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }
    // Refresh (0), reset (1), paste (2), copy (3) or alternative reset (4). Off the GUI thread
    // it only posts a refresh to the GUI thread.
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    // The stored value, as the operations of derived classes see it.
    int storedValue() const { return m_value; }
    bool addressReady() const { return m_memAPI && memAPIReady(); }

private:
    // True when the model reports a changed shown or enabled state of the address.
    bool visibilityChanged();

    bool m_shown = true;
    bool m_enabled = true;
    int m_value = kUnsetValue;
    void* m_refCon = nullptr;
    bool m_alwaysUpdate = false;
};

// A notifier with an inclusive range that its values are clipped to, stepping, and an active
// mode that can be switched off to keep a local value.
class CValueRangeProxy : public CSimpleNotifier {
    Q_OBJECT
public:
    explicit CValueRangeProxy(QObject* parent = nullptr, const char* name = nullptr);

    int clipWithinRange(int value) override;
    bool inActiveMode() override { return m_activeMode; }
    // The base's registration; without a range of its own the notifier takes the parameter's
    // range from the model (channel 0).
    void connectMemAPI() override;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

public slots:
    void setLoop(bool loop) { m_loop = loop; }
    // Values first to end - 1.
    void setRange(int first, int end);
    void decValue();
    void incValue();
    void disableActiveMode() { m_activeMode = false; }
    void enableActiveMode() { m_activeMode = true; }

private:
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_activeMode = true;
    bool m_rangeSet = false;
    bool m_loop = false;
};

// A notifier alerted by any channel of a run that starts at its own channel; it shows its own
// (first) channel's value.
class CSimpleNotifierRange : public CSimpleNotifier {
    Q_OBJECT
public:
    explicit CSimpleNotifierRange(
        QObject* parent = nullptr, const char* name = nullptr, int channelCount = 1);
    ~CSimpleNotifierRange() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    int channelCount() const { return m_channelCount; }

public slots:
    // A connected notifier moves its registrations to the new run.
    void setChannelCount(int count);

private:
    // Registers (true) or unregisters the keys of every channel of the run, silenced.
    void changeRegistrations(bool add);

    int m_channelCount;
};
