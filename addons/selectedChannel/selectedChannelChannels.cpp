// The window's channel: following the console's selected channel or keeping its own (locked),
// stepping, the folding of channel changes into one re-shaping, and the re-shaping's binding
// of the whole window to the channel with the sections of its kind.
#include "selectedChannel.h"

#include "CFader.h"
#include "CNameEditor.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "NSPatchCommon.h"
#include "Qt3Shims.h"
#include "StateDisplayWidget.h"
#include "TMemProxy.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QFrame>

namespace {

constexpr int kChannelCount = 83;
constexpr int kFirstStereoInput = 48;
constexpr int kFirstMix = 56;
constexpr int kFirstMatrix = 72;
constexpr int kFirstStereo = 80;
constexpr int kMono = 82;
// On a 32-channel frame input channels 33-48 (numbers 32-47) do not exist.
constexpr int kLast32FrameInput = 31;

// The console's selected channel.
const char* const kSelectedChannelAddress = "00kBackupKeySelect/kKeySelectSelCh";

} // namespace

quint16 selectedChannel::channelKind(int channel)
{
    if (channel < 0 || channel >= kChannelCount)
        return kNoChannel;
    if (channel < kFirstStereoInput)
        return kInputChannel;
    if (channel < kFirstMix)
        return kStereoInput;
    if (channel < kFirstMatrix)
        return kMixChannel;
    if (channel < kFirstStereo)
        return kMatrixChannel;
    return channel < kMono ? kStereoChannel : kMonoChannel;
}

int selectedChannel::channelIndexInKind()
{
    const int channel = channelProxy ? channelProxy->getValue() : 0;
    switch (channelKind(channel)) {
    case kInputChannel:
    case kStereoInput:
        return channel;
    case kMixChannel:
        return channel - kFirstMix;
    case kMatrixChannel:
        return channel - kFirstMatrix;
    case kStereoChannel:
    case kMonoChannel:
        return channel - kFirstStereo;
    default:
        return -1;
    }
}

bool selectedChannel::inputPaired(int channel)
{
    return modelValue("kInputPair/kPair", channel) == 1;
}

bool selectedChannel::is48ChannelFrame()
{
    IMemAPI* m = memAPI();
    auto* xtnd = m ? dynamic_cast<IMemAPIxtnd*>(m->MAPI_xtnd(nullptr)) : nullptr;
    return xtnd && xtnd->MAPI_is48ChannelModel(nullptr);
}

void selectedChannel::keepKindAddresses()
{
    for (TMemProxy* proxy : std::initializer_list<TMemProxy*> { ch_popup, insertInPopup, faderCue })
        kindAddressed.append({ proxy, proxy->namedAddress() });
}

void selectedChannel::addressByKind(quint16 kind)
{
    // The entries of the form's addresses: input side, then 16 mixes, 8 matrices, 3 stereo and
    // mono, each "countFE" and element/parameter. The input side takes its own entry alone: a
    // stereo input its element does not hold (the inserts have 48 channels) binds nothing, not
    // the next entry's parameter.
    int entry = 0;
    if (kind == kMixChannel)
        entry = 1;
    else if (kind == kMatrixChannel)
        entry = 2;
    else if (kind & (kStereoChannel | kMonoChannel))
        entry = 3;
    for (const auto& [proxy, address] : kindAddressed) {
        const QStringList entries = address.split(QLatin1Char(';'));
        if (entries.size() <= entry)
            proxy->setNamedAddress(address);
        else if (entry == 0)
            proxy->setNamedAddress(entries.at(0));
        else
            proxy->setNamedAddress(QString::asprintf("%02X", unsigned(channelIndexInKind()))
                + entries.at(entry).mid(4));
    }
}

void selectedChannel::bindPatchPopups(IMemAPI* m)
{
    using namespace NSPatchCommon;
    for (CSearchablePopup* search : { directOutSearch, insertOutInSearch, insertOutOutSearch,
             insertInSearch, outPatchSearch }) {
        search->setMemAPI(m);
        search->setSourceProxy(channelProxy);
    }
    csOutPatchPopup->setUserConfirmAction(new OutPatchIConfirmUserAction(m, this, outPatchSearch));
    csInPatchPopup->setUserConfirmAction(new InPatchIConfirmUserAction(m, this, csInPatchPopup));
    DirectPopup->setUserConfirmAction(new DirectOutIConfirmUserAction(m, this, directOutSearch));
    insertOutInPopup->setUserConfirmAction(
        new InsertOutIConfirmUserAction(m, this, insertOutInSearch));
    insertOutOutPopup->setUserConfirmAction(
        new InsertOutIConfirmUserAction(m, this, insertOutOutSearch));
    insertInPopup->setUserConfirmAction(new InsertInIConfirmUserAction(m, this, insertInSearch));
}

