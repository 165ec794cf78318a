/*
 * Builds one drop-down per direction, with each port's id as item data behind its name, and reads
 * the choice back from that data. Ports of the same name therefore stay distinct. Nothing is
 * stored here; choice tells what is selected when it is called.
 */
#include "ConsolePortsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace {

QComboBox* portList(const QList<HostMIDIPort>& ports, const QUuid& current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItem(QObject::tr("(none)"), QUuid());
    for (const HostMIDIPort& port : ports)
        box->addItem(port.name, port.id);
    // A null id finds the first item, which carries a null id too.
    int index = box->findData(current);
    if (index < 0) {
        // Giving the absent port an item of its own lets the dialog be accepted unchanged without
        // losing that choice.
        box->addItem(QObject::tr("(missing port)"), current);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
    return box;
}

} // namespace

ConsolePortsDialog::ConsolePortsDialog(const QList<HostMIDIPort>& inputs,
    const QList<HostMIDIPort>& outputs, const ConsolePortChoice& current, QWidget* parent)
    : QDialog(parent)
    , m_input(portList(inputs, current.input, this))
    , m_output(portList(outputs, current.output, this))
{
    setWindowTitle(tr("Console ports"));
    auto* form = new QFormLayout(this);
    form->addRow(tr("From the console:"), m_input);
    form->addRow(tr("To the console:"), m_output);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ConsolePortChoice ConsolePortsDialog::choice() const
{
    return { m_input->currentData().toUuid(), m_output->currentData().toUuid() };
}
