// The reference-counted object pattern that every COM-style object of the system shares: the
// object block (reference count, outer object, non-delegating query), IUnknown over it, the
// creation helper and the trace hook of its counting events.
#pragma once

#include "win/interlocked.h"
#include "win/unknwn.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstdarg>
#include <cstdio>
#include <new>

// Trace texts of counting events go to the category "zt4r.addon.trace", off by default
// (QT_LOGGING_RULES="zt4r.addon.trace.debug=true" shows them).
inline const QLoggingCategory& lcAddOnTrace()
{
    static const QLoggingCategory category("zt4r.addon.trace", QtInfoMsg);
    return category;
}

inline bool addOnTraceEnabled()
{
    return lcAddOnTrace().isDebugEnabled();
}

// The trace hook: a printf-style format and its arguments.
__attribute__((format(printf, 1, 2))) inline void addOnTrace(const char* format, ...)
{
    if (!addOnTraceEnabled())
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(lcAddOnTrace).noquote() << text;
}

// The block every object of the pattern carries, in this order: reference count, outer object,
// non-delegating query. The count is 1 when the constructor returns and changes only with
// interlocked operations. An outer object is itself an object of the pattern.
class TComObjectBlock {
public:
    typedef HRESULT (*NonDelegatingQueryInterfaceFn)(
        TComObjectBlock* object, REFIID iid, void** out);

    // The class's own answer, never the outer object's.
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) { return m_query(this, iid, out); }
    LONG useCount() const { return InterlockedExchangeAdd(&m_useCount, 0); }
    IUnknown* outerObject() const { return m_outer; }
    const char* className() const { return m_className; }

    // Allocates an object of the pattern and runs its initialisation hook; null when the
    // allocation fails.
    template <class Object, class... Args> static Object* create(Args&&... args)
    {
        Object* object = new (std::nothrow) Object(static_cast<Args&&>(args)...);
        if (object)
            static_cast<TComObjectBlock*>(object)->initInstance();
        return object;
    }

protected:
    TComObjectBlock(const char* className, IUnknown* outer, NonDelegatingQueryInterfaceFn query)
        : m_useCount(1)
        , m_outer(outer)
        , m_query(query)
        , m_className(className)
        , m_outerBlock(outer ? dynamic_cast<TComObjectBlock*>(outer) : nullptr)
    {
        if (addOnTraceEnabled())
            addOnTrace("%s::%s() Constructor called - useCount: 1", className, className);
    }
    virtual ~TComObjectBlock() = default;

    // Runs last at creation; its result is not looked at.
    virtual HRESULT initInstance() { return S_OK; }
    // Runs when the own count reaches zero; by default the object deletes itself.
    virtual void deleteSelf() = 0;

    HRESULT blockQueryInterface(REFIID iid, void** out)
    {
        if (m_outer)
            return m_outer->QueryInterface(iid, out);
        return NonDelegatingQueryInterface(iid, out);
    }

    ULONG blockAddRef()
    {
        if (m_outer)
            return m_outer->AddRef();
        const LONG count = InterlockedIncrement(&m_useCount);
        traceCount(":: AddRef() yields:%ld", count);
        return ULONG(count);
    }

    // While the outer object holds references, the outer object counts; once its count has
    // reached zero (it is releasing its parts), the object counts itself down.
    ULONG blockRelease()
    {
        if (m_outer && (!m_outerBlock || m_outerBlock->useCount() > 0))
            return m_outer->Release();
        const LONG count = InterlockedDecrement(&m_useCount);
        traceCount("::Release() yields:%ld", count);
        if (count == 0)
            deleteSelf();
        return ULONG(count);
    }

    // The answer of an object with one interface: IUnknown and own give the object itself,
    // counted through AddRef (so a part counts on its outer object).
    template <class Interface, class Object>
    static HRESULT answerOwnInterface(Object* object, REFIID iid, REFIID own, void** out)
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == own) {
            Interface* answer = object;
            answer->AddRef();
            *out = answer;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    void traceCount(const char* event, LONG count) const
    {
        if (!addOnTraceEnabled())
            return;
        const QByteArray format = QByteArray(m_className) + event;
        addOnTrace(format.constData(), long(count));
    }

    mutable volatile LONG m_useCount;
    IUnknown* const m_outer;
    const NonDelegatingQueryInterfaceFn m_query;
    const char* const m_className;
    TComObjectBlock* const m_outerBlock;
};

// IUnknown of an object of the pattern that implements Interface.
template <class Interface> class TComObject : public Interface, public TComObjectBlock {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return blockQueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return blockAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return blockRelease(); }

protected:
    TComObject(const char* className, IUnknown* outer, NonDelegatingQueryInterfaceFn query)
        : TComObjectBlock(className, outer, query)
    {
    }
    void deleteSelf() override { delete this; }
};

// An object of the pattern with one interface of its own: Self names itself in
// Self::kClassName and answers IUnknown and OwnId.
template <class Self, class Interface, const IID& OwnId>
class TComInterfaceObject : public TComObject<Interface> {
public:
    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out)
    {
        return TComObjectBlock::answerOwnInterface<Interface>(
            static_cast<Self*>(object), iid, OwnId, out);
    }

protected:
    explicit TComInterfaceObject(IUnknown* outer)
        : TComObject<Interface>(
            Self::kClassName, outer, &TComInterfaceObject::NonDelegatingQueryInterface)
    {
    }
};

// A counted interface pointer: assigning adds a reference to the new object and releases the
// previous one; the destructor releases.
template <class T> class TComPtr {
public:
    TComPtr() = default;
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    ~TComPtr() { reset(); }

    TComPtr& operator=(T* object)
    {
        if (object)
            object->AddRef();
        T* previous = m_object;
        m_object = object;
        if (previous)
            previous->Release();
        return *this;
    }
    void reset() { *this = nullptr; }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
