// A transparent text label over another control (a channel's label and name on its icon).
#pragma once

#include <QLabel>

class CTransLabel : public QLabel {
    Q_OBJECT
public:
    explicit CTransLabel(QWidget* parent = nullptr, const char* name = nullptr);

    QSize sizeHint() const override;

public slots:
    void hideLabel() { hide(); }
    void showLabel() { show(); }
    void setText(const QString& text) { QLabel::setText(text); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
