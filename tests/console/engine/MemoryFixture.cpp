// Test helpers of the console memory engine.
#include "MemoryFixture.h"

namespace zt4r::test {

namespace {
// Builds a console memory over pools the test owns and passes its events to the recorder
// constructed last. The callbacks are static functions, so they reach the recorder through this
// one pointer, and events that arrive while it is null are dropped.
EventRecorder* g_recorder = nullptr;
}

BuiltMemory::BuiltMemory(const TMemDescSet* set, bool reset)
{
    TMemDescSet none {};
    m_init = m_memory.Init(set ? *set : none, m_pools.get(), 1, nullptr, nullptr);
    // After a failed Init there is no reset; the test reads the failure from initResult().
    if (m_init == kMemOK && reset)
        m_memory.Reset(true);
}

TMemDescSet TwoElementDescSet()
{
    TMemDescSet set = GetBuiltInDescSet();
    // Static, because the returned set keeps only a pointer to the table.
    static const uint32_t kTwoElements[]
        = { 2, kAreaSetup | 3, 1, 0x10001, 0, kAreaSetup | 3, 1, 0x10001, 0 };
    set.word[kDescElements] = kTwoElements;
    return set;
}

EventRecorder::EventRecorder()
{
    g_recorder = this;
}

EventRecorder::~EventRecorder()
{
    g_recorder = nullptr;
}

void EventRecorder::Callback(TMemEventRecord* record)
{
    if (!g_recorder)
        return;
    RecordedEvent e { record->event, record->memory, {}, record->mask };
    std::memcpy(e.data, record->data, sizeof(e.data));
    g_recorder->m_events.push_back(e);
}

void EventRecorder::SecondCallback(TMemEventRecord*)
{
    if (g_recorder)
        ++g_recorder->m_secondCalls;
}

std::vector<RecordedEvent> EventRecorder::ofEvent(uint32_t event) const
{
    std::vector<RecordedEvent> out;
    for (const auto& e : m_events) {
        if (e.event == event)
            out.push_back(e);
    }
    return out;
}

} // namespace zt4r::test
