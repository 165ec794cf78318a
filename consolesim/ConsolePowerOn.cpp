// The virtual console's own settings at power-on.
#include "ConsolePowerOn.h"

#include "ConsoleMemory.h"
#include "mem_desc_names.h"

namespace zt4r::consolesim {

namespace {

// Four characters in one parameter word, the first in the most significant byte.
constexpr int32_t textWord(const char (&text)[5])
{
    return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16
        | uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}

// The unit types a head-amp place reports (0: no unit).
enum HeadAmpType { kHX530Unit = 1, kPW6KNUnit = 2 };

// The external head-amp units connected at power-on: a unit (place 0 to 5), the port it is
// patched to, its type and whether its phantom master switch is on. The other places are
// empty.
struct HeadAmpUnit {
    int unit;
    int port;
    int type;
    bool phantomMaster;
};
constexpr HeadAmpUnit kHeadAmpUnits[] = {
    { 0, 1, kHX530Unit, true },
    { 1, 2, kHX530Unit, false },
    { 2, 3, kPW6KNUnit, true },
};

} // namespace

void setModelName(ConsoleMemory& memory, ConsoleFrame frame)
{
    memory.setValue(kBackupModelName, kModelName2, 0,
        textWord(frame == ConsoleFrame::Channels48 ? "-48 " : "-32 "));
}

void connectHeadAmps(ConsoleMemory& memory, bool connected)
{
    for (const HeadAmpUnit& u : kHeadAmpUnits) {
        // The console's own rules copy the port into the scene's head-amp setup and the type
        // into the unit, and put a unit's gains on its steps.
        memory.applyValue(kSetupHX530, kHX530Port, u.unit, connected ? u.port : 0);
        memory.applyValue(kSetupHX530, kHX530PortValidity, u.unit, connected ? 1 : 0);
        memory.applyValue(kSetupHX530Type, kHX530Type, u.unit, connected ? u.type : 0);
        memory.setValue(
            kBackupPhantomMaster, kPhantomMaster, u.unit, connected && u.phantomMaster ? 1 : 0);
    }
}

void powerOn(ConsoleMemory& memory, ConsoleFrame frame)
{
    setModelName(memory, frame);
    connectHeadAmps(memory, true);
}

} // namespace zt4r::consolesim
