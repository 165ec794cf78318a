// The effect parameter maximum table: for each effect type the highest raw value of its
// parameters kEffectParam1 to kEffectParam32 (0 for a parameter the type does not use).
#include "mem_range_proc.h"

namespace {

constexpr uint32_t kEffectTypes = 68;

struct TEffectMaxima {
    int32_t type;
    uint32_t maxima[32];
};

// The reverbs (types 0 to 2) and type 67. The rows of the other types follow the effect model's
// display layout; until it is here those types keep the static parameter range.
constexpr TEffectMaxima kRows[] = {
    { 0, { 5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159 } },
    { 1, { 5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159 } },
    { 2, { 5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159 } },
    { 67, { 251, 1, 251, 1, 250, 250, 1, 250, 250, 1, 1, 1, 3 } },
};

} // namespace

const uint32_t* EffectParameterMaxima(int32_t type)
{
    if (type < 0 || uint32_t(type) >= kEffectTypes)
        return nullptr;
    for (const TEffectMaxima& row : kRows) {
        if (row.type == type)
            return row.maxima;
    }
    return nullptr;
}
