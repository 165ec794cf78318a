// Memory proxies bound by named addresses to the console model, with the virtual console on the
// other end of the link: changes from the console reach the window without going back, the
// window's changes reach the console once, names, copy and paste, and reset.
#include "CSimpleNotifier.h"
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "TNameObserver.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QBuffer>
#include <QDataStream>
#include <QLineEdit>
#include <QWidget>

#include <vector>

using namespace zt4r::test;

namespace {

// The window's side of a notifier.
class ValueSink : public QObject {
    Q_OBJECT
public:
    // Keeps each delivery in order, repeats included, so a value that comes back a second time
    // shows up in an exact comparison.
    std::vector<int> values;

public slots:
    // Connected by its text in SLOT(onValue(int)), so after a change of name or parameter the code
    // still compiles and the connection fails only at run time.
    void onValue(int value) { values.push_back(value); }
};

// Packs a name of four characters into one parameter value, first character highest: "Kick" gives
// 0x4B69636B. The array of 5 counts the closing null, so a shorter name must be padded in the
// literal to compile.
constexpr int nameWord(const char (&text)[5])
{
    // The step through quint8 keeps a character above 127 from spreading its sign over the other
    // bytes.
    return int((quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16)
        | (quint32(quint8(text[2])) << 8) | quint32(quint8(text[3])));
}

class BoundProxies : public LinkedConsole {
protected:
    // A fader notifier of the input channel that the index gives.
    CSimpleNotifier* fader(int index)
    {
        return CSimpleNotifier::Create(
            *api(), &m_sink, QStringLiteral("FEkInputFader/kFader"), index, SLOT(onValue(int)));
    }
    // What the console received as parameter changes of one address, in order.
    std::vector<int> changesSeenByConsole(int element, int parameter, int channel)
    {
        // A change sent twice is listed twice, so comparing with a single value also proves that
        // it was sent once.
        std::vector<int> values;
        for (const QByteArray& message : m_console.received()) {
            ConsoleSysEx::TParameterMessage change;
            const auto* bytes = reinterpret_cast<const uint8_t*>(message.constData());
            const ConsoleSysEx::TMessage m
                = ConsoleSysEx::recognise(bytes, int(message.size()), false, 0);
            // readParameter must come first: the address fields compared after it are the ones it
            // fills in.
            if (ConsoleSysEx::readParameter(m, &change) && change.element == element
                && change.parameter == parameter && change.channel == channel)
                values.push_back(ConsoleSysEx::parameterValue(change, 0));
        }
        return values;
    }

    ValueSink m_sink;
};

TEST_F(BoundProxies, AChangeFromTheConsoleReachesTheWindowAndDoesNotGoBack)
{
    fader(3);
    // Drops whatever binding the notifier delivered, so that only the change under test is
    // compared.
    m_sink.values.clear();
    m_console.sendParameterChange(kInputFader, kFader, 3, 700);
    // The change comes over the link in its own time, so each poll settles again before looking.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return !m_sink.values.empty();
    }));
    EXPECT_EQ(m_sink.values, std::vector<int> { 700 });
    processEventsFor(50); // any sweep the change woke has run
    // Looked at only after the wait, since a change sent back late would otherwise be missed.
    EXPECT_TRUE(consoleReceived().empty());
}

TEST_F(BoundProxies, AWindowChangeReachesTheConsoleOnceAndDoesNotComeBack)
{
    CSimpleNotifier* notifier = fader(4);
    m_sink.values.clear();
    notifier->setValue(800);
    settle();
    processEventsFor(50);
    EXPECT_EQ(changesSeenByConsole(kInputFader, kFader, 4), std::vector<int> { 800 });
    EXPECT_EQ(m_console.value(kInputFader, kFader, 4), 800);
    // The window hears its own 800 once. An echo from the console would add a second entry.
    EXPECT_EQ(m_sink.values, std::vector<int> { 800 });
}

TEST_F(BoundProxies, ANameFromTheConsoleReachesTheEditorAndAnEditGoesBack)
{
    QLineEdit editor;
    TNameObserver::CreateAndConnect(
        &editor, QStringLiteral("FEkNameInputChannel/kNameShort1"), false, 0, true);
    // The address names no channel, so this call picks it: index 2, the channel that the console's
    // change below is for.
    api()->MAPI_connectWidgets(&editor, 2);
    m_console.sendParameterChange(kNameInputChannel, kNameShort1, 2, nameWord("Kick"));
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return editor.text() == "Kick";
    })) << editor.text().toStdString();

    // Leaves only what the edit sends to be found below.
    m_console.clearReceived();
    editor.setText(QStringLiteral("Tom"));
    // setText does not count as pressing Return in Qt, so the signal that commits the edit is
    // emitted by hand.
    emit editor.returnPressed();
    settle();
    processEventsFor(50);
    // Three letters go out as a full word: "Tom" becomes "Tom " with one blank, 0x546F6D20.
    EXPECT_EQ(changesSeenByConsole(kNameInputChannel, kNameShort1, 2),
        std::vector<int> { nameWord("Tom ") });
    // The model keeps the name padded with blanks, and the editor shows it as kept.
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "Tom "; })) << editor.text().toStdString();
}

