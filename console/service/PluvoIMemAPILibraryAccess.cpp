// The console model's library access: the library information objects and their cache, a
// library entry recalled into one channel, and the library windows' state per library kind.
#include "PluvoIMemAPI.h"

#include "CLibAccessFile.h"
#include "CLibAccessMapi.h"
#include "CPluvoLibInfo.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "mem_lib_base.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kSceneLibrary = 0;
constexpr int kDynamicsLibrary = 7;

// Library kinds: the libraries with information objects, whose windows keep state.
bool isLibraryKind(int kind)
{
    return kind == kSceneLibrary || (kind >= 5 && kind <= 9);
}

// Packs the request into one number: library 7, entry 3 gives (7 * 16384 + 3) * 4 = 458764 for
// memory and 458765 for a file. The entry is folded to a signed 16-bit value, so 65535 and -1
// share a key. Each library has room for 16384 entry numbers before its keys reach the next
// library's.
qint64 libraryInfoKey(int library, int entry, bool file)
{
    return (qint64(library) * 16384 + qint16(quint16(entry))) * 4 + (file ? 1 : 0);
}

} // namespace

// Answers two requests in one call: a description if record is given, an information object if out
// is given. Both are reset before anything can fail, so a caller never sees old contents. A
// non-null record must point to a TLibraryDescription. The model keeps ownership of the object
// handed out.
LONG PluvoIMemAPI::MAPI_libraryInfo(
    int library, int entry, QObject** out, void* record, bool file, int)
{
    auto* description = static_cast<TLibraryDescription*>(record);
    if (description)
        *description = TLibraryDescription();
    if (out)
        *out = nullptr;
    ModelLock lock(this);
    // A negative number names a memory block instead of a library. Only the last entry and the
    // image size are filled in, and *out stays null even though S_OK is returned.
    if (library < 0) {
        CCollectionBase* block = memoryBlock(library);
        if (!block)
            return E_FAIL;
        if (description) {
            description->lastEntry = quint16(block->GetChannelDivisor());
            description->imageSize = block->GetImageSize();
        }
        return S_OK;
    }
    CLibraryBase* lib = consoleLibrary(library);
    if (!lib)
        return E_FAIL;
    if (description) {
        description->firstEntry = lib->GetFirstEntry();
        description->lastEntry = lib->GetLastEntry();
        description->lastReadOnlyEntry = lib->GetLastPresetEntry();
        description->imageSize = lib->GetImageSize();
    }
    // Asking for neither a description nor an object is an error; asking for the description alone
    // ends here without creating anything.
    if (!out)
        return description ? S_OK : E_FAIL;
    const qint64 key = libraryInfoKey(library, entry, file);
    CPluvoLibInfoBase* object = m_libraryInfos.value(key, nullptr);
    // A memory object moved to another entry stays with whoever moved it; a request always
    // gets an object on the entry it asked for. A file object's image is the entry's whatever
    // its number says, so it is handed out as it is.
    if (!object || (!file && object->entry() != quint16(entry))) {
        object = nullptr;
        if (isLibraryKind(library)) {
            ILibAccessor* accessor = file
                ? static_cast<ILibAccessor*>(new CLibAccessFile(this, library))
                : new CLibAccessMapi(this, library);
            object = library == kSceneLibrary
                ? new CPluvoLibInfo(this, accessor, quint16(entry))
                : new CPluvoLibInfoBase(this, accessor, quint16(entry));
            // Windows read the objects on the GUI thread.
            if (QCoreApplication* app = QCoreApplication::instance();
                app && object->thread() != app->thread())
                object->moveToThread(app->thread());
            // The cache can lose an object when a moved one is replaced, but this list keeps every
            // object created, so that clearing undo and the final deletion reach the replaced ones
            // too.
            m_libraryInfoObjects.append(object);
        }
        // For a library that is not a library kind the object is null and the call still returns
        // S_OK, so callers must test the pointer as well as the result.
        m_libraryInfos.insert(key, object);
    }
    *out = object;
    return S_OK;
}

void PluvoIMemAPI::clearLibraryUndoLists()
{
    ModelLock lock(this);
    for (CPluvoLibInfoBase* object : std::as_const(m_libraryInfoObjects))
        object->clearUndo();
}

// Pointers handed out by MAPI_libraryInfo are dangling after this call. Deletion goes through the
// list and not the cache, which may lack replaced objects.
void PluvoIMemAPI::destroyLibraryInfos()
{
    ModelLock lock(this);
    m_libraryInfos.clear();
    qDeleteAll(m_libraryInfoObjects);
    m_libraryInfoObjects.clear();
}

