// Carrying host calls onto the GUI thread: a detached call returns at once and runs on the GUI
// thread with its target kept alive; a waited call returns when done or after its limit; a
// wrapper keeps its object until its work has run.
#include "ObjectWrapper.h"
#include "TSimpleMarshaller.h"

#include "TestSupport.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Deferred deletions posted from another thread run in an event loop's turn; outside one the
// tests deliver them, after every event posted before them.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitFor(const std::function<bool()>& pred)
{
    return zt4r::test::waitUntil([&] {
        flushDeferredDeletes();
        return pred();
    });
}

// Counts references and records which thread made each call; "destroyed" at count zero.
class PageDouble : public IPropertyPage {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        const ULONG left = --count;
        if (left == 0)
            destroyedOnGui = QThread::currentThread() == qApp->thread() ? 1 : -1;
        return left;
    }
    HRESULT SetPageSite(IPropertyPageSite*) override { return S_OK; }
    HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override
    {
        record();
        activatedParent = parent;
        activatedRect = *rect;
        activatedModal = modal;
        return S_OK;
    }
    HRESULT Deactivate() override { return S_OK; }
    HRESULT GetPageInfo(PROPPAGEINFO*) override { return E_NOTIMPL; }
    HRESULT SetObjects(ULONG, IUnknown**) override { return S_OK; }
    HRESULT Show(UINT command) override
    {
        record();
        shown = int(command);
        return command == 0 || command == 1 || command == 5 ? S_OK : E_INVALIDARG;
    }
    HRESULT Move(const RECT* rect) override
    {
        record();
        moved = *rect;
        // The carrier's reference still keeps the page while the call runs.
        countDuringMove = count;
        return S_OK;
    }
    HRESULT IsPageDirty() override { return S_OK; }
    HRESULT Apply() override { return S_OK; }
    HRESULT Help(LPCOLESTR) override { return S_OK; }
    HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    void record()
    {
        ++calls;
        onGui = QThread::currentThread() == qApp->thread();
    }

    std::atomic<ULONG> count { 1 };
    std::atomic<int> calls { 0 };
    std::atomic<int> destroyedOnGui { 0 };
    bool onGui = false;
    int shown = -1;
    HWND activatedParent = nullptr;
    RECT activatedRect {};
    BOOL activatedModal = TRUE;
    RECT moved {};
    ULONG countDuringMove = 0;
};

class Marshalling : public ::testing::Test {
protected:
    void SetUp() override { m_server = CAppServer::Instance(); }
    void TearDown() override { m_server->release(); }

    // Runs work on a host thread and waits for it without handling GUI events.
    static void onHostThread(const std::function<void()>& work)
    {
        std::thread host(work);
        host.join();
    }

    CAppServer* m_server = nullptr;
};

TEST_F(Marshalling, ShowReturnsAtOnceAndRunsOnTheGuiThread)
{
    PageDouble page;
    onHostThread([&] { IPropertyPage_Show_params::post(&page, 2); });
    EXPECT_EQ(page.calls, 0) << "nothing runs before the GUI thread handles its events";
    EXPECT_EQ(page.count, 2u) << "the carrier holds the page";
    ASSERT_TRUE(waitFor([&] { return page.calls == 1 && page.count == 1; }));
    EXPECT_TRUE(page.onGui);
    EXPECT_EQ(page.shown, 2); // rejected on the GUI thread; the host never sees it
}

TEST_F(Marshalling, ActivateCarriesItsArgumentsAndIsNeverModal)
{
    PageDouble page;
    const RECT rect { 10, 20, 1006, 736 };
    const HWND parent = reinterpret_cast<HWND>(0x1234);
    onHostThread([&] { IPropertyPage_Activate_params::post(&page, parent, rect); });
    ASSERT_TRUE(waitFor([&] { return page.calls == 1 && page.count == 1; }));
    EXPECT_EQ(page.activatedParent, parent);
    EXPECT_EQ(page.activatedRect.right, 1006);
    EXPECT_EQ(page.activatedRect.bottom, 736);
    EXPECT_EQ(page.activatedModal, FALSE);
}

TEST_F(Marshalling, APageReleasedRightAfterAMoveOutlivesTheMove)
{
    PageDouble page;
    onHostThread([&] {
        IPropertyPage_Move_params::post(&page, RECT { 0, 0, 800, 600 });
        page.Release(); // the host lets go at once
    });
    EXPECT_EQ(page.destroyedOnGui, 0);
    ASSERT_TRUE(waitFor([&] { return page.destroyedOnGui != 0; }));
    EXPECT_EQ(page.calls, 1);
    EXPECT_EQ(page.moved.right, 800);
    EXPECT_EQ(page.countDuringMove, 1u);
    EXPECT_EQ(page.destroyedOnGui, 1) << "the carrier's deletion on the GUI thread ends the page";
}

