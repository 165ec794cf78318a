// The console link's ports as the host chooses them: the component reads them from its
// settings (preferences 8 and 9) when it is initialised.
#pragma once

#include <QString>
#include <QUuid>

struct ConsolePortChoice {
    QUuid input; // the port the console's messages arrive at
    QUuid output; // the port towards the console

    bool operator==(const ConsolePortChoice&) const = default;

    // What the component's settings hold now (null ids for none).
    static ConsolePortChoice stored();
    // Writes both into the component's settings; false (error tells why) when the settings file
    // could not be written, which then stays as it was.
    bool store(QString* error = nullptr) const;
};
