// The master window's binding, channel refresh, scene stepping and buttons.
#include "MasterIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "IClientServices.h"
#include "IPrefsQuery.h"
#include "MasterAddOn.h"
#include "TNameObserver.h"
#include "UserDialogs.h"
#include "Qt3Shims.h"
#include "WidgetUtilities.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QUuid>

namespace {

constexpr short kNameInputChannel = 147;
constexpr short kNameMixModule = 153;
constexpr short kNameMatrixModule = 154;
constexpr short kNameStereoOutModule = 155;
constexpr short kBackupKeySelect = 305;
constexpr short kKeySelectSelCh = 16;
constexpr short kBackupLibrary = 335;
constexpr short kLibLast = 1;
constexpr short kLibEditFlag = 2;
constexpr int kSceneLibrary = 0;
constexpr int kPrefConfirmStore = 6;
constexpr int kPrefConfirmRecall = 7;
// Matrices take 72 to 79, the stereo pair 80 and 81, and mono 82. The kind tests below compare
// upwards, so these starts must stay in ascending order.
constexpr int kFirstMatrix = 72;
constexpr int kFirstStereo = 80;
constexpr int kMono = 82;
constexpr int kChannelLabels = 23; // the value text table of the channel names
const QColor kInputNameBack(20, 64, 112);
const QColor kOutputNameBack(178, 86, 3);

const char* const kStripsClass = "{26A83D06-6359-4AEE-BD8E-1E48D9A5BE6B}";

// The kind entry of a channel in the kind-addressed lists: inputs, mixes, matrices, stereo.
int kindEntry(int ch)
{
    // The result is also the position in the semicolon lists that addressByKind() splits, so the
    // two orders must agree. Channel 75 gives 2, the matrix entry.
    if (ch < MasterIEditorExtensions::kFirstMix)
        return 0;
    if (ch < kFirstMatrix)
        return 1;
    return ch < kFirstStereo ? 2 : 3;
}

// Counts from the start of the kind: 75 gives 3, and the mono bus 82 gives 2, after stereo left
// and right.
int indexInKind(int ch)
{
    switch (kindEntry(ch)) {
    case 0:
        return ch;
    case 1:
        return ch - MasterIEditorExtensions::kFirstMix;
    case 2:
        return ch - kFirstMatrix;
    default:
        return ch - kFirstStereo;
    }
}

// The name element of a channel and its index there; element 0 for none.
std::pair<short, int> nameElement(int ch)
{
    // Channel 83 lies inside the window's range but has no name element; the caller clears the
    // name label on element 0.
    if (ch < 0 || ch >= 83)
        return { 0, 0 };
    if (ch < MasterIEditorExtensions::kFirstMix)
        return { kNameInputChannel, ch };
    if (ch < kFirstMatrix)
        return { kNameMixModule, ch - MasterIEditorExtensions::kFirstMix };
    if (ch < kFirstStereo)
        return { kNameMatrixModule, ch - kFirstMatrix };
    return { kNameStereoOutModule, ch < kMono ? ch - kFirstStereo : 2 };
}

} // namespace

