// Windows the console asks for, the console's channel functions, and the console model variant
// (48 or 32 channels) with the rebuild of the open windows when it changes.
#include "PluvoIMemAPI.h"

#include "CSimpleNotifier.h"
#include "ConsoleLibraries.h"
#include "ConsoleLog.h"
#include "ConsoleMarshal.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "IClientServices.h"
#include "IPrefsQuery.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "ThreadUtilities.h"
#include "WidgetUtilities.h"
#include "mem_desc_names.h"
#include "mem_grouping.h"
#include "qtoptserver/CAppServer.h"

#include <QApplication>
#include <QDataStream>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstring>

using namespace ConsoleSysEx;

namespace {

constexpr int kModelName48 = 0x2D343820; // "-48 "
constexpr int kModelName32 = 0x2D333220; // "-32 "
constexpr int kModelVariantPreference = 514;
constexpr int kHiddenKind = 16384; // kinds from here on open hidden, then are shown

// Registration and lookup both build their key here, so a change to the format applies to both.
// Number 5 adds ";5" to the tag.
QString windowControlKey(const QString& tag, unsigned number)
{
    return tag + QStringLiteral(";%1").arg(number);
}

} // namespace

// ---- Window-control registry ------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_registerWindowControl(
    const char* tag, const QUuid& classId, int kind, unsigned short number)
{
    // The console's message carries the tag as a field of exactly kNameLength characters, and the
    // lookup reads that many. A tag of another length could never be matched, so it is refused
    // here.
    if (!tag || std::strlen(tag) != kNameLength)
        return E_FAIL;
    ModelLock lock(this);
    m_windowControls.insert(
        windowControlKey(QString::fromLatin1(tag), number), TWindowControl { classId, kind });
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_sendWindowControl(const char*, unsigned short)
{
    return E_NOTIMPL;
}

bool PluvoIMemAPI::windowControlFromConsole(const TFunctionMessage& message)
{
    // The second name is the control tag, then one number, then F7.
    if (message.argumentBytes != 2)
        return false;
    const unsigned number = unsigned(read14(message.arguments));
    TWindowControl control;
    {
        // The entry is copied out under the lock, and the lock is gone before anything is posted.
        ModelLock lock(this);
        control = m_windowControls.value(
            windowControlKey(QString::fromLatin1(message.second, kNameLength), number));
        // A control nobody registered still answers true: the message had the right form, there is
        // just no window to open.
        if (control.classId.isNull())
            return true;
    }
    const QUuid classId = control.classId;
    // The registered kind is passed on raised by one, so a registered 0 arrives as 1 and passes
    // the kind <= 0 check in openEditorFromConsole. A registered 16383 arrives as 16384 and is the
    // first to open hidden.
    const int kind = control.kind + 1;
    postToCompanion(companion(), [classId, kind](PluvoIMemAPIQObject& c) {
        c.model()->openEditorFromConsole(classId, kind);
    });
    return true;
}

void PluvoIMemAPI::openEditorFromConsole(const QUuid& classId, int kind)
{
    IClientServices* cs = MAPI_cs();
    QMdiArea* workspace = MAPI_workspace(nullptr);
    if (!NS_Utilities::mainThreadRunning() || !cs || kind <= 0 || !workspace)
        return;
    {
        ModelLock lock(this);
        CAppServer::PrepareForBusyAction();
    }
    const bool hidden = kind >= kHiddenKind;
    // The window in front has to be read before UI_openEditor, which may change it. One that is
    // active but not visible does not count, so a request for it never closes it.
    QMdiSubWindow* active = workspace->activeSubWindow();
    if (active && !active->isVisible())
        active = nullptr;
    QWidget* window = nullptr;
    cs->UI_openEditor(classId, kind, &window, nullptr, !hidden);
    // The editor may come back as the MDI subwindow or as the widget inside it, so both are
    // compared.
    const bool isActive = active && window && (window == active || window == active->widget());
    if (isActive) {
        // A request for the window already in front closes it.
        if (NS_Utilities::cancelPopupWidgets() && !QApplication::activeModalWidget())
            active->close();
    } else if (hidden && window) {
        window->show();
    }
}

// ---- Channel functions ----------------------------------------------------------------------

bool PluvoIMemAPI::channelFunction(const TFunctionMessage& message)
{
    // Four numbers: the channel kind, a channel, a count or a target channel, and a flag that
    // is 0 when the operation shall announce what it changed.
    if (message.argumentBytes != 8)
        return false;
    // Each number takes two bytes, hence the offsets 0, 2, 4 and 6 and the length of 8.
    const uint32_t q = uint32_t(read14(message.arguments));
    const uint32_t r = uint32_t(read14(message.arguments + 2));
    const uint32_t s = uint32_t(read14(message.arguments + 4));
    const bool tZero = read14(message.arguments + 6) == 0;
    ModelLock lock(this);
    CGrouping* grouping = m_memory ? m_memory->GetGrouping() : nullptr;
    if (!grouping)
        return false;
    // The change came from the console, so its own mark class is taken out; with it the sweep
    // would send the change back.
    const uint32_t marks = MAPI_allChangeMarks(nullptr) & ~MAPI_consoleChangeMark(nullptr);
    const char* name = message.second;
    MemResult result;
    // Names are compared over their fixed length, not as terminated strings. Copying uses only the
    // first two numbers.
    if (std::memcmp(name, "CHCOPY__", kNameLength) == 0)
        result = grouping->CopyChannel(q, r, 0, false);
    else if (std::memcmp(name, "CHPASTE_", kNameLength) == 0)
        result = grouping->PasteChannels(tZero, q, r, s, marks, 0, false, false);
    else if (std::memcmp(name, "CHMOVE__", kNameLength) == 0)
        result = grouping->MoveChannel(q, r, s, marks, tZero);
    else if (std::memcmp(name, "CHCLEAR_", kNameLength) == 0)
        result = grouping->ClearChannels(q, r, s, marks, tZero);
    else
        return false;
    if (result != kMemOK)
        qCDebug(lcLink) << "channel function" << QByteArray(name, kNameLength) << "refused"
                        << result;
    return result == kMemOK;
}

// ---- Model variant ----------------------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_setModelVariant(bool is48)
{
    // Both low bits must be set: 3 counts as online, 1 or 2 alone does not.
    const bool wasOnline = (MAPI_online() & 3) == 3;
    // With transmit 0, MAPI_setValue does not add the console mark itself.
    MAPI_setValue(
        kBackupModelName, kModelName2, 0, is48 ? kModelName48 : kModelName32, kMaskAllClasses, 0);
    // This has to follow the write of the model name, because clampSelectedChannel reads that name
    // to decide whether to move the selection.
    rewriteSelectedChannel();
    if (IPrefsQuery* prefs = MAPI_prefs(); wasOnline && prefs)
        prefs->setValue(kModelVariantPreference, int(MAPI_is48ChannelModel(nullptr)));
    return S_OK;
}

// Writes the selection back onto itself so that MAPI_setValue passes it through
// clampSelectedChannel. On the 32-channel model 35 becomes 48 and 44 becomes 31. Where the rule
// changes nothing, the value equals the stored one and the write ends early.
void PluvoIMemAPI::rewriteSelectedChannel()
{
    // The selected-channel rule moves a selection the 32-channel model does not have.
    MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0,
        MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr), kMaskAllClasses, 1);
}

