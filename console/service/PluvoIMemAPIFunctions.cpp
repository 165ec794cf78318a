// Incoming console functions: the console's library operations are repeated on the model's
// console memory without sending anything back, entries changed at the console are marked to
// fetch, and window and channel requests are carried out.
#include "PluvoIMemAPI.h"

#include "BulkBlockDirectory.h"
#include "ConsoleLibraries.h"
#include "ConsoleLog.h"
#include "ConsoleSysEx.h"
#include "ModelLock.h"
#include "qtoptserver/CAppServer.h"

#include <QByteArray>
#include <QHash>

#include <cstring>

using namespace ConsoleSysEx;

namespace {

// These numbers are the switch labels of handleConsoleFunction. Zero must stay unused, because
// receiveFunctionMessage takes 0 from the lookup to mean that the name is not in the table.
enum TConsoleFunction {
    kLibStr = 1,
    kLibRcl = 2,
    kLibUnStr = 3,
    kLibUnRcl = 4,
    kLibStrUd = 5,
    kLibRclUd = 6,
    kLibCpy = 7,
    kLibPst = 8,
    kLibClr = 9,
    kLibCut = 10,
    kLibIns = 11,
    kLibMov = 12,
    kLibEdtUd = 13,
    kLibAtrbt = 14,
    kWindCtrl = 17,
    kColUnStr = 24,
    kChCPMvCl = 25,
};

// Shared by every model of the process; changed only under the application server's lock.
QHash<QByteArray, int>* g_functions = nullptr;
// Acquisitions not yet released; the table is built when none exists and deleted when this count
// falls back to 0.
int g_functionUsers = 0;

// The mutex is chosen anew on each call, so callers exclude one another only while
// CAppServer::s_lock keeps the same value.
QMutex* functionTableLock()
{
    static QMutex fallback; // when no application server lock exists
    return CAppServer::s_lock ? CAppServer::s_lock : &fallback;
}

// The bytes a list of argument forms takes: 'N' two, 'V' five, 'B' one.
int argumentBytes(const char* forms)
{
    // A letter other than 'N' or 'V' counts as one byte. For example "NNV" gives 2 + 2 + 5 = 9,
    // and an empty list gives 0.
    int n = 0;
    for (const char* f = forms; *f; ++f)
        n += *f == 'N' ? 2 : (*f == 'V' ? 5 : 1);
    return n;
}

constexpr int kLibraryKey = 1; // the console's operations pass the library's own permission key

// Libraries whose current data is one block: a change of any object marks index 512.
bool singleCurrentBlock(int library)
{
    return library == 0 || library == 1 || library == 2 || library == 10;
}

} // namespace

// Each call must be matched by one releaseConsoleFunctionMap. Building the table and raising the
// count happen under one lock, so two models starting together share a single table.
void PluvoIMemAPI::acquireConsoleFunctionMap()
{
    QMutexLocker lock(functionTableLock());
    if (!g_functions) {
        g_functions = new QHash<QByteArray, int> {
            { "LibStr__", kLibStr },
            { "LibRcl__", kLibRcl },
            { "LibUnStr", kLibUnStr },
            { "LibUnRcl", kLibUnRcl },
            { "LibStrUd", kLibStrUd },
            { "LibRclUd", kLibRclUd },
            { "LibCpy__", kLibCpy },
            { "LibPst__", kLibPst },
            { "LibClr__", kLibClr },
            { "LibCut__", kLibCut },
            { "LibIns__", kLibIns },
            { "LibMov__", kLibMov },
            { "LibEdtUd", kLibEdtUd },
            { "LibAtrbt", kLibAtrbt },
            { "WindCtrl", kWindCtrl },
            { "ColUnStr", kColUnStr },
            { "ChCPMvCl", kChCPMvCl },
        };
    }
    ++g_functionUsers;
}

// A release without a matching acquire is ignored, which keeps the count from going negative. The
// pointer is set to null after the delete, so that a later acquire builds a new table.
void PluvoIMemAPI::releaseConsoleFunctionMap()
{
    QMutexLocker lock(functionTableLock());
    if (g_functionUsers > 0 && --g_functionUsers == 0) {
        delete g_functions;
        g_functions = nullptr;
    }
}

int PluvoIMemAPI::consoleFunctionMapUsers()
{
    QMutexLocker lock(functionTableLock());
    return g_functions ? g_functionUsers : 0;
}

// Messages pass three filters before handleConsoleFunction: they must parse as a function, have a
// name in the table, and carry exactly the expected argument bytes. The model must have acquired
// the table beforehand; without a table every message is dropped.
void PluvoIMemAPI::receiveFunctionMessage(const TMessage& message)
{
    TFunctionMessage f;
    if (!g_functions || !readFunction(message, Direction::In, &f))
        return;
    // Read without the lock: the table stays while this model holds it.
    const int number = g_functions->value(QByteArray(f.first, kNameLength), 0);
    if (number == 0)
        return; // replies and names the console link does not act on
    // Every argument the function takes, and nothing more.
    const TFunctionLayout* layout = functionLayout(f.first, Direction::In, kTypeChange);
    // The handler reads arguments by fixed position, up to args[4], without looking at the count
    // again, so a message of the wrong length has to be stopped here.
    if (!layout || !f.known || f.argumentBytes != argumentBytes(layout->arguments)) {
        qCDebug(lcLink) << "console function" << QByteArray(f.first, kNameLength)
                        << "with unexpected arguments dropped";
        return;
    }
    handleConsoleFunction(f, number);
}

