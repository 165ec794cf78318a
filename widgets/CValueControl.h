// What the dial and the fader share: a value with a range, its text for a value display, a
// typed number taken back, and the keys, wheel and re-emission calls of a value control.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QColor>
#include <QWidget>

class CValueControl : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
public:
    explicit CValueControl(QWidget* parent = nullptr, const char* name = nullptr);
    ~CValueControl() override;

    // The value table (text kind and, where it has one, the curve of typed numbers).
    void setTableId(int id);
    int tableId() const { return m_tableId; }
    // The range of an unbound control; a bound one takes its parameter's range.
    void setRange(int minimum, int maximum);
    int value() const { return m_value; }
    // The value's text as the control emits it.
    virtual QString currentText() const;
    // Emits the shown value's text now; with reread, after reading the value again.
    void emitValueChanges(bool reread);
    // Emits the text now; with emitValue, also valueChanged.
    void triggerEmitValueChanged(bool emitValue);
    void setFocusColor(const QColor& color);
    QColor focusColor() const { return m_focusColor; }

    virtual int subImages() const = 0;
    virtual void setSubImages(int count) = 0;

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

signals:
    void textualValueChange(const QString& text);
    void valueChanged(int value);

public slots:
    // A number typed into a value display: converted with the table's curve, clamped and
    // written as one undo step; a number that is not finite changes nothing.
    void acceptNum(double number);
    // A raw value set as a user's turn would: clamped, written and reported.
    void setValue(int value) { userChange(value); }
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showValue(int value) override;
    // A user's step or setting: the value changes, is written and reported.
    void userChange(int value);
    // A value the user typed: as userChange, and one undo step of the model when it changes
    // the value.
    void typedChange(int value);
    // +1 when a turn up (a key up or right, the wheel up) raises the value, -1 when it lowers it.
    virtual int turnDirection() const { return 1; }
    // The fraction of the range the value stands at, 0 to 1.
    double fraction() const;
    void drawFocus(QPainter& painter);

    int m_tableId = 0;
    QColor m_focusColor { 230, 200, 60 };
};
