// The fixture of the widget tests: a window over the model double, and mouse and key helpers.
#pragma once

#include "TestSupport.h"
#include "WidgetModelDouble.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class WidgetTest : public ::testing::Test {
protected:
    WidgetTest()
        : window(std::make_unique<QWidget>())
    {
        window->resize(400, 300);
    }
    ~WidgetTest() override
    {
        window.reset(); // the controls go before the model they are registered with
    }

    // Binds every control of the window for a window index, as a window's re-shaping does.
    void connect(int index) { model.MAPI_connectWidgets(window.get(), index); }
    void showWindow()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    WidgetModelDouble model;
    std::unique_ptr<QWidget> window;
};

inline void clickAt(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, pos);
}

inline void dragVertically(QWidget* widget, QPoint from, int dy)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + QPoint(0, dy / 2));
    QTest::mouseMove(widget, from + QPoint(0, dy));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + QPoint(0, dy));
}

// Sends a key press and returns whether the widget accepted it.
bool keyAccepted(QWidget* widget, int key);
// Sends a wheel step (+1 up, -1 down) and returns whether the widget accepted it.
bool wheelAccepted(QWidget* widget, int steps, QPoint at = QPoint(5, 5));
// A strip of n states, each w x h, every state a different colour.
QPixmap makeStrip(int w, int h, int n, int categories = 1);
