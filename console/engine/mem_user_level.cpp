// The user-level permission map: finding the key of a parameter or a library operation and
// testing it for the current level.
#include "mem_user_level.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

namespace {

// The key element of library operations 3 to 13.
constexpr uint16_t kOperationKeys[kUserOpLastLibrary - kUserOpFirstLibrary + 1] = {
    kUK_UserSetup_Load,
    kUK_SystemSetup_Load,
    kUK_MIDITable_Load,
    kUK_CurrentScene_Load,
    kUK_SceneList_Load,
    kUK_SceneList_Recall,
    kUK_SceneList_Store_Sort,
    kUK_LibraryList_Load,
    kUK_LibraryList_Recall,
    kUK_LibraryList_Store_Clear,
    kUK_Rack1_8,
};

// Patch sources 31 to 126 are the direct and insert outputs of the input channels.
bool IsInputModuleSource(int32_t source)
{
    return source >= 31 && source <= 126;
}

bool IsPanElement(uint32_t element)
{
    return element == kInputToMixPan || element == kInputToMatrixPan || element == kMixToMatrixPan
        || element == kStereoToMatrixPan;
}

// Parameter-map order: by element, then by parameter, where -1 (all parameters) matches every
// parameter of its element.
bool EntryBefore(const TUserLevelParamEntry& entry, uint32_t element, uint32_t parameter)
{
    if (entry.element != element)
        return entry.element < element;
    return entry.parameter != -1 && entry.parameter < int32_t(parameter);
}

} // namespace

CUserLevelKeyMap::CUserLevelKeyMap(CMixerMemory* memory)
    : m_memory(memory)
{
}

const TUserLevelParamEntry* CUserLevelKeyMap::Find(uint32_t element, uint32_t parameter)
{
    uint32_t count;
    const TUserLevelParamEntry* map = GetUserLevelParamMap(&count);
    uint32_t low = 0, high = count;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (EntryBefore(map[middle], element, parameter))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == count || map[low].element != element)
        return nullptr;
    if (map[low].parameter != -1 && map[low].parameter != int32_t(parameter))
        return nullptr;
    return &map[low];
}

uint32_t CUserLevelKeyMap::OperationKey(uint32_t operation)
{
    if (operation < kUserOpFirstLibrary || operation > kUserOpLastLibrary)
        return 0;
    return kOperationKeys[operation - kUserOpFirstLibrary];
}

uint32_t CUserLevelKeyMap::CurrentLevel() const
{
    const CElement* level = m_memory->GetElement(kUK_UserLevel);
    return level ? uint32_t(level->GetValue(0, kUserLevel)) : 0;
}

bool CUserLevelKeyMap::KeyOn(uint32_t level, uint32_t key, uint32_t channel) const
{
    const CElement* keys = m_memory->GetElement(key);
    if (!keys || keys->GetChannelCount() == 0)
        return true;
    const uint32_t parameter = level == kUserLevelGuest ? kGuestKey : kCurrentKey;
    return keys->GetValue(channel % keys->GetChannelCount(), parameter) != 0;
}

bool CUserLevelKeyMap::IsAllowed(uint32_t level, uint32_t operation, const TUserLevelRecord& record,
    uint32_t channel, int32_t value) const
{
    // 1. The keys of the parameter or the operation.
    uint32_t key = 0, secondKey = 0;
    if (operation == kUserOpParameter) {
        const TUserLevelParamEntry* entry = Find(record.element, record.parameter);
        if (!entry)
            return true;
        key = entry->key;
        secondKey = entry->secondKey;
    } else {
        key = OperationKey(operation);
        if (key == 0)
            return true;
    }

    // 2. The key channel: the group of mute and DCA assignments, the rack of an effect unit.
    uint32_t keyChannel = channel;
    switch (record.element) {
    case kInputMute:
    case kInputDCA:
    case kMixDCA:
    case kMatrixDCA:
    case kStereoDCA:
        keyChannel = record.parameter;
        break;
    case kEffect:
        keyChannel = channel + 4;
        break;
    default:
        break;
    }

    // 3. Output patches: which module the current and the new source belong to decides.
    if (record.element >= kPatchOutOmniOutSrc && record.element <= kPatchOutD2trSrc) {
        const CElement* patch = m_memory->GetElement(record.element);
        const int32_t source = patch ? patch->GetValidValue(channel, record.parameter) : 0;
        if (!IsInputModuleSource(source))
            key = source != 0 ? uint32_t(kUK_Output_Module_Patch) : 0;
        if (value == 0)
            secondKey = 0;
        else if (IsInputModuleSource(value))
            secondKey = kUK_Input_Module_Patch;
    }

    // 4-5.
    if (key != 0 && key != secondKey && !KeyOn(level, key, keyChannel))
        return false;
    if (secondKey == 0)
        return true;

    // 6. The send keys are per bus.
    uint32_t secondChannel = keyChannel;
    if (secondKey == kUK_With_Mix_Send || secondKey == kUK_With_Matrix_Send) {
        secondChannel
            = IsPanElement(record.element) ? record.parameter * 2u : (record.parameter - 3u) / 3u;
    }
    return KeyOn(level, secondKey, secondChannel);
}
