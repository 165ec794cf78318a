// Undo and redo of the console model: both stacks, what is sent each way, the limit, records
// from windows, and the snapshots the event filter takes from mouse and keys.
#include "ConsoleTestSupport.h"
#include "TMemProxy.h"
#include "TParamInfo.h"
#include "mem_desc_names.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using namespace zt4r::test;

namespace {

// A fader control bound to the model: Up raises its value by one, every other key is ignored.
class FaderControl : public QWidget, public TMemProxy {
    Q_OBJECT
public:
    FaderControl() { setFocusPolicy(Qt::StrongFocus); }
    // The model was given this object as a raw observer pointer, so the registration has to end
    // before the object does.
    ~FaderControl() override { releaseRegistration(); }

    // Without a ready API this returns early, leaving m_connected unset and nothing registered.
    void connectMemAPI() override
    {
        if (!memAPIReady() || !m_memAPI)
            return;
        noteRegistration();
        m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
        m_connected = 1;
    }
    // The control keeps no copy of its value: each call asks the model, so an undo shows here at
    // once. There is no null check, so the API must be connected first.
    int value() const { return m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr); }

public slots:
    // For a copy, rawData is not a byte array but a QDataStream pointer in disguise, and the cast
    // undoes that. The control writes its address and current value into the stream; with a null
    // stream it writes nothing. The two resets never touch the stream.
    void process(const quint8* rawData, int operation, quint32) override
    {
        if (!memAPIReady() || !m_memAPI)
            return;
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData));
        switch (operation) {
        case kProxyCopy:
            if (stream)
                TParamInfoWriter(*this, value(), stream);
            break;
        case kProxyReset:
        case kProxyResetAlt:
            // Both resets share this call; the comparison passes true only for kProxyResetAlt,
            // which picks the alternate default.
            m_memAPI->MAPI_setValue(element, parameter, channel,
                m_memAPI->MAPI_getDefaultValue(
                    element, parameter, channel, operation == kProxyResetAlt, nullptr),
                2047, 1);
            break;
        default:
            break;
        }
    }

protected:
    // Keys other than Up stay unaccepted and change nothing, which the last checks of
    // ARunOfKeysOnOneControlIsOneStep depend on.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Up) {
            e->ignore();
            return;
        }
        m_memAPI->MAPI_setValue(element, parameter, channel, value() + 1, 2047, 1);
    }
};

// Every test starts with channel 3 at 100, channel 4 at 200, no undo or redo records and an empty
// list of received messages. control(0) is channel 3 and control(1) is channel 4.
class Undo : public LinkedConsole {
protected:
    Undo()
    {
        for (short ch : { 3, 4 }) {
            auto* c = new FaderControl;
            // The channel goes in as two hexadecimal digits, so channel 3 gives
            // "03kInputFader/kFader".
            c->setNamedAddress(QStringLiteral("%1kInputFader/kFader").arg(ch, 2, 16, QChar(u'0')));
            api()->MAPI_connectWidgets(c, 0);
            m_controls.emplace_back(c);
        }
        api()->MAPI_setValue(kInputFader, kFader, 3, 100, 2047, 1);
        api()->MAPI_setValue(kInputFader, kFader, 4, 200, 2047, 1);
        // Settling comes before clearing, or the messages for the two starting values could still
        // arrive afterwards and be counted as a test's own.
        settle();
        m_console.clearReceived();
    }
    int fader(short ch) { return api()->MAPI_getValue(kInputFader, kFader, ch, 0, nullptr); }
    FaderControl* control(int i) { return m_controls[size_t(i)].get(); }
    // sendEvent() delivers synchronously, so the key has been handled in full by the time this
    // returns.
    void key(QWidget* w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    void click(QWidget* w, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
            Qt::LeftButton, modifiers);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
            Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(w, &release);
    }
    // Returns the input fader values the console has received, in order, ignoring changes to other
    // elements. It does not empty the list, so a test clears it between steps to see one step
    // alone.
    std::vector<int> faderChangesSent()
    {
        settle();
        std::vector<int> values;
        for (const QByteArray& m : m_console.received(ConsoleSysEx::Kind::ParameterChange)) {
            const auto t = ConsoleSysEx::recognise(m.constData(), int(m.size()), false, 0);
            ConsoleSysEx::TParameterMessage p;
            if (ConsoleSysEx::readParameter(t, &p) && p.element == kInputFader)
                values.push_back(ConsoleSysEx::parameterValue(p, 0));
        }
        return values;
    }

    // Owned by the derived fixture, so the controls are destroyed before the members of
    // LinkedConsole.
    std::vector<std::unique_ptr<FaderControl>> m_controls;
};

} // namespace

TEST_F(Undo, UndoThenRedoRestoresAndSendsBothWays)
{
    // The values set in the constructor left no record: MAPI_setValue() alone does not feed the
    // undo stack.
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);
    EXPECT_EQ(api()->MAPI_performUndoRedo(false), E_FAIL);
    // The snapshot holds the value at the time of the call, here 100, so it must precede the
    // change.
    api()->MAPI_save4undo(control(0));
    api()->MAPI_setValue(kInputFader, kFader, 3, 500, 2047, 1);
    settle();
    m_console.clearReceived();

    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 100);
    EXPECT_EQ(faderChangesSent(), std::vector<int> { 100 });
    m_console.clearReceived();
    EXPECT_EQ(api()->MAPI_performUndoRedo(false), S_OK);
    EXPECT_EQ(fader(3), 500);
    EXPECT_EQ(faderChangesSent(), std::vector<int> { 500 });
    EXPECT_EQ(api()->MAPI_performUndoRedo(false), E_FAIL);
    // The redo put a record back on the undo stack, so the same step can be undone again.
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 100);
}

