// The screenshots of the effect editor and its reverb windows: saved as
// build/screenshots/effect_<state>_<scale>.png after checking their size and that they are not
// blank. For GUI tests that define ZT4R_SCREENSHOT_DIR.
#pragma once

#include "Screenshots.h"

#include <QWidget>

namespace zt4r::test {

inline void shootEffect(QWidget& widget, const QString& state, QSize size)
{
    shootChecked(
        widget, QStringLiteral(ZT4R_SCREENSHOT_DIR), QStringLiteral("effect"), state, size);
}

} // namespace zt4r::test
