// Carriers of host calls onto the GUI thread: TSimpleMarshaller and its five parameter records.
#pragma once

#include "qtoptserver/TMarshallEvent.h"
#include "win/objidl.h"
#include "win/ocidl.h"

#include <QObject>

#include <atomic>

// One carried call. With the reference flag set the carrier holds a reference on its target
// from construction to destruction, so the target outlives the pending call. The done counter
// becomes non-zero when the GUI side has made the call and goes up once more at destruction.
class TSimpleMarshaller : public QObject {
    Q_OBJECT
public:
    // A waited call gives up after this long.
    static constexpr int kWaitLimitMs = 60000;
    static constexpr int kWaitPollMs = 10;

    TSimpleMarshaller(IUnknown* target, bool holdReference);
    ~TSimpleMarshaller() override;

    // The poster's side after posting. Detached: schedules the carrier's deletion and returns.
    // Otherwise polls every 10 ms, handling no events, until the call is done or limitMs has
    // passed, then schedules the deletion; a call still pending then no longer touches its
    // target when it comes.
    void waitDone(bool detach, int limitMs = kWaitLimitMs);

    HRESULT result() const { return m_result.load(std::memory_order_acquire); }
    int doneCount() const { return m_done.load(std::memory_order_acquire); }
    IUnknown* target() const { return m_target; }

protected:
    // Posts callback with this carrier to the GUI thread's dispatcher.
    void postCall(TMarshallEvent::Callback0 callback);
    // The GUI side: true when the call may still be made (its poster has not given up).
    bool beginCall();
    // The GUI side: stores the call's result and counts it done.
    void endCall(HRESULT result);

    // Post and return: a new Record made of args is posted with its callback Record::call;
    // the carrier is deleted after the call.
    template <class Record, class... Args> static void postDetached(Args... args)
    {
        auto* record = new Record(args...);
        record->postCall(&Record::call);
        record->waitDone(true);
    }
    // The GUI side of a record: when object is a Record whose poster still waits for it and
    // whose target offers Target, call(record, target) is made and its result kept.
    template <class Record, class Target, class Call>
    static void runCall(QObject* object, Call call)
    {
        auto* record = dynamic_cast<Record*>(object);
        if (!record || !record->beginCall())
            return;
        auto* target = dynamic_cast<Target*>(record->target());
        record->endCall(target ? call(*record, *target) : E_NOINTERFACE);
    }

private:
    enum State : int { Pending, Running, Finished, Abandoned };

    std::atomic<HRESULT> m_result { 0 };
    IUnknown* m_target;
    bool m_holdsReference;
    std::atomic<int> m_done { 0 };
    std::atomic<int> m_state { Pending };
};

// IPropertyPage::Activate from a host thread.
class IPropertyPage_Activate_params : public TSimpleMarshaller {
public:
    IPropertyPage_Activate_params(IUnknown* page, HWND parent, const RECT& rect);
    static void post(IUnknown* page, HWND parent, const RECT& rect);
    static void call(QObject* object);

private:
    HWND m_parent;
    RECT m_rect;
};

// IPropertyPage::Show from a host thread.
class IPropertyPage_Show_params : public TSimpleMarshaller {
public:
    IPropertyPage_Show_params(IUnknown* page, UINT command);
    static void post(IUnknown* page, UINT command);
    static void call(QObject* object);

private:
    UINT m_command;
};

// IPropertyPage::Move from a host thread.
class IPropertyPage_Move_params : public TSimpleMarshaller {
public:
    IPropertyPage_Move_params(IUnknown* page, const RECT& rect);
    static void post(IUnknown* page, const RECT& rect);
    static void call(QObject* object);

private:
    RECT m_rect;
};

// The page removal from a host thread; waited for, without a reference on the page (the
// removal also runs from the page's final release).
class IPropertyPage_removeUI_params : public TSimpleMarshaller {
public:
    explicit IPropertyPage_removeUI_params(IUnknown* page);
    static void postAndWait(IUnknown* page, int limitMs = kWaitLimitMs);
    static void call(QObject* object);

private:
};

// IPersistStream::Load from a host thread before the console model exists; the carrier holds
// a reference on the stream until the GUI side has loaded from it.
class IPersistStream_Load_params : public TSimpleMarshaller {
public:
    IPersistStream_Load_params(IUnknown* persist, IStream* stream);
    ~IPersistStream_Load_params() override;
    static void post(IUnknown* persist, IStream* stream);
    static void call(QObject* object);

private:
    IStream* m_stream;
};
