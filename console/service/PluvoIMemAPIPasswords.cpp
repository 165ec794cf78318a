// The user key document, the password fields and texts kept in runs of parameters.
#include "PluvoIMemAPI.h"

#include "CUserKeyFile.h"
#include "ModelLock.h"
#include "mem_desc_names.h"

#include <QWidget>

namespace {
constexpr int kPasswordLength = 8;

// The first 8 characters of text; false when one of them is not Latin-1 (it would read
// back as "?" and two different passwords would match).
bool passwordText(const QString& text, QString* out)
{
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
    if (!m_userKey)
        m_userKey = std::make_unique<CUserKeyFile>(this);
    return m_userKey.get();
}

LONG PluvoIMemAPI::MAPI_saveUserKeyFile(QWidget* parent)
{
    if (!parent)
        return E_FAIL;
    CUserKeyFile* document = userKeyDocument();
    return document ? document->DSL_saveAs(parent, 0) : E_FAIL;
}

LONG PluvoIMemAPI::MAPI_setPassword(short element, const QString& text, short field)
{
    QString password;
    if (!passwordText(text, &password))
        return E_FAIL;
    ModelLock lock(this);
    if (!m_memory)
        return E_FAIL;
    if (element == kUK_Password_Admin && field == 2) {
        userKeyDocument()->setPassword(password);
        return S_OK;
    }
    // The console fields and the editor's own field are held in the engine's scrambled
    // form, which comes with the engine's password operations.
    return E_FAIL;
}

QString PluvoIMemAPI::MAPI_getPassword(short element, short field, LONG* err)
{
    ModelLock lock(this);
    if (m_memory && element == kUK_Password_Admin && field == 2) {
        if (err)
            *err = S_OK;
        return userKeyDocument()->password();
    }
    if (err)
        *err = E_FAIL;
    return QString();
}

bool PluvoIMemAPI::MAPI_passwordsMatch(LONG* err)
{
    LONG consoleErr = S_OK;
    const QString console = MAPI_getPassword(kUK_Password_Admin, 0, &consoleErr);
    const QString editor = MAPI_getPassword(kUK_Password_Admin, 1, nullptr);
    if (err)
        *err = S_OK;
    return console.isEmpty() || console == editor;
}

LONG PluvoIMemAPI::MAPI_setStringParameters(short element, short firstParameter,
    short lastParameter, short channel, const QString& text, int changeMarks, int transmit)
{
    ModelLock lock(this);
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
            if (c == 0)
                break;
            bytes.append(c);
        }
    }
    if (err)
        *err = S_OK;
    return QString::fromLatin1(bytes);
}
