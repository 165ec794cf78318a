// The fixture of a strip window's tests: the window of kind 1 as its plug-in makes it, over
// the linked console model.
#pragma once

#include "LinkedWindowTest.h"
#include "TestSupport.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace zt4r::test {

template <class AddOn, class Window> class StripWindowTest : public LinkedWindowTest {
protected:
    StripWindowTest()
        : m_addOn(TComObjectBlock::create<AddOn>(nullptr))
    {
    }
    ~StripWindowTest() override
    {
        delete m_window.data();
        m_addOn->Release();
    }

    Window& open()
    {
        m_window = static_cast<Window*>(m_addOn->createWindow(1, nullptr));
        return *m_window;
    }
    // Opens the window when none is open and binds it.
    Window& bind()
    {
        if (!m_window)
            open();
        m_window->setMemAPI(api());
        settle();
        processEventsFor(20);
        m_console.clearReceived();
        return *m_window;
    }
    void showWindow()
    {
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    }

    AddOn* m_addOn;
    QPointer<Window> m_window;
};

} // namespace zt4r::test
