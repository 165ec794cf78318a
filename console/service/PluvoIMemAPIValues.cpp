// Values, ranges and change marks of the console model: readers, the local and the incoming
// write, the mark slots, the counts and the change sweep's task.
#include "PluvoIMemAPI.h"

#include "CEffectDisp.h"
#include "ConsoleMarshal.h"
#include "IPrefsQuery.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_range_proc.h"

#include <algorithm>

namespace {

// A head amp found at a unit number from this one on is a local input's.
constexpr uint16_t kFirstLocalHeadAmpUnit = 6;
// The head-amp parameters of an external unit that a local input has too.
constexpr int kUnitGainParameter = 5;
constexpr int kUnitPhantomParameter = 29;

constexpr int kIs48ModelName = 0x2D343820; // "-48 "

bool isDynamicsElement(int element)
{
    return element == kInputDynamics1 || element == kInputDynamics2 || element == kMixDynamics
        || element == kMatrixDynamics || element == kStereoDynamics;
}

bool isEqElement(int element)
{
    return element == kInputEQ || element == kMixEQ || element == kMatrixEQ || element == kStereoEQ;
}

bool isEffectFlag(int element, int parameter)
{
    return element == kBackupEffect
        && (parameter == kEffectPlayFlag || parameter == kEffectRecFlag);
}

// A negative channel of the range and mark readers names channel -1 - channel.
int plainChannel(int channel)
{
    return channel < 0 ? -1 - channel : channel;
}

} // namespace

// ---- Address checks ------------------------------------------------------------------------

CElement* PluvoIMemAPI::element(int e) const
{
    if (e < 1 || !m_memory)
        return nullptr;
    return m_memory->GetElement(uint32_t(e));
}

bool PluvoIMemAPI::validAddress(int e, int parameter, int channel) const
{
    return element(e) && parameter >= 0 && channel >= 0;
}

// ---- Rules ---------------------------------------------------------------------------------

bool PluvoIMemAPI::isSelectionParameter(int e, int parameter)
{
    return (e == kBackupKeySelect && (parameter == kKeySelectSelCh || parameter == kKeySelectIn))
        || (e == kSetupCueKeyIn && parameter == kCueOn);
}

bool PluvoIMemAPI::isTriggerParameter(int e, int parameter)
{
    return (e == kGEQ && (parameter == kGEQFlatL || parameter == kGEQFlatR))
        || (e == kPEQ && (parameter == kPEQLFlat || parameter == kPEQRFlat))
        || (e == kSetupCue && parameter == kClearCue)
        || (e == kBackupMixMinus && parameter == kDoMixMinus)
        || (e == kBackupOutTrimParam && parameter == kOutPortTrimInit)
        || (isEqElement(e) && parameter == kEQFlat);
}

bool PluvoIMemAPI::prefBool(int id) const
{
    IPrefsQuery* prefs = MAPI_prefs();
    return prefs && prefs->value(id).toBool();
}

bool PluvoIMemAPI::transmitPreferenceOn() const
{
    return prefBool(1);
}

bool PluvoIMemAPI::receivePreferenceOn() const
{
    return prefBool(2);
}

bool PluvoIMemAPI::functionPreferenceOn() const
{
    return prefBool(10);
}

void PluvoIMemAPI::flushUndoOnEqFlat(int e, int parameter)
{
    if (isEqElement(e) && parameter == kEQFlat)
        MAPI_flushUndoBuffers();
}

int PluvoIMemAPI::clampSelectedChannel(int e, int parameter, int value)
{
    if (e != kBackupKeySelect || parameter != kKeySelectSelCh || MAPI_is48ChannelModel(nullptr))
        return value;
    if (value >= 32 && value <= 39)
        return 48;
    if (value >= 40 && value <= 47)
        return 31;
    return value;
}