MasterIEditorExtensions::MasterIEditorExtensions(MasterAddOn* addOn, QWidget* parent)
    : TEditorWindow(addOn, parent)
{
    setFixedSize(140, 450);
    // These act as plain push buttons. online_offline_btn is left out of the list, as doOnline()
    // reads the on state that a click gives it.
    for (COnOffButton* button : { static_cast<COnOffButton*>(channelSelectPopup), ch_prev_btn,
             ch_next_btn, static_cast<COnOffButton*>(ch_icon_popup), resync_btn, scene_next_btn,
             scene_prev_btn, scene_store_btn, scene_recall_btn, ch17_32_btn, ch1_16_btn, stin_btn,
             ch33_48_btn, mtrix_btn, mix_btn, dca_btn, stereo_btn })
        button->setToggleButton(false);
    channelSelectPopup->setColumnsCount(8);
    channelSelectPopup->setLabelSize(50, 16);
    channelSelectPopup->setTableId(kChannelLabels);
    ch_icon_popup->setSubImages(1);
    ch_icon_popup->setImageCategories(160);
    ch_icon_popup->setLabelSize(65, 16);
    ch_icon_popup->setTableId(1010);
    ch_icon_popup->setGroupOverride(QStringLiteral("8;8;8;8;8"));
    ch_icon_popup->setLabelContains(NameEditLabel->geometry());
    ch_icon_popup->labelEditEnabled = true;
    // Keeps the full address list. addressByKind() overwrites the pop-up's own address with a
    // single entry, so the list could not be read back from there later.
    m_iconAddress = ch_icon_popup->namedAddress();
    ch_name->hide();
    scene_label->setUpdateInterval(500);
    // Holds the place until postInitialize() reads the scene from the model.
    scene_label->setText(sceneText(0));

    connect(online_offline_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::doOnline);
    connect(resync_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::doReSync);
    connect(scene_recall_btn, &QAbstractButton::clicked, this,
        &MasterIEditorExtensions::doRecallScene);
    connect(scene_store_btn, &QAbstractButton::clicked, this,
        &MasterIEditorExtensions::doStoreScene);
    connect(ch1_16_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerMain1);
    connect(ch17_32_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerMain2);
    connect(ch33_48_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerMain3);
    connect(stin_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerStin);
    connect(mix_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerMix);
    connect(mtrix_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerMatrix);
    connect(stereo_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerStereo);
    connect(dca_btn, &QAbstractButton::clicked, this, &MasterIEditorExtensions::openLayerDca);
    connect(ch_icon_popup, qOverload<int>(&CPopup::selectionChanged), this,
        &MasterIEditorExtensions::updateIcon);
    // The label and the name editor take turns: an edit request on the icon pop-up moves the focus
    // to the editor, the editor hands its text to the label, and the label shows itself again when
    // the editor hides.
    connect(ch_icon_popup, &CPopup::labelEdit, ch_name, &CNameEditor::focusIn);
    connect(ch_name, &CNameEditor::hideEdit, NameEditLabel, &CTransLabel::showLabel);
    connect(ch_name, &CNameEditor::setLabel, NameEditLabel, &CTransLabel::setText);
    connect(ch_icon_popup, &CPopup::hideLabel, NameEditLabel, &CTransLabel::hideLabel);
    // Each step also starts the label's timer, the blinking that marks a scene stepped to but not
    // yet recalled or stored. stopBlinking() ends it.
    connect(scene_next_btn, &QAbstractButton::pressed, scene_label, &CLabelDisplay::timerStart);
    connect(scene_prev_btn, &QAbstractButton::pressed, scene_label, &CLabelDisplay::timerStart);
}

