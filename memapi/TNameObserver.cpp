// The name observer: reading and writing a name kept as characters in parameters.
#include "TNameObserver.h"

#include "MemAPILog.h"
#include "MemAPITask.h"
#include "ThreadUtilities.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>

namespace {

// A parameter value is a 32-bit word of four characters, the first in the highest byte.
constexpr int kCharactersPerParameter = 4;
constexpr char16_t kBlank = 0x20;

// The byte of the name at a position: with fill-space blanks past the end; without, zeros.
// A character that Latin-1 cannot hold gives 0.
quint32 nameByte(const QString& text, int position, bool fillSpace)
{
    if (position >= text.size())
        return fillSpace ? kBlank : 0;
    return quint8(text.at(position).toLatin1());
}

// Connects only what both ends offer: the editors of the widget library have acceptEdit and
// abortEdit, a plain line edit has neither.
void connectWhereOffered(QObject* sender, const char* signal, QObject* receiver, const char* member)
{
    // The SIGNAL() macro puts a code digit in front of the signature; the + 1 skips it for the
    // meta-object lookup.
    const QByteArray signature = QMetaObject::normalizedSignature(signal + 1);
    if (sender->metaObject()->indexOfSignal(signature.constData()) < 0)
        return;
    if (!QObject::connect(sender, signal, receiver, member))
        qCWarning(lcMemAPI) << "name observer not connected:" << signal << member;
}

} // namespace

// The length comes in characters and is kept in whole parameters, rounded down: 10 characters give
// a count of 2. The clamp keeps the count within its byte.
TNameObserver::TNameObserver(
    QObject* parent, const QString& namedAddress, int offset, int lengthInCharacters)
    : QObject(parent)
    , m_offset(quint8(offset / kCharactersPerParameter))
    , m_count(quint8(std::clamp(lengthInCharacters / kCharactersPerParameter, 0, 255)))
{
    setNamedAddress(namedAddress);
}

TNameObserver::~TNameObserver()
{
    releaseRegistration();
}

// The editor becomes the parent, so it owns the observer, and the write slots read the text from
// it.
TNameObserver* TNameObserver::CreateAndConnect(
    QObject* editor, const QString& namedAddress, bool longName, int length, bool fillSpace)
{
    if (!editor)
        return nullptr;
    int characters = kShortNameLength;
    // For a long name, length counts parameters: 3 gives 12 characters, which the constructor
    // divides back to 3. A short name ignores length.
    if (longName)
        characters = length < 1 ? kLongNameLength : length * kCharactersPerParameter;
    auto* observer = new TNameObserver(editor, namedAddress, 0, characters);
    observer->fillSpace(fillSpace);
    const char* write = longName ? SLOT(setLongNameFromParent()) : SLOT(setShortNameFromParent());
    connectWhereOffered(editor, SIGNAL(returnPressed()), observer, write);
    connectWhereOffered(editor, SIGNAL(acceptEdit()), observer, write);
    connectWhereOffered(editor, SIGNAL(abortEdit()), observer, SLOT(reloadValues()));
    if (editor->metaObject()->indexOfSlot("setText(QString)") >= 0)
        connect(observer, SIGNAL(nameChange(QString)), editor, SLOT(setText(QString)));
    return observer;
}

void TNameObserver::connectMemAPI()
{
    if (!NS_Utilities::mainThreadRunning() || !addressReady() || !m_connected)
        return;
    noteRegistration();
    // Registering before reading means that a change in between is reported rather than missed.
    // The reload fills m_name at once; listeners hear of it through the posted update, which emits
    // even when its own reload finds nothing new.
    changeRegistrations(true);
    doReloadValues();
    postUpdate();
}

void TNameObserver::disconnectMemAPI()
{
    if (m_connected && addressReady())
        changeRegistrations(false);
    m_connected = 0;
}

