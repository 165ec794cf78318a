// The console model object: factory, reference counting, construction, rebuild and shut-down,
// the meter tables, and the effect rack's names, selection, recall and positions.
#include "PluvoIMemAPI.h"

#include "CUserKeyFile.h"
#include "CEffectDisp.h"
#include "ConsoleLibraries.h"
#include "ConsoleLog.h"
#include "ModelLock.h"
#include "ParamAddressDirectory.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "TTotalRecallTask.h"
#include "ThreadUtilities.h"
#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_lib_base.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <new>

// ---- Factory ---------------------------------------------------------------------------

namespace {
// Guards both g_factory and the factory's m_refCount, so that finding the factory and counting a
// reference to it is one step. It is not recursive: code that holds it must not call AddRef(),
// Release() or instance().
QMutex g_factoryLock;
// Null until the first MemAPI_Factory() call and again after the last Release(); a later call then
// makes a new factory.
PluvoMemAPIFactory* g_factory = nullptr;
} // namespace

// Every non-null result carries one reference that the caller gives back with Release(): a new
// factory starts with m_refCount 1, an existing one is counted up. Null means the allocation
// failed.
extern "C" IUnknown* MemAPI_Factory()
{
    QMutexLocker lock(&g_factoryLock);
    if (g_factory) {
        // Counted here directly, because AddRef() would take g_factoryLock a second time and the
        // thread would wait for itself.
        ++g_factory->m_refCount;
        return g_factory;
    }
    g_factory = new (std::nothrow) PluvoMemAPIFactory;
    return g_factory;
}

// Adds no reference, so the pointer is good only while somebody else's reference keeps the factory
// alive. Null when there is no factory.
PluvoMemAPIFactory* PluvoMemAPIFactory::instance()
{
    QMutexLocker lock(&g_factoryLock);
    return g_factory;
}

PluvoMemAPIFactory::~PluvoMemAPIFactory() = default;

// The caller owns the single reference the new model starts with. The factory's own count is not
// touched, so models and factory can be released in either order.
HRESULT PluvoMemAPIFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_NOINTERFACE;
    *object = nullptr;
    if (iid != IID_IMemAPI)
        return E_NOINTERFACE;
    auto* model = new (std::nothrow) PluvoIMemAPI;
    if (!model)
        return E_NOINTERFACE;
    *object = static_cast<IMemAPI*>(model);
    return S_OK;
}

ULONG PluvoMemAPIFactory::AddRef()
{
    QMutexLocker lock(&g_factoryLock);
    return ULONG(++m_refCount);
}

ULONG PluvoMemAPIFactory::Release()
{
    QMutexLocker lock(&g_factoryLock);
    // The new count is copied to a local because the object may be gone by the time it is
    // returned.
    const LONG count = --m_refCount;
    if (count == 0) {
        // The pointer is cleared while the lock is held, so MemAPI_Factory() cannot hand out a
        // factory that is being deleted. The lock itself is a global, not a member, and can still
        // be released after the delete.
        if (g_factory == this)
            g_factory = nullptr;
        delete this;
    }
    return ULONG(count);
}

// ---- IUnknown --------------------------------------------------------------------------

HRESULT PluvoIMemAPI::nonDelegatingQuery(TComObjectBlock* object, REFIID iid, void** out)
{
    // The downcast holds because the constructor passes this function to TComObject for this
    // model, so the block is always a PluvoIMemAPI.
    return answerOwnInterface<IMemAPI>(static_cast<PluvoIMemAPI*>(object), iid, IID_IMemAPI, out);
}

IUnknown* PluvoIMemAPI::MAPI_xtnd(LONG* err)
{
    if (err)
        *err = S_OK;
    return static_cast<IMemAPI*>(this);
}

// The static cast relies on setUp(), which stores a PluvoIMemAPIQObject in m_qself. Do not use the
// result before that step has run.
PluvoIMemAPIQObject* PluvoIMemAPI::companion() const
{
    return static_cast<PluvoIMemAPIQObject*>(m_qself);
}

// ---- Construction ----------------------------------------------------------------------

PluvoIMemAPI::PluvoIMemAPI()
    : TComObject(kClassName, nullptr, &PluvoIMemAPI::nonDelegatingQuery)
{
    setUp();
}

PluvoIMemAPI::~PluvoIMemAPI() = default;