LONG PluvoIMemAPI::applyModelVariant()
{
    ModelLock lock(this);
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return E_FAIL;
    // The notifier is removed before the variant from the preferences is written, and
    // watchModelName sets up a new one afterwards.
    delete m_modelNameNotifier;
    m_modelNameNotifier = nullptr;
    const LONG result = MAPI_setModelVariant(prefs->value(kModelVariantPreference).toInt() != 0);
    watchModelName();
    return result;
}

void PluvoIMemAPI::watchModelName()
{
    // At most one notifier exists, and it is created only on the companion's own thread; a call
    // from another thread does nothing.
    if (m_modelNameNotifier || !m_qself || m_qself->thread() != QThread::currentThread())
        return;
    // A negative value means no variant has been noted yet. Later calls keep the noted one, so
    // that modelNameChanged can still see a difference.
    if (m_windowsVariant < 0)
        m_windowsVariant = int(MAPI_is48ChannelModel(nullptr));
    // The leading "1" is the code Qt's SLOT() macro puts before a slot's signature; the string
    // must match the slot exactly.
    m_modelNameNotifier = CSimpleNotifier::Create(*this, m_qself,
        QStringLiteral("00kBackupModelName/kModelName2"), 0, "1doModelNameChange(int)");
}

void PluvoIMemAPI::modelNameChanged()
{
    rewriteSelectedChannel();
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return;
    const int variant = int(MAPI_is48ChannelModel(nullptr));
    prefs->setValue(kModelVariantPreference, variant);
    // The variant is written again whenever the document turns clean (a save, a load): the
    // windows stay as long as it is the one they show.
    if (variant == m_windowsVariant)
        return;
    // Noted before the rebuild, which may be put off: a repeated notification of the same variant
    // then starts no second one.
    m_windowsVariant = variant;
    updateWindowsForModel();
}