void selectedChannel::postInitialize(int)
{
    IMemAPI* m = memAPI();
    if (!m)
        return;
    // A second model: what was bound to the first one goes first.
    delete channelProxy;
    channelProxy = nullptr;
    for (auto* confirmation : findChildren<NSPatchCommon::PatchConfirmation*>())
        delete confirmation;

    auto* proxy = new CValueRangeProxy(this);
    channelProxy = qobject_cast<CValueRangeProxy*>(CSimpleNotifier::Create(*m, this,
        QLatin1String(kSelectedChannelAddress), 0, SLOT(handle_channelChanged(int)), proxy));
    if (!channelProxy)
        return;
    channelProxy->setRange(0, kChannelCount);
    channelProxy->setLoop(true);
    if (isLocked()) {
        channelProxy->disableActiveMode();
        for (QWidget* library : { eqLibraryButton, compLibraryButton, gateLibraryButton })
            library->setEnabled(false);
        gateCue->hide();
    }

    connect(
        channelProxy, &CSimpleNotifier::valueChanged, channelSelectPopup, &CPopup::setRawSelection);
    connect(
        channelSelectPopup, &CPopup::rawSelectionChanged, channelProxy, &CSimpleNotifier::setValue);
    // The proxy took the console's channel before the list followed it.
    channelSelectPopup->setRawSelection(channelProxy->getValue());
    if (isLocked()) {
        connect(ChannelPrev, &QAbstractButton::pressed, this, &selectedChannel::prevChannel);
        connect(ChannelNext, &QAbstractButton::pressed, this, &selectedChannel::nextChannel);
    } else {
        connect(ChannelPrev, &QAbstractButton::pressed, channelProxy, &CValueRangeProxy::decValue);
        connect(ChannelNext, &QAbstractButton::pressed, channelProxy, &CValueRangeProxy::incValue);
    }

    createNotifiers(m);
    createSendsHeaderNotifiers(m);
    bindPatchPopups(m);
    updateHeadAmpSection(channelProxy->getValue());
    handle_channelChanged(-1);
}

void selectedChannel::handle_channelChanged(int)
{
    IMemAPI* m = memAPI();
    if (!m)
        return;
    m->MAPI_lock(true);
    if (pendingChannelChanges++ == 0) {
        if (CAppServer::s_marshallDispatcher) {
            QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
                new TMarshallEvent(this, &selectedChannel::channelChangeCallback));
        } else {
            // Without the host's dispatcher (a window outside the host) the window's own queue
            // serves; it too drops the call once the window is gone.
            QMetaObject::invokeMethod(
                this, [this] { perform_channelChange(); }, Qt::QueuedConnection);
        }
    }
    m->MAPI_lock(false);
}

void selectedChannel::channelChangeCallback(QObject* object)
{
    if (auto* window = qobject_cast<selectedChannel*>(object))
        window->perform_channelChange();
}