void MasterIEditorExtensions::postInitialize()
{
    IMemAPI* m = memAPI();
    m_channelProxy = new CValueRangeProxy(this);
    // Channels 0-83, as far as the console's parameter goes: a step to a value it refuses
    // would stay where it is instead of wrapping.
    const int last = m->MAPI_getMaxValue(kBackupKeySelect, kKeySelectSelCh, 0, nullptr);
    // The upper number is one past the last channel: a parameter maximum of 82 gives 83. A maximum
    // of 0 or less is taken as no answer, and the window's own count is used.
    m_channelProxy->setRange(0, last > 0 ? qMin(last + 1, kChannels) : kChannels);
    m_channelProxy->setLoop(true);
    CSimpleNotifier::Create(*m, this, QStringLiteral("00kBackupKeySelect/kKeySelectSelCh"), 0,
        SLOT(handle_channelChanged(int)), m_channelProxy);
    // Wired in both directions: a change of channel moves the pop-up's selection, and a choice in
    // the pop-up sets the channel.
    connect(m_channelProxy, &CSimpleNotifier::valueChanged, channelSelectPopup,
        &CPopup::setRawSelection);
    connect(channelSelectPopup, &CPopup::rawSelectionChanged, m_channelProxy,
        &CSimpleNotifier::setValue);
    connect(ch_prev_btn, &QAbstractButton::pressed, m_channelProxy, &CValueRangeProxy::decValue);
    connect(ch_next_btn, &QAbstractButton::pressed, m_channelProxy, &CValueRangeProxy::incValue);

    // The entries must stay in the order of kindEntry(): inputs, mixes, matrices, stereo.
    // addressByKind() cuts four characters off an output entry, so the length of the prefix
    // matters too.
    m_nameAddress = QStringLiteral("FEkNameInputChannel/kNameShort1;10FEkNameMixModule/kNameShort1;"
                                   "08FEkNameMatrixModule/kNameShort1;03FEkNameStereoOutModule/"
                                   "kNameShort1");
    m_nameObserver = TNameObserver::CreateAndConnect(ch_name, m_nameAddress, true, 2, false);

    m_sceneProxy = new CValueRangeProxy(this);
    // This proxy holds the scene the user has stepped to, which can differ from the last scene in
    // the model until a recall or store. The buttons act on its value.
    m_sceneProxy->disableActiveMode();
    m_sceneProxy->setRange(0, kScenes);
    m_sceneProxy->setLoop(true);
    CSimpleNotifier::Create(*m, this, QStringLiteral("00kBackupLibrary/kLibLast"), 0,
        SLOT(handle_channelChanged(int)), m_sceneProxy);
    connect(m_sceneProxy, &CSimpleNotifier::valueChanged, this,
        &MasterIEditorExtensions::handle_sceneSelected);
    connect(scene_prev_btn, &QAbstractButton::pressed, m_sceneProxy, &CValueRangeProxy::decValue);
    connect(scene_next_btn, &QAbstractButton::pressed, m_sceneProxy, &CValueRangeProxy::incValue);

    // A second watch on the same value, apart from the proxy: when the model's last scene changes,
    // handle_sceneChanged() pulls the proxy and the display to it.
    CSimpleNotifier::Create(*m, this, QStringLiteral("00kBackupLibrary/kLibLast"), -1,
        SLOT(handle_sceneChanged(int)));
    // A scene's edit state is kept in the scene library and its companions 1, 2 and 10.
    for (const char* address : { "00kBackupLibrary/kLibEditFlag", "01kBackupLibrary/kLibEditFlag",
             "02kBackupLibrary/kLibEditFlag", "0AkBackupLibrary/kLibEditFlag" })
        CSimpleNotifier::Create(
            *m, this, QString::fromLatin1(address), -1, SLOT(handle_editFlag()));
    // The leading 2 and 1 are the marks that Qt's SIGNAL and SLOT macros put before a signature,
    // written out here; they belong to the strings.
    m->MAPI_signalSlot("2onlineChanged(bool)", this, "1handle_onlineChanged(bool)", true);
    m->MAPI_signalSlot(
        "2libAttrChanged(int,int,int)", this, "1handle_libAttrChanged(int,int,int)", true);

    // The signals report only later changes, so the starting state of the buttons and the scene is
    // read by hand.
    const bool linked = (m->MAPI_online() & 3) == 3;
    online_offline_btn->setOn(linked);
    resync_btn->setEnabled(linked);
    handle_sceneSelected(m->MAPI_getValue(kBackupLibrary, kLibLast, 0, 0, nullptr));
    // Comes last, as the refresh needs the channel proxy and the name observer made above.
    perform_channelChange();
}

// Folds a burst of changes into one refresh. Five changes in a row raise the count to 5 but post
// one event, and perform_channelChange() then reads the current channel from the proxy. That is
// why the argument is ignored.
void MasterIEditorExtensions::handle_channelChanged(int)
{
    IMemAPI* m = memAPI();
    if (!m)
        return;
    // The lock covers the count alone; the event is posted after it is released.
    m->MAPI_lock(true);
    const bool first = m_pendingChannelChanges++ == 0;
    m->MAPI_lock(false);
    if (first)
        QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
            new TMarshallEvent(this, [](QObject* target) {
                if (auto* window = qobject_cast<MasterIEditorExtensions*>(target))
                    window->perform_channelChange();
            }));
}