int PluvoIMemAPI::alternativeDefault(int e, int parameter, bool* found)
{
    // Faders and send levels whose alternative default is the nominal level.
    constexpr int kNominal = 823;
    bool hit = false;
    switch (e) {
    case kInputFader:
    case kMixFader:
    case kMatrixFader:
    case kStereoFader:
    case kDCAFader:
        hit = parameter == kFader;
        break;
    case kInputToMix: // kMix1Level .. kMix16Level
        hit = parameter >= 5 && parameter <= 50 && (parameter - 5) % 3 == 0;
        break;
    case kInputToMatrix: // kMatrix1Level .. kMatrix8Level
    case kMixToMatrix:
    case kStereoToMatrix:
        hit = parameter >= 5 && parameter <= 26 && (parameter - 5) % 3 == 0;
        break;
    default:
        break;
    }
    if (found)
        *found = hit;
    return hit ? kNominal : 0;
}

int PluvoIMemAPI::dynamicsTypeEntry(int type)
{
    static const int kEntries[] = { 1, 2, 6, 7, 8, 9, 5 };
    return type >= 0 && type <= 6 ? kEntries[type] : 1;
}

bool PluvoIMemAPI::MAPI_is48ChannelModel(LONG* err)
{
    if (err)
        *err = S_OK;
    return MAPI_getValue(kBackupModelName, kModelName2, 0, 0, nullptr) == kIs48ModelName;
}

// The effect position of an effect address: the second half of a control pair when the asked
// parameter is not the one its first half maps to; -1 when the address has no position.
static int effectPosition(int type, int parameter)
{
    uint8_t first = 0, second = 0;
    if (EffectAddressToPosition(type, { uint16_t(kEffect), uint16_t(parameter) }, &first, &second)
        != 1)
        return -1;
    EffectAddress back;
    EffectPositionToAddress(type, first, &back);
    return second != 0xFF && back.parameter != parameter ? second : first;
}

// The effect display and the position of an effect address; -1 when it has none.
static int effectControl(
    PluvoCMixerMemory* memory, int element, int parameter, int channel, CEffectDisp** display)
{
    *display = memory ? memory->effectDisplay() : nullptr;
    if (!*display || element != kEffect || channel < 0 || channel >= CEffectDisp::kUnits)
        return -1;
    return effectPosition((*display)->UnitValue(channel, kEffectType), parameter);
}

bool PluvoIMemAPI::effectInfo(int* out, int element, int parameter, int channel, int mode)
{
    ModelLock lock(this);
    CEffectDisp* display = nullptr;
    const int position = effectControl(m_memory, element, parameter, channel, &display);
    if (position < 0)
        return false;
    EffectControlInfo info;
    display->Query(channel, unsigned(position), &info, uint32_t(mode));
    if (out)
        *out = mode == 2    ? info.maximum
            : mode == 4     ? info.minimum
            : mode == 32768 ? info.defaultValue
                            : info.value;
    return true;
}

bool PluvoIMemAPI::setEffectValue(
    int element, int parameter, int channel, int value, unsigned marks, bool* paired)
{
    ModelLock lock(this);
    CEffectDisp* display = nullptr;
    const int position = effectControl(m_memory, element, parameter, channel, &display);
    if (position < 0)
        return false;
    const int32_t result = display->SetControl(channel, unsigned(position), value, marks, 1);
    if (paired) {
        // A value from the console also marks the other half of a two-position control.
        uint8_t first = 0, second = 0;
        const int type = display->UnitValue(channel, kEffectType);
        EffectAddressToPosition(type, { uint16_t(kEffect), uint16_t(parameter) }, &first, &second);
        *paired = second != 0xFF;
        if (result == CEffectDisp::kOk && *paired)
            display->MarkControlChanged(channel, position == first ? second : first, marks);
    }
    markDocumentDirty();
    return true;
}

void PluvoIMemAPI::markDocumentDirty()
{
    if (PluvoIMemAPIQObject* c = companion())
        c->DSL_setDocumentDirty(true);
}

// ---- Counts and marks ------------------------------------------------------------------

short PluvoIMemAPI::MAPI_elementCount(LONG* err)
{
    ModelLock lock(this);
    if (err)
        *err = m_memory ? S_OK : E_FAIL;
    return m_memory ? short(m_memory->GetElementCount()) : 0;
}

