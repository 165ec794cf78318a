// Send levels for the strip windows' pictures: every send of a block at its lowest level, at
// half way or at its highest, on or off, written to the model as a window's edit is.
#pragma once

#include "CCompositeAux.h"
#include "IMemAPI.h"
#include "TestSupport.h"

namespace zt4r::test {

enum class SendLevel { Lowest, Half, Highest };

// Writes the levels and on states; true once every bound send shows its level.
inline bool setSendLevels(IMemAPI* api, CCompositeAux* sends, SendLevel level, bool on)
{
    for (int i = 0; i < sends->numChildren(); ++i) {
        CAuxChild* send = sends->child(i);
        if (!send->isBound())
            continue;
        const int low = send->minimumValue(), high = send->maximumValue();
        const int value = level == SendLevel::Lowest ? low
            : level == SendLevel::Half               ? low + (high - low) / 2
                                                     : high;
        const unsigned marks = api->MAPI_allChangeMarks(nullptr);
        api->MAPI_setValue(send->element, short(send->parameter - 2), send->channel, on, marks, 1);
        api->MAPI_setValue(send->element, send->parameter, send->channel, value, marks, 1);
    }
    return waitUntil([&] {
        for (int i = 0; i < sends->numChildren(); ++i) {
            CAuxChild* send = sends->child(i);
            const int wanted
                = api->MAPI_getValue(send->element, send->parameter, send->channel, 0, nullptr);
            if (send->isBound() && (send->currentValue() != wanted || send->isOn() != on))
                return false;
        }
        return true;
    });
}

// Strips 1 to 3 at the lowest, half and highest level with their sends on, strips 4 to 6 the
// same with them off.
template <class Strips, class SendsOf>
bool showSendLevels(IMemAPI* api, const Strips& strips, SendsOf sendsOf)
{
    const SendLevel levels[] = { SendLevel::Lowest, SendLevel::Half, SendLevel::Highest };
    bool shown = true;
    for (int i = 0; i < 6 && i < int(strips.size()); ++i)
        shown = setSendLevels(api, sendsOf(strips.at(i)), levels[i % 3], i < 3) && shown;
    processEventsFor(30);
    return shown;
}

} // namespace zt4r::test
