/*
 * Ties the channel window to its host. The host hands over the memory interface in setMemAPI,
 * which connects the widgets and then runs postInitialize. A locked window stores its channel as
 * private data and takes it back through setchannel, while an unlocked one ignores both calls. The
 * shown channel lives in channelProxy alone, so each method that uses it first checks that it
 * exists. It also decides which library kind showLib hands to the helper.
 */
#include "selectedChannelIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "libHelper.h"

#include <QVariant>

namespace {

// Channel numbers below this are input channels and stereo inputs, which have the input EQ.
constexpr int kFirstOutputChannel = 56;
constexpr int kChannelCount = 83;
constexpr int kInputEqLibrary = 2;
constexpr int kOutputEqLibrary = 3;

} // namespace

selectedChannelIEditorExtensions::selectedChannelIEditorExtensions(bool locked,
    IGenericEditorPluginInterface* addOn, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : selectedChannel(parent, name, flags)
    , m_addOn(addOn)
    , m_locked(locked)
{
    if (m_locked)
        setWindowTitle(tr("%1 [Locked]").arg(windowTitle()));
}

LONG selectedChannelIEditorExtensions::savePrivateData(QVariant& data)
{
    if (m_locked && channelProxy)
        data = QVariant(channelProxy->getValue());
    return 0;
}

LONG selectedChannelIEditorExtensions::loadPrivateData(const QVariant& data)
{
    if (!m_locked || !channelProxy)
        return 0;
    // A null value is channel 0; one that is no number (a layout from elsewhere) changes
    // nothing.
    bool number = data.isNull();
    // For a null value toInt is not called and number stays true; otherwise toInt overwrites
    // number with its success, so text such as "abc" ends with false and the channel is kept.
    const int channel = number ? 0 : data.toInt(&number);
    if (number)
        setchannel(channel);
    return 0;
}

LONG selectedChannelIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_memApi)
        return 0;
    // Stored before the two calls below, because methods of the base class such as
    // syncMixMatrixPairs fetch it through memAPI() and return early on null.
    m_memApi = memApi;
    if (m_memApi) {
        m_memApi->MAPI_connectWidgets(this, 0);
        postInitialize(0);
    }
    return 0;
}

LONG selectedChannelIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return m_addOn ? 0 : E_FAIL;
}

void selectedChannelIEditorExtensions::setEqLibraryHelper(NSLibraryCommon::libHelper* helper)
{
    m_eqLibraryHelper = helper;
    if (helper)
        connect(helper, &NSLibraryCommon::libHelper::aboutToShowPage, this,
            &selectedChannelIEditorExtensions::showLib);
}

int selectedChannelIEditorExtensions::channel() const
{
    return channelProxy ? channelProxy->getValue() : 0;
}

void selectedChannelIEditorExtensions::showLib(QObject* sender)
{
    auto* helper = qobject_cast<NSLibraryCommon::libHelper*>(sender);
    // A helper replaced by a later setEqLibraryHelper stays connected, so its signal is dropped by
    // this comparison.
    if (!helper || !channelProxy || helper != m_eqLibraryHelper)
        return;
    helper->setLibraryKind(
        channelProxy->getValue() < kFirstOutputChannel ? kInputEqLibrary : kOutputEqLibrary);
}

void selectedChannelIEditorExtensions::setchannel(int channel)
{
    // A number that names no channel (-1 among them) changes nothing.
    if (channelProxy && channel >= 0 && channel < kChannelCount)
        channelProxy->setValue(channel);
}
