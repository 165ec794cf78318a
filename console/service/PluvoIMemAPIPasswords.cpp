// The user key document, the password fields and texts kept in runs of parameters.
#include "PluvoIMemAPI.h"

#include "CUserKeyFile.h"
#include "IPrefsQuery.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "mem_desc_names.h"
#include "mem_range_proc.h"
#include "mem_types.h"

#include <QWidget>

#include <cstring>

namespace {
// Counts Latin-1 bytes without a terminator; buffers passed on as zero-ended text are declared one
// byte longer.
constexpr int kPasswordLength = 8;
// The editor's own administrator password: the two scrambled words as preferences.
constexpr int kPrefAdminPassword1 = 512;
constexpr int kPrefAdminPassword2 = 513;

bool isPasswordElement(short element)
{
    return element == kUK_Password_Admin || element == kUK_Password_Current
        || element == kUK_Password_Create;
}

// The engine keeps 8 characters, blank-padded; a password reads back without the padding.
QString fromField(const char* text)
{
    // Stops at a zero or after eight bytes, so a field filled to the last byte needs no
    // terminator.
    QString out = QString::fromLatin1(text, int(qstrnlen(text, kPasswordLength)));
    // Blanks typed at the end are lost as well: "ab  " comes back as "ab", and a field of eight
    // blanks as an empty string.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

void toField(const QString& text, char out[kPasswordLength])
{
    // Blanks go in first, so a short text leaves its padding behind: "abc" is followed by five
    // blanks. No zero is added.
    std::memset(out, ' ', kPasswordLength);
    const QByteArray latin1 = text.toLatin1();
    std::memcpy(out, latin1.constData(), size_t(qMin<qsizetype>(latin1.size(), kPasswordLength)));
}

// The first 8 characters of text; false when one of them is not Latin-1 (it would read
// back as "?" and two different passwords would match).
bool passwordText(const QString& text, QString* out)
{
    // The cut comes before the check, so a character outside Latin-1 in ninth place or later does
    // not refuse the password.
    const QString cut = text.left(kPasswordLength);
    for (QChar c : cut) {
        if (c.unicode() > 0xFF)
            return false;
    }
    *out = cut;
    return true;
}
} // namespace

CUserKeyFile* PluvoIMemAPI::userKeyDocument()
{
    ModelLock lock(this);
    // Created on first use under the lock, so two threads cannot both create it. The model keeps
    // ownership; callers get a plain pointer.
    if (!m_userKey)
        m_userKey = std::make_unique<CUserKeyFile>(this);
    return m_userKey.get();
}

LONG PluvoIMemAPI::MAPI_saveUserKeyFile(QWidget* parent)
{
    if (!parent)
        return E_FAIL;
    // The lock inside userKeyDocument() ends with that call, so this method does not hold the
    // model while the save runs.
    CUserKeyFile* document = userKeyDocument();
    return document ? document->DSL_saveAs(parent, 0) : E_FAIL;
}

// For the administrator element, field picks the store: 0 is the model memory, 1 the editor's
// preferences, 2 the user key document. The other two password elements live in the model memory
// only and ignore field.
LONG PluvoIMemAPI::MAPI_setPassword(short element, const QString& text, short field)
{
    QString password;
    if (!passwordText(text, &password))
        return E_FAIL;
    ModelLock lock(this);
    // Required for every field, even for 1 and 2, which do not touch the memory.
    if (!m_memory)
        return E_FAIL;
    if (element == kUK_Password_Admin && field == 2) {
        // The document takes the cut text unpadded. userKeyDocument() locks the model again on the
        // same thread, so ModelLock has to stay re-entrant.
        userKeyDocument()->setPassword(password);
        return S_OK;
    }
    char field8[kPasswordLength];
    toField(password, field8);
    if (element == kUK_Password_Admin && field == 1) {
        IPrefsQuery* prefs = MAPI_prefs();
        if (!prefs)
            return E_FAIL;
        uint32_t words[2];
        ScramblePassword(field8, words);
        const LONG first = prefs->setValue(kPrefAdminPassword1, QVariant(quint32(words[0])));
        const LONG second = prefs->setValue(kPrefAdminPassword2, QVariant(quint32(words[1])));
        // Both words are written before either result is looked at; S_OK means that both were
        // stored, since one word alone does not make a password.
        return first == S_OK && second == S_OK ? S_OK : E_FAIL;
    }
    if (!isPasswordElement(element) || (element == kUK_Password_Admin && field != 0))
        return E_FAIL;
    // The change reaches the windows and is not sent to the console.
    char terminated[kPasswordLength + 1] = {};
    // Copies eight bytes only, so the ninth keeps the zero it was initialised with.
    std::memcpy(terminated, field8, kPasswordLength);
    return SetPasswordField(m_memory->GetElements(), uint32_t(element), terminated,
               kMaskAllClasses & ~uint32_t(kMaskConsole))
            == kMemOK
        ? S_OK
        : E_FAIL;
}

// Reads from the same three stores as MAPI_setPassword(). A failure returns an empty string, as a
// blank password does, so only err tells them apart.
QString PluvoIMemAPI::MAPI_getPassword(short element, short field, LONG* err)
{
    ModelLock lock(this);
    auto answer = [err](LONG code, const QString& text) {
        if (err)
            *err = code;
        return code == S_OK ? text : QString();
    };
    if (!m_memory)
        return answer(E_FAIL, QString());
    if (element == kUK_Password_Admin && field == 2)
        return answer(S_OK, userKeyDocument()->password());
    char text[kPasswordLength + 1] = {};
    if (element == kUK_Password_Admin && field == 1) {
        IPrefsQuery* prefs = MAPI_prefs();
        if (!prefs)
            return answer(E_FAIL, QString());
        const uint32_t words[2] = { prefs->value(kPrefAdminPassword1).toUInt(),
            prefs->value(kPrefAdminPassword2).toUInt() };
        UnscramblePassword(words, text);
        return answer(S_OK, fromField(text));
    }
    if (!isPasswordElement(element) || (element == kUK_Password_Admin && field != 0))
        return answer(E_FAIL, QString());
    if (GetPasswordField(m_memory->GetElements(), uint32_t(element), text) != kMemOK)
        return answer(E_FAIL, QString());
    return answer(S_OK, fromField(text));
}

// Compares the administrator password in the model memory with the one in the preferences, both
// already stripped of padding. Case counts. A blank console password matches whatever the editor
// holds.
bool PluvoIMemAPI::MAPI_passwordsMatch(LONG* err)
{
    LONG consoleErr = S_OK;
    const QString console = MAPI_getPassword(kUK_Password_Admin, 0, &consoleErr);
    const QString editor = MAPI_getPassword(kUK_Password_Admin, 1, nullptr);
    if (err)
        *err = S_OK;
    return console.isEmpty() || console == editor;
}

// Packs four characters into each parameter, the first in the highest byte: "ABCDE" over
// parameters 10 to 11 gives 0x41424344 and 0x45000000. Text beyond the run is cut off, and
// parameters past its end are set to 0, which clears the rest of a longer earlier text.
LONG PluvoIMemAPI::MAPI_setStringParameters(short element, short firstParameter,
    short lastParameter, short channel, const QString& text, int changeMarks, int transmit)
{
    ModelLock lock(this);
    // Paired with the call after the loop; a return added in between would leave notifications
    // suspended.
    MAPI_suspendNotifications(true);
    const QByteArray bytes = text.toLatin1();
    const int count = (lastParameter - firstParameter + 1) * 4;
    for (int i = 0; i < count; i += 4) {
        quint32 value = 0;
        for (int k = 0; k < 4; ++k) {
            const int at = i + k;
            value = (value << 8) | (at < bytes.size() ? quint8(bytes.at(at)) : 0u);
        }
        MAPI_setValue(element, short(firstParameter + i / 4), channel, int(value),
            unsigned(changeMarks), transmit);
    }
    MAPI_suspendNotifications(false);
    return S_OK;
}

QString PluvoIMemAPI::MAPI_getStringParameters(
    short element, short firstParameter, short lastParameter, short channel, LONG* err)
{
    ModelLock lock(this);
    QByteArray bytes;
    for (int p = firstParameter; p <= lastParameter; ++p) {
        const quint32 value = quint32(MAPI_getValue(element, short(p), channel, 0, nullptr));
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = char(value >> shift);
            // A zero ends this parameter only, and the loop goes on with the next one: 0x41420000
            // adds "AB". Blanks are kept, unlike in password fields.
            if (c == 0)
                break;
            bytes.append(c);
        }
    }
    if (err)
        *err = S_OK;
    return QString::fromLatin1(bytes);
}
