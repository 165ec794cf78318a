// Runs a call on the GUI thread for the console model's companion object, later, in posting
// order; the call is dropped when the companion is gone or detached by then.
#pragma once

#include <functional>

class PluvoIMemAPIQObject;

// Posts call; returns false (and drops it) when the application server has no dispatcher.
bool postToCompanion(
    PluvoIMemAPIQObject* companion, std::function<void(PluvoIMemAPIQObject&)> call);
