// The console link's ports as the host chooses them: the component reads them from its
// settings (preferences 8 and 9) when it is initialised.
#pragma once

#include <QUuid>

struct ConsolePortChoice {
    QUuid input; // the port the console's messages arrive at
    QUuid output; // the port towards the console

    bool operator==(const ConsolePortChoice&) const = default;

    // What the component's settings hold now (null ids for none).
    static ConsolePortChoice stored();
    // Writes both into the component's settings.
    void store() const;
};
