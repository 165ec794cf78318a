// The dialog in which the user chooses the console's MIDI ports among the host's ports.
#pragma once

#include "ConsolePortChoice.h"
#include "HostMIDIPorts.h"

#include <QDialog>

class QComboBox;

class ConsolePortsDialog : public QDialog {
    Q_OBJECT
public:
    // One list per direction, "(none)" first; current is preselected. A chosen port that is
    // not there at the moment stays in its list, marked as missing.
    ConsolePortsDialog(const QList<HostMIDIPort>& inputs, const QList<HostMIDIPort>& outputs,
        const ConsolePortChoice& current, QWidget* parent = nullptr);

    ConsolePortChoice choice() const;

private:
    QComboBox* m_input;
    QComboBox* m_output;
};
