// CLibAccessMapi: an entry of the console memory's library, worked on through the library's
// operations; scene stores also store edited patch memories and link the scene to them.
#include "CLibAccessMapi.h"

#include "ConsoleLog.h"
#include "PluvoIMemAPI.h"
#include "mem_desc_names.h"
#include "mem_lib_base.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <memory>

namespace {

// Class mask for edits whose interface method has no mask or leaves it unnamed, such as clear,
// setTitle and setGpi. Methods that do receive a mask, such as store or setFocusRecall, pass the
// caller's mask on instead.
constexpr quint32 kAll = ILibAccessor::kAllClasses;
constexpr quint32 kKey = kKeyByLibrary;

// The patch libraries a scene links to, with their link elements, in store order.
const struct {
    // The same number serves twice: as the library id for consoleLibrary and as the channel under
    // which the kBackupLibrary and kBackupLibraryTitle values of that library are read.
    int library;
    int linkElement;
    // Goes into the message that store shows when this patch could not be stored.
    const char* name;
} kPatchLinks[] = {
    { 1, kSceneInPatchLink, "Input patch" },
    { 2, kSceneOutPatchLink, "Output patch" },
    { 10, kSceneHALink, "Head amp" },
};

} // namespace

CLibAccessMapi::CLibAccessMapi(PluvoIMemAPI* model, int libraryId)
    : ILibAccessor(model, libraryId)
{
}

// Turns a library result into the interface's LONG through report, then runs the follow-ups for a
// successful change. On any answer but S_OK neither refresh nor alert runs. setProtect is the one
// caller that asks for a refresh without the alert.
LONG CLibAccessMapi::reportAndRefresh(int result, bool alsoAlert)
{
    const LONG answer = report(result);
    if (answer == S_OK) {
        refresh();
        if (alsoAlert)
            alert();
    }
    return answer;
}

// Picks the zero-based patch entry that the scene will link to. An unedited patch memory keeps its
// last entry number. An edited one gets the first free entry, so that a stored patch is not
// overwritten while there is room. When the library is full, or cannot be had, the last entry is
// used.
int CLibAccessMapi::linkEntryNumber(int patchLibrary) const
{
    PluvoIMemAPI* m = model();
    const short channel = short(patchLibrary);
    const int last = m->MAPI_getValue(kBackupLibrary, kLibLast, channel, 0, nullptr);
    if (m->MAPI_getValue(kBackupLibrary, kLibEditFlag, channel, 0, nullptr) == 0)
        return last;
    CLibraryBase* patches = m->consoleLibrary(patchLibrary);
    if (!patches)
        return last;
    const int free = patches->FindFirstFreeEntry();
    // The largest value kLibLast can take is the highest usable entry number. With a maximum of 9,
    // a free entry of 9 is taken, while 10 means no room and falls back to the last entry, which a
    // following store then overwrites.
    return free <= m->MAPI_getMaxValue(kBackupLibrary, kLibLast, channel, nullptr) ? free : last;
}

