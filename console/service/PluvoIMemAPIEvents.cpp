// Memory events to the console: library operations and pairing made in the editor are told to
// the console; every library event is announced to the windows. The senders that wait for the
// console's reply give back every level of the model lock their thread holds, those a library
// information object took around the operation included, and take them again afterwards.
#include "PluvoIMemAPI.h"

#include "BulkBlockDirectory.h"
#include "ConsoleSysEx.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "mem_desc_names.h"
#include "mem_element.h"

namespace {

// Memory events of the engine this callback acts on.
enum TMemoryEvent : uint32_t {
    kEntryStored = 0,
    kEntryRecalled = 1,
    kEntryWritten = 2,
    kEntryCleared = 3,
    kEntryUndoInfo = 4,
    kTitleWritten = 5,
    kProtectSet = 7,
    kEditCopy = 9,
    kEditClear = 11,
    kInPatchLink = 15,
    kOutPatchLink = 16,
    kHALink = 17,
    kCommentWritten = 18,
    kMidiMessageWritten = 19,
    kDateTimeWritten = 20,
    kGpiWritten = 21,
    kTransportWritten = 22,
    kPairMade = 26,
    kPairBroken = 36,
    kLibraryContent = 38,
    kEntryValueWritten = 54,
};

constexpr int kLibraryEditCopy = 0;
constexpr int kLibraryEditClear = 2;
constexpr int kEffectLibrary = 9;

// The events the model acts on. Every stored value raises others (27, 28 and more) on the
// caller's thread; they are passed over before the model is looked up.
bool handledEvent(uint32_t event)
{
    switch (event) {
    case kEntryStored:
    case kEntryRecalled:
    case kEntryWritten:
    case kEntryCleared:
    case kEntryUndoInfo:
    case kTitleWritten:
    case kProtectSet:
    case kEditCopy:
    case kEditClear:
    case kInPatchLink:
    case kOutPatchLink:
    case kHALink:
    case kCommentWritten:
    case kMidiMessageWritten:
    case kDateTimeWritten:
    case kGpiWritten:
    case kTransportWritten:
    case kPairMade:
    case kPairBroken:
    case kLibraryContent:
    case kEntryValueWritten:
        return true;
    default:
        return false;
    }
}

} // namespace

void PluvoIMemAPI::memoryEvent(TMemEventRecord* record)
{
    if (!record || !handledEvent(record->event))
        return;
    if (PluvoIMemAPI* model = PluvoCMixerMemory::ownerOf(record->memory))
        model->handleMemoryEvent(*record);
}