int PluvoIMemAPI::MAPI_parameterCount(short e, LONG* err)
{
    ModelLock lock(this);
    CElement* el = element(e);
    if (err)
        *err = el ? S_OK : E_FAIL;
    return el ? int(el->GetParamCount()) : 0;
}

short PluvoIMemAPI::MAPI_channelCount(short e, LONG* err)
{
    ModelLock lock(this);
    CElement* el = element(e);
    if (err)
        *err = el ? S_OK : E_FAIL;
    if (!el)
        return 0;
    // The cue element of the inputs has four channels that windows do not show.
    return e == kSetupCueInput ? 56 : short(el->GetChannelCount());
}

unsigned int PluvoIMemAPI::MAPI_allChangeMarks(LONG* err)
{
    if (err)
        *err = S_OK;
    return kMaskAllClasses;
}

unsigned int PluvoIMemAPI::MAPI_observerChangeMark(LONG* err)
{
    if (err)
        *err = S_OK;
    return kMaskObservers;
}

unsigned int PluvoIMemAPI::MAPI_consoleChangeMark(LONG* err)
{
    if (err)
        *err = S_OK;
    return kMaskConsole;
}

int PluvoIMemAPI::MAPI_fixedCount(LONG* err)
{
    if (err)
        *err = S_OK;
    return 84;
}

LONG PluvoIMemAPI::MAPI_testChangeMark(
    short e, short parameter, short channel, unsigned int marks, bool clear)
{
    if (e < 1 || parameter < 0)
        return E_FAIL;
    ModelLock lock(this);
    CElement* el = element(e);
    if (!el)
        return E_FAIL;
    return el->TestChanged(uint32_t(plainChannel(channel)), uint32_t(parameter), marks, clear)
        ? S_OK
        : S_FALSE;
}

LONG PluvoIMemAPI::MAPI_elementChanged(short e, unsigned int marks)
{
    if (e < 1)
        return E_FAIL;
    ModelLock lock(this);
    CElement* el = element(e);
    return el && el->HasChanged(marks) ? S_OK : E_FAIL;
}

bool PluvoIMemAPI::MAPI_isPasteCompatible(unsigned short e, short a, short b, LONG* err)
{
    if (err)
        *err = S_OK;
    if (a == b)
        return true;
    if (e != kGEQ)
        return false;
    // The band gains of one side of a graphic EQ.
    const bool left = a >= 9 && a <= 39 && b >= 9 && b <= 39;
    const bool right = a >= 40 && a <= 70 && b >= 40 && b <= 70;
    return left || right;
}

LONG PluvoIMemAPI::MAPI_pairChannels(short e, int a, int b, int reset)
{
    ModelLock lock(this);
    CElement* el = element(e);
    if (!el || a < 0 || b < 0)
        return E_FAIL;
    const LONG result
        = el->MakePair(uint32_t(e), uint32_t(a), uint32_t(b), reset != 0, kMaskAllClasses);
    // The pair's writes are marked for the console: the sweep sends them.
    if (MemAPITask* task = MAPI_memAPITask(nullptr))
        task->alert();
    return result;
}

LONG PluvoIMemAPI::MAPI_unpairChannels(short e, int a, int b)
{
    ModelLock lock(this);
    CElement* el = element(e);
    if (!el || a < 0 || b < 0)
        return E_FAIL;
    const LONG result = el->BreakPair(uint32_t(e), uint32_t(a), uint32_t(b), kMaskAllClasses);
    if (MemAPITask* task = MAPI_memAPITask(nullptr))
        task->alert();
    return result;
}

bool PluvoIMemAPI::headAmpAddress(int e, int parameter, int channel, TSingleBaseAddress* out)
{
    *out = {};
    if (!m_memory || channel < 0)
        return false;
    const int source = MAPI_getValue(kPatchInInput, kPatchIn, short(channel), 0, nullptr);
    THeadAmpRecord record;
    bool found = false;
    GetHeadAmpFromInpatch(m_memory->GetElements(), uint16_t(source), &record, &found);
    if (!found)
        return false;
    // A local input's head amp is that of the input patched in, not of the channel's number.
    if (record.unit < kFirstLocalHeadAmpUnit) {
        *out = { short(e), short(record.unit), short(record.input + parameter) };
    } else if (parameter == kUnitGainParameter) {
        *out = { kInputHA, short(record.input), kHAGain };
    } else if (parameter == kUnitPhantomParameter) {
        *out = { kInputHA, short(record.input), kHAPhantom };
    }
    return true;
}