void MasterIEditorExtensions::addressByKind(int ch)
{
    // The input side takes its own entry alone; an output's entry is fixed at its index, so that
    // the model does not count it among the input elements' channels.
    const int entry = kindEntry(ch);
    const std::pair<TMemProxy*, QString> kindAddressed[] = {
        { ch_icon_popup, m_iconAddress },
        { m_nameObserver, m_nameAddress },
    };
    for (const auto& [proxy, address] : kindAddressed) {
        // A missing observer is passed over, so the icon pop-up still gets its address.
        if (!proxy)
            continue;
        const QStringList entries = address.split(QLatin1Char(';'));
        // For channel 75 the entry "08FEkNameMatrixModule/kNameShort1" loses its first four
        // characters and gets index 3 in front: "03kNameMatrixModule/kNameShort1". An input keeps
        // its entry unchanged.
        proxy->setNamedAddress(entry == 0
                ? entries.at(0)
                : QString::asprintf("%02X", unsigned(indexInKind(ch))) + entries.at(entry).mid(4));
    }
}

// Brings the whole window to the current channel, under the model's lock from the first step to
// the last. Addresses are set, then the widgets are bound, and only then are the name, the icon
// and the pictures drawn from the new channel.
void MasterIEditorExtensions::perform_channelChange()
{
    IMemAPI* m = memAPI();
    if (!m || !m_channelProxy)
        return;
    m->MAPI_lock(true);
    // Cleared before the channel is read, so a change that comes later counts as a first one again
    // and posts its own refresh.
    m_pendingChannelChanges = 0;
    ++m_channelRefreshes;
    // Keeps a proxy value outside the table from reaching the index arithmetic below.
    const int ch = qBound(0, m_channelProxy->getValue(), kChannels - 1);
    // An open pop-up would still belong to the previous channel, so it is cancelled before the
    // controls are bound anew.
    closePopups();
    NS_Qt3::setPaletteBackgroundColor(ch_name, ch < kFirstMix ? kInputNameBack : kOutputNameBack);
    // Must come before the binding, so that the icon and the name are bound with the addresses of
    // this channel.
    addressByKind(ch);
    m->MAPI_connectWidgets(this, ch);
    watchSceneButtons();
    QString label;
    m->MAPI_valueToText(0, kChannelLabels, &label, nullptr, ch, 0, 0, 0);
    ch_label->setText(label);
    if (nameElement(ch).first)
        NameEditLabel->setText(channelName(ch));
    else
        NameEditLabel->clear();
    updateIcon(0);

    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(m->MAPI_xtnd(nullptr));
    const bool is48 = xtnd && xtnd->MAPI_is48ChannelModel(nullptr);
    ch33_48_btn->setVisible(is48);
    const QString back
        = QLatin1String(is48 ? "zt4r_mstr_control_bak.png" : "zt4r_mstr_control_bak_32.png");
    // The name of the current picture is kept as a property, so the file is loaded again only when
    // the model size changes and not at each channel step.
    if (nvkeyFrame->property("paletteBackgroundPixmap").toString() != back) {
        nvkeyFrame->setProperty("paletteBackgroundPixmap", back);
        NS_Qt3::setPaletteBackgroundPixmap(nvkeyFrame, NS_Utilities::loadPixmap(back));
    }
    // The smaller model has no channels 32 to 47. The groups follow: 48+8+16+8+3 makes 83 entries,
    // and 32 in the first place makes 67, just the 16 fewer. From here on an entry's position no
    // longer equals its raw channel, which is why the text below is chosen through
    // positionOfRaw().
    if (!is48)
        channelSelectPopup->removeMenuRange(32, 47);
    channelSelectPopup->setGroupOverride(is48 ? QStringLiteral("48;8;16;8;3")
                                              : QStringLiteral("32;8;16;8;3"));
    // The pop-up names the channel from the first refresh on, not from the first change.
    channelSelectPopup->setSelectText(channelSelectPopup->positionOfRaw(ch));
    m->MAPI_lock(false);
}