// Makes the current scene's link point at a patch entry that matches the patch memory, storing
// that memory first if it was edited or its last entry is not valid. The link is written to the
// current memory, so this has to run before the scene itself is stored. Any result but kMemOK
// means that the link was left as it was.
MemResult CLibAccessMapi::updatePatchLink(int patchLibrary, int linkElement, quint32 mask)
{
    PluvoIMemAPI* m = model();
    CLibraryBase* patches = m->consoleLibrary(patchLibrary);
    if (!patches)
        return kMemNotAvailable;
    // Must be read before the Store below, because the choice depends on the edit flag and on
    // which entries are free at this moment.
    const int n = linkEntryNumber(patchLibrary);
    const bool edited
        = m->MAPI_getValue(kBackupLibrary, kLibEditFlag, short(patchLibrary), 0, nullptr) != 0;
    bool on = false;
    // The patch memory is unedited and its entry is valid, so nothing needs storing. The link
    // keeps its present on or off state and only its number is brought up to date.
    if (!edited && patches->IsValid(uint32_t(n), false)) {
        on = m->MAPI_getValue(short(linkElement), kLinkOn, 0, 0, nullptr) != 0;
    } else {
        // The stored patch is named after the scene.
        int kept[kTitle4 + 1] = {};
        // Channel 0 holds the scene's title. It is copied over the patch memory's title in its
        // title parameters, kTitle1 to kTitle4, before Store so that the new entry carries it. The
        // old values are kept, indexed by parameter number, which is why the array has kTitle4 + 1
        // places.
        for (short p = kTitle1; p <= kTitle4; ++p) {
            kept[p] = m->MAPI_getValue(kBackupLibraryTitle, p, short(patchLibrary), 0, nullptr);
            m->MAPI_setValue(kBackupLibraryTitle, p, short(patchLibrary),
                m->MAPI_getValue(kBackupLibraryTitle, p, 0, 0, nullptr), mask, 1);
        }
        const MemResult stored = patches->Store(0, 0, uint32_t(n), mask, kKey);
        if (stored != kMemOK) {
            // Refused: the patch memory keeps its title and the scene the link it had.
            for (short p = kTitle1; p <= kTitle4; ++p)
                m->MAPI_setValue(kBackupLibraryTitle, p, short(patchLibrary), kept[p], mask, 1);
            return stored;
        }
        // A patch that was just stored is always linked, even if the scene had its link switched
        // off before.
        on = true;
    }
    // Entries count from 0 here but link numbers count from 1: a patch in entry 4 is written as
    // link number 5.
    m->MAPI_setValue(short(linkElement), kLinkNo, 0, n + 1, mask, 1);
    m->MAPI_setValue(short(linkElement), kLinkOn, 0, on ? 1 : 0, mask, 1);
    return kMemOK;
}

// Stores the selected part of the console memory into the entry. For a scene the steps are
// ordered: patches and links first, then the date, then the scene, so that the stored scene holds
// the new values. A refused patch does not stop the scene store; it is collected and shown at the
// end.
LONG CLibAccessMapi::store(quint16 entry, int selector, quint32 mask)
{
    CLibraryBase* lib = library();
    if (!lib || !model())
        return E_FAIL;
    int part = 0;
    int channel = 0;
    // Checked before anything is written, so a selector without a target leaves patches, links and
    // date untouched.
    if (!selectedTarget(&part, &channel, selector))
        return noTarget();
    QStringList kept;
    if (isSceneLibrary()) {
        for (const auto& link : kPatchLinks) {
            const MemResult linked = updatePatchLink(link.library, link.linkElement, mask);
            if (linked != kMemOK)
                kept << QStringLiteral("%1 not stored, link kept: %2")
                            .arg(QLatin1String(link.name), resultText(linked));
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The result is not looked at: for a library other than the scene library setDateTime answers
    // E_FAIL without touching anything, and the store goes on.
    setDateTime(kCurrentMemory, &now, 0);
    const LONG answer
        = reportAndRefresh(lib->Store(uint32_t(part), uint32_t(channel), entry, mask, kKey), true);
    // A patch that could not be stored shows after a scene store that went on.
    if (answer == S_OK && !kept.isEmpty())
        setErrorMessage(kept.join(QLatin1Char(' ')));
    return answer;
}

// Loads the entry into the selected part of the console memory while the model is locked. Unlike
// store, it raises the alert itself and does not call refresh.
LONG CLibAccessMapi::recall(quint16 entry, int selector, quint32 mask)
{
    CLibraryBase* lib = library();
    PluvoIMemAPI* m = model();
    if (!lib || !m)
        return E_FAIL;
    int part = 0;
    int channel = 0;
    if (!selectedTarget(&part, &channel, selector))
        return noTarget();
    // From here on every path must reach MAPI_lock(false) below. The target is checked earlier so
    // that its return needs no unlock; a new early return after this line would have to release
    // the lock.
    m->MAPI_lock(true);
    QElapsedTimer timer;
    timer.start();
    const LONG answer
        = report(lib->Recall(uint32_t(part), uint32_t(channel), entry, mask, 0, kKey));
    if (answer == S_OK) {
        qCDebug(lcConsole, "*** Elapsed time for Recall operation %d msecs", int(timer.elapsed()));
        alert();
    }
    m->MAPI_lock(false);
    return answer;
}

// Scene entries go through EditClear and those of other libraries through Clear. Neither case
// refreshes or alerts here, and the same holds for undoClear.
LONG CLibAccessMapi::clear(quint16 entry)
{
    CLibraryBase* lib = library();
    if (!lib)
        return E_FAIL;
    return report(
        isSceneLibrary() ? lib->EditClear(entry, true, kAll, kKey) : lib->Clear(entry, kAll, kKey));
}

LONG CLibAccessMapi::undoStore(quint32 mask)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->UndoStore(mask, kKey)) : E_FAIL;
}

