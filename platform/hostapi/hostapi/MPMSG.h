// A notification from the host: a record that begins with the GUID naming it.
#pragma once

#include "win/guid.h"

struct tagMPMSG {
    GUID id; // names the notification
};
typedef tagMPMSG MPMSG;

// {9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A}: the host's set of MIDI ports changed.
inline constexpr GUID GUID_MPPortsChanged
    = { 0x9DD48DE6, 0x9F3F, 0x4E80, { 0xBC, 0xB5, 0x44, 0x82, 0xA5, 0xB5, 0x24, 0x0A } };