// Puts the name together from two 32-bit values of four characters each, highest byte first.
// 0x4B49434B gives "KICK"; if the second value is 0, its four null characters are cut off again.
// Element 0 must be ruled out by the caller.
QString MasterIEditorExtensions::channelName(int ch)
{
    const auto [element, index] = nameElement(ch);
    QByteArray text;
    for (short parameter : { short(0), short(1) }) {
        const quint32 v = quint32(memAPI()->MAPI_getValue(element, parameter, short(index), 0,
            nullptr));
        for (int shift = 24; shift >= 0; shift -= 8)
            text.append(char((v >> shift) & 0xFF));
    }
    // Null characters are removed before trimming, because trimmed() takes white space only and
    // would stop at them.
    while (text.endsWith('\0'))
        text.chop(1);
    return QString::fromLatin1(text).trimmed();
}

// Runs on a new icon and, with a dummy argument, at each refresh; the selection is read from the
// pop-up in both cases.
void MasterIEditorExtensions::updateIcon(int)
{
    if (!m_channelProxy)
        return;
    const int ch = m_channelProxy->getValue();
    // The pictures lie in pairs, input then output. Selection 5 gives picture 10 on an input and
    // 11 on an output; no selection counts as 0.
    ch_icon_popup->setCurrentImage(2 * qMax(0, ch_icon_popup->currentSelection())
        + (ch >= kFirstMix ? 1 : 0));
    ch_icon_popup->update();
    ch_label->update();
    NameEditLabel->update();
}

void MasterIEditorExtensions::closePopups()
{
    // Finds the pop-ups by type, nested ones included, so a new one in the form needs no entry
    // here.
    for (CPopup* popup : findChildren<CPopup*>())
        popup->cancel();
}

void MasterIEditorExtensions::handle_onlineChanged(bool online)
{
    IMemAPI* m = memAPI();
    if (!m)
        return;
    // The signal alone is not enough: the button shows on only when the link's bit is set too.
    const bool linked = online && (m->MAPI_online() & 3) == 3;
    online_offline_btn->setOn(linked);
    resync_btn->setEnabled(linked);
}

// The click has already flipped the button, so isOn() is the state the user wants. With state 2
// and the button now on, 3 is set; switching off sets 2 and keeps the link's bit. When the console
// does not answer, the button is put back to off and the model is left alone.
void MasterIEditorExtensions::doOnline()
{
    IMemAPI* m = memAPI();
    if (!m) {
        online_offline_btn->setOn(false);
        return;
    }
    const bool answering = m->MAPI_online() & 2;
    const bool on = answering && online_offline_btn->isOn();
    online_offline_btn->setOn(on);
    resync_btn->setEnabled(answering);
    if (answering)
        m->MAPI_setOnline(on ? 3 : 2);
}

// Opens the dialog through the services, in the same way as any other window of the plug-in, and
// then runs it. The pointer is dead after execModal(), since the dialog disposes of itself.
void MasterIEditorExtensions::doReSync()
{
    IGenericEditorPluginInterface* plugIn = nullptr;
    if (addOn(&plugIn) != 0 || !plugIn)
        return;
    IClientServices* services = static_cast<MasterAddOn*>(plugIn)->services();
    if (!services)
        return;
    QWidget* dialog = nullptr;
    if (services->UI_openEditor(guidToQUuid(MasterAddOn::kClassId), MasterAddOn::kSyncDialog,
            &dialog, nullptr, false)
            == 0
        && dialog) {
        // The services hand out a plain QWidget; the cross cast finds the interface that can run
        // it.
        if (auto* ext = dynamic_cast<IEditorExtensions*>(dialog))
            ext->execModal();
    }
}

// Scene 7 gives " 007 ". Anything below 0 or above the last numbered scene shows the letters
// instead of a number.
QString MasterIEditorExtensions::sceneText(int scene)
{
    if (scene < 0 || scene > kLastNumberedScene)
        return QStringLiteral(" Ud ");
    return QString::asprintf(" %03d ", scene);
}

// The model's binding filters the presses of every control (Ctrl+click among them); the
// window's own filter goes in front of it after each binding.
void MasterIEditorExtensions::watchSceneButtons()
{
    for (QWidget* button : { static_cast<QWidget*>(scene_next_btn), static_cast<QWidget*>(scene_prev_btn) }) {
        // Qt asks the filter installed last before the others, so taking it off and putting it on
        // again moves it to the front.
        button->removeEventFilter(this);
        button->installEventFilter(this);
    }
}