void PluvoIMemAPI::setUp()
{
    // The posted calls of the model need the application server's dispatcher.
    m_appServer = CAppServer::Instance();
    initialize();
    acquireParameterDirectory();
    acquireConsoleFunctionMap();
    // Must exist before rebuildModel(), since applyModelVariant() there sets up the watch on the
    // model name, whose notifier is a child of the companion.
    m_qself = new PluvoIMemAPIQObject(this);
    buildMeterTables();
    rebuildModel(true);
    MAPI_setOnline(1);
}

// Takes the task away under the model lock but joins it outside, because the sweep may need that
// lock to reach its end, and waiting with the lock held could then block both threads for good. A
// second call finds no task and only sets m_sweepHeld again, which is why shutDown() can call this
// before rebuildModel() does so too.
void PluvoIMemAPI::stopSweepTask()
{
    MemAPITask* task = nullptr;
    {
        // Whoever holds the task's pointer holds this lock; once it is taken here, nobody does.
        ModelLock lock(this);
        task = m_task;
        m_task = nullptr;
        m_sweepHeld = true;
    }
    if (!task)
        return;
    // The sweep never blocks on the model lock once asked to stop: it ends at its next step.
    task->requestTermination();
    NS_Utilities::joinThread(*task, "change sweep");
    delete task;
}

void PluvoIMemAPI::rebuildModel(bool create)
{
    // Events already queued are delivered while the old memory, if any, still exists. User input
    // stays queued until later.
    if (NS_Utilities::mainThreadRunning())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Both calls wait for other threads that may want the model lock, so they have to come before
    // the lock is taken below.
    endTotalRecall();
    stopSweepTask();
    ModelLock lock(this);
    // The MIDI channel follows preference 0: associating again reads it afresh.
    MAPI_associate(MAPI_ioProxy(0), MAPI_prefs(), 0, MAPI_cs());
    // The undo records are snapshots of parameters in the memory that is about to go, so they are
    // dropped with it.
    MAPI_flushUndoBuffers();
    destroyMixerMemory();
    m_forcedUpdates = 0;
    if (create) {
        // Made before the memory, whose constructor takes a reference to it.
        m_descSet = new TMemDescSet(GetBuiltInDescSet());
        m_memory = new (std::nothrow) PluvoCMixerMemory(this, *m_descSet);
        // An object whose set-up failed is not kept: m_memory becomes null, the same state as
        // after a rebuild without create, so other methods need only test the pointer. m_sweepHeld
        // then stays set and no sweep starts.
        if (m_memory && !m_memory->ready()) {
            qCWarning(lcConsole) << "the console memory could not be set up";
            destroyMixerMemory();
        }
    }
    if (m_memory) {
        // The console model variant of the preferences (48 or 32 channels) before anything
        // looks at the channels.
        applyModelVariant();
        // Nothing the set-up stored goes to the console or to the observers.
        for (int e = int(m_memory->GetElementCount()) - 1; e >= 0; --e) {
            // The counter is a signed int so that the countdown can pass zero and stop at -1; with
            // no elements it starts at -1 and the loop does not run.
            if (CElement* el = m_memory->GetElement(uint32_t(e)))
                el->ClearAllChanged(kMaskConsole | kMaskObservers);
        }
        // The new memory's first change starts a sweep again.
        m_sweepHeld = false;
    }
}

// The memory goes first, as it was built from a reference to m_descSet. Both pointers are cleared,
// so calling this again, as happens after a failed set-up, does nothing.
void PluvoIMemAPI::destroyMixerMemory()
{
    delete m_memory;
    m_memory = nullptr;
    delete m_descSet;
    m_descSet = nullptr;
}

// Runs through deleteSelf() when the last reference is released. Threads that use the model end
// first, then the objects that work on the console memory go, then the memory, and last the
// companion and the shared tables. No member may be touched after the final delete.
void PluvoIMemAPI::shutDown()
{
    // Ended first and outside the model lock, which it may be waiting for; none starts again.
    stopSweepTask();
    endTotalRecall();
    {
        // A synchronisation task is kept after its run, so one may still be here; m_recallMutex
        // guards the pointer. Deleting null is harmless when there was none.
        std::lock_guard lock(m_recallMutex);
        delete m_recallTask;
        m_recallTask = nullptr;
    }
    MAPI_flushUndoBuffers();
    destroyMeterProxy();
    destroyLibraryInfos();
    // Repeats the stops and the undo flush above, which find nothing left, and disposes of the
    // memory without making a new one.
    rebuildModel(false);
    companion()->detach();
    terminate();
    // The function map and the parameter directory are given back in the reverse of the order in
    // which setUp() acquired them, once for each acquire.
    releaseConsoleFunctionMap();
    releaseParameterDirectory();
    if (m_appServer)
        m_appServer->release();
    delete this;
}

