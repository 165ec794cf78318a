// The commands a user gives at the virtual console's surface: read from a line, then done.
#include "ConsoleCommands.h"

#include "ConsoleSimulator.h"
#include "ConsoleStatusText.h"
#include "mem_names.h"

#include <QStringList>

namespace zt4r::consolesim {

namespace {

// Splits the work on a command in two: parseConsoleCommand() checks what the text alone can show
// and fills a ConsoleCommand, and performConsoleCommand() checks that against the console and
// carries it out. Names are turned into element and parameter numbers while parsing, so the second
// step works with numbers and needs the names just for its messages. Parsing reports failure by
// false and a text in error, performing by a text that is not empty.
constexpr int kSceneLibrary = 0;
constexpr int kCurrentScene = 512; // the console object of the current scene
constexpr int kLastFixedChannel = 0xEF; // codes above stand for relative channels
// One hour. The limit also keeps the value within int, to which the reader casts it for its pause.
constexpr int64_t kLongestWaitMs = 3600000;

bool is(const QString& word, const char* keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// A whole number, decimal or 0x hexadecimal (a leading 0 is no octal).
bool readNumber(const QString& text, int64_t* out)
{
    // A number too large for 64 bits leaves ok false and is refused; out is written on success
    // alone, so a failed read keeps the caller's value.
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qlonglong v = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (ok && hex && text.size() == 2)
        ok = false;
    if (ok)
        *out = v;
    return ok;
}

// Returns false so that a parser can set the text and leave in one statement.
bool fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

// "CCelement/parameter": the channel code and the two names.
bool readAddress(const QString& text, ConsoleCommand* out, QString* error)
{
    bool ok = false;
    // Takes 00kInputFader/kFader apart as channel 0 and the names kInputFader and kFader. toInt
    // would accept a sign, reading "+5" as channel 5, hence the test of the first character below.
    const int channel = text.left(2).toInt(&ok, 16);
    if (text.size() < 3 || !ok || text.at(0) == u'+' || text.at(0) == u'-')
        return fail(error,
            QStringLiteral("\"%1\" is no named address: it begins with the channel in two "
                           "hexadecimal digits, as in 00kInputFader/kFader")
                .arg(text));
    // EF, 239, is the last code accepted; F0, 240, is refused.
    if (channel > kLastFixedChannel)
        return fail(error, QStringLiteral("\"%1\": the channel code must be 00 to EF").arg(text));
    const QString names = text.mid(2);
    const qsizetype slash = names.indexOf(u'/');
    // Covers a missing slash (-1), an empty element (0) and an empty parameter (slash at the end).
    // The first slash divides, so a second one would count as part of the parameter name.
    if (slash <= 0 || slash == names.size() - 1)
        return fail(error,
            QStringLiteral("\"%1\" names no parameter: element/parameter after the channel, as in "
                           "00kInputFader/kFader")
                .arg(text));
    const QByteArray element = names.left(slash).toLatin1();
    const QByteArray parameter = names.mid(slash + 1).toLatin1();
    const int32_t e = FindElementByName(element.constData());
    if (e < 0)
        return fail(error, QStringLiteral("there is no element %1").arg(names.left(slash)));
    // Parameters are looked up within their element, so the element has to be found first.
    const int32_t p = FindParameterByName(uint32_t(e), parameter.constData());
    if (p < 0)
        return fail(error,
            QStringLiteral("%1 has no parameter %2").arg(names.left(slash), names.mid(slash + 1)));
    out->element = e;
    out->parameter = p;
    out->channel = channel;
    return true;
}

// Builds the form readAddress() takes, with the channel padded to two digits: channel 5 gives "05"
// before the names.
QString addressText(const ConsoleCommand& c)
{
    return QStringLiteral("%1%2/%3")
        .arg(c.channel, 2, 16, QChar(u'0'))
        .arg(QLatin1String(GetElementName(uint32_t(c.element))),
            QLatin1String(GetParameterName(uint32_t(c.element), uint32_t(c.parameter))));
}

} // namespace

bool parseConsoleCommand(const QString& line, ConsoleCommand* out, QString* error)
{
    *out = {};
    // Names are looked up as C strings: read to a NUL, they would name what the line does not.
    if (line.contains(QChar(u'\0')))
        return fail(error, QStringLiteral("the line holds a NUL byte"));
    // simplified() turns tabs and runs of blanks into single spaces, so the word count is
    // reliable. A # opens a comment at the first word alone: after a complete command it adds
    // words and the line is refused.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first().startsWith(u'#'))
        return true;
    const QString& verb = words.first();
    const qsizetype count = words.size();
    // Filled apart from out and copied at the end, so a line that fails halfway, such as a set
    // with a good address and a bad value, leaves out in its reset state.
    ConsoleCommand c;
    if (is(verb, "set")) {
        if (count != 3)
            return fail(error, QStringLiteral("set takes a named address and a value"));
        if (!readAddress(words[1], &c, error))
            return false;
        // Negative values pass here; whether the parameter takes them is decided when the command
        // is performed.
        if (!readNumber(words[2], &c.value))
            return fail(error, QStringLiteral("\"%1\" is no number").arg(words[2]));
        c.kind = ConsoleCommand::Kind::Set;
    } else if (is(verb, "store") || is(verb, "recall")) {
        if (count != 3 || !is(words[1], "scene"))
            return fail(error, QStringLiteral("%1 takes \"scene\" and a scene number").arg(verb));
        // The upper limit depends on the console's library and is checked when the command is
        // performed.
        if (!readNumber(words[2], &c.value) || c.value < 0)
            return fail(error, QStringLiteral("\"%1\" is no scene number").arg(words[2]));
        c.kind = is(verb, "store") ? ConsoleCommand::Kind::StoreScene
                                   : ConsoleCommand::Kind::RecallScene;
    } else if (is(verb, "silent")) {
        if (count != 2 || !(is(words[1], "on") || is(words[1], "off")))
            return fail(error, QStringLiteral("silent takes on or off"));
        c.kind = ConsoleCommand::Kind::Silent;
        c.value = is(words[1], "on") ? 1 : 0;
    } else if (is(verb, "wait")) {
        // The count is tested first: the later conditions read words[1], which a bare "wait" does
        // not have.
        if (count != 2 || !readNumber(words[1], &c.value) || c.value < 0
            || c.value > kLongestWaitMs)
            return fail(error,
                QStringLiteral("wait takes a number of milliseconds, 0 to %1").arg(kLongestWaitMs));
        c.kind = ConsoleCommand::Kind::Wait;
    } else {
        return fail(error,
            QStringLiteral("unknown command \"%1\" (set, store, recall, silent, wait)").arg(verb));
    }
    *out = c;
    return true;
}

QString performConsoleCommand(ConsoleSimulator& console, const ConsoleCommand& c)
{
    switch (c.kind) {
    case ConsoleCommand::Kind::Set:
        // The channel is checked before the range, and the value is cut to int32_t after inRange()
        // has accepted it.
        if (!console.hasValue(c.element, c.parameter, c.channel))
            return QStringLiteral("%1: the element has no channel %2 (code %3)")
                .arg(addressText(c))
                .arg(c.channel)
                .arg(c.channel, 2, 16, QChar(u'0'));
        if (!console.memory().inRange(c.element, c.parameter, c.channel, c.value))
            return QStringLiteral("%1: %2 is outside the parameter's range")
                .arg(addressText(c))
                .arg(c.value);
        // A status of 0 means done; another one is turned into text for the report.
        if (const int status
            = console.changeAtConsole(c.element, c.parameter, c.channel, int32_t(c.value)))
            return QStringLiteral("%1 was not set: %2")
                .arg(addressText(c), consoleStatusText(status));
        return {};
    case ConsoleCommand::Kind::StoreScene:
    case ConsoleCommand::Kind::RecallScene: {
        const bool store = c.kind == ConsoleCommand::Kind::StoreScene;
        const int last = console.memory().lastEntry(kSceneLibrary);
        // Compared in 64 bits before the cast to int: scene 4294967296 is refused here, whereas a
        // 32-bit cast would make it scene 0. Negative numbers were refused while parsing.
        if (c.value > last)
            return QStringLiteral("there is no scene %1 (0 to %2)").arg(c.value).arg(last);
        const int entry = int(c.value);
        const int status = store ? console.storeAtConsole(kSceneLibrary, entry, kCurrentScene)
                                 : console.recallAtConsole(kSceneLibrary, entry, kCurrentScene);
        if (status == 0)
            return {};
        return QStringLiteral("scene %1 was not %2: %3")
            .arg(entry)
            .arg(store ? QStringLiteral("stored") : QStringLiteral("recalled"),
                consoleStatusText(status));
    }
    case ConsoleCommand::Kind::Silent:
        console.setSilent(c.value != 0);
        return {};
    case ConsoleCommand::Kind::None:
    // Nothing to do at the console: the reader carries out a wait itself, with a pause that a stop
    // can end.
    case ConsoleCommand::Kind::Wait:
        return {};
    }
    return {};
}

} // namespace zt4r::consolesim