void MasterIEditorExtensions::stopBlinking()
{
    if (scene_label->isBlinking())
        scene_label->timerStop();
}

bool MasterIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    // A quick second press arrives as a double click instead of a press, so both types are
    // handled. Before postInitialize() there is no scene proxy, and events pass straight through.
    if ((watched == scene_next_btn || watched == scene_prev_btn)
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)
        && m_sceneProxy) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && (press->modifiers() & Qt::ControlModifier)) {
            // Back to the scene the stepping started from.
            if (scene_label->isBlinking()) {
                stopBlinking();
                scene_label->setText(sceneText(m_anchorScene));
                m_sceneProxy->setValue(m_anchorScene);
            }
            // Swallows the press, so the button does not emit pressed() and no step follows. This
            // holds also when there is nothing to go back to.
            return true;
        }
        // The filter sees the press before the button does, so the proxy still holds the old
        // scene. Starting at 5, the first press keeps 5 as the anchor; on the next ones the label
        // blinks and the anchor stays, so Ctrl+click at 7 returns to 5.
        if (m_sceneProxy->getValue() != m_anchorScene && !scene_label->isBlinking())
            m_anchorScene = m_sceneProxy->getValue();
    }
    return TEditorWindow::eventFilter(watched, event);
}

void MasterIEditorExtensions::handle_sceneSelected(int scene)
{
    // Set before the last call, because sceneContents_change() looks up the scene stored here.
    m_shownScene = scene;
    // Stepping back to the starting scene ends the blinking by itself.
    if (m_anchorScene == scene)
        stopBlinking();
    scene_label->setText(sceneText(scene));
    sceneContents_change();
}

void MasterIEditorExtensions::handle_sceneChanged(int)
{
    IMemAPI* m = memAPI();
    if (!m || !m_sceneProxy)
        return;
    // Read from the model rather than taken from the argument.
    const int scene = m->MAPI_getValue(kBackupLibrary, kLibLast, 0, 0, nullptr);
    m_sceneProxy->setValue(scene);
    // Called directly as well, so the number and the scene's data are refreshed even when the
    // proxy already held this value.
    handle_sceneSelected(scene);
    stopBlinking();
}

void MasterIEditorExtensions::handle_editFlag()
{
    IMemAPI* m = memAPI();
    if (!m || !m_sceneProxy)
        return;
    bool edited = false;
    // One edited library is enough; once one is found, the remaining ones are not read.
    for (short library : { 0, 1, 2, 10 })
        edited = edited || m->MAPI_getValue(kBackupLibrary, kLibEditFlag, library, 0, nullptr);
    scene_edit_state->setValue(edited ? 0 : 1);
    if (scene_label->isBlinking() && !edited) {
        stopBlinking();
        m_shownScene = m->MAPI_getValue(kBackupLibrary, kLibLast, 0, 0, nullptr);
        m_sceneProxy->setValue(m_anchorScene);
        scene_label->setText(sceneText(m_shownScene));
        sceneContents_change();
    }
}

// Gives null without a model and when the lookup fails, so callers have a single case to test.
QObject* MasterIEditorExtensions::sceneInfo(int scene)
{
    QObject* info = nullptr;
    if (!memAPI()
        || memAPI()->MAPI_libraryInfo(kSceneLibrary, quint16(scene), &info, nullptr, false, 0) != 0)
        return nullptr;
    return info;
}

void MasterIEditorExtensions::sceneContents_change()
{
    QObject* info = sceneInfo(m_shownScene);
    // With no information the previous name and buttons stay as they are.
    if (!info)
        return;
    const bool protect = info->property("lib_protect").toBool();
    const bool readOnly = info->property("lib_read_only").toBool();
    scene_name->setText(info->property("lib_title").toString());
    // Read-only wins over protected: 0 for read-only, 1 for protected, 2 for neither. Only the
    // last keeps the store button visible.
    scene_lock_state->setValue(readOnly ? 0 : protect ? 1 : 2);
    scene_store_btn->setVisible(!protect && !readOnly);
    scene_recall_btn->setVisible(info->property("lib_valid").toBool());
}

