// GUI-thread test, waiting and cancellation codes shared by every library.
#pragma once

#include "win/wintypes.h"

namespace NS_Utilities {

// True when the calling thread is the application's GUI thread (false without an application).
bool mainThreadRunning();

// The calling thread sleeps ms milliseconds without processing events.
void milisecondDelay(LONG ms);

// True for the two codes of an operation the user cancelled: 1223 and E_ABORT. Callers show
// no failure message for them.
bool aborted(LONG code);

} // namespace NS_Utilities