void PluvoIMemAPI::updateWindowsForModel()
{
    ModelLock lock(this);
    if (!MAPI_workspace(nullptr))
        return;
    // Widgets belong to the main thread, so a call from elsewhere posts itself to the companion
    // and returns.
    if (!NS_Utilities::mainThreadRunning()) {
        postToCompanion(
            companion(), [](PluvoIMemAPIQObject& c) { c.model()->updateWindowsForModel(); });
        return;
    }
    if (QApplication::activeModalWidget()) {
        // Windows are not rebuilt under an open dialog: try again once it may have closed.
        QTimer::singleShot(ConsoleTimeouts::ms(ConsoleTimeouts::kModalRetry), companion(),
            &PluvoIMemAPIQObject::doUpdateModel);
        return;
    }
    IClientServices* cs = MAPI_cs();
    if (!cs)
        return;
    // While this is set, MAPI_setValue still stores values but skips notifyLocalChange, so closing
    // and restoring windows sets off no sweeps. It must be cleared again on every way out.
    MAPI_setIgnoreIntermediateChanges(true);
    cs->UI_closeEditor(nullptr);
    cs->UI_restoreEditors(false);
    MAPI_setIgnoreIntermediateChanges(false);
}

// ---- Smaller services ---------------------------------------------------------------------

bool PluvoIMemAPI::libraryEntryValid(int library, int entry)
{
    ModelLock lock(this);
    // The mask keeps the low nine bits: entry 0x205 is checked as entry 5.
    IConsoleLibraries* ops = libraries();
    // 1965 names the scene library; the bits above the entry number carry other marks.
    return ops && ops->isValid(library == 1965 ? 0 : library, entry & 0x1FF);
}

bool PluvoIMemAPI::consoleAddress(int element, int parameter, TConsoleAddress* out)
{
    if (out)
        *out = { quint16(element), quint8(parameter) };
    return true;
}

LONG PluvoIMemAPI::writeBigEndian(QDataStream& stream, quint32 value)
{
    // The bytes are laid out by hand and written raw, so the stream's byte order setting has no
    // effect: 0x2D343820 goes out as 2D 34 38 20.
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    stream.writeRawData(bytes, 4);
    return 0;
}

LONG PluvoIMemAPI::readBigEndian(QDataStream& stream, quint32* value)
{
    // Starting from zeros gives a short read a defined result: if only 12 34 arrive, the value is
    // 0x12340000. The bytes are consumed even when no value is asked for.
    unsigned char bytes[4] = {};
    stream.readRawData(reinterpret_cast<char*>(bytes), 4);
    if (value)
        *value = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8)
            | quint32(bytes[3]);
    return 0;
}
