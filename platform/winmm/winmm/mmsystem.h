// The MIDI part of the Windows multimedia API: device counts and names, opening and closing,
// buffer headers, short and long messages, the input callback.
#pragma once

#include "win/wintypes.h"

typedef struct ZT4R_HMIDIIN__* HMIDIIN;
typedef struct ZT4R_HMIDIOUT__* HMIDIOUT;
typedef UINT MMRESULT;

// Results.
#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_ALLOCATED 4u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u
#define MIDIERR_UNPREPARED 64u
#define MIDIERR_STILLPLAYING 65u
#define MIDIERR_NODEVICE 68u

// Open flags: how an input reports what it receives.
#define CALLBACK_NULL 0x00000000u
#define CALLBACK_FUNCTION 0x00030000u

// Messages to the input callback.
#define MIM_DATA 0x3C3u // parameter 1: a short message, status byte lowest
#define MIM_LONGDATA 0x3C4u // parameter 1: the MIDIHDR given back

// MIDIHDR flag bits.
#define MHDR_DONE 0x00000001u // the device has finished with the buffer
#define MHDR_PREPARED 0x00000002u
#define MHDR_INQUEUE 0x00000004u // queued for input, or being sent

#define MAXPNAMELEN 32

// A buffer for a long message: a System Exclusive message coming in, any bytes going out.
struct MIDIHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};
typedef MIDIHDR* LPMIDIHDR;

struct MIDIINCAPSW {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    OLECHAR szPname[MAXPNAMELEN]; // the device name, 0-terminated
    DWORD dwSupport;
};

struct MIDIOUTCAPSW {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    OLECHAR szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};

// The input callback: (handle, MIM_* message, the open's instance, parameter 1, parameter 2 =
// milliseconds since midiInStart). Runs on a thread of the device; it must not call back
// into the midiIn functions.
typedef void (*MIDIINPROC)(
    HMIDIIN input, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

UINT midiInGetNumDevs();
UINT midiOutGetNumDevs();
MMRESULT midiInGetDevCapsW(UINT_PTR device, MIDIINCAPSW* caps, UINT capsSize);
MMRESULT midiOutGetDevCapsW(UINT_PTR device, MIDIOUTCAPSW* caps, UINT capsSize);

MMRESULT midiInOpen(
    HMIDIIN* input, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiInPrepareHeader(HMIDIIN input, MIDIHDR* header, UINT headerSize);
MMRESULT midiInUnprepareHeader(HMIDIIN input, MIDIHDR* header, UINT headerSize);
// Queues a prepared buffer; System Exclusive bytes fill the queued buffers in order, and each
// is given back through MIM_LONGDATA when full or at the message's end.
MMRESULT midiInAddBuffer(HMIDIIN input, MIDIHDR* header, UINT headerSize);
MMRESULT midiInStart(HMIDIIN input);
MMRESULT midiInStop(HMIDIIN input);
// Stops and gives every queued buffer back, marked done.
MMRESULT midiInReset(HMIDIIN input);
MMRESULT midiInClose(HMIDIIN input);

MMRESULT midiOutOpen(
    HMIDIOUT* output, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Sends one message of up to 3 bytes packed status byte lowest.
MMRESULT midiOutShortMsg(HMIDIOUT output, DWORD message);
MMRESULT midiOutPrepareHeader(HMIDIOUT output, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT output, MIDIHDR* header, UINT headerSize);
// Sends the buffer's dwBufferLength bytes whole; the header is marked done when they left.
MMRESULT midiOutLongMsg(HMIDIOUT output, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutReset(HMIDIOUT output);
MMRESULT midiOutClose(HMIDIOUT output);
