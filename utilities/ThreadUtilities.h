// GUI-thread test, waiting and cancellation codes shared by every library.
#pragma once

#include "win/wintypes.h"

class QThread;

namespace NS_Utilities {

// How long a thread of the project may take to end once its stop flag is raised.
inline constexpr unsigned long kThreadStopBoundMs = 5000;

// True when the calling thread is the application's GUI thread (false without an application).
bool mainThreadRunning();

// The calling thread sleeps ms milliseconds without processing events.
void milisecondDelay(LONG ms);

// Waits for a thread whose stop flag has been raised. Every thread of the project tests its flag
// and waits for nothing unbounded, so it ends within the bound; should one not, it is named in
// a warning after each further bound and still waited for. A thread is never killed: one
// stopped at a random point may leave a lock taken and its data half written. The caller
// holds no lock the thread may need and is not the thread itself. True when it ended within
// the first bound.
bool joinThread(QThread& thread, const char* name, unsigned long boundMs = kThreadStopBoundMs);

// True for the two codes of an operation the user cancelled: 1223 and E_ABORT. Callers show
// no failure message for them.
bool aborted(LONG code);

} // namespace NS_Utilities
