// A label with a hot spot: a double click on it reports the keys held at that moment.
#pragma once

#include <QLabel>

class CHotspotLabel : public QLabel {
    Q_OBJECT
public:
    explicit CHotspotLabel(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHotspotLabel() override;

    // The keyboard modifiers of the last double click.
    Qt::KeyboardModifiers lastModifiers() const { return m_modifiers; }

signals:
    void hotspotDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::KeyboardModifiers m_modifiers;
};