int PluvoIMemAPI::MAPI_getHX530FromInpatch(short e, short parameter, short channel, bool* noHeadAmp,
    TSingleBaseAddress* address, LONG* err)
{
    ModelLock lock(this);
    TSingleBaseAddress at;
    const bool found = headAmpAddress(e, parameter, channel, &at);
    if (noHeadAmp)
        *noHeadAmp = !found;
    if (address)
        *address = at;
    if (err)
        *err = S_OK;
    return found ? MAPI_getValue(at.element, at.parameter, at.channel, 0, nullptr) : 0;
}

LONG PluvoIMemAPI::MAPI_setHX530FromInpatch(short e, short parameter, short channel, int value)
{
    ModelLock lock(this);
    TSingleBaseAddress at;
    if (!headAmpAddress(e, parameter, channel, &at))
        return E_FAIL;
    return MAPI_setValue(at.element, at.parameter, at.channel, value, kMaskAllClasses, 1);
}

MemAPITask* PluvoIMemAPI::MAPI_memAPITask(LONG* err)
{
    ModelLock lock(this);
    // None while the model is rebuilt or ends: it would be stopped at once, or left running.
    if (!m_task && !m_sweepHeld && MAPI_closingDown(false) != S_OK) {
        m_task = new PluvoMemAPITask(this);
        m_task->start();
    }
    if (err)
        *err = m_task ? S_OK : E_FAIL;
    return m_task;
}

// ---- Readers -------------------------------------------------------------------------------

int PluvoIMemAPI::MAPI_getValue(short e, short parameter, short channel, int, LONG* err)
{
    ModelLock lock(this);
    if (!validAddress(e, parameter, channel)) {
        if (err)
            *err = E_FAIL;
        return 0;
    }
    if (err)
        *err = S_OK;
    int value = 0;
    if (e == kEffect && effectInfo(&value, e, parameter, channel, 1))
        return value;
    return element(e)->GetValidValue(uint32_t(channel), uint32_t(parameter), false);
}

LONG PluvoIMemAPI::MAPI_readValue(int* value, short e, short parameter, short channel)
{
    ModelLock lock(this);
    if (value && validAddress(e, parameter, channel))
        *value = element(e)->GetValidValue(uint32_t(channel), uint32_t(parameter), false);
    return S_OK;
}

// The effect path's bound (mode 4 minimum, 2 maximum) or, answering false, nothing; a bad
// address answers true with 0. The channel may come negative.
bool PluvoIMemAPI::rangeShortcut(
    int* out, short e, short parameter, short* channel, int mode, LONG* err)
{
    *channel = short(plainChannel(*channel));
    const bool valid = validAddress(e, parameter, *channel);
    if (err)
        *err = valid ? S_OK : E_FAIL;
    *out = 0;
    if (!valid)
        return true;
    return e == kEffect && effectInfo(out, e, parameter, *channel, mode);
}

int PluvoIMemAPI::MAPI_getMinValue(short e, short parameter, short channel, LONG* err)
{
    // The engine has no lock of its own: its range procedures read other values.
    ModelLock lock(this);
    int value = 0;
    if (rangeShortcut(&value, e, parameter, &channel, 4, err))
        return value;
    return element(e)->GetIndParamMin(uint32_t(parameter), uint32_t(channel));
}

int PluvoIMemAPI::MAPI_getMaxValue(short e, short parameter, short channel, LONG* err)
{
    ModelLock lock(this);
    int value = 0;
    if (rangeShortcut(&value, e, parameter, &channel, 2, err))
        return value;
    if (e == kBackupEffect && parameter == kEffectVUAdjust)
        return 20;
    if (isDynamicsElement(e) && parameter == kDynaKnee) {
        const int type = MAPI_getValue(e, kDynaType, channel, 0, nullptr);
        if (type == 0 || type == 1)
            return 5;
    }
    return element(e)->GetIndParamMax(uint32_t(parameter), uint32_t(channel));
}

