// The memory-proxy part that every bound control of the library shares: it joins a QWidget
// class to TMemProxy, follows the parameter the model bound it to, and writes the user's
// changes back once each.
#pragma once

#include "IMemAPI.h"
#include "TMemProxy.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CPartProxy;
class QWidget;

// A concrete control derives from a QWidget class and from this class, declares process() as
// a slot that calls handleProcess(), and calls releaseRegistration() in its destructor.
class CMemProxyWidget : public TMemProxy {
public:
    explicit CMemProxyWidget(QWidget* widget);
    ~CMemProxyWidget() override;

    // Registers the proxy's address and every further address the control draws.
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    bool disableAutoHide() override { return m_disableAutoHide; }
    void setDisableAutoHide(bool disable) { m_disableAutoHide = disable; }

    // A control that shows several parameters under one widget answers a mouse event with the
    // part under the mouse (see partAt()), so that the model's undo record holds that part's
    // parameter; null where the mouse is on no part. Others answer with themselves.
    TMemProxy* realMemoryProxy(QMouseEvent* event) override;

    // True while the control is bound to a complete address of a model.
    bool isBound() const { return m_connected && m_memAPI && memAPIReady(); }
    int currentValue() const { return m_value; }
    int minimumValue() const { return m_minimum; }
    int maximumValue() const { return m_maximum; }

protected:
    // Runs the memory proxy's operations: a refresh re-reads and shows the value without
    // writing it back; reset, alternative reset and paste write through; copy writes the
    // records of every parameter shown. Off the GUI thread only a refresh is posted.
    void handleProcess(const quint8* rawData, int operation, quint32 extra);

    // Shows a value read from the model (or set locally). GUI thread.
    virtual void showValue(int value) = 0;
    // For a control that shows several parameters under one widget: the address of the part
    // at a point of the widget, an unset one (element -1) where the point holds no part.
    // Nothing for a control that is one parameter throughout.
    virtual std::optional<IMemAPI::TSingleBaseAddress> partAt(const QPoint&) const
    {
        return std::nullopt;
    }
    // Further addresses the control draws (their changes also refresh it).
    virtual QList<IMemAPI::TSingleBaseAddress> extraAddresses() const { return {}; }
    // Re-reads what the control draws besides its own value.
    virtual void refreshExtra() { }
    // A meter takes level data in place of a value.
    virtual void takeData(const quint8*) { }

    // The user's change: clamped to the range, stored, shown and, when bound and not silenced,
    // written once for the console (all change marks, transmit on). True when written.
    bool changeValue(int value);
    // Writes one value of an address of this control (not silenced, bound); true when written.
    bool writeAddress(short element, short parameter, short channel, int value);
    int clampToRange(int value) const;
    // The text of a value: the model's text of the kind (a table counted from the minimum), else
    // the number.
    QString valueText(int kind, int value) const;
    // A typed number as a value of the curve (the model's conversion); nothing for a number
    // that is not finite.
    std::optional<int> valueFromNumber(int curve, double number) const;
    // Reads value and range from the model; false when not bound.
    bool readModel();

    QWidget* m_widget;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 127;
    bool m_disableAutoHide = false;

private:
    QList<quint32> m_extraKeys;
    std::unique_ptr<CPartProxy> m_part; // the last part realMemoryProxy() answered with
};
