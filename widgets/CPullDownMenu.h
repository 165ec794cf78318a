// A stepping menu: one of its items shown as a sub-image (or text), moved by the wheel, clicks
// or the step slots.
#pragma once

#include "CImageStrip.h"

#include <QStringList>
#include <QWidget>

// valueChanged reports each move the user or incMenu/decMenu makes; indexChanged moves the
// menu without reporting, so a control that follows the menu and reports back cannot loop.
class CPullDownMenu : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(QString itemList READ itemList WRITE setItemList)
public:
    explicit CPullDownMenu(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPullDownMenu() override;

    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const { return m_strip.subImages(); }
    void setSubImages(int count);
    // ";"-separated items.
    QString itemList() const { return m_items.join(';'); }
    void setItemList(const QString& items);
    int count() const;
    int currentIndex() const { return m_index; }
    QString currentText() const { return m_items.value(m_index); }
    QSize sizeHint() const override;

public slots:
    void incMenu();
    void decMenu();
    // Moves to an index without reporting it.
    void indexChanged(int index);

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void userMove(int index);

    CImageStrip m_strip;
    QStringList m_items;
    int m_index = 0;
};
