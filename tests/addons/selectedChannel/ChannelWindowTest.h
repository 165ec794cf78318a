// The Selected Channel window in the host's setting, with helpers over its channel.
#pragma once

#include "SelectedChannelTestSupport.h"

class CAppServer;

namespace zt4r::test {

// The window in the host's setting: its re-shapings go through the host's dispatcher, and the
// console's selection is taken and sent (preferences 1 and 2).
class ChannelWindowTest : public SelectedChannelWindowTest {
protected:
    explicit ChannelWindowTest(int kind = selectedChannelAddOn::kMainView);
    ~ChannelWindowTest() override;

    int shown() const;
    // Bound and re-shaped for the console's channel.
    void bindAndSettle();
    // The window re-shaped for channel, as the channel list's pick leaves it.
    void showChannel(int channel);
    void consoleSelects(int channel);
    int consoleSelection() const;
    // The channel the window was re-shaped for: that of the fader, bound on every kind.
    int boundIndex() const;
    void pick(int channel);
    void setFrame(bool is48);

    CAppServer* m_server;
};

} // namespace zt4r::test
