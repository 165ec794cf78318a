// The channel link plug-in: its kind table, its export and its pictures.
#include "ChannelLinkAddOn.h"

#include "ChannelLinkIEditorExtensions.h"

namespace {

QWidget* makeChannelLinkWindow(ChannelLinkAddOn& addOn, int)
{
    auto* window = new ChannelLinkIEditorExtensions(&addOn);
    window->setObjectName(QStringLiteral("ChannelLink"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<ChannelLinkAddOn> ChannelLinkAddOn::kKinds[1] = {
    { "ChannelLInk", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeChannelLinkWindow },
};

ZT4R_ADDON(ChannelLinkAddOn, NS_channelLink)
