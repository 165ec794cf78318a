/*
 * Moves the Selected Channel window between channels from each side: the window's own channel
 * proxy, the channel list and the console's selection. A re-shaping completes later than the call
 * that starts it, so bindAndSettle and showChannel wait until no channel change is pending.
 * consoleSelects and pick do not wait for that, and their callers must. Bind first: the helpers
 * use channelProxy unchecked.
 */
#include "ChannelWindowTest.h"

#include "CFader.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "mem_desc_names.h"
#include "qtoptserver/CAppServer.h"

namespace zt4r::test {

ChannelWindowTest::ChannelWindowTest(int kind)
    : SelectedChannelWindowTest(kind)
    , m_server(CAppServer::Instance())
{
    m_prefs.set(1, 1);
    m_prefs.set(2, 1);
}

ChannelWindowTest::~ChannelWindowTest()
{
    m_server->release();
}

int ChannelWindowTest::shown() const
{
    return window().channelProxy->getValue();
}

void ChannelWindowTest::bindAndSettle()
{
    bind();
    ASSERT_NE(window().channelProxy, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
}

void ChannelWindowTest::showChannel(int channel)
{
    window().channelProxy->setValue(channel);
    ASSERT_TRUE(waitUntil([&] { return window().pendingChannelChanges == 0; }));
}

void ChannelWindowTest::consoleSelects(int channel)
{
    m_console.sendParameterChange(kBackupKeySelect, kKeySelectSelCh, 0, channel);
    settle();
}

int ChannelWindowTest::consoleSelection() const
{
    return m_console.value(kBackupKeySelect, kKeySelectSelCh, 0);
}

int ChannelWindowTest::boundIndex() const
{
    // The fader's channel counts within its kind, so the kind's first index is added: first index
    // 56 and channel 3 give 59.
    const CFader* fader = window().stereoFader;
    return fader->firstIndex + fader->channel;
}

void ChannelWindowTest::pick(int channel)
{
    // choose takes a position in the list, not a channel number, hence the conversion.
    CPopup* list = window().channelSelectPopup;
    list->choose(list->positionOfRaw(channel));
}

void ChannelWindowTest::setFrame(bool is48)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(is48);
}

} // namespace zt4r::test
