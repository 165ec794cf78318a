#include "TInputOutput.h"

TInputOutput::TInputOutput(CompIMPInitialise* owner, IUnknown* eventOutput, int index)
    : m_owner(owner)
    , m_eventOutput(eventOutput)
    , m_index(index)
{
}

TInputOutput::~TInputOutput() = default;

void TInputOutput::refreshPorts() { }

int TInputOutput::read(int, const void*, bool, bool)
{
    return 0;
}

bool TInputOutput::outputData(int, const void*)
{
    return false;
}

QUuid TInputOutput::portId(int direction)
{
    return direction == 0 || direction == 1 ? m_ports[direction] : QUuid();
}

LONG TInputOutput::selectPorts(const QUuid ports[2], int)
{
    m_ports[1] = ports[1];
    m_ports[0] = ports[0];
    return 0;
}