// ---- Meter tables ------------------------------------------------------------------------

void PluvoIMemAPI::buildMeterTables()
{
    // Each list rises to its end; the closing 65535 is kept in the list and not counted.
    static const struct {
        int id;
        QList<unsigned short> numbers;
    } tables[] = {
        { 1100,
            { 2595, 2765, 2893, 3020, 3119, 3197, 3285, 3361, 3411, 3452, 3484, 3514, 3540, 3574,
                3594, 3606, 3623, 3637, 3651, 3666, 3695, 3725, 3754, 3784, 3817, 3843, 3858, 3871,
                3885, 3903, 3918, 3929, 3946, 3958, 3980, 4004, 4029, 4050, 4072, 4095 } },
        { 1101,
            { 2339, 2510, 2638, 2765, 2864, 2942, 3030, 3105, 3156, 3215, 3285, 3341, 3374, 3419,
                3448, 3466, 3489, 3509, 3529, 3551, 3588, 3609, 3629, 3651, 3674, 3695, 3716, 3735,
                3754, 3779, 3800, 3817, 3840, 3849, 3865, 3881, 3899, 3914, 3929, 3946, 3958, 3976,
                3990, 4009, 4024, 4039, 4055, 4072, 4083, 4095, 8191 } },
        { 1110,
            { 1797, 1905, 2052, 2160, 2308, 2415, 2563, 2670, 2818, 2925, 3074, 3180, 3329, 3435,
                3585, 3690, 3840, 3946, 4095 } },
        { 1120,
            { 2715, 2818, 2885, 2970, 3074, 3141, 3225, 3329, 3396, 3480, 3585, 3651, 3735, 3840,
                3906, 3990, 4095 } },
        { 1121,
            { 959, 1026, 1070, 1548, 1823, 2045, 2186, 2326, 2423, 2543, 2615, 2687, 2765, 2831,
                2878, 2934, 2989, 3041, 3086, 3119, 3189, 3274, 3341, 3388, 3436, 3466, 3489, 3514,
                3540, 3568, 3588, 3603, 3616, 3627, 3640, 3655, 3666, 3678, 3691, 3708, 3721, 3739,
                3764, 3790, 3817, 3843, 3861, 3881, 3910, 3954, 3971, 3990, 4009, 4024, 4045, 4061,
                4077, 4095, 8191 } },
        { 1130, { 2818, 2925, 3074, 3180, 3329, 3435, 3585, 3690, 3840, 3946, 4095 } },
        { 1140,
            { 61, 63, 64, 65, 66, 67, 69, 71, 72, 73, 74, 75, 77, 79, 80, 81, 82, 83, 85, 87, 88,
                89, 90, 91, 93, 95, 96, 97, 98, 99, 101, 103, 104, 105, 106, 107, 109, 111, 112,
                113, 114, 115, 117, 119, 120, 121, 122, 123, 125, 126 } },
        { 6, { 0, 87, 99, 113, 119, 122, 126 } },
    };
    for (const auto& t : tables)
        m_meterTables.insert(t.id, t.numbers + QList<unsigned short> { 65535 });
}

const unsigned short* PluvoIMemAPI::MAPI_meterTable(int table, int& count, LONG* err) const
{
    auto it = m_meterTables.constFind(table);
    if (it == m_meterTables.constEnd()) {
        count = 0;
        if (err)
            *err = E_FAIL;
        return nullptr;
    }
    // Table 6, for example, is stored as eight numbers, its seven plus the closing 65535, and
    // count becomes 7. A reader may still look at index 7 and find the end mark there.
    count = int(it->size()) - 1;
    if (err)
        *err = S_OK;
    // Points into the list held by m_meterTables, so the caller must not free it, and it is valid
    // only while the model lives and that list is left unchanged.
    return it->constData();
}

// ---- The effect rack -----------------------------------------------------------------------
// Effect types by name and by list position, the rack's names and I/O texts, the selected rack,
// the recall of an effect library entry into a rack and what a rack position controls.

