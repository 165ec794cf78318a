/*
 * Makes the MIX window through its plug-in, unbound and hidden; a test calls bind() to connect it
 * to the model and showWindow() before it sends mouse or key input.
 */
#include "MixWindowTest.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace zt4r::test {

MixWindowTest::MixWindowTest()
{
    m_addOn = TComObjectBlock::create<MixerAddOn>(nullptr);
    m_window = static_cast<MixerIEditorExtensions*>(
        m_addOn->createWindow(MixerAddOn::kMixView, nullptr));
    m_console.clearReceived();
}

MixWindowTest::~MixWindowTest()
{
    // The window goes before its plug-in is released. The guarded pointer is null if a test has
    // deleted the window already.
    delete m_window.data();
    m_addOn->Release();
}

void MixWindowTest::bind()
{
    m_window->setMemAPI(api());
    settle();
    processEventsFor(20);
}

void MixWindowTest::showWindow()
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
}

} // namespace zt4r::test