// A stream that only counts its references; a persistence double that loads from it.
class StreamDouble : public IStream {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT Read(void*, ULONG, ULONG*) override { return S_FALSE; }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    std::atomic<ULONG> count { 1 };
};

class PersistDouble : public IPersistStream {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT GetClassID(CLSID*) override { return E_FAIL; }
    HRESULT IsDirty() override { return E_FAIL; }
    HRESULT Load(IStream* stream) override
    {
        loadedFrom = stream;
        streamCountDuringLoad = static_cast<StreamDouble*>(stream)->count;
        return S_OK;
    }
    HRESULT Save(IStream*, BOOL) override { return E_FAIL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_FAIL; }
    std::atomic<ULONG> count { 1 };
    std::atomic<IStream*> loadedFrom { nullptr };
    ULONG streamCountDuringLoad = 0;
};

TEST_F(Marshalling, APostedLoadKeepsTheStreamUntilItHasRun)
{
    StreamDouble stream;
    PersistDouble persist;
    onHostThread([&] {
        IPersistStream_Load_params::post(&persist, &stream);
        stream.Release(); // the host's own reference
    });
    EXPECT_EQ(stream.count, 1u);
    ASSERT_TRUE(waitFor([&] { return persist.loadedFrom != nullptr && persist.count == 1; }));
    EXPECT_EQ(persist.loadedFrom, &stream);
    EXPECT_EQ(persist.streamCountDuringLoad, 1u);
    EXPECT_EQ(stream.count, 0u) << "released after the load";
}

TEST_F(Marshalling, CallsFromOneThreadRunInPostingOrder)
{
    PageDouble page;
    onHostThread([&] {
        IPropertyPage_Show_params::post(&page, 5);
        IPropertyPage_Move_params::post(&page, RECT { 0, 0, 640, 480 });
        IPropertyPage_Show_params::post(&page, 0);
    });
    ASSERT_TRUE(waitFor([&] { return page.calls == 3 && page.count == 1; }));
    EXPECT_EQ(page.shown, 0);
    EXPECT_EQ(page.moved.right, 640);
}

// A waited record of the tests' own: its call counts on the GUI thread.
class ProbeParams : public TSimpleMarshaller {
public:
    explicit ProbeParams(std::atomic<int>* calls)
        : TSimpleMarshaller(nullptr, false)
        , m_calls(calls)
    {
    }
    void postProbe() { postCall(&ProbeParams::call); }

private:
    static void call(QObject* object)
    {
        auto* record = dynamic_cast<ProbeParams*>(object);
        if (!record || !record->beginCall())
            return;
        ++*record->m_calls;
        record->endCall(S_OK);
    }
    std::atomic<int>* m_calls;
};

TEST_F(Marshalling, AWaitedCallReturnsWhenTheGuiThreadHasRunIt)
{
    std::atomic<int> calls { 0 };
    std::atomic<bool> returned { false };
    std::thread host([&] {
        auto* record = new ProbeParams(&calls);
        record->postProbe();
        record->waitDone(false);
        returned = true;
    });
    EXPECT_TRUE(waitFor([&] { return returned.load(); }));
    host.join();
    EXPECT_EQ(calls, 1);
}

TEST_F(Marshalling, AWaitedCallGivesUpAtItsLimitAndNeverRunsLate)
{
    std::atomic<int> calls { 0 };
    // The GUI thread is busy (joining) for longer than the limit.
    onHostThread([&] {
        auto* record = new ProbeParams(&calls);
        record->postProbe();
        record->waitDone(false, 50);
    });
    zt4r::test::processEventsFor(50);
    flushDeferredDeletes();
    EXPECT_EQ(calls, 0);
}

TEST_F(Marshalling, ThePageRemovalIsWaitedFor)
{
    // Not a property page of the component: the removal does nothing and still ends the wait.
    PageDouble page;
    std::atomic<bool> returned { false };
    std::thread host([&] {
        IPropertyPage_removeUI_params::postAndWait(&page);
        returned = true;
    });
    EXPECT_TRUE(waitFor([&] { return returned.load(); }));
    host.join();
    EXPECT_EQ(page.count, 1u) << "a waited removal takes no reference";
}

// Counts its references; the wrapper's work records the thread it ran on.
class CountedDouble {
public:
    ULONG AddRef() { return ++count; }
    ULONG Release() { return --count; }
    std::atomic<ULONG> count { 1 };
    std::atomic<int> workOnGui { 0 };
};

TEST_F(Marshalling, AWrapperKeepsItsObjectUntilItsWorkHasRun)
{
    CountedDouble object;
    onHostThread([&] {
        TObjWrapper<CountedDouble>::post(&object, [](CountedDouble* o) {
            o->workOnGui = QThread::currentThread() == qApp->thread() ? 1 : -1;
        });
        object.Release();
    });
    EXPECT_EQ(object.count, 1u);
    ASSERT_TRUE(waitFor([&] { return object.count == 0; }));
    EXPECT_EQ(object.workOnGui, 1);
}

} // namespace