int PluvoIMemAPI::MAPI_effectTypeFromName(const char* name, int* io, LONG* err)
{
    if (err)
        *err = S_OK;
    // Two lookups share this method. With a name the result is the type's index and *io receives
    // its group; without one, *io is read as a type, and the result and *io both become its
    // position in kEffectList.
    if (name) {
        char padded[16];
        // Table names are compared as 16 characters filled up with spaces and without a
        // terminator. A three-letter name gets 13 spaces; a name of 20 characters is cut and
        // matches on its first 16. The comparison is case-sensitive.
        const size_t n = std::min<size_t>(std::strlen(name), 16);
        std::memset(padded, ' ', 16);
        std::memcpy(padded, name, n);
        for (int t = 0; t < EffectTables::kTypeCount; ++t) {
            if (std::memcmp(padded, EffectTables::kTypes[t].name, 16) == 0) {
                if (io)
                    *io = EffectTables::kTypes[t].group;
                return t;
            }
        }
        // An unknown name leaves *io as the caller had it.
        return -1;
    }
    const int type = io ? *io : 0;
    // Starting at kListPositions, one past the last valid position, marks a type that is not in
    // the list. Callers must check for it before using the result as an index.
    int position = EffectTables::kListPositions;
    for (int p = 0; p < EffectTables::kListPositions; ++p)
        if (EffectTables::kEffectList[p] == type) {
            position = p;
            break;
        }
    if (io)
        *io = position;
    return position;
}

