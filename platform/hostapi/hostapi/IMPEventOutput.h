// The host's MIDI event output: the second interface the host passes to Initialise.
#pragma once

#include "hostapi/MPEventRecord.h"
#include "win/unknwn.h"

// No interface id: the host hands this object over directly.
class IMPEventOutput : public IUnknown {
public:
    // 0 means sent; the records' data live in the caller's buffer only during the call.
    virtual HRESULT STDMETHODCALLTYPE sendEvents(MPEventRecord* records, unsigned count) = 0;

protected:
    ~IMPEventOutput() = default;
};
