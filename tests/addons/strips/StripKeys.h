#pragma once

// Keyboard helpers the strip window tests share.
#include "CLabelDisplay.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zt4r::test {

// Types text into an editable read-out (opened by a double-click) and ends with key.
inline void typeInto(CLabelDisplay* display, const char* text, Qt::Key key)
{
    QTest::mouseDClick(display, Qt::LeftButton);
    QLineEdit* edit = display->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QLatin1String(text));
    QTest::keyClick(edit, key);
    processEventsFor(30);
}

} // namespace zt4r::test
