// The host's queue of pending MIDI events, handed to the component's event filter.
#pragma once

#include "hostapi/MPEventRecord.h"
#include "win/unknwn.h"

// No interface id: the queue is only ever passed to IMPEventFilter::ProcessEvents.
class IMPEventQueue : public IUnknown {
public:
    // Both answer 0 while they deliver: count 1 with record filled, or 0 for none; position
    // starts null and is null after the last record.
    virtual HRESULT STDMETHODCALLTYPE firstEvent(unsigned* count, MPEventRecord* record,
        void** position, unsigned kindMask = kMPEventKindMask)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE nextEvent(unsigned* count, MPEventRecord* record,
        void** position, unsigned kindMask = kMPEventKindMask)
        = 0;

protected:
    ~IMPEventQueue() = default;
};