void selectedChannel::perform_channelChange()
{
    IMemAPI* m = memAPI();
    if (!m || !channelProxy)
        return;
    // An open patch question is about the channel shown now: it is withdrawn (as No), and the
    // new channel is shown once no question is open any more.
    emit closePatchConfirmDialog();
    if (NSPatchCommon::confirmDialogOpen()) {
        pendingChannelChanges = 0;
        handle_channelChanged(-1);
        return;
    }
    m->MAPI_lock(true);
    pendingChannelChanges = 0;
    const int ch = channelProxy->getValue();
    cancelOpenPopups();
    // A name being typed is the shown channel's: it is withdrawn, never written to the next one.
    ch_name->cancel();
    const quint16 kind = channelKind(ch);
    const bool inputSide = kind & kInputSide;

    // The list shows the channel shown: reading the proxy (above, or in an earlier re-shaping)
    // takes a new selection from the model before the proxy's notification arrives, which then
    // changes nothing and so never reaches the list. The proxy holds ch already, so the list's
    // report writes nothing.
    channelSelectPopup->setRawSelection(ch);
    const bool paired = pairModeUpdate();
    // Dynamics 1 of a paired input lists the pairs as key-in sources.
    QSize keyInLabel = gateSourcePopup->labelSize();
    keyInLabel.setWidth(kind & (kStereoChannel | kMonoChannel) ? 100 : 76);
    gateSourcePopup->setLabelSize(keyInLabel);
    fillKeyInSources(gateSourcePopup, ch, kind == kInputChannel && paired);
    gateSourcePopup->setSelectText(gateSourcePopup->currentSelection(), false);

    phaseOnOff->setEnabled(inputSide);
    hpfGroup->setVisible(inputSide);
    DirectPopup->setVisible(inputSide);
    updatePanDisplay();
    NS_Qt3::setPaletteBackgroundColor(
        ch_name, inputSide ? QColor(20, 64, 112) : QColor(178, 86, 3));
    outputBalance(ch);
    setBalance(kind == kStereoChannel || (kind & (kMixChannel | kMatrixChannel) && paired));
    showSectionsOf(kind);

    const char* knob = kind == kStereoChannel ? "zt4r_slch_fdr_st_knob.png"
        : kind == kMonoChannel                ? "zt4r_slch_fdr_mono_knob.png"
                                              : "zt4r_slch_knob_fader.png";
    stereoFader->setThumbImage(QLatin1String(knob));
    stereoFader->updateErasePixmap(nullptr);
    stereoFader->update();

    for (CSearchablePopup* search :
        { directOutSearch, insertOutInSearch, insertOutOutSearch, outPatchSearch })
        search->selectMatching(ch);
    addressByKind(kind);
    m->MAPI_connectWidgets(this, ch);
    // The binding shows every bound control; a locked window never cues.
    if (isLocked())
        gateCue->hide();
    syncMixPairs();
    syncMatrixPairs();
    applySendPairLayout(kind);
    updateHeadAmpSection(ch);

    csInPatchPopup->removeMenuRange(137, 148);
    insertOutInPopup->setVisible(kind == kInputChannel);
    insertOutOutPopup->setVisible(!inputSide);
    csInPatchPopup->setVisible(inputSide);
    csOutPatchPopup->setVisible(!inputSide);
    eqHPF->setVisible(!inputSide);
    {
        CSearchablePopup::Updating updating(outPatchSearch);
        csOutPatchPopup->forceDynamicListRecreation(1);
    }
    changeDynamics1Popuplabel(ch);
    compGroup->setVisible(inputSide);
    gateFilterGroup->setVisible(inputSide);
    refreshDynamicsTypes(ch);
    MixMatrixLabel->setValue(inputSide ? 0 : kind == kMatrixChannel ? 2 : 1);
    StMonoLCRChange(inputSide     ? modelValue("kInputStMonoLCR/kStMonoLCR", ch)
            : kind == kMixChannel ? modelValue("kMixStMonoLCR/kStMonoLCR", channelIndexInKind())
                                  : -1);
    dyanmicsGRMeterState(ch);
    addressDynamics1LevelMeters();
    addressDynamics2LevelMeters();
    phaseGroup->setVisible(inputSide);
    ModeGroup->setVisible(inputSide || kind == kMixChannel);
    insertGroup->setVisible(kind != kStereoInput);
    directoutGroup->setVisible(kind == kInputChannel);

    if (is48ChannelFrame()) {
        channelSelectPopup->setGroupOverride(QStringLiteral("48;8;16;8;3"));
    } else {
        channelSelectPopup->removeMenuRange(32, 47);
        csInPatchPopup->removeMenuRange(33, 48);
        channelSelectPopup->setGroupOverride(QStringLiteral("32;8;16;8;3"));
    }
    if (inputSide)
        inputMeterModeChange(modelValue("kSetupMeterSetup/kMeterSetupInpPoint", 0));
    else
        outputMeterModeChange(modelValue("kSetupMeterSetup/kMeterSetupOutPoint", 0));
    m->MAPI_lock(false);
}

void selectedChannel::showSectionsOf(quint16 kind)
{
    const bool inputSide = kind & kInputSide;
    mixSendGroup->setVisible(!(kind & (kMixChannel | kStereoChannel | kMonoChannel)));
    matrixSendGroup->setVisible(kind != kMatrixChannel);
    stMonoSendGroup->setVisible(kind == kMatrixChannel);
    dcaGroup->setVisible(inputSide);
}

void selectedChannel::prevChannel()
{
    if (!channelProxy)
        return;
    const int v = channelProxy->getValue();
    if (!is48ChannelFrame() && v > kLast32FrameInput && v <= kFirstStereoInput)
        channelProxy->setValue(kLast32FrameInput);
    else
        channelProxy->decValue();
}

void selectedChannel::nextChannel()
{
    if (!channelProxy)
        return;
    const int v = channelProxy->getValue();
    if (!is48ChannelFrame() && v >= kLast32FrameInput && v < kFirstStereoInput)
        channelProxy->setValue(kFirstStereoInput);
    else
        channelProxy->incValue();
}

void selectedChannel::readdress(TMemProxy* proxy, const QString& address)
{
    if (!proxy)
        return;
    if (proxy->m_connected)
        proxy->disconnectMemAPI();
    proxy->setNamedAddress(address);
    if (IMemAPI* m = memAPI())
        m->MAPI_connectProxy(proxy, channelProxy ? channelProxy->getValue() : 0);
    proxy->process(nullptr, 0, 0);
}

void selectedChannel::cancelOpenPopups()
{
    for (CPopup* popup : findChildren<CPopup*>())
        popup->cancel();
}
