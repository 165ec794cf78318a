// The related procedures of the console's operator state: channel selection and navigation
// keys, page resets, monitor, talkback, surround and the user-level preference sets.
#include "mem_operator_proc.h"

#include "mem_proc_support.h"
#include "mem_range_proc.h"

using namespace ZProc;

namespace {

// The first channel code of each navigation group: 8 inputs each, then mixes, matrices and
// the stereo outputs.
constexpr int32_t kGroupFirstCode[12] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 83 };

void ShowCodes(CElement** elements, uint32_t parameter, int32_t base, uint32_t mask)
{
    for (uint32_t k = 0; k < 8; ++k) {
        const bool none = base == 80 && k >= 3;
        Write(elements, kBackupNavigation, k, parameter, none ? -1 : base + int32_t(k), mask);
    }
}

} // namespace

namespace ZProc {

void ApplyNavigationLock(CElement** elements, int32_t base, uint32_t mask)
{
    ShowCodes(elements, kNavigationLock, base, mask);
}

void ApplyNavigationKey(CElement** elements, int32_t group, uint32_t mask)
{
    if (group < 0 || group > 11)
        return;
    const int32_t base = kGroupFirstCode[group];
    if (group < 11)
        ShowCodes(elements, kNavigationKey, base, mask);
    const int32_t lock = Value(elements, kBackupKeySelect, 0, kKeySelectNavigationLock);
    if (lock < 0 || lock == group)
        ApplyNavigationLock(elements, base, mask);
}

} // namespace ZProc