// Refreshes and alerts on success, whereas undoStore and undoClear just report their result.
LONG CLibAccessMapi::undoRecall(quint32 mask, int flag)
{
    CLibraryBase* lib = library();
    return lib ? reportAndRefresh(lib->UndoRecall(mask, uint32_t(flag), kKey), true) : E_FAIL;
}

LONG CLibAccessMapi::undoClear(quint32 mask)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->UndoClear(mask, kKey)) : E_FAIL;
}

LONG CLibAccessMapi::saveUndo(int)
{
    return S_OK; // the library keeps its own recall undo
}

// The entry number plays no role: the size of part 0 is given for every entry of the library.
LONG CLibAccessMapi::getEntrySize(quint16, quint32* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out)
        return E_FAIL;
    *out = lib->GetPartSize(0);
    return S_OK;
}

// Reads the entry into a new array and hands it over. On S_OK the caller owns the array and must
// free it with delete[]. On failure, once both pointers have been checked, the outputs are null
// and 0.
LONG CLibAccessMapi::getBuffer(quint16 entry, quint8** bytes, quint32* size)
{
    if (!bytes || !size)
        return E_FAIL;
    *bytes = nullptr;
    *size = 0;
    quint32 entrySize = 0;
    CLibraryBase* lib = library();
    if (!lib || getEntrySize(entry, &entrySize) != S_OK || entrySize == 0)
        return E_FAIL;
    // The unique_ptr frees the array if the read fails; ownership leaves it only at release, after
    // success.
    auto image = std::make_unique<quint8[]>(entrySize);
    // Bytes that were never read are never handed out.
    if (report(lib->ReadEntry(entry, image.get(), entrySize, 1)) != S_OK)
        return E_FAIL;
    *bytes = image.release();
    *size = entrySize;
    return S_OK;
}

// Writes a caller's image into the entry. The upload mark is added to the caller's mask with OR,
// so the caller's own bits stay set. The pointer and size are passed on without a check here.
LONG CLibAccessMapi::setBuffer(
    quint16 entry, const quint8* bytes, quint32 size, quint32 mask, int force)
{
    CLibraryBase* lib = library();
    if (!lib)
        return E_FAIL;
    return reportAndRefresh(lib->WriteEntry(entry, bytes, size,
                                mask | PluvoIMemAPI::libraryUploadMark, force != 0, kKey),
        true);
}

// The outcome arrives in valid; S_OK merely says that the question could be answered, also for an
// entry that is not valid.
LONG CLibAccessMapi::isValid(quint16 entry, bool* valid)
{
    CLibraryBase* lib = library();
    if (!lib || !valid)
        return E_FAIL;
    *valid = lib->IsValid(entry, false);
    return S_OK;
}

LONG CLibAccessMapi::setTitle(quint16 entry, const char* title, quint32)
{
    CLibraryBase* lib = library();
    return lib ? reportAndRefresh(lib->SetTitle(entry, title, kAll, kKey), true) : E_FAIL;
}

LONG CLibAccessMapi::getTitle(quint16 entry, char* out)
{
    CLibraryBase* lib = library();
    return lib && out ? report(lib->GetTitle(entry, out)) : E_FAIL;
}

LONG CLibAccessMapi::setProtect(quint16 entry, bool on, quint32)
{
    CLibraryBase* lib = library();
    return lib ? reportAndRefresh(lib->SetProtect(entry, on, kAll, kKey), false) : E_FAIL;
}

LONG CLibAccessMapi::getProtect(quint16 entry, quint16* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out)
        return E_FAIL;
    *out = lib->GetProtect(entry) ? 1 : 0;
    return S_OK;
}

LONG CLibAccessMapi::isReadOnly(quint16 entry, bool* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out)
        return E_FAIL;
    *out = lib->IsReadOnly(entry);
    return S_OK;
}