// One key per parameter: at parameter 5 with a count of 3 the keys cover 5, 6 and 7. Removal needs
// the same address and count as adding did.
void TNameObserver::changeRegistrations(bool add)
{
    for (int i = 0; i < m_count; ++i) {
        const quint32 key = MAPI_observerKey(element, parameter + i, channel);
        if (add)
            m_memAPI->MAPI_registerObserver(this, key, nullptr);
        else
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
}

void TNameObserver::reloadValues()
{
    process(nullptr, kProxyRefresh, 0);
}

void TNameObserver::process(const quint8*, int operation, quint32)
{
    if (operation != kProxyRefresh || !addressReady())
        return;
    postUpdate();
}

// fetch_add() returns the former count, so only the call that raises it from 0 posts an event;
// later ones merge into it until emitChanges() zeroes the count.
void TNameObserver::postUpdate()
{
    // Without the dispatcher the update would never run and the count would stay raised.
    if (!CAppServer::s_marshallDispatcher || m_pendingUpdates.fetch_add(1) != 0)
        return;
    auto* guard = new Z_Guard(this, m_memAPI);
    QCoreApplication::postEvent(
        CAppServer::s_marshallDispatcher, new TMarshallEvent(guard, &runPostedUpdate));
}

// Asks the guard for the observer again, since observer or model may have gone while the event
// waited. The guard belongs to this one event and is deleted here in either case.
void TNameObserver::runPostedUpdate(QObject* target)
{
    auto* guard = qobject_cast<Z_Guard*>(target);
    if (!guard)
        return;
    auto* observer = qobject_cast<TNameObserver*>(guard->proxyObject());
    if (observer && !guard->modelGone())
        observer->emitChanges();
    delete guard;
}

void TNameObserver::emitChanges()
{
    // Zeroed before the reload, so that a change arriving during the read posts a new update
    // instead of merging into this one.
    if (m_pendingUpdates.exchange(0) <= 0)
        return;
    doReloadValues();
    emit nameChange(m_count < 2, m_name);
    emit nameChange(m_name);
}

// Reads from the highest byte down: 0x4B490000 gives "KI". A zero ends this word only;
// doReloadValues() goes on with the next parameter.
void TNameObserver::appendCharacters(QString& text, quint32 word)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = char((word >> shift) & 0xFF);
        if (!byte)
            return;
        text.append(QChar::fromLatin1(byte));
    }
}

// Returns true only when m_name changed; emitting is left to the caller.
bool TNameObserver::doReloadValues()
{
    if (!NS_Utilities::mainThreadRunning() || !addressReady())
        return false;
    QString text;
    for (int i = 0; i < m_count; ++i) {
        appendCharacters(text,
            quint32(m_memAPI->MAPI_getValue(element, short(parameter + i), channel, 0, nullptr)));
    }
    if (text == m_name)
        return false;
    m_name = text;
    return true;
}

void TNameObserver::setName(bool shortName, const QString& text)
{
    // A short name is accepted only by an observer of exactly one parameter.
    if (shortName && m_count != 1)
        return;
    if (text == m_name)
        return;
    m_name = text;
    if (addressReady()) {
        IMemAPI& api = *m_memAPI;
        api.MAPI_lock(true);
        // The sweep must not alert anyone with half a name.
        api.MAPI_suspendNotifications(true);
        const unsigned int marks = api.MAPI_allChangeMarks(nullptr);
        quint32 word = 0;
        // Each byte enters at the low end, so the first character ends up highest, as
        // appendCharacters() expects. With two parameters and blanks on, "KICK1" is written as
        // 0x4B49434B and 0x31202020; with blanks off the second is 0x31000000.
        for (int position = 0; position < m_count * kCharactersPerParameter; ++position) {
            word = (word << 8) | nameByte(text, position, m_fillSpace);
            if (position % kCharactersPerParameter == kCharactersPerParameter - 1) {
                const auto target = short(parameter + position / kCharactersPerParameter);
                api.MAPI_setValue(element, target, channel, int(word), marks, 1);
                word = 0;
            }
        }
        api.MAPI_suspendNotifications(false);
        // One alert, for the name's first parameter, replaces those held back during the sweep; it
        // comes after the last word is written.
        if (api.MAPI_blocked() != S_OK) {
            if (MemAPITask* task = api.MAPI_memAPITask(nullptr))
                task->alertProxy(element, parameter, channel);
        }
        api.MAPI_lock(false);
    }
    // The signals go out even without a ready address, and after the lock taken above is given
    // back, so that directly connected slots do not run under it.
    emit nameChange(shortName, text);
    emit nameChange(text);
}

void TNameObserver::setNameFromParent(bool shortName)
{
    auto* editor = qobject_cast<QLineEdit*>(parent());
    if (!editor)
        return;
    setName(shortName, editor->text());
    editor->clearFocus();
}

void TNameObserver::setLongNameFromParent()
{
    setNameFromParent(false);
}

void TNameObserver::setShortNameFromParent()
{
    setNameFromParent(true);
}