int PluvoIMemAPI::outputSection(int channel)
{
    if (channel >= 56 && channel <= 71)
        return 0;
    if (channel >= 72 && channel <= 79)
        return 1;
    if (channel >= 80 && channel <= 82)
        return 2;
    return -1;
}

// Turns a channel into the part and index that Recall expects. The two outputs are written only
// when the result is true. The selector matters only for library 7 on channels 0 to 55.
bool PluvoIMemAPI::recallTarget(int library, int channel, int selector, int* part, int* index)
{
    // Must hold the first channel of each range in outputSection, in the same order, since the
    // section number indexes this table.
    static constexpr int kFirstChannel[] = { 56, 72, 80 };
    // Each output section is a part of its own, counted from firstPart. Channel 75 is in section
    // 1, so library 6 gets part 1, index 3.
    auto output = [&](int firstPart) {
        const int section = outputSection(channel);
        if (section < 0)
            return false;
        *part = firstPart + section;
        *index = channel - kFirstChannel[section];
        return true;
    };
    switch (library) {
    case kSceneLibrary:
        *part = 0;
        *index = 0;
        return true;
    case 5:
        if (channel < 0 || channel > 55)
            return false;
        *part = 0;
        *index = channel;
        return true;
    case 6:
        return output(0);
    // Parts 0 and 1 are the selector's two choices for channels 0 to 55, so the output sections
    // start at part 2: channel 81 gives part 4, index 1.
    case kDynamicsLibrary:
        if (channel >= 0 && channel <= 55) {
            *part = selector != 0 ? 1 : 0;
            *index = channel;
            return true;
        }
        return output(2);
    case 8:
        if (channel < 0 || channel > 7)
            return false;
        *part = 0;
        *index = channel;
        return true;
    case 9:
        if (channel < 0 || channel > 3)
            return false;
        *part = 0;
        *index = channel;
        return true;
    default:
        return false;
    }
}

LONG PluvoIMemAPI::MAPI_recallLibraryEntry(int library, int entry, short channel, short selector)
{
    int part = 0;
    int index = 0;
    // The target depends on the arguments alone, so bad requests are refused before the model lock
    // is taken.
    if (!recallTarget(library, channel, selector, &part, &index) || entry < 0)
        return E_FAIL;
    ModelLock lock(this);
    CLibraryBase* lib = consoleLibrary(library);
    if (!lib)
        return E_FAIL;
    const MemResult result = lib->Recall(
        uint32_t(part), uint32_t(index), uint32_t(entry), kMaskAllClasses, 0, kKeyByLibrary);
    if (result != kMemOK)
        return E_FAIL;
    // The task is alerted only after a successful recall; a failed one returns earlier.
    if (m_task)
        m_task->alert();
    return S_OK;
}

// If the type maps to a negative entry, MAPI_recallLibraryEntry refuses it with E_FAIL.
LONG PluvoIMemAPI::MAPI_recallDynamicsLibrary(int type, int channel, int selector)
{
    return MAPI_recallLibraryEntry(
        kDynamicsLibrary, dynamicsTypeEntry(type), short(channel), short(selector));
}

// The window state has its own mutex, so reading or setting it does not wait for a long operation
// under the model lock.
LONG PluvoIMemAPI::MAPI_setLibraryModified(int kind, bool modified)
{
    if (!isLibraryKind(kind))
        return E_FAIL;
    std::lock_guard guard(m_libraryKindLock);
    m_libraryModified.insert(kind, modified);
    return S_OK;
}

// Reading is more lenient than setting: a kind that was never set, or is no library kind, reads as
// unmodified with S_OK.
bool PluvoIMemAPI::MAPI_libraryModified(int kind, LONG* err)
{
    if (err)
        *err = S_OK;
    std::lock_guard guard(m_libraryKindLock);
    return m_libraryModified.value(kind, false);
}

LONG PluvoIMemAPI::MAPI_setLibraryFileName(int kind, const QString& name)
{
    if (!isLibraryKind(kind))
        return E_FAIL;
    std::lock_guard guard(m_libraryKindLock);
    m_libraryFileNames.insert(kind, name);
    return S_OK;
}

// Returns an empty string, again with S_OK, when no name was set for the kind.
QString PluvoIMemAPI::MAPI_libraryFileName(int kind, LONG* err)
{
    if (err)
        *err = S_OK;
    std::lock_guard guard(m_libraryKindLock);
    return m_libraryFileNames.value(kind);
}