TEST_F(BoundProxies, CopyThenPasteAcrossChannelsRestoresTheValues)
{
    CSimpleNotifier* source = fader(0);
    CSimpleNotifier* target = fader(1);
    source->setValue(612);
    // Differs from the source's 612, so finding 612 in channel 1 later can only be the paste's
    // work.
    target->setValue(5);
    QByteArray clipboard;
    {
        QDataStream out(&clipboard, QIODevice::WriteOnly);
        source->copyParameters(out, 0);
    }
    // Overwrites the copied value, so that the paste back into the same channel has something to
    // restore.
    source->setValue(0);
    QDataStream back(clipboard);
    source->pasteParameters(back, 0);
    // The first paste has moved its stream on, so the second one reads the clipboard from the
    // start through a stream of its own.
    QDataStream across(clipboard);
    target->pasteParameters(across, 0);
    settle();
    processEventsFor(50);
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, 0, 0, nullptr), 612);
    // The paste lands in the channel of the notifier that pastes, 1, and not in channel 0 where
    // the copy was made.
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, 1, 0, nullptr), 612);
    EXPECT_EQ(m_console.value(kInputFader, kFader, 0), 612);
    EXPECT_EQ(m_console.value(kInputFader, kFader, 1), 612);
}

TEST_F(BoundProxies, ResetWritesTheDefaultsToModelAndConsole)
{
    // Index 58 falls in the second part of the address: 58 - 56 gives channel 2 of kMixEQ, which
    // the reads below use.
    CSimpleNotifier* notifier = CSimpleNotifier::Create(*api(), &m_sink,
        QStringLiteral("FEkInputEQ/kEQ1G;10FEkMixEQ/kEQ1G"), 56 + 2, SLOT(onValue(int)));
    ASSERT_EQ(notifier->element, kMixEQ);
    // Asked of the model, so the test holds no default of its own that could go out of step.
    const int fallback = api()->MAPI_getDefaultValue(kMixEQ, kEQ1G, 2, false, nullptr);
    // Moves the value off its default first, or a reset that did nothing would pass.
    notifier->setValue(fallback + 10);
    notifier->reset2defaults(0);
    settle();
    processEventsFor(50);
    EXPECT_EQ(api()->MAPI_getValue(kMixEQ, kEQ1G, 2, 0, nullptr), fallback);
    EXPECT_EQ(m_console.value(kMixEQ, kEQ1G, 2), fallback);
    // Only the last delivery counts, because the sink may also have heard the value set before the
    // reset.
    EXPECT_EQ(m_sink.values.back(), fallback);
}

TEST_F(BoundProxies, AWindowMovesToAnotherChannelAndHidesWhatItHasNot)
{
    QWidget window;
    // Index -1 gives no channel yet. As children of the window, both notifiers are bound by the
    // MAPI_connectWidgets calls below.
    CSimpleNotifier* level = CSimpleNotifier::Create(
        *api(), &window, QStringLiteral("FEkInputFader/kFader;10FEkMixFader/kFader"), -1, nullptr);
    CSimpleNotifier* inputOnly = CSimpleNotifier::Create(
        *api(), &window, QStringLiteral("FEkInputHA/kHAGain"), -1, nullptr);
    api()->MAPI_connectWidgets(&window, 7);
    EXPECT_EQ(level->element, kInputFader);
    EXPECT_EQ(inputOnly->m_connected, 1);
    // The same two notifiers move: index 63 is past the 56 of the first part, so level goes to
    // channel 63 - 56 = 7 of kMixFader.
    api()->MAPI_connectWidgets(&window, 56 + 7);
    EXPECT_EQ(level->element, kMixFader);
    EXPECT_EQ(level->channel, 7);
    // Its address has only an input part, so index 63 matches nothing: it is disconnected and its
    // address reads VOID.
    EXPECT_EQ(inputOnly->m_connected, 0);
    EXPECT_EQ(level->namedAddress(), "VOID");
}

} // namespace

#include "test_console_proxies.moc"