namespace {

// A patch link read: S_OK when the library gives 0; the error text is left alone.
template <typename Read>
LONG readLink(CLibraryBase* lib, quint16 entry, quint16* number, bool* on, Read read)
{
    if (!lib || !number)
        return E_FAIL;
    bool linked = false;
    if ((lib->*read)(entry, number, &linked) != kMemOK)
        return E_FAIL;
    if (on)
        *on = linked;
    return S_OK;
}

} // namespace

LONG CLibAccessMapi::setInPatchNum(quint16 entry, quint16 number, bool on, int)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetInPatchNum(entry, number, on, kAll)) : E_FAIL;
}

LONG CLibAccessMapi::getInPatchNum(quint16 entry, quint16* number, bool* on)
{
    return readLink(library(), entry, number, on, &CLibraryBase::GetInPatchNum);
}

LONG CLibAccessMapi::setOutPatchNum(quint16 entry, quint16 number, bool on, int)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetOutPatchNum(entry, number, on, kAll)) : E_FAIL;
}

LONG CLibAccessMapi::getOutPatchNum(quint16 entry, quint16* number, bool* on)
{
    return readLink(library(), entry, number, on, &CLibraryBase::GetOutPatchNum);
}

LONG CLibAccessMapi::setHAPatchNum(quint16 entry, quint16 number, bool on, int)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetHAPatchNum(entry, number, on, kAll)) : E_FAIL;
}

LONG CLibAccessMapi::getHAPatchNum(quint16 entry, quint16* number, bool* on)
{
    return readLink(library(), entry, number, on, &CLibraryBase::GetHAPatchNum);
}

LONG CLibAccessMapi::setComment(quint16 entry, const char* text, quint32 length, int)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetComment(entry, text, length, kAll, kKey)) : E_FAIL;
}

LONG CLibAccessMapi::getComment(quint16 entry, char* out)
{
    CLibraryBase* lib = library();
    return lib && out ? report(lib->GetComment(entry, out)) : E_FAIL;
}

LONG CLibAccessMapi::setMidiMessage(
    quint16 entry, const quint16* message, bool transmit, quint32 mask)
{
    CLibraryBase* lib = library();
    return lib && message ? report(lib->SetMidiMessage(entry, message, transmit, mask)) : E_FAIL;
}

// The transmit pointer is optional. It is written after a failed read too, so callers should go by
// the returned answer.
LONG CLibAccessMapi::getMidiMessage(quint16 entry, quint16* message, bool* transmit)
{
    CLibraryBase* lib = library();
    if (!lib || !message)
        return E_FAIL;
    bool on = false;
    const LONG answer = report(lib->GetMidiMessage(entry, message, &on));
    if (transmit)
        *transmit = on;
    return answer;
}

// Accepts scene entries other than 0 and packs the date into kDateTimeBytes bytes for the library.
LONG CLibAccessMapi::setDateTime(quint16 entry, const QDateTime* dateTime, int)
{
    CLibraryBase* lib = library();
    if (!lib || !dateTime || !isSceneLibrary() || entry == 0)
        return E_FAIL;
    quint8 bytes[kDateTimeBytes];
    packDateTime(*dateTime, bytes);
    return report(lib->SetDateTime(entry, bytes, kAll));
}

LONG CLibAccessMapi::getDateTime(quint16 entry, QDateTime* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out || entry == 0)
        return E_FAIL;
    quint8 bytes[kDateTimeBytes] = {};
    const LONG answer = report(lib->GetDateTime(entry, bytes));
    // The caller's date keeps its old value when the read fails, since the bytes would then hold
    // nothing to unpack.
    if (answer == S_OK)
        *out = unpackDateTime(bytes);
    return answer;
}

LONG CLibAccessMapi::setGpi(quint16 entry, int gpi, int value, int)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetGpi(entry, uint32_t(gpi), uint32_t(value), kAll)) : E_FAIL;
}

// Compares the result directly instead of going through report, as readLink does.
LONG CLibAccessMapi::getGpi(quint16 entry, int gpi, quint8* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out)
        return E_FAIL;
    return lib->GetGpi(entry, uint32_t(gpi), out) == kMemOK ? S_OK : E_FAIL;
}

LONG CLibAccessMapi::setTransport(quint16 entry, int remote, int transport, int)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetTransport(entry, uint32_t(remote), uint32_t(transport), kAll))
               : E_FAIL;
}