// Window and channel functions are dealt with first because they do not use the second name as a
// library block. For all the others that name selects the library, and an unknown one ends the
// call. The model lock is held throughout.
void PluvoIMemAPI::handleConsoleFunction(const TFunctionMessage& f, int number)
{
    ModelLock lock(this);
    if (number == kWindCtrl) {
        // The preference gates window control only; library and channel functions are carried out
        // whatever it says.
        if (functionPreferenceOn())
            windowControlFromConsole(f);
        return;
    }
    if (number == kChCPMvCl) {
        channelFunction(f);
        wakeChangeSweep();
        return;
    }
    const TBulkBlockRow* row = findBulkBlockByName(f.second);
    if (!row)
        return;
    const int L = row->id;
    // handleMemoryEvent sends to the console only when an event's mask carries the console mark.
    // Leaving that mark out here keeps the console's own operation from being sent back to it.
    const quint32 mask = MAPI_allChangeMarks(nullptr) & ~MAPI_consoleChangeMark(nullptr);
    const int entry = f.argCount > 0 ? f.args[0] : 0;
    // A row with a negative id has no library operations, so ops stays null; the cases that only
    // mark data to fetch still run for it.
    IConsoleLibraries* ops = L >= 0 ? libraries() : nullptr;
    // Undo, copy, paste, insert and cut are carried out for library 0 only; for other libraries
    // those messages have no effect.
    const bool scenes = L == 0 && ops;

    switch (number) {
    case kLibStr:
    case kLibRcl: {
        if (!ops)
            return;
        const int object = f.args[1];
        // The console names its target by one object number, while the library operations want a
        // part and an index within it. The windows are still told the console's own number.
        const TObjectPart where = consoleObjectToPart(L, object);
        if (number == kLibStr)
            ops->store(L, where.part, where.index, entry, mask, kLibraryKey);
        else
            ops->recall(L, where.part, where.index, entry, mask, kLibraryKey);
        notifyLibAttrChanged(L, entry, object);
        wakeChangeSweep();
        break;
    }
    // The message tells only which entry changed and not its new content, so the entry is marked
    // to be fetched and no library operation runs.
    case kLibUnStr:
        markLibraryEntryToFetch(L, short(entry), false);
        break;
    case kLibUnRcl: {
        // Current data is marked at indexes from 512 up, apart from the stored entries. In library
        // 7, object 3 gives 515 and object 1024 gives 512 + 768 = 1280; in library 0 every object
        // gives 512.
        const int object = f.args[1];
        const int index
            = singleCurrentBlock(L) ? 512 : 512 + (object >= 1024 ? object - 256 : object);
        markLibraryEntryToFetch(L, short(index), false);
        break;
    }
    // Here the first argument is the offset itself, so 5 marks index 517, with none of the folding
    // done for LibUnRcl.
    case kColUnStr:
        markLibraryEntryToFetch(L, short(512 + entry), false);
        break;
    case kLibStrUd:
        if (scenes) {
            ops->undoStore(L, mask, kLibraryKey);
            notifyLibAttrChanged(L, entry, f.args[1]);
        }
        break;
    case kLibRclUd:
        if (scenes) {
            ops->undoRecall(L, mask, kLibraryKey);
            wakeChangeSweep();
        }
        break;
    case kLibCpy:
        if (scenes) {
            ops->editCopy(L, entry, mask, kLibraryKey);
            notifyLibAttrChanged(L, entry, 0);
        }
        break;
    case kLibPst:
    case kLibIns:
        if (scenes) {
            // Paste and insert take their destination from the third argument, and it is this
            // entry, not the first argument, that the windows are told about.
            const int target = f.args[2];
            if (number == kLibPst)
                ops->editPaste(L, target, mask, kLibraryKey);
            else
                ops->editInsert(L, target, mask, kLibraryKey);
            notifyLibAttrChanged(L, target, 0);
        }
        break;
    case kLibClr:
        if (!ops)
            return;
        // Scenes are cleared through the edit operation and other libraries through the plain
        // clear; both get the mask without the console mark.
        if (L == 0)
            ops->editClear(L, entry, true, mask, kLibraryKey);
        else
            ops->clear(L, entry, mask, kLibraryKey);
        notifyLibAttrChanged(L, entry, 0);
        break;
    case kLibCut:
        if (scenes) {
            ops->editCut(L, entry, mask, kLibraryKey);
            notifyLibAttrChanged(L, entry, 0);
        }
        break;
    case kLibEdtUd:
        if (scenes) {
            ops->editUndo(L, mask, kLibraryKey);
            notifyLibAttrChanged(L, entry, 0);
        }
        break;
    case kLibAtrbt: {
        const int element = f.args[1], parameter = f.args[2], channel = f.args[3];
        // Only an address the console memory has: the message names it freely.
        if (!ops || !validAddress(element, parameter, channel)
            || parameter >= MAPI_parameterCount(short(element), nullptr)
            || channel >= MAPI_channelCount(short(element), nullptr))
            return;
        // The message gives element, parameter, channel, value, but setEntryValue takes the
        // channel before the parameter. Keep the swap when changing either side.
        ops->setEntryValue(
            L, entry, element, channel, parameter, f.args[4], kMaskNotConsole, false, kLibraryKey);
        notifyLibAttrChanged(L, entry, 0);
        wakeChangeSweep();
        break;
    }
    case kLibMov:
    default:
        break;
    }
}

// Does nothing while the model has no task, so handlers may call it at any time.
void PluvoIMemAPI::wakeChangeSweep()
{
    if (m_task)
        m_task->alert();
}