int PluvoIMemAPI::MAPI_getDefaultValue(
    short e, short parameter, short channel, bool alternative, LONG* err)
{
    if (alternative) {
        bool found = false;
        const int value = alternativeDefault(e, parameter, &found);
        if (err)
            *err = found ? S_OK : E_FAIL;
        return value;
    }
    ModelLock lock(this);
    if (!validAddress(e, parameter, channel)) {
        if (err)
            *err = E_FAIL;
        return 0;
    }
    if (err)
        *err = S_OK;
    CElement* el = element(e);
    int value = el->GetIndParamDefault(uint32_t(parameter));
    if (e == kMixFader || e == kMatrixFader || e == kDCAFader)
        value = 0;
    int effect = 0;
    if (e == kEffect && effectInfo(&effect, e, parameter, channel, 32768))
        value = effect;
    // A dynamics parameter defaults to the dynamics library entry of the channel's current
    // type; the engine's default procedure reads that entry.
    if (isDynamicsElement(e))
        value = el->GetDefaultValue(uint32_t(channel), uint32_t(parameter));
    return value;
}

// ---- Writers -------------------------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_setValue(
    short e, short parameter, short channel, int value, unsigned int marks, int transmit)
{
    if (e < 1 || parameter < 0 || channel < 0)
        return E_FAIL;
    marks &= ~unsigned(kMaskConsole);
    flushUndoOnEqFlat(e, parameter);
    ModelLock lock(this);
    CElement* el = element(e);
    if (!el)
        return E_FAIL;
    value = clampSelectedChannel(e, parameter, value);
    // A one-shot trigger is an action, not a state: every press is stored and sent, also
    // while the model still reads the value a console left in it.
    const bool press = value != 0 && isTriggerParameter(e, parameter);
    if (!press && MAPI_getValue(e, parameter, channel, 0, nullptr) == value)
        return 0;
    const bool send = !isSelectionParameter(e, parameter) || transmitPreferenceOn();
    if (e != kBackupKeySelect && e != kConsoleInfo)
        markDocumentDirty();

    // A trigger that still holds the value of a press is released first, unmarked, so that
    // the press runs the trigger's rules again (the engine skips a write of the stored value).
    if (press && el->GetValue(uint32_t(channel), uint32_t(parameter)) == value)
        el->StoreValue(uint32_t(channel), uint32_t(parameter), 0, 0);
    LONG result = 0;
    bool stored
        = e == kEffect && setEffectValue(e, parameter, channel, value, marks | kMaskConsole);
    if (!stored && !isEffectFlag(e, parameter))
        result = el->SetValue(uint32_t(channel), uint32_t(parameter), value, marks, 2);
    if (send && transmit == 1 && !isEffectFlag(e, parameter))
        el->SetChanged(uint32_t(channel), uint32_t(parameter), marks | kMaskConsole);

    if (MAPI_ignoreIntermediateChanges() != S_OK) {
        if (MAPI_suspended() == S_OK) {
            const int p = parameter, ch = channel;
            postToCompanion(companion(),
                [e, p, ch](PluvoIMemAPIQObject& c) { c.model()->notifyLocalChange(e, p, ch); });
        } else {
            notifyLocalChange(e, parameter, channel);
        }
    }
    return result;
}

