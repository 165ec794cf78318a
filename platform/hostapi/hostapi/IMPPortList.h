// The host's MIDI port list service, asked from the host object.
#pragma once

#include "win/unknwn.h"

struct MPPortList; // the port list record of the transport library (MPPortList.h)

// {0958ECA9-6709-4267-9696-33D56FEC4F6A}
inline constexpr IID IID_IMPPortList
    = { 0x0958ECA9, 0x6709, 0x4267, { 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A } };

class IMPPortList : public IUnknown {
public:
    // Fills the list of one direction with task-allocated memory that the caller frees.
    virtual HRESULT STDMETHODCALLTYPE listPorts(BOOL output, MPPortList* out) = 0;

protected:
    ~IMPPortList() = default;
};