// The text keeps its trailing spaces, as the full 16 characters are taken. A type outside the
// table gives an empty text, yet the result is still S_OK.
LONG PluvoIMemAPI::MAPI_effectTypeName(QString* out, int type)
{
    if (out)
        *out = type >= 0 && type < EffectTables::kTypeCount
            ? QString::fromLatin1(EffectTables::kTypes[type].name, 16)
            : QString();
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_rackEffectName(int rack, QString* out)
{
    if (!out)
        return S_OK;
    ModelLock lock(this);
    CEffectDisp* display = m_memory ? m_memory->effectDisplay() : nullptr;
    out->clear();
    if (!display)
        return S_OK;
    // The stored values as they are: a raw type beyond the table has no name.
    const int unit = std::clamp(rack, 0, 3);
    const int type = display->UnitValue(unit, kEffectType);
    // The order of the tests matters: a zero kEffectUtility wins over any type, and the range
    // check has to precede the table access. Types 52 to 57 and 65 to 67 show blanks. Apart from
    // the empty text for an unknown type, each result is 12 characters wide, table names being cut
    // from 16.
    if (display->UnitValue(unit, kEffectUtility) == 0)
        *out = QStringLiteral("Not Work !! ");
    else if (type < 0 || type >= EffectTables::kTypeCount)
        *out = QString();
    else if ((type >= 52 && type <= 57) || (type >= 65 && type <= 67))
        *out = QString(12, QLatin1Char(' '));
    else
        *out = QString::fromLatin1(EffectTables::kTypes[type].name, 12);
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_effectIOText(QString* out, int type)
{
    if (!out)
        return E_FAIL;
    // A type outside the table has no channel counts.
    if (type < 0 || type >= EffectTables::kTypeCount) {
        *out = QString();
        return E_FAIL;
    }
    const int mode = MAPI_getValue(kSceneSurroundMode, kSurroundMode, 0, 0, nullptr);
    auto channels = [mode](uint8_t code) {
        // The high half of the code selects the rule. 0xE and 0xD stand for counts that follow the
        // surround mode: 0xE gives 4 in mode 1, 7 in mode 3 and 6 otherwise, and its low half is
        // ignored. With any other high half the low half is the count itself, so 0x02 gives 2.
        const int high = code >> 4;
        if (high == 0xE)
            return mode == 1 ? 4 : mode == 3 ? 7 : 6;
        if (high == 0xD)
            return mode == 1 ? 4 : mode == 3 ? 6 : 5;
        return code & 0x0F;
    };
    const EffectTables::TType& t = EffectTables::kTypes[type];
    *out = QString::asprintf("%dIN/%dOUT", channels(t.inputs), channels(t.outputs))
               .left(8)
               .simplified();
    return S_OK;
}

int PluvoIMemAPI::MAPI_selectedEffectRack(LONG* err)
{
    if (err)
        *err = S_OK;
    // Clamped on reading as well as on writing, so callers can use the result as a rack index
    // whatever value is stored.
    return std::clamp(MAPI_getValue(kBackupKeySelect, kKeySelectEff, 0, 0, nullptr), 0, 3);
}

LONG PluvoIMemAPI::MAPI_setSelectedEffectRack(int rack)
{
    return MAPI_setValue(
        kBackupKeySelect, kKeySelectEff, 0, std::clamp(rack, 0, 3), kMaskAllClasses, 1);
}

LONG PluvoIMemAPI::MAPI_recallEffect(int entry, int rack)
{
    ModelLock lock(this);
    // A negative rack means the selected one; a number above 3 is taken as 3.
    const int unit = std::clamp(rack < 0 ? MAPI_selectedEffectRack(nullptr) : rack, 0, 3);
    // Index 9 is used below, so at least ten libraries must exist. A negative entry is refused
    // here because the cast to unsigned would turn it into a huge number.
    if (!m_memory || m_memory->GetLibraryCount() <= 9 || entry < 0)
        return E_FAIL;
    CLibraryBase* library = m_memory->GetLibraries()[9];
    if (!library || library->Recall(0, uint32_t(unit), uint32_t(entry), kMaskAllClasses, 0, 0) != 0)
        return E_FAIL;
    // Only after a successful recall: the recall has marked what it changed, and this sends those
    // marked changes and alerts the observers of the rack's effect type.
    notifyLocalChange(kEffect, kEffectType, unit);
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_rackEffectInfo(int* half, unsigned int* position, QString* name,
    unsigned short* element, unsigned short* parameter, int rack, unsigned char* disabled)
{
    ModelLock lock(this);
    CEffectDisp* display = m_memory ? m_memory->effectDisplay() : nullptr;
    // Unlike the name and recall methods, a rack outside 0 to 3 is refused, not clamped. Failures
    // up to the type check below leave all the outputs untouched.
    if (!display || !position || rack < 0 || rack > 3)
        return E_FAIL;
    const int type = display->UnitValue(rack, kEffectType);
    if (type < 0 || type >= EffectTables::kTypeCount)
        return E_FAIL;
    // Only the low byte counts, so 0x105 is position 5. This copy is used from here on, because
    // *position is also an output and is overwritten at the end.
    const unsigned pos = *position & 0xFF;
    // The second position of a pair edits the parameter of its first.
    const int first = EffectPairFirstPosition(type, pos);
    EffectAddress address;
    const bool mapped
        = EffectPositionToAddress(type, first >= 0 ? unsigned(first) : pos, &address) == 1;
    // Without an address, element, parameter and half keep the caller's values, while name,
    // disabled and position are still filled in below.
    if (mapped) {
        if (element)
            *element = address.element;
        if (parameter)
            *parameter = address.parameter;
        if (half) {
            // These two hide the outer first on purpose of scope: they are the positions that the
            // address maps back to. Where there is a second one, half is 1 at the first position,
            // -1 at the second and 0 elsewhere.
            uint8_t first = 0, second = 0;
            EffectAddressToPosition(type, address, &first, &second);
            if (second != 0xFF)
                *half = first == pos ? 1 : second == pos ? -1 : 0;
            else {
                // With no second position given, the parameter after this one is tried: if it maps
                // to the same position, two parameters share the control and half is 1.
                uint8_t next = 0xFF;
                EffectAddressToPosition(
                    type, { address.element, uint16_t(address.parameter + 1) }, &next, nullptr);
                *half = next == pos ? 1 : 0;
            }
        }
    }
    EffectControlInfo info;
    if (name)
        *name = display->Query(rack, pos, &info, CEffectDisp::kQueryName) == CEffectDisp::kOk
            ? QString::fromLatin1(info.name).simplified()
            : QString();
    if (disabled) {
        // Cleared first because the name query used the same info and the result of the next query
        // is not checked; if that query stores nothing, the control counts as disabled.
        info.inUse = 0;
        display->Query(rack, pos, &info, CEffectDisp::kQueryInUse);
        *disabled = info.inUse ? 0 : 1;
    }
    // Position 5 becomes entry 5 of the type's parameter map, position 40 becomes 0xFF, and from
    // 64 up *position stays as the caller passed it.
    if (pos < 64)
        *position = pos < 32 ? EffectTables::kParamMap[type][pos] : 0xFF;
    return mapped ? S_OK : E_FAIL;
}