LONG PluvoIMemAPI::MAPI_setValueAndAlert(
    short e, short parameter, short channel, int value, int marks)
{
    const bool fromConsole = channel < 0;
    if (fromConsole)
        channel = short(-1 - channel);
    if (e < 1 || parameter < 0 || channel < 0)
        return E_FAIL;
    flushUndoOnEqFlat(e, parameter);
    ModelLock lock(this);
    CElement* el = element(e);
    if (!el)
        return E_FAIL;
    // The selection and the codec state are no part of the document.
    const bool documentValue = e != kBackupKeySelect && e != kCodec;
    value = clampSelectedChannel(e, parameter, value);

    const bool effectParameter
        = !fromConsole && e == kEffect && parameter >= kEffectParam1 && parameter <= kEffectParam32;
    bool paired = false;
    if (effectParameter && !setEffectValue(e, parameter, channel, value, unsigned(marks), &paired))
        return -108; // an effect address without a position

    LONG result = 0;
    if (!effectParameter) {
        // The engine marks the scene edited with every change class; a change that came from
        // the console must not send that mark back to it.
        const bool editMarkPending = !(unsigned(marks) & kMaskConsole)
            && MAPI_testChangeMark(kBackupLibrary, kLibEditFlag, 0, kMaskConsole, false) == S_OK;
        result = el->SetValue(uint32_t(channel), uint32_t(parameter), value, unsigned(marks), 2);
        if (!(unsigned(marks) & kMaskConsole) && !editMarkPending)
            MAPI_testChangeMark(kBackupLibrary, kLibEditFlag, 0, kMaskConsole, true);
        if (result != kMemOK && result != kMemSameParameter)
            return result;
        // A write of the value already stored (the console's answer to a request) leaves the
        // document as it was.
        if (documentValue && result == kMemOK)
            markDocumentDirty();
    }
    if (isTriggerParameter(e, parameter) && !(unsigned(marks) & kMaskConsole))
        MAPI_testChangeMark(e, parameter, channel, kMaskConsole, true);

    MemAPITask* task = MAPI_memAPITask(nullptr);
    if (el->IsRuleProcessingOn()) {
        sweepElement(e, true);
    } else if (MAPI_testChangeMark(kBackupLibrary, kLibEditFlag, 0, kMaskObservers, true) == S_OK) {
        // During a total recall only the scene's edited mark is announced.
        if (task)
            task->alertProxy(kBackupLibrary, kLibEditFlag, 0);
    }
    if (task) {
        task->alertProxy(e, parameter, channel);
        if (paired)
            task->alertProxy(e, parameter + 1, channel);
    }
    return result;
}

// ---- The change sweep ----------------------------------------------------------------------

void PluvoIMemAPI::notifyLocalChange(int e, int parameter, int channel)
{
    if (MAPI_closingDown(false) == S_OK)
        return;
    sweepElement(e, false);
    ModelLock lock(this);
    if (m_task)
        m_task->alertProxy(e, parameter, channel);
}

void PluvoIMemAPI::sweepElement(int e, bool direct)
{
    ModelLock lock(this);
    if (MAPI_closingDown(false) == S_OK)
        return;
    if (!m_task) {
        if (direct)
            deferredSweep(e);
        else
            postToCompanion(
                companion(), [e](PluvoIMemAPIQObject& c) { c.model()->deferredSweep(e); });
        return;
    }
    if (e >= 0)
        static_cast<PluvoMemAPITask*>(m_task)->sweepElement(e);
    m_task->alert();
}

void PluvoMemAPITask::findMarked(
    int e, unsigned obs, unsigned con, std::vector<TMarkedEntry>& marked)
{
    auto* owner = static_cast<PluvoIMemAPI*>(model());
    CElement* el
        = e >= 1 && owner->mixerMemory() ? owner->mixerMemory()->GetElement(uint32_t(e)) : nullptr;
    if (!el)
        return;
    // The engine keeps the marks channel by channel; the sweep sends parameter by parameter.
    // Every channel the element holds is swept, also where the reported count is smaller.
    uint32_t channel = 0, parameter = 0;
    while (el->NextChanged(obs | con, channel, parameter)) {
        marked.push_back({ short(parameter), short(channel) });
        if (++parameter == el->GetParamCount()) {
            parameter = 0;
            ++channel;
        }
    }
    std::sort(marked.begin(), marked.end(), [](const TMarkedEntry& a, const TMarkedEntry& b) {
        return a.parameter != b.parameter ? a.parameter < b.parameter : a.channel < b.channel;
    });
}

void PluvoIMemAPI::deferredSweep(int e)
{
    ModelLock lock(this);
    auto* task = static_cast<PluvoMemAPITask*>(MAPI_memAPITask(nullptr));
    if (!task)
        return;
    if (e >= 0)
        task->sweepElement(e);
    task->alert();
}