void MasterIEditorExtensions::handle_libAttrChanged(int libKind, int index, int)
{
    // Changes to other scenes are ignored; their data is fetched when the user steps to them.
    if (libKind == kSceneLibrary && index == m_shownScene)
        sceneContents_change();
}

// Asks only if the given preference is on; without preferences the action goes ahead. No is both
// the default and the Escape answer.
bool MasterIEditorExtensions::confirmed(int preference, const char* format, int scene, QObject*)
{
    IPrefsQuery* prefs = memAPI()->MAPI_prefs();
    if (!prefs || !prefs->value(preference).toBool())
        return true;
    // The format must take a string and then an integer: scene 7 gives "Recall from Scene Memory
    // #007?".
    const QString text = QString::asprintf(format, "Scene Memory", scene);
    return NS_Utilities::userDialogs().message(this, QMessageBox::Question,
               QStringLiteral("Confirmation"), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void MasterIEditorExtensions::doRecallScene()
{
    if (!m_sceneProxy)
        return;
    // Takes the scene stepped to, which need not be the last one recalled.
    const int scene = m_sceneProxy->getValue();
    QObject* info = sceneInfo(scene);
    if (!info || !confirmed(kPrefConfirmRecall, "Recall from %s #%03d?", scene, info))
        return;
    // The command is given by writing a property of the scene's object, not by a method call. The
    // blinking ends only for a valid scene, so after a recall of an empty one the label still
    // marks a pending step.
    info->setProperty("lib_recall_lib", 1);
    if (info->property("lib_valid").toBool())
        stopBlinking();
}

void MasterIEditorExtensions::doStoreScene()
{
    if (!m_sceneProxy)
        return;
    const int scene = m_sceneProxy->getValue();
    QObject* info = sceneInfo(scene);
    if (!info || !confirmed(kPrefConfirmStore, "Store to %s #%03d?", scene, info))
        return;
    // Writing the property asks for the store. For a protected or read-only scene the label keeps
    // blinking, as the step is still open.
    info->setProperty("lib_store", 1);
    if (!info->property("lib_protect").toBool() && !info->property("lib_read_only").toBool())
        stopBlinking();
}

// The common path of the layer buttons. A missing plug-in, missing services, a failed opening or a
// null window all end it without a message.
void MasterIEditorExtensions::openLayer(const char* classId, int kind)
{
    IGenericEditorPluginInterface* plugIn = nullptr;
    if (addOn(&plugIn) != 0 || !plugIn)
        return;
    IClientServices* services = static_cast<MasterAddOn*>(plugIn)->services();
    QWidget* window = nullptr;
    if (!services
        || services->UI_openEditor(QUuid(QLatin1String(classId)), kind, &window, nullptr, false)
            != 0
        || !window)
        return;
    // Shown and focused in either case, so a window that is already open but hidden comes up as
    // well.
    window->show();
    window->setFocus();
}

// The three input layers are kinds 1 to 3 of one plug-in class; the layers below each have a class
// of their own and use its kind 1.
void MasterIEditorExtensions::openLayerMain1() { openLayer(kStripsClass, 1); }
void MasterIEditorExtensions::openLayerMain2() { openLayer(kStripsClass, 2); }
void MasterIEditorExtensions::openLayerMain3() { openLayer(kStripsClass, 3); }
void MasterIEditorExtensions::openLayerStin()
{
    openLayer("{957F37B6-DC40-499B-8D9F-069D930BF602}", 1);
}
void MasterIEditorExtensions::openLayerMix()
{
    openLayer("{625E5D9D-92B3-403F-95A6-B115EEE0C540}", 1);
}
void MasterIEditorExtensions::openLayerMatrix()
{
    openLayer("{A10B8F09-8960-4E7F-998D-EC4BE8E35FC5}", 1);
}
void MasterIEditorExtensions::openLayerStereo()
{
    openLayer("{65CCF5BB-C352-4318-B528-591848CA8354}", 1);
}
void MasterIEditorExtensions::openLayerDca()
{
    openLayer("{BA017FF8-2A53-42CA-B39C-E56EA927E017}", 1);
}
