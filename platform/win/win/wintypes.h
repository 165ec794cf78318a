// Windows base types, result codes and calling-convention macros in their Linux form.
#pragma once

#include <cstdint>

// The system's interfaces are 32-bit: results, error out-parameters and values called
// "long" are 32 bits wide whatever the platform's own long is.
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t HRESULT;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef unsigned short OLECHAR;   // UTF-16 code unit, never wchar_t (32 bits here)
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef void* LPVOID;
typedef int16_t SHORT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

// 64-bit numbers of stream positions and sizes.
struct LARGE_INTEGER {
    int64_t QuadPart;
};
struct ULARGE_INTEGER {
    uint64_t QuadPart;
};

// Opaque handles.
typedef struct ZT4R_HWND__* HWND;
typedef struct ZT4R_HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef void* HANDLE;

// Window geometry and messages, as the page and window calls pass them.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Show commands: hide, show normally, show.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define STDMETHODCALLTYPE
#define CALLBACK
#define WINAPI
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT STDMETHODCALLTYPE

constexpr HRESULT hresultFromBits(uint32_t bits) { return static_cast<HRESULT>(bits); }

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL hresultFromBits(0x80004001u)
#define E_NOINTERFACE hresultFromBits(0x80004002u)
#define E_POINTER hresultFromBits(0x80004003u)
#define E_ABORT hresultFromBits(0x80004004u)
#define E_FAIL hresultFromBits(0x80004005u)
#define E_UNEXPECTED hresultFromBits(0x8000FFFFu)
#define E_INVALIDARG hresultFromBits(0x80070057u)
#define E_OUTOFMEMORY hresultFromBits(0x8007000Eu)
#define CLASS_E_NOAGGREGATION hresultFromBits(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE hresultFromBits(0x80040111u)
#define REGDB_E_CLASSNOTREG hresultFromBits(0x80040154u)
#define SELFREG_E_CLASS hresultFromBits(0x80040201u)
#define CO_E_DLLNOTFOUND hresultFromBits(0x800401F8u)
#define CO_E_ERRORINDLL hresultFromBits(0x800401F9u)
#define STG_E_INVALIDFUNCTION hresultFromBits(0x80030001u)
#define STG_E_ACCESSDENIED hresultFromBits(0x80030005u)
#define STG_E_INVALIDPOINTER hresultFromBits(0x80030009u)
#define STG_E_WRITEFAULT hresultFromBits(0x8003001Du)
#define STG_E_READFAULT hresultFromBits(0x8003001Eu)

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Win32 error codes the system passes around as plain numbers.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L
#define ERROR_CANCELLED 1223L
#define ERROR_TIMEOUT 1460L
