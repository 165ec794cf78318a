// A sliding panel: its closed picture, and the panel sliding in or out over the place of the
// panel it stands for.
#pragma once

#include "CImageStrip.h"

#include <QTimer>
#include <QWidget>

// The status is 0 while closed. startAnimation opens a closed panel and closes an open one
// (a panel already moving turns back); showMenu(true) is emitted once the panel is open, so
// the window shows its real panel then, and showMenu(false) as it starts to close.
class CAnimMenu : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString closeImage READ closeImageName WRITE setCloseImage)
    Q_PROPERTY(QString moveImage READ moveImageName WRITE setMoveImage)
public:
    enum AnimWindowStatus { Closed = 0, Opening = 1, Open = 2, Closing = 3 };
    Q_ENUM(AnimWindowStatus)
    static constexpr int kSteps = 8;
    static constexpr int kStepMs = 15;

    explicit CAnimMenu(QWidget* parent = nullptr, const char* name = nullptr);
    ~CAnimMenu() override;

    void setCloseImage(const QString& name);
    void setCloseImage(const QPixmap& pixmap);
    QString closeImageName() const { return m_close.name(); }
    void setMoveImage(const QString& name);
    void setMoveImage(const QPixmap& pixmap);
    QString moveImageName() const { return m_move.name(); }
    AnimWindowStatus status() const { return m_status; }
    // How far the panel is open, 0 to kSteps.
    int progress() const { return m_progress; }

public slots:
    // At once, without the animation.
    void setOpen(bool open);
    void startAnimation();

signals:
    void stateChanged(AnimWindowStatus status);
    void showMenu(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    void setStatus(AnimWindowStatus status);

    CImageStrip m_close;
    CImageStrip m_move;
    AnimWindowStatus m_status = Closed;
    int m_progress = 0;
    QTimer m_timer;
};
