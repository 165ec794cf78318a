// What the virtual console holds of its own once it is switched on, beyond the description
// set's initial data: the model name of its frame and the external head-amp units connected
// to it.
#pragma once

namespace zt4r::consolesim {

class ConsoleMemory;

enum class ConsoleFrame { Channels48, Channels32 };

// The frame's model name, as the console reports it ("-48 " or "-32 " in its second word).
void setModelName(ConsoleMemory& memory, ConsoleFrame frame);
// The console's external head-amp units plugged in (at their places, ports and types) or
// pulled out (every place reports no unit, as a new session holds it).
void connectHeadAmps(ConsoleMemory& memory, bool connected);
// The model name and the head-amp units of a console just switched on.
void powerOn(ConsoleMemory& memory, ConsoleFrame frame);

} // namespace zt4r::consolesim