void PluvoIMemAPI::handleMemoryEvent(const TMemEventRecord& r)
{
    ModelLock lock(this);
    const bool toConsole = (r.mask & MAPI_consoleChangeMark(nullptr)) != 0;
    // The functions that wait for the console's answer go only to a console that answers:
    // offline a store, a clear or a protection is the editor's alone, and nothing waits.
    const bool toAnsweringConsole = toConsole && (MAPI_online() & 3) == 3;
    const bool upload = (r.mask & libraryUploadMark) != 0;
    const int library = int(r.data[0]);
    const int entry = int(r.data[1]);
    const TEntryEventRecord entryRecord { library, entry, int(r.data[2]) };
    const TBulkBlockRow* row = findBulkBlockById(short(library));
    const char* block = row ? row->name : nullptr;

    switch (r.event) {
    case kEntryStored:
        if (toAnsweringConsole) {
            if (library == 0) {
                // The stored scene's date and time travel first, as the console keeps them.
                for (short ch = 0; ch < 6; ++ch)
                    MAPI_sendParameterChange(
                        kSceneDateTime, 0, ch, MAPI_getValue(kSceneDateTime, 0, ch, 0, nullptr));
            }
            takeConsolesAnswer(TAnsweredFunction::Store, library, entry,
                sendLibraryStoreRecall(
                    { library, entry, int(r.data[2]), int(r.data[3]) }, "LibStr__"));
        }
        if (CElement* status = element(kBackupLibrary))
            status->SetChanged(0, kLibLast, kMaskNotConsole);
        notifyLibAttrChanged(library, entry, 0);
        if (m_task)
            m_task->alertProxy(kBackupLibrary, kLibLast, 0);
        markDocumentDirty();
        MAPI_flushUndoBuffers();
        break;
    case kEntryRecalled:
        if (toConsole)
            sendLibraryStoreRecall({ library, entry, int(r.data[2]), int(r.data[3]) }, "LibRcl__");
        if (library == kEffectLibrary)
            notifyEffectChange(false, int(r.data[3]));
        notifyLibRecalled(library, entry, int(r.data[3]));
        markDocumentDirty();
        MAPI_flushUndoBuffers();
        break;
    case kEntryWritten:
        if (upload) {
            markLibraryEntryToFetch(library, short(entry), true);
            markDocumentDirty();
        }
        notifyLibAttrChanged(library, entry, 0);
        break;
    case kEntryCleared:
    case kEditClear:
        if (toAnsweringConsole && block)
            takeConsolesAnswer(TAnsweredFunction::Clear, library, entry,
                sendLibraryEdit(kLibraryEditClear, entry, entry, entry, block));
        notifyLibAttrChanged(library, entry, 0);
        break;
    case kEntryUndoInfo:
        if (toConsole && r.data[2] != 0)
            sendLibraryUndo(library, int(r.data[3]));
        notifyLibAttrChanged(library, entry, 0);
        markDocumentDirty();
        break;
    case kEditCopy:
        if (toConsole && block)
            sendLibraryEdit(kLibraryEditCopy, entry, entry, entry, block);
        notifyLibAttrChanged(library, entry, 0);
        break;
    case kProtectSet:
        if (toAnsweringConsole)
            takeConsolesAnswer(
                TAnsweredFunction::Protect, library, entry, sendEntryProtect(entryRecord));
        notifyLibAttrChanged(library, entry, 0);
        break;
    case kTitleWritten:
    case kInPatchLink:
    case kOutPatchLink:
    case kHALink:
    case kCommentWritten:
    case kMidiMessageWritten:
    case kDateTimeWritten:
    case kGpiWritten:
    case kTransportWritten:
        if (toConsole)
            sendEntryAttributes(r.event, entryRecord);
        notifyLibAttrChanged(library, entry, 0);
        break;
    case kEntryValueWritten:
        // Words: library, entry, value, element, parameter, channel.
        if (toConsole)
            sendLibraryAttribute(
                { library, entry, int(r.data[2]), int(r.data[3]), int(r.data[4]), int(r.data[5]) });
        notifyLibAttrChanged(library, entry, 0);
        break;
    case kPairMade:
    case kPairBroken: {
        // Word 2 is the pair element here.
        const int a = ConsoleSysEx::pairToConsoleObject(library, int(r.data[1]));
        const int b = ConsoleSysEx::pairToConsoleObject(library, int(r.data[2]));
        if (toConsole && a >= 0 && b >= 0) {
            const char* name
                = r.event == kPairBroken ? "PAIROFF_" : (r.data[3] ? "PAIRONRS" : "PAIRONCP");
            sendChannelPair(a, b, name);
        }
        break;
    }
    case kLibraryContent:
        if (library == kEffectLibrary && int(r.data[3]) == MAPI_selectedEffectRack(nullptr)) {
            notifyEffectChange(false, int(r.data[3]));
            markDocumentDirty();
        }
        break;
    default:
        break;
    }
}

LONG PluvoIMemAPI::sendEntryAttributes(uint32_t event, const TEntryEventRecord& record)
{
    switch (event) {
    case kTitleWritten:
        return sendEntryTitle(record);
    case kInPatchLink:
        return sendEntryInPatchLink(record);
    case kOutPatchLink:
        return sendEntryOutPatchLink(record);
    case kHALink:
        return sendEntryHALink(record);
    case kCommentWritten:
        return sendEntryComment(record);
    case kMidiMessageWritten:
        return sendEntryMidiMessage(record);
    case kDateTimeWritten:
        return sendEntryDateTime(record);
    case kGpiWritten:
        return sendEntryGpi(record);
    case kTransportWritten:
        return sendEntryTransport(record);
    default:
        return E_FAIL;
    }
}
