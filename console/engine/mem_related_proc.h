// The routines the related procedures share: partner writes of paired channels, the active-on
// state, head-amp propagation and the link-group calls.
#pragma once

#include "mem_grouping.h"

namespace ZRelated {

constexpr int32_t kNominalLevel = 823; // 0 dB on the 0 to 1023 send scale

// Sends of a source to buses: On, Pos and Level of bus b are parameters 3b + 3 to 3b + 5.
constexpr uint32_t SendParameter(uint32_t bus, uint32_t kind)
{
    return 3 * bus + 3 + kind;
}

// The stored value of the record's parameter.
int32_t Current(CElement** elements, const TProcRecord* record);
// Writes the record's value into the same parameter of another element or channel (unchecked).
void WriteSame(CElement** elements, const TProcRecord* record, uint32_t element, uint32_t channel,
    uint32_t mask);

// Memory event 45: a value the console will reset, with the requested and the current value.
void RaiseResetEvent(CElement** elements, const TProcRecord* record, uint32_t mask);
// The value to the partner channel when the parameter takes part in pairs and the channel is
// paired; false otherwise or when the write failed.
bool CopyToPartnerIfPaired(
    CElement** elements, const TProcRecord* record, uint32_t mask, uint32_t pairElement);
void CopyValidToPartner(
    CElement** elements, const TProcRecord* record, uint32_t mask, uint32_t pairElement);
void MoveWithPartner(
    CElement** elements, TProcRecord* record, uint32_t mask, uint32_t gangParameter);
void BalanceAgainstPartner(CElement** elements, TProcRecord* record, uint32_t mask);
void RefreshActiveOn(CElement** elements, uint32_t onElement, uint32_t activeElement,
    uint32_t channel, uint32_t mask);
void RefreshAllActiveOn(CElement** elements, uint32_t mask);
void MarkOtherParameters(CElement** elements, const TProcRecord* record, uint32_t mask);
void CopyPairSettings(CElement** elements, uint32_t pairElement, uint32_t channel, uint32_t mask);
void PropagateSlotHeadAmp(
    CElement** elements, uint32_t unit, uint32_t input, int32_t value, uint32_t mask, bool gain);
// Propagation through the input link groups: selector bits of the group selection (all:
// every family), an optional bus filter, fader element and per-channel callback.
void Propagate(CElement** elements, uint32_t mask, const TProcRecord* record, uint32_t selector,
    uint32_t busFilter = 0, int32_t faderElement = -1, const TGroupCallback* callback = nullptr,
    uint32_t indexRule = CGrouping::kPlainIndexRule);

} // namespace ZRelated
