// Byte streams and persistence: ISequentialStream, IStream, IPersist, IPersistStream.
#pragma once

#include "win/unknwn.h"

// {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
extern const IID IID_ISequentialStream;
// {0000000C-0000-0000-C000-000000000046}
extern const IID IID_IStream;
// {0000010C-0000-0000-C000-000000000046}
extern const IID IID_IPersist;
// {00000109-0000-0000-C000-000000000046}
extern const IID IID_IPersistStream;

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2 };
enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };

// What Stat reports: the stream's size; streams here have no name (pwcsName stays null).
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
};

class ISequentialStream : public IUnknown {
public:
    // S_OK when all cb bytes were read; S_FALSE when the stream ended first.
    virtual HRESULT STDMETHODCALLTYPE Read(void* data, ULONG cb, ULONG* read) = 0;
    // S_OK when all cb bytes were written; a STG_E_ code otherwise.
    virtual HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG cb, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
public:
    virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                           ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) = 0;

protected:
    ~IStream() = default;
};

class IPersist : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) = 0;

protected:
    ~IPersist() = default;
};

class IPersistStream : public IPersist {
public:
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IStream* stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) = 0;

protected:
    ~IPersistStream() = default;
};
