// Select keys.
#include "CSelectButton.h"

CSelectButton::CSelectButton(QWidget* parent, const char* name)
    : COnOffButton(parent, name)
{
}

CSelectButton::~CSelectButton() = default;

void CSelectButton::setSelBaseOffset(int offset)
{
    m_baseOffset = offset;
    if (isBound())
        showValue(m_value);
}

void CSelectButton::connectMemAPI()
{
    if (!m_memAPI || !memAPIReady())
        return;
    // Each binding re-selects the resolved entry, so channel is the strip's channel again; a
    // fixed address bound once keeps the channel it was first given.
    if (channel != 0 || m_stripChannel < 0 || m_addresses.count > 0)
        m_stripChannel = channel;
    channel = 0;
    COnOffButton::connectMemAPI();
}

void CSelectButton::setOn(bool on)
{
    if (!isBound()) {
        COnOffButton::setOn(on);
        return;
    }
    if (on)
        act();
}

void CSelectButton::showValue(int value)
{
    m_value = value;
    setShownState(m_stripChannel >= 0 && value == selectionValue());
}

void CSelectButton::act()
{
    if (!isBound() || m_stripChannel < 0)
        return;
    const int target = selectionValue();
    if (target == m_value || !writeAddress(element, parameter, channel, target))
        return;
    m_value = target;
    showValue(target);
    emit valueChanged(target);
}
