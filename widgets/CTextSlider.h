// A value shown as text that slides: a horizontal drag, the wheel or the keys change it, and
// an editable slider takes a typed number.
#pragma once

#include "CValueControl.h"

#include <QLineEdit>
#include <QPointer>

// The text is the value table's text (table use on), else the value divided by the range
// divisor in the format, followed by the value label; at the maximum, a match label stands in
// for it. Divisors -1 and 0 mean the parameter's own steps. Disabled, it still follows its
// parameter but takes no input.
class CTextSlider : public CValueControl {
    Q_OBJECT
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool useTableId READ useTableId WRITE setUseTableId)
    Q_PROPERTY(int rangeDivisor READ rangeDivisor WRITE setRangeDivisor)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(QString valueLabel READ valueLabel WRITE setValueLabel)
    Q_PROPERTY(QString matchLabel READ matchLabel WRITE setMatchLabel)
    Q_PROPERTY(int maximumValue READ valueCeiling WRITE setMaximumValue)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
public:
    explicit CTextSlider(QWidget* parent = nullptr, const char* name = nullptr);
    ~CTextSlider() override;

    bool useTableId() const { return m_useTable; }
    void setUseTableId(bool use);
    int rangeDivisor() const { return m_divisor; }
    void setRangeDivisor(int divisor);
    QString format() const { return m_format; }
    void setFormat(const QString& format);
    QString valueLabel() const { return m_valueLabel; }
    void setValueLabel(const QString& label);
    QString matchLabel() const { return m_matchLabel; }
    void setMatchLabel(const QString& label);
    // The largest value the slider sets (below the parameter's own); -1 for the parameter's.
    int valueCeiling() const { return m_maximumValue; }
    void setMaximumValue(int maximum);
    int pageStep() const { return m_pageStep; }
    void setPageStep(int step);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    int subImages() const override { return 1; }
    void setSubImages(int) override { }
    QString currentText() const override;
    QSize sizeHint() const override { return { 42, 9 }; }

    // Opens the typed entry (as a double click does on an editable slider).
    void beginEdit();
    QLineEdit* editor() const { return m_editor; }

public slots:
    // Re-reads the value and redraws its text (a text that depends on another parameter).
    void forceUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showValue(int value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int divisor() const { return m_divisor > 0 ? m_divisor : 1; }
    // The value a table is read at: a signed parameter's table starts at its minimum.
    int tableIndex(int value) const;
    void applyMaximum();
    void finishEdit(bool accept);

    bool m_useTable = false;
    int m_divisor = -1;
    QString m_format;
    QString m_valueLabel;
    QString m_matchLabel;
    int m_maximumValue = -1;
    int m_pageStep = 0;
    bool m_editable = false;
    bool m_dragging = false;
    int m_dragStartX = 0;
    int m_dragStartValue = 0;
    QPointer<QLineEdit> m_editor;
};
