// The host's progress interface for a total recall; the synchronisation dialog implements it too.
#pragma once

#include "win/wintypes.h"

// Two operations and no IUnknown; the caller ignores both results.
class IMPClientProgressHandler {
public:
    // done of total steps; text is zero-terminated UTF-16. owner is the running task's owner,
    // passed back unchanged.
    virtual LONG progress(void* owner, int done, int total, const OLECHAR* text) = 0;
    // context is null; code is the run's failure code, or 1223 when the caller's progress
    // dialog was closed before the end.
    virtual LONG status(const void* context, LONG code) = 0;

protected:
    ~IMPClientProgressHandler() = default;
};