LONG CLibAccessMapi::getTransport(quint16 entry, quint8* remote, quint8* transport)
{
    CLibraryBase* lib = library();
    return lib && remote && transport ? report(lib->GetTransport(entry, remote, transport))
                                      : E_FAIL;
}

LONG CLibAccessMapi::setRecallSafe(quint16 entry, bool on, quint32)
{
    CLibraryBase* lib = library();
    return lib ? report(lib->SetRecallSafe(entry, on ? 1 : 0, kAll)) : E_FAIL;
}

LONG CLibAccessMapi::getRecallSafe(quint16 entry, bool* onOff, bool* recallOrSafe)
{
    CLibraryBase* lib = library();
    if (!lib || !onOff || !recallOrSafe)
        return E_FAIL;
    // A value of 2 gives onOff false and recallOrSafe true; 3 gives both true. After a failed read
    // both come out false, whatever the byte holds.
    quint8 value = 0;
    const LONG answer = report(lib->GetRecallSafe(entry, &value));
    // The library keeps both flags in one byte: on/off in bit 0, recall or safe in bit 1.
    *onOff = answer == S_OK && (value & 1) != 0;
    *recallOrSafe = answer == S_OK && (value & 2) != 0;
    return answer;
}

// Reads the type as an ordinary entry value, at the element and parameter that typeAddress
// supplies. Where typeAddress returns false the answer is E_FAIL. The output is 0 on every failure
// once out has been checked.
LONG CLibAccessMapi::getType(quint16 entry, quint16* out)
{
    CLibraryBase* lib = library();
    if (!out)
        return E_FAIL;
    *out = 0;
    quint32 element = 0;
    quint32 parameter = 0;
    if (!lib || !typeAddress(&element, &parameter))
        return E_FAIL;
    qint32 value = 0;
    const LONG answer = report(lib->GetEntryValue(entry, element, 0, parameter, &value));
    if (answer == S_OK)
        *out = quint16(value);
    return answer;
}

// Common reader for the scene settings below. It refuses other libraries, because the element and
// parameter numbers passed in belong to the scene. The callers check their own output pointer and
// pass the address of a local value.
LONG CLibAccessMapi::sceneValue(quint16 entry, quint32 element, quint32 parameter, qint32* out)
{
    CLibraryBase* lib = library();
    if (!lib || !isSceneLibrary())
        return E_FAIL;
    return report(lib->GetEntryValue(entry, element, 0, parameter, out));
}

// Uses the caller's mask, unlike most setters here, which pass kAll. setFadeTimeLevelOn does the
// same.
LONG CLibAccessMapi::setFocusRecall(quint16 entry, quint16 value, int mask)
{
    CLibraryBase* lib = library();
    if (!lib || !isSceneLibrary())
        return E_FAIL;
    return report(lib->SetEntryValue(
        entry, kSceneFocusRecallMaster, 0, kFocusRecallMode, value, uint32_t(mask), false, 1));
}

LONG CLibAccessMapi::getFocusRecall(quint16 entry, quint16* out)
{
    if (!out)
        return E_FAIL;
    *out = 0;
    qint32 value = 0;
    const LONG answer = sceneValue(entry, kSceneFocusRecallMaster, kFocusRecallMode, &value);
    if (answer == S_OK)
        *out = quint16(value);
    return answer;
}

LONG CLibAccessMapi::setFadeTimeLevelOn(quint16 entry, bool on, int mask)
{
    CLibraryBase* lib = library();
    if (!lib || !isSceneLibrary())
        return E_FAIL;
    return report(lib->SetEntryValue(
        entry, kSceneFadeTimeEnable, 0, kFadeLevelOn, on ? 1 : 0, uint32_t(mask), false, 1));
}

// Any value other than 0 counts as on; a failed read leaves false in the output.
LONG CLibAccessMapi::getFadeTimeLevelOn(quint16 entry, bool* out)
{
    if (!out)
        return E_FAIL;
    *out = false;
    qint32 value = 0;
    const LONG answer = sceneValue(entry, kSceneFadeTimeEnable, kFadeLevelOn, &value);
    if (answer == S_OK)
        *out = value != 0;
    return answer;
}
