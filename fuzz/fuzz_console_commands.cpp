// Fuzzes the virtual console's command lines: every line of the input is read and, when it
// is a command, performed at a console without a wire (waits are not waited).
#include "ConsoleCommands.h"
#include "ConsoleSimulator.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {
zt4r::consolesim::ConsoleSimulator* g_console = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static zt4r::consolesim::ConsoleSimulator console(nullptr);
    g_console = &console;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& line : bytes.split('\n')) {
        zt4r::consolesim::ConsoleCommand command;
        QString error;
        if (!zt4r::consolesim::parseConsoleCommand(QString::fromUtf8(line), &command, &error)) {
            if (error.isEmpty())
                __builtin_trap(); // a refusal always says why
            continue;
        }
        if (line.contains('\0'))
            __builtin_trap(); // a name read to a NUL would be another name
        zt4r::consolesim::performConsoleCommand(*g_console, command);
    }
    g_console->setSilent(false);
    return 0;
}
