// The question a pop-up asks before it applies the user's choice.
#pragma once

#include "win/unknwn.h"

namespace NS_Utilities {

class IConfirmUserAction {
public:
    virtual ~IConfirmUserAction() = default;
    // current and chosen are raw values. 0 lets the choice go on; E_FAIL keeps the current
    // value. The first argument is 0 from the library's pop-ups.
    virtual LONG confirm(int argument, int current, int chosen) = 0;
};

} // namespace NS_Utilities
