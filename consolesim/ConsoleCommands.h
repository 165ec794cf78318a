// What a user does at the virtual console's surface, written as lines of text, one command a
// line (words separated by blanks; an empty line or one starting with # does nothing):
//
//   set CCelement/parameter VALUE   sets one channel of a named address (two hexadecimal
//                                   digits of the channel, then the element's and the
//                                   parameter's names) to a value (decimal, or 0x hexadecimal)
//   store scene N                   stores the current scene as scene N
//   recall scene N                  recalls scene N
//   silent on | silent off          the console goes silent (it sends nothing, not even its
//                                   keep-alive) and comes back
//   wait MS                         waits that many milliseconds before the next line
//
// A change runs the console's rules, and every value it changed is sent to the editor as the
// console sends a change made at its surface.
#pragma once

#include <QString>

#include <cstdint>

namespace zt4r::consolesim {

class ConsoleSimulator;

struct ConsoleCommand {
    enum class Kind { None, Set, StoreScene, RecallScene, Silent, Wait };
    Kind kind = Kind::None;
    // Set: the address.
    int element = 0;
    int parameter = 0;
    int channel = 0;
    // Set: the value; StoreScene and RecallScene: the scene; Silent: 1 on, 0 off; Wait: ms.
    int64_t value = 0;
};

// Parses one line. True with the command (Kind::None for a line that does nothing); false
// with what is wrong in `error`.
bool parseConsoleCommand(const QString& line, ConsoleCommand* out, QString* error);

// Performs a command at the console (a Wait does nothing here: the reader waits). Empty, or
// why the console did not do it.
QString performConsoleCommand(ConsoleSimulator& console, const ConsoleCommand& command);

} // namespace zt4r::consolesim
