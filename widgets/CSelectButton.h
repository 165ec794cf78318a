// The select key of a strip: lit while the shared selected channel is the strip's channel.
#pragma once

#include "COnOffButton.h"

// The selection is one parameter of a one-channel element; its named address resolves the
// strip's index into the channel, which here is the strip's own channel, not the parameter's.
// The button reads and writes channel 0, is on while the value is that channel plus the base
// offset (the strip kind's place in the selected-channel numbering), and a click writes it.
class CSelectButton : public COnOffButton {
    Q_OBJECT
    Q_PROPERTY(int selBaseOffset READ selBaseOffset WRITE setSelBaseOffset)
public:
    explicit CSelectButton(QWidget* parent = nullptr, const char* name = nullptr);
    ~CSelectButton() override;

    int selBaseOffset() const { return m_baseOffset; }
    void setSelBaseOffset(int offset);
    // The strip's channel the address resolved to; -1 before binding.
    int stripChannel() const { return m_stripChannel; }
    // The value that selects this strip.
    int selectionValue() const { return m_stripChannel + m_baseOffset; }

    // Bound, on selects the strip (as a click does) and off changes nothing: another key
    // takes the selection away. Unbound, the button's own state.
    void setOn(bool on);

    void connectMemAPI() override;

protected:
    void showValue(int value) override;
    void act() override;

private:
    int m_baseOffset = 0;
    int m_stripChannel = -1;
};