TEST_F(Undo, ANewEditEndsTheRedoHistory)
{
    api()->MAPI_save4undo(control(0));
    api()->MAPI_setValue(kInputFader, kFader, 3, 500, 2047, 1);
    api()->MAPI_performUndoRedo(true); // back to 100, 500 on the redo stack
    api()->MAPI_save4undo(control(1));
    api()->MAPI_setValue(kInputFader, kFader, 4, 250, 2047, 1);
    // Redoing now would put 500 over a history that no longer leads there.
    EXPECT_EQ(api()->MAPI_performUndoRedo(false), E_FAIL);
    EXPECT_EQ(fader(3), 100);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(4), 200);
}

TEST_F(Undo, EqualPushesCollapseAndTheStackKeeps1024)
{
    api()->MAPI_save4undo(control(0));
    api()->MAPI_save4undo(control(0)); // replaces the first
    api()->MAPI_setValue(kInputFader, kFader, 3, 400, 2047, 1);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);

    api()->MAPI_flushUndoBuffers();
    // Neighbouring records always differ, even where 999 wraps to 0, so none collapse. Of the 1030
    // pushed, those for i = 0 to 5 drop out, and the last undo lands on the one for i = 6.
    for (int i = 0; i < 1030; ++i) {
        api()->MAPI_setValue(kInputFader, kFader, 3, i % 1000, 2047, 0);
        api()->MAPI_save4undo(control(0));
    }
    int undone = 0;
    while (api()->MAPI_performUndoRedo(true) == S_OK)
        ++undone;
    EXPECT_EQ(undone, 1024);
    EXPECT_EQ(fader(3), 6); // the oldest six records are gone
    EXPECT_EQ(api()->MAPI_flushUndoBuffers(), S_OK);
    // The undos above had filled the redo stack, so this failure shows that the flush empties
    // both.
    EXPECT_EQ(api()->MAPI_performUndoRedo(false), E_FAIL);
}

TEST_F(Undo, RecordsFromWindowsKeepOnlyWholeKnownRecords)
{
    EXPECT_EQ(api()->MAPI_save4undo(nullptr), E_FAIL);
    EXPECT_EQ(api()->MAPI_pushUndoObject(nullptr), E_FAIL);

    auto record = [](std::initializer_list<TParamInfo> infos, int extraBytes) {
        auto* b = new QBuffer;
        b->open(QIODevice::WriteOnly);
        QDataStream s(b);
        for (const TParamInfo& i : infos)
            TParamInfoWriter(i, &s);
        // QDataStream writes straight to the device, so these filler bytes land behind the last
        // whole record.
        b->write(QByteArray(extraBytes, '\x01'));
        b->close();
        return b;
    };
    TParamInfo good;
    good.element = kInputFader;
    good.parameter = kFader;
    good.channel = 3;
    good.value = 42;
    TParamInfo unknownElement = good;
    unknownElement.element = 900;
    TParamInfo farChannel = good;
    farChannel.channel = 5000;
    // With no usable record in the buffer the push fails and leaves nothing on the stack, as the
    // final E_FAIL below confirms.
    EXPECT_EQ(api()->MAPI_pushUndoObject(record({ unknownElement, farChannel }, 3)), E_FAIL);
    EXPECT_EQ(api()->MAPI_pushUndoObject(record({ unknownElement, good, farChannel }, 7)), S_OK);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 42);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);
}

TEST_F(Undo, ControlClickResetsAndOneUndoBringsTheValueBack)
{
    FaderControl* c = control(0);
    const int def = api()->MAPI_getDefaultValue(kInputFader, kFader, 3, false, nullptr);
    const int alt = api()->MAPI_getDefaultValue(kInputFader, kFader, 3, true, nullptr);
    // If the default were 100 as well, the checks below would pass without any reset.
    ASSERT_NE(def, 100);
    click(c, Qt::ControlModifier);
    EXPECT_EQ(fader(3), def);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 100);
    click(c, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fader(3), alt);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 100);

    // A plain click only takes a snapshot.
    api()->MAPI_flushUndoBuffers();
    click(c, Qt::NoModifier);
    EXPECT_EQ(fader(3), 100);
    // Success here proves the snapshot, since the value itself never moved and the flush removed
    // all older records.
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
}

TEST_F(Undo, ARunOfKeysOnOneControlIsOneStep)
{
    FaderControl* a = control(0);
    FaderControl* b = control(1);
    key(a, Qt::Key_Up);
    key(a, Qt::Key_Up);
    key(a, Qt::Key_Up);
    EXPECT_EQ(fader(3), 103);
    key(b, Qt::Key_Up);
    key(a, Qt::Key_Up); // back on the first control: a new step
    EXPECT_EQ(fader(3), 104);
    // Three undos unwind the steps in reverse: channel 3 from 104 to 103, channel 4 from 201 to
    // 200, then channel 3 from 103 to 100 in one go.
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 103);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(4), 200);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(fader(3), 100);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);

    // A key the control ignores leaves nothing, even as the first of a run.
    key(b, Qt::Key_Down);
    // Changing control makes this key the first of a new run too. The stack was already empty, so
    // any record found next could only come from these ignored keys.
    key(a, Qt::Key_Down);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);
}

#include "test_undo.moc"
