// A plug-in for the component tests: an object of the reference-counted pattern that offers no
// windows and records what the component calls.
#include "IGenericEditorPluginInterface.h"
#include "ITestAddOnProbe.h"
#include "TTestAddOn.h"

#include <cstdio>

namespace {

// Has no windows, so the window calls answer zero, null or E_FAIL. Service calls, menu phases and
// the object's end go to the recorder.
class TestAddOn : public TTestAddOn<TestAddOn, ITestAddOnProbe, IID_ITestAddOnProbe> {
public:
    static constexpr char kClassName[] = "TestAddOn";

    TestAddOn()
        : TTestAddOn(kClassName)
    {
    }
    // Runs before the members are gone, so the recorder pointer can still be used.
    ~TestAddOn() override { record("destroyed"); }

    LONG setServices(IMemAPI* memApi, IClientServices*) override
    {
        ++m_setServicesCalls;
        record(memApi ? "setServices" : "setServices without model");
        return 0;
    }
    LONG reserved() override { return 0; }
    LONG hostMenusChanged(int phase) override
    {
        // Room for the 17 characters of the prefix, up to 11 for an int and the terminator, 29 in
        // all. The recorder gets a pointer into this buffer and must copy the text to keep it.
        char text[40];
        std::snprintf(text, sizeof text, "hostMenusChanged %d", phase);
        record(text);
        return 0;
    }
    int windowCount(LONG* result) override
    {
        if (result)
            *result = 0;
        return 0;
    }
    TEditorWindowDescriptor* windowDescriptor(int, LONG* result) override
    {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    LONG freeWindowDescriptor(TEditorWindowDescriptor*) override { return E_FAIL; }
    QWidget* createWindow(int, LONG* result) override
    {
        if (result)
            *result = 0;
        return nullptr;
    }
    IEditorExtensions* editorExtensions(QWidget*, LONG* result) override
    {
        if (result)
            *result = 0;
        return nullptr;
    }

    // Events before this call are dropped, while the setServices counter runs without a recorder.
    void setRecorder(Recorder recorder) override { m_recorder = recorder; }
    int setServicesCalls() const override { return m_setServicesCalls; }

private:
    void record(const char* event)
    {
        if (m_recorder)
            m_recorder(event);
    }

    Recorder m_recorder = nullptr;
    int m_setServicesCalls = 0;
};

} // namespace

extern "C" IGenericEditorPluginInterface* zt4r_factory()
{
    return TComObjectBlock::create<TestAddOn>();
}
