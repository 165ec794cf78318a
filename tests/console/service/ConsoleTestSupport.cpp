// The shared fixtures of the console service tests.
#include "ConsoleTestSupport.h"

#include "ModelLock.h"
#include "TParamInfo.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <QBuffer>
#include <QDataStream>

#include <QCoreApplication>

namespace zt4r::test {

// Without a factory both pointers stay null, so a test has to check api() before using it.
ModelHolder::ModelHolder()
{
    m_factory = MemAPI_Factory();
    if (m_factory)
        m_factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&m_api));
}

// The model is told to close down while its reference is still held, and the factory is released
// last.
ModelHolder::~ModelHolder()
{
    if (m_api) {
        m_api->MAPI_closingDown(true);
        m_api->Release();
    }
    if (m_factory)
        m_factory->Release();
}

// Needs a model, since m_api is dereferenced here. The result is null when the object returned
// does not implement the interface.
IMemAPIxtnd* ModelHolder::xtnd() const
{
    return dynamic_cast<IMemAPIxtnd*>(m_api->MAPI_xtnd(nullptr));
}

PluvoIMemAPI* ModelHolder::model() const
{
    return dynamic_cast<PluvoIMemAPI*>(m_api);
}

LinkedConsole::LinkedConsole()
    : m_pair(QStringLiteral("ZT4R virtual console (test)"))
    , m_wire(m_pair)
    , m_console(&m_wire)
{
    m_model = std::make_unique<ModelHolder>();
    IMemAPI* model = m_model->api();
    // The callback keeps a plain pointer to the model, so the proxy has to be destroyed before the
    // model is.
    m_proxy = std::make_unique<zt4r::consolesim::LoopbackPortProxy>(
        m_pair, [model](const uint8_t* data, int length) {
            // As the host hands messages over: without the leading F0.
            if (length > 1)
                model->MAPI_readMIDIFromPort(0, data + 1, length - 1, true, false);
        });
    m_prefs.set(0, 0);
    model->MAPI_associate(m_proxy.get(), &m_prefs, 0, nullptr);
    model->MAPI_memAPITask(nullptr);
    processEventsFor(10);
    // Drops what the console received during setup, so that a test sees just its own traffic.
    m_console.clearReceived();
}

LinkedConsole::~LinkedConsole()
{
    // Detached under the model lock, with which the model's sweep sends: no send is on its way
    // through the proxy when it goes; then no more deliveries to the model.
    IMemAPI* model = m_model->api();
    model->MAPI_lock(true);
    model->MAPI_associate(nullptr, nullptr, 0, nullptr);
    model->MAPI_lock(false);
    m_proxy.reset();
    m_model.reset();
}

// Handling events and flushing the proxy can each give the other new work, so one round may not be
// enough.
void LinkedConsole::settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        m_proxy->flush();
    }
}

void LinkedConsole::settleWithConsole()
{
    // The first settle lets pending work run before the console is asked whether it is idle, and
    // the last one delivers its answers. A timeout records a failure, but the test goes on.
    settle();
    EXPECT_TRUE(m_console.waitIdle()) << "the console did not finish its answers";
    settle();
}

std::vector<Bytes> LinkedConsole::consoleReceived() const
{
    std::vector<Bytes> out;
    for (const QByteArray& m : m_console.received())
        out.emplace_back(m.begin(), m.end());
    return out;
}

// Keeps the order of arrival and skips messages that are not parameter changes or cannot be read
// as one. Of each change it takes the value at index 0.
std::vector<LinkedConsole::Change> LinkedConsole::changesWithValuesReceived() const
{
    std::vector<Change> out;
    for (const Bytes& message : consoleReceived()) {
        const ConsoleSysEx::TMessage m
            = ConsoleSysEx::recognise(message.data(), int(message.size()), false, 0);
        ConsoleSysEx::TParameterMessage change;
        if (m.kind == ConsoleSysEx::Kind::ParameterChange
            && ConsoleSysEx::readParameter(m, &change))
            out.push_back(
                { { short(change.element), short(change.parameter), short(change.channel) },
                    ConsoleSysEx::parameterValue(change, 0) });
    }
    return out;
}

std::vector<Address> LinkedConsole::changesReceived() const
{
    std::vector<Address> out;
    for (const Change& change : changesWithValuesReceived())
        out.push_back(change.address);
    return out;
}

// The result of the wait is not checked, so the list can be shorter than count after a timeout, or
// longer if a stray change came in. With count 2 and a late third change, three are returned, so
// callers should compare the whole list.
std::vector<Address> LinkedConsole::awaitChanges(size_t count)
{
    waitUntil([&] { return changesReceived().size() >= count; }, 3000);
    processEventsFor(150);
    settle();
    return changesReceived();
}

void LinkedConsole::storeWithTheRulesOff(const Address& at, int value)
{
    // The lock is held until the end, so a thread that also takes it cannot find the rules
    // switched off.
    ModelLock lock(model());
    CElement* rules = model()->mixerMemory()->GetElement(kSetupPreference);
    ASSERT_NE(rules, nullptr);
    const bool was = rules->IsRuleProcessingOn();
    rules->SetRuleProcessing(false, false);
    // The channel is passed as -1 - channel, which keeps channel 0 distinct: 0 becomes -1 and 3
    // becomes -4.
    model()->MAPI_setValueAndAlert(at.element, at.parameter, short(-1 - at.channel), value, 2031);
    // Puts back the earlier state instead of simply switching the rules on, as they may have been
    // off already.
    rules->SetRuleProcessing(was, false);
}

// The undo record holds the value before the edit, so it is pushed between the two writes. With
// before 10 and after 20, undoing this step gives 10.
void LinkedConsole::makeEarlierEdit(const Address& at, int before, int after)
{
    api()->MAPI_setValue(at.element, at.parameter, at.channel, before, 2047, 1);
    auto* record = new QBuffer;
    // The inner scope ends the stream before the buffer it writes to is closed and handed to the
    // model.
    record->open(QIODevice::WriteOnly);
    {
        QDataStream stream(record);
        TParamInfo was;
        was.element = at.element;
        was.parameter = at.parameter;
        was.channel = at.channel;
        was.value = before;
        TParamInfoWriter(was, &stream);
    }
    record->close();
    api()->MAPI_pushUndoObject(record);
    api()->MAPI_setValue(at.element, at.parameter, at.channel, after, 2047, 1);
}

} // namespace zt4r::test
