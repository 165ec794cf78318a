// The port accessor's device names and counts from the WinMM calls.
#pragma once

#include "UniIMIDIPortAccessor.h"

class WinIMIDIPortAccessor : public UniIMIDIPortAccessor {
public:
    using UniIMIDIPortAccessor::UniIMIDIPortAccessor;

    // The device's name with "<[Inp]>" or "<[Out]>" appended; empty, without a suffix, when
    // the device's name cannot be read or is empty.
    QString systemPortName(int device, bool output) override;
    // The device count less the devices at positions 1 to n - 1 whose name is empty.
    int numberOfSystemPorts(bool output) override;

protected:
    ~WinIMIDIPortAccessor() override = default;
};
