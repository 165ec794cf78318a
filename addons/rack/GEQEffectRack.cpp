// The rack slot: binding to a rack, the patch pop-ups with their finders, names and questions,
// the faces of the mounted modules and the mouse on them.
#include "GEQEffectRack.h"

#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "IClientServices.h"
#include "RackAddOn.h"
#include "RackPatchConfirmations.h"
#include "TNameObserver.h"
#include "WidgetUtilities.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Model elements and parameters the slot reads itself.
constexpr short kRackMount = 125;
constexpr short kGEQ = 126;
constexpr short kGEQOnL = 3;
constexpr short kGEQOnR = 4;
constexpr short kGEQGainL1 = 9;
// The right gains follow directly on the 31 left ones: 9 to 39 are left, 40 to 70 are right.
constexpr short kGEQGainR1 = 40;
constexpr short kEffectElement = 127;
constexpr short kEffectBypass = 6;
constexpr short kEffectType = 10;
constexpr short kBackupKeySelect = 305;
constexpr short kKeySelectEff = 36;
constexpr short kKeySelectGEQ = 37;
constexpr int kBands = 31;
// Also the number of racks before the first one that can hold an effect: rack 4 (from 0) is effect
// unit 0 and rack 7 is unit 3.
constexpr int kEffectUnits = 4;

// Value-text tables of the input and output pop-ups.
constexpr int kRackInputTable = 16;
constexpr int kRackOutputTable = 151;

const QColor kActiveEffect(51, 153, 255);
const QColor kBypassedEffect(25, 91, 156);

// The pictures all slots share: the untouched faces and the two fader knobs, cut once.
struct SharedPictures {
    QPixmap face31;
    QPixmap faceVari15;
    QPixmap knobOn;
    QPixmap knobOff;
};

// The pictures are loaded on the first call and then kept. A QPixmap needs the running GUI
// application, so they must not be made during static initialisation.
const SharedPictures& sharedPictures()
{
    static const SharedPictures pictures = [] {
        SharedPictures p;
        p.face31 = NS_Utilities::loadPixmap(QStringLiteral("zt4r_rack_bak_31_geq.png"));
        p.faceVari15 = NS_Utilities::loadPixmap(QStringLiteral("zt4r_rack_bak_vari_15_geq.png"));
        const QPixmap knob = NS_Utilities::loadPixmap(QStringLiteral("zt4r_rack_fdr_s_geq.png"));
        // The knob picture holds two knobs, one above the other: the upper half is for on, the
        // lower for off.
        const int half = knob.height() / 2;
        p.knobOn = knob.copy(0, 0, knob.width(), half);
        p.knobOff = knob.copy(0, half, knob.width(), half);
        return p;
    }();
    return pictures;
}

// The y of a knob for a gain of -150 to 150 over span pixels from top.
int knobY(int gain, int span, int top)
{
    // More gain means a smaller y. With a span of 34 from 13, a gain of 150 gives 13, 0 gives 30
    // and -150 gives 47.
    return int((1.0 - (gain + 150) / 300.0) * span + top);
}

// Named address of the name shown beside an input entry; n is the channel.
QString inputNameAddress(int s, int& n)
{
    // The ranges are raw entry numbers of the full list, so they hold even after setupPatchPopups
    // has removed entries. Entry 20 falls in the second range and gives n = 3.
    static const struct {
        int first;
        int last;
        const char* address;
    } ranges[] = {
        { 1, 16, "kNameMixModule/kNameShort1" },
        { 17, 24, "kNameMatrixModule/kNameShort1" },
        { 25, 27, "kNameStereoOutModule/kNameShort1" },
        { 79, 126, "kNameInputChannel/kNameShort1" },
        { 127, 142, "kNameMixModule/kNameShort1" },
        { 143, 150, "kNameMatrixModule/kNameShort1" },
        { 151, 153, "kNameStereoOutModule/kNameShort1" },
    };
    for (const auto& r : ranges) {
        if (s >= r.first && s <= r.last) {
            n = s - r.first;
            return QString::fromLatin1(r.address);
        }
    }
    // Entry 0 and the entries 28 to 78 belong to no range. The empty address makes showName hide
    // the label, and n keeps the caller's value.
    return QString();
}

// Works like inputNameAddress, with the output list's numbering. Two ranges lead to input channel
// names, and both count from 0: entry 1 and entry 57 give channel 0.
QString outputNameAddress(int s, int& n)
{
    static const struct {
        int first;
        int last;
        const char* address;
    } ranges[] = {
        { 1, 56, "kNameInputChannel/kNameShort1" },
        { 57, 104, "kNameInputChannel/kNameShort1" },
        { 105, 120, "kNameMixModule/kNameShort1" },
        { 121, 128, "kNameMatrixModule/kNameShort1" },
        { 129, 131, "kNameStereoOutModule/kNameShort1" },
    };
    for (const auto& r : ranges) {
        if (s >= r.first && s <= r.last) {
            n = s - r.first;
            return QString::fromLatin1(r.address);
        }
    }
    return QString();
}

// The channel is written as two hexadecimal digits, so channel 10 becomes "0a" before the address.
QString channelAddress(int channel, const char* address)
{
    return QString::asprintf("%02x", channel) + QLatin1String(address);
}

} // namespace

// Sets up whatever does not depend on the rack. The controls have no model address until setRack,
// and the output pop-ups get their searches only when a module type is first mounted.
GEQEffectRack::GEQEffectRack(IGenericEditorPluginInterface* addOn)
    : TEditorWindow(addOn)
{
    // The page ids are the mount types, the same constants that updateWidgets compares with the
    // model's value.
    widgetStackModuleImage->addWidget(moduleImageBlank, kBlank);
    widgetStackModuleImage->addWidget(moduleImage31GEQ, k31BandGEQ);
    widgetStackModuleImage->addWidget(moduleImageVari15GEQ, kVari15GEQ);
    widgetStackModuleImage->addWidget(moduleImageEffect, kEffect);

    // Inputs fill the first half and outputs the second, both in the same order: 0 is the 31-band
    // GEQ, 1 and 2 are the two Vari15 halves, 3 and 4 are effect left and right. patchPopup, the
    // name labels and the searches rely on these positions.
    CPopup* const popups[] = { popupInputPatch_31GEQ, popupInputPatch_vari15GEQ_a,
        popupInputPatch_vari15GEQ_b, popupInputPatch_effect_l, popupInputPatch_effect_r,
        popupOutputPatch_31GEQ, popupOutputPatch_vari15GEQ_a, popupOutputPatch_vari15GEQ_b,
        popupOutputPatch_effect_l, popupOutputPatch_effect_r };
    QLabel* const labels[] = { labelInputPatch_31GEQ, labelInputPatch_vari15GEQ_a,
        labelInputPatch_vari15GEQ_b, labelInputPatch_effect_l, labelInputPatch_effect_r,
        labelOutputPatch_31GEQ, labelOutputPatch_vari15GEQ_a, labelOutputPatch_vari15GEQ_b,
        labelOutputPatch_effect_l, labelOutputPatch_effect_r };
    for (int i = 0; i < 2 * kPositions; ++i) {
        CPopup* popup = popups[i];
        m_popups[i] = popup;
        m_labels[i] = labels[i];
        const bool input = i < kPositions;
        popup->setColumnsCount(8);
        popup->setLabelSize(55, 11);
        popup->setTableId(input ? kRackInputTable : kRackOutputTable);
        // The sizes follow the ranges of the name tables. The output list's 1;48;8;48;16;8;3 makes
        // 132, which covers the entries 0 to 131. The input list's sizes make 103 and fit once
        // setupPatchPopups has removed 28 to 78 and 154 to 182.
        popup->setGroupOverride(
            input ? QStringLiteral("1;16;8;3;48;16;8;3") : QStringLiteral("1;48;8;48;16;8;3"));
        popup->setHasDisableImage(false);
        // The observer starts without an address; showName gives it one when the pop-up's
        // selection leads to a name.
        m_observers[i] = TNameObserver::CreateAndConnect(
            labels[i], QString(), true, TNameObserver::kShortNameLength, false);
        m_nameObservers.insert(popup, m_observers[i]);
        // Only the input pop-ups are connected here. The output ones follow in mountTypeChanged,
        // together with their searches.
        if (input) {
            connect(popup, qOverload<int, CPopup*>(&CPopup::selectionChanged), this,
                &GEQEffectRack::slotPopupInputPatchSelectionChanged);
        }
    }
    popupMountModule->setLabels(QStringLiteral("BLANK;31BandGEQ;Vari15GEQ;EFFECT"));
    popupMountModule->setLabelSize(56, 16);
    connect(popupMountModule, qOverload<int>(&CPopup::selectionChanged), this,
        &GEQEffectRack::mountModulePopupSelectionChanged);
    for (COnOffButton* on : { onOff_31GEQ, onOff_vari15GEQ_a, onOff_vari15GEQ_b })
        connect(on, &COnOffButton::stateChanged, this, &GEQEffectRack::updateWidgets);
    connect(onOff_effect, &COnOffButton::stateChanged, this, &GEQEffectRack::updateWidgets);
    for (CMeter* meter : findChildren<CMeter*>()) {
        meter->setMeterImage(QStringLiteral("zt4r_rack_lmt_on.png"));
        meter->setMeterBgndImage(QStringLiteral("zt4r_rack_lmt_off.png"));
        meter->setMeterSelector(3);
    }
    sharedPictures();
    // These pictures do not handle clicks themselves; eventFilter opens the pop-ups or the module
    // window for them.
    for (QWidget* box : std::initializer_list<QWidget*> { pixmapSwitcherInputPatch_31GEQ,
             pixmapSwitcherOutputPatch_31GEQ, pixmapSwitcherInputPatch_vari15GEQ,
             pixmapSwitcherOutputPatch_vari15GEQ, pixmapSwitcherInputPatch_effect,
             pixmapSwitcherOutputPatch_effect, pixmapSwitcher_31GEQ, pixmapSwitcher_vari15GEQ,
             pixmapSwitcher_effect })
        box->installEventFilter(this);
    // The searches exist from the start, so that setRack can give them their source values, but
    // they have no pop-up until their module type is mounted.
    for (int position = 0; position < kPositions; ++position)
        m_searches.insert(position, new CSearchablePopup(this));
    widgetStackModuleImage->raiseWidget(kBlank);
}

// Row 0 is input and row 1 is output. With five positions, row 1 and position 2 give index 7, the
// output of the second Vari15 half. Anything out of range gives null.
CPopup* GEQEffectRack::patchPopup(int row, int position) const
{
    if (row < 0 || row > 1 || position < 0 || position >= kPositions)
        return nullptr;
    return m_popups[row * kPositions + position];
}

QLabel* GEQEffectRack::nameLabel(int row, int position) const
{
    if (row < 0 || row > 1 || position < 0 || position >= kPositions)
        return nullptr;
    return m_labels[row * kPositions + position];
}

RackAddOn* GEQEffectRack::rackAddOn() const
{
    IGenericEditorPluginInterface* plugin = nullptr;
    const_cast<GEQEffectRack*>(this)->addOn(&plugin);
    return dynamic_cast<RackAddOn*>(plugin);
}

// Without a model interface the answer is 0, which the callers read as blank, off or no gain.
int GEQEffectRack::value(short element, short parameter, short channel) const
{
    return memAPI() ? memAPI()->MAPI_getValue(element, parameter, channel, 0, nullptr) : 0;
}

// Needs the model interface but no rack: the menus depend only on the console's frame size and on
// the position.
void GEQEffectRack::postInitialize()
{
    setupPatchPopups();
}

void GEQEffectRack::setupPatchPopups()
{
    const bool is48 = is48ChannelFrame(memAPI());
    for (int position = 0; position < kPositions; ++position) {
        CPopup* in = patchPopup(0, position);
        CPopup* out = patchPopup(1, position);
        const bool effect = position >= 3;
        // The numbers are those of the full list. The ranges are removed from the highest down, so
        // that a removal cannot affect the numbers still to be used.
        in->removeMenuRange(154, 182);
        // Entries 79 to 126 are the 48 input channels; the last 16 of them do not exist on the
        // smaller frame.
        if (!is48)
            in->removeMenuRange(111, 126);
        // An effect keeps the entries 1 to 27 and loses only 28 to 78. A GEQ loses the whole
        // stretch from 1, so that its list continues from entry 79.
        in->removeMenuRange(effect ? 28 : 1, 78);
        // The group sizes have to follow the removals above: what is left for a GEQ is one entry,
        // the channels, then 16, 8 and 3. An effect on the larger frame keeps the sizes set by the
        // constructor.
        if (!effect)
            in->setGroupOverride(is48 ? "1;48;16;8;3" : "1;32;16;8;3");
        else if (!is48)
            in->setGroupOverride("1;16;8;3;32;16;8;3");
        // The same is done for the output list, where the channel entries are 1 to 56 and 57 to
        // 104. A GEQ keeps only the second stretch, while an effect keeps both, each shortened by
        // 16 on the smaller frame.
        if (!effect) {
            if (!is48)
                out->removeMenuRange(89, 104);
            out->removeMenuRange(1, 56);
            out->setGroupOverride(is48 ? "1;48;16;8;3" : "1;32;16;8;3");
        } else if (!is48) {
            out->removeMenuRange(89, 104);
            out->removeMenuRange(33, 48);
            out->setGroupOverride("1;32;8;32;16;8;3");
        }
        using namespace NSPatchCommon;
        // The class of the question depends on the module that the position belongs to. The output
        // pop-ups get theirs in mountTypeChanged, because those need a search that is ready for
        // use.
        NS_Utilities::IConfirmUserAction* question = nullptr;
        if (position == 0)
            question = new GEQPatchInsInConfirmUserAction(memAPI(), this, in);
        else if (!effect)
            question = new Vari15GEQPatchInsertInputConfirmUserAction(memAPI(), this, in);
        else
            question = new EffectInPatchConfirm(memAPI(), in, this);
        in->setUserConfirmAction(question);
    }
}

// Binds the slot to rack r, from 0 to 7. The order counts: first addresses, notifiers and source
// values, then m_rack, then the connection to the model, and last the names and the mounted face,
// which are read from the connected pop-ups. Another r, or a missing model interface, leaves the
// slot unbound.
void GEQEffectRack::setRack(int r)
{
    if (r < 0 || r > 7 || !memAPI())
        return;
    // Only the racks 4 to 7 offer EFFECT, in line with the four effect units.
    popupMountModule->setLabels(r < 4 ? QStringLiteral("BLANK;31BandGEQ;Vari15GEQ")
                                      : QStringLiteral("BLANK;31BandGEQ;Vari15GEQ;EFFECT"));
    pixmapSwitcherRack->setCurrentImage(r);
    popupMountModule->setNamedAddress(channelAddress(r, "kRackMount/kRackMountType"));
    // The three faces share the rack's first input, so their pop-ups have the same address. The
    // pop-ups for a second half or a right side use kRackIn2 in the same way.
    for (CPopup* p :
        { popupInputPatch_31GEQ, popupInputPatch_vari15GEQ_a, popupInputPatch_effect_l })
        p->setNamedAddress(channelAddress(r, "kPatchOutRackSrc/kRackIn1"));
    for (CPopup* p : { popupInputPatch_vari15GEQ_b, popupInputPatch_effect_r })
        p->setNamedAddress(channelAddress(r, "kPatchOutRackSrc/kRackIn2"));
    // The 31-band GEQ and the first Vari15 half are switched by the same parameter, the left one.
    onOff_31GEQ->setNamedAddress(channelAddress(r, "kGEQ/kGEQOnL"));
    onOff_vari15GEQ_a->setNamedAddress(channelAddress(r, "kGEQ/kGEQOnL"));
    onOff_vari15GEQ_b->setNamedAddress(channelAddress(r, "kGEQ/kGEQOnR"));
    IMemAPI& api = *memAPI();
    // The switches report the user's clicks only; the console's changes come through these.
    for (const char* on : { "kGEQ/kGEQOnL", "kGEQ/kGEQOnR" })
        CSimpleNotifier::Create(api, this, channelAddress(r, on), 0, SLOT(updateWidgets()));
    // A left gain appears on both GEQ faces and therefore gets two notifiers; a right gain appears
    // only on the Vari15 face.
    for (int band = 1; band <= kBands; ++band) {
        const QString left = channelAddress(r, "kGEQ/kGEQGainL") + QString::number(band);
        const QString right = channelAddress(r, "kGEQ/kGEQGainR") + QString::number(band);
        CSimpleNotifier::Create(api, this, left, 0, SLOT(slot31GEQGainChanged()));
        CSimpleNotifier::Create(api, this, left, 0, SLOT(slotVari15GEQGainChanged()));
        CSimpleNotifier::Create(api, this, right, 0, SLOT(slotVari15GEQGainChanged()));
    }
    // Negative for the racks 0 to 3, which have no effect unit; their effect controls stay without
    // an address.
    const int unit = r - kEffectUnits;
    if (unit >= 0) {
        onOff_effect->setNamedAddress(channelAddress(unit, "kEffect/kEffectBypass"));
        for (const char* address : { "kEffect/kEffectType", "kEffect/kEffectBypass" })
            CSimpleNotifier::Create(
                api, this, channelAddress(unit, address), 0, SLOT(updateWidgets()));
        TNameObserver* title = TNameObserver::CreateAndConnect(labelEffectTitle,
            channelAddress(unit, "kEffect/kTitle1"), true, TNameObserver::kShortNameLength, false);
        // updateWidgets looks the title's observer up under this label and finds none on the racks
        // without an effect unit.
        m_nameObservers.insert(labelEffectTitle, title);
    }
    // A rack has two outputs, numbered 2r and 2r + 1: rack 3 has 6 for left or mono and 7 for
    // right. The values go up to 15.
    const int sources[kPositions] = { 2 * r, 2 * r, 2 * r + 1, 2 * r, 2 * r + 1 };
    for (int position = 0; position < kPositions; ++position) {
        m_searches[position]->setSourceValue(uchar(sources[position]));
        m_searches[position]->selectMatching(sources[position]);
    }
    for (CMeter* m : { meter31GEQIn, meterVari15GEQIn_a, meterEffectIn_l })
        m->setNamedAddress(channelAddress(r, "kMeterRack/kMeterRackSendL"));
    for (CMeter* m : { meterVari15GEQIn_b, meterEffectIn_r })
        m->setNamedAddress(channelAddress(r, "kMeterRack/kMeterRackSendR"));
    for (CMeter* m : { meter31GEQOut, meterVari15GEQOut_a, meterEffectOut_l })
        m->setNamedAddress(channelAddress(r, "kMeterRack/kMeterRackReturnL"));
    for (CMeter* m : { meterVari15GEQOut_b, meterEffectOut_r })
        m->setNamedAddress(channelAddress(r, "kMeterRack/kMeterRackReturnR"));
    // Set before connecting, because updateWidgets and the fader drawing return early while m_rack
    // is negative and would ignore a change reported during the connection.
    m_rack = r;
    api.MAPI_connectWidgets(this, 0);
    // The names are brought up to date by hand, since a selection need not have changed for its
    // name to be missing. The first argument is not used by either slot.
    for (int position = 0; position < kPositions; ++position)
        popupOutputPatchChanged(0, patchPopup(1, position));
    for (int position = 0; position < kPositions; ++position) {
        CPopup* in = patchPopup(0, position);
        slotPopupInputPatchSelectionChanged(in->currentSelection(), in);
    }
    // Comes last: it prepares the searches, which need the source values set above, and shows the
    // face.
    mountTypeChanged(popupMountModule->currentRawSelection());
}

void GEQEffectRack::mountModulePopupSelectionChanged()
{
    // Reads the raw selection, which is the mount type, and does not use the index that the signal
    // carries.
    mountTypeChanged(popupMountModule->currentRawSelection());
}

// Records the shown type, prepares the output pop-ups the first time a type is mounted, and
// redraws the face.
void GEQEffectRack::mountTypeChanged(int type)
{
    // A question still open refers to the module that is being replaced. The test for a negative
    // m_shownMount keeps the signal from being sent before a type has been shown.
    if (type != m_shownMount && m_shownMount >= 0)
        emit closePatchConfirmDialog();
    m_shownMount = type;
    // The preparation runs once per type. Without a rack or a model interface the type is not
    // recorded, so a later call can still do it. BLANK has no positions and is merely recorded.
    if (!m_preparedTypes.contains(type) && memAPI() && m_rack >= 0) {
        QList<int> positions;
        if (type == k31BandGEQ)
            positions = { 0 };
        else if (type == kVari15GEQ)
            positions = { 1, 2 };
        else if (type == kEffect)
            positions = { 3, 4 };
        for (int position : positions) {
            CSearchablePopup* search = m_searches[position];
            CPopup* out = patchPopup(1, position);
            search->setPopup(out, true);
            // The five criteria cover the places a rack output can feed: 56 + 48 + 16 + 8 + 3 make
            // 131, as many as the output list has entries after its first. Their order is that of
            // the ranges in outputNameAddress.
            search->addSearchCriteria(
                138, 0, 1, 56, "kPatchInInput/kPatchIn", NSPatchCommon::kFirstRackOutputSource);
            search->addSearchCriteria(139, 0, 1, 48, "kPatchInInsertInput/kPatchIn",
                NSPatchCommon::kFirstRackOutputSource);
            search->addSearchCriteria(
                140, 0, 1, 16, "kPatchInInsertMix/kPatchIn", NSPatchCommon::kFirstRackOutputSource);
            search->addSearchCriteria(141, 0, 1, 8, "kPatchInInsertMatrix/kPatchIn",
                NSPatchCommon::kFirstRackOutputSource);
            search->addSearchCriteria(142, 0, 1, 3, "kPatchInInsertStereo/kPatchIn",
                NSPatchCommon::kFirstRackOutputSource);
            search->setMemAPI(memAPI());
            // Connected inside the once-only block; a second connection would run the slot twice
            // for every change.
            connect(out, qOverload<int, CPopup*>(&CPopup::selectionChanged), this,
                &GEQEffectRack::popupOutputPatchChanged);
            using namespace NSPatchCommon;
            NS_Utilities::IConfirmUserAction* question = nullptr;
            if (position == 0)
                question = new GEQPatchIConfirmUserAction(memAPI(), this, search);
            else if (position < 3)
                question = new Vari15GEQPatchInsertOutConfirmUserAction(memAPI(), this, search);
            else
                question = new EffectOutPatchConfirm(memAPI(), search, this);
            out->setUserConfirmAction(question);
            // Shows the present patch by looking for the source that setRack stored, so the source
            // has to be set before a type is prepared.
            search->selectMatching(search->sourceValue());
        }
        m_preparedTypes.insert(type);
    }
    updateWidgets();
}

void GEQEffectRack::slot31GEQGainChanged()
{
    // The face is redrawn even when another one is on top.
    draw31BandFaders();
}

void GEQEffectRack::slotVari15GEQGainChanged()
{
    drawVari15Faders();
}

// Takes the mounted type and the switch states from the model and not from the widgets, so it
// gives the same result after a click as after a change on the console. A face is drawn before it
// is raised.
void GEQEffectRack::updateWidgets()
{
    if (m_rack < 0)
        return;
    const int mount = value(kRackMount, 0, short(m_rack));
    popupMountModule->setCurrentImage(mount);
    const bool onA = value(kGEQ, kGEQOnL, short(m_rack)) != 0;
    const bool onB = value(kGEQ, kGEQOnR, short(m_rack)) != 0;
    switch (mount) {
    case kBlank:
        widgetStackModuleImage->raiseWidget(moduleImageBlank);
        break;
    case k31BandGEQ:
        draw31BandFaders();
        pixmapSwitcher_31GEQ->setCurrentImage(onA ? 0 : 1);
        widgetStackModuleImage->raiseWidget(moduleImage31GEQ);
        break;
    case kVari15GEQ:
        drawVari15Faders();
        // The picture number counts the halves that are off, as bits: both on gives 0, only the
        // first on gives 1, only the second on gives 2 and both off gives 3. drawVari15Faders uses
        // the same formula.
        pixmapSwitcher_vari15GEQ->setCurrentImage(~(2 * int(onA) | int(onB)) & 3);
        widgetStackModuleImage->raiseWidget(moduleImageVari15GEQ);
        break;
    case kEffect: {
        // Effect parameters are addressed by unit and not by rack: rack 5 reads unit 1.
        const short unit = short(m_rack - kEffectUnits);
        const bool bypassed = value(kEffectElement, kEffectBypass, unit) != 0;
        const int type = value(kEffectElement, kEffectType, unit);
        pixmapSwitcher_effect->setCurrentImage(bypassed ? 1 : 0);
        QString name;
        // Without the extended interface the name stays empty and the icon keeps its last picture.
        if (auto* xtnd = dynamic_cast<IMemAPIxtnd*>(memAPI()->MAPI_xtnd(nullptr))) {
            // The icons are numbered as the effect type list numbers its entries (its position
            // from 1); the last one stands for a type the list does not offer.
            int position = type;
            xtnd->MAPI_effectTypeFromName(nullptr, &position, nullptr);
            pixmapSwitcher_effect_image->setCurrentImage(position);
            // The name is looked up by the model's type, not by the list position used for the
            // icon.
            xtnd->MAPI_effectTypeName(&name, type);
        }
        labelEffectType->setText(name);
        if (TNameObserver* title = m_nameObservers.value(labelEffectTitle)) {
            // The title is fetched again here and copied into the label, so that it is current
            // whenever the face is refreshed.
            title->reloadValues();
            labelEffectTitle->setText(title->getName());
        }
        for (QLabel* label : { labelEffectTitle, labelEffectType }) {
            // The palette is copied, changed and set again, because the widget's own one can only
            // be read. The title and the type get the same background, darker while the effect is
            // bypassed.
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, bypassed ? kBypassedEffect : kActiveEffect);
            label->setPalette(palette);
        }
        widgetStackModuleImage->raiseWidget(moduleImageEffect);
        break;
    }
    // An unknown type leaves the face that is already showing.
    default:
        break;
    }
}

void GEQEffectRack::draw31BandFaders()
{
    if (m_rack < 0)
        return;
    const SharedPictures& pictures = sharedPictures();
    // The copy shares its data until it is painted on, so the knobs never reach the shared picture
    // and each drawing starts from an empty face.
    QPixmap face = pictures.face31;
    const bool on = value(kGEQ, kGEQOnL, short(m_rack)) != 0;
    // The face picture holds several states, one below the other, and h is the height of one. The
    // lower bound of 1 prevents a division by zero.
    const int h = face.height() / std::max(1, pixmapSwitcher_31GEQ->subImages());
    {
        // The inner block ends the painter before the pixmap is handed on; a pixmap should not be
        // copied while it is being painted.
        QPainter painter(&face);
        for (int band = 1; band <= kBands; ++band) {
            const int gain = value(kGEQ, short(kGEQGainL1 + band - 1), short(m_rack));
            // Only the state now in use gets knobs, the upper one for on and the next for off.
            // Band 1 is at x = 8 and band 31 at x = 248; a gain of 0 puts the knob at y = 30 while
            // on.
            painter.drawPixmap(8 * band, (on ? 0 : h) + knobY(gain, 34, 13),
                on ? pictures.knobOn : pictures.knobOff);
        }
    }
    // The number is kept and set again, so that replacing the picture does not change which state
    // is shown.
    const int shown = pixmapSwitcher_31GEQ->currentImage();
    pixmapSwitcher_31GEQ->setCombinedImage(face);
    pixmapSwitcher_31GEQ->setCurrentImage(shown);
    pixmapSwitcher_31GEQ->update();
}

void GEQEffectRack::drawVari15Faders()
{
    if (m_rack < 0)
        return;
    const SharedPictures& pictures = sharedPictures();
    QPixmap face = pictures.faceVari15;
    const bool onA = value(kGEQ, kGEQOnL, short(m_rack)) != 0;
    const bool onB = value(kGEQ, kGEQOnR, short(m_rack)) != 0;
    const int h = face.height() / std::max(1, pixmapSwitcher_vari15GEQ->subImages());
    // Moves the drawing to the state that updateWidgets shows. With only the first half on, that
    // is picture 1, which starts at h. The two formulas have to stay alike, or the knobs land in a
    // state that is not visible.
    const int base = h * (~(2 * int(onA) | int(onB)) & 3);
    {
        QPainter painter(&face);
        for (int band = 1; band <= kBands; ++band) {
            const int gainA = value(kGEQ, short(kGEQGainL1 + band - 1), short(m_rack));
            const int gainB = value(kGEQ, short(kGEQGainR1 + band - 1), short(m_rack));
            // The two halves have a fader row each, 20 pixels high: a gain of 0 gives y = 15 in
            // the first and y = 42 in the second. Each half picks its knob by its own switch.
            painter.drawPixmap(
                8 * band, base + knobY(gainA, 20, 5), onA ? pictures.knobOn : pictures.knobOff);
            painter.drawPixmap(
                8 * band, base + knobY(gainB, 20, 32), onB ? pictures.knobOn : pictures.knobOff);
        }
    }
    const int shown = pixmapSwitcher_vari15GEQ->currentImage();
    pixmapSwitcher_vari15GEQ->setCombinedImage(face);
    pixmapSwitcher_vari15GEQ->setCurrentImage(shown);
    pixmapSwitcher_vari15GEQ->update();
}

// The index runs over inputs and outputs together. A selection without a name, or a missing model
// interface, hides the label instead of leaving the previous name in view.
void GEQEffectRack::showName(int index, const QString& address, int channel)
{
    TNameObserver* observer = m_observers[index];
    QLabel* label = m_labels[index];
    if (!observer || address.isEmpty() || !memAPI()) {
        label->hide();
        return;
    }
    // The observer gets its new address before it is connected, so that it is connected to the
    // name now selected.
    observer->setNamedAddress(channelAddress(channel, address.toLatin1().constData()));
    memAPI()->MAPI_connectProxy(observer, channel);
    label->show();
}

// Finds the position by comparing pointers, because one slot serves all five input pop-ups. A
// pop-up that is not an input matches nothing.
void GEQEffectRack::slotPopupInputPatchSelectionChanged(int, CPopup* popup)
{
    for (int i = 0; i < kPositions; ++i) {
        if (m_popups[i] != popup)
            continue;
        int n = 0;
        // The raw selection numbers the entries as the full list does, which is what the ranges in
        // the table expect.
        const QString address = inputNameAddress(popup->currentRawSelection(), n);
        showName(i, address, n);
    }
}

void GEQEffectRack::popupOutputPatchChanged(int, CPopup* popup)
{
    // Searches only the second half of the array, where the output pop-ups are.
    for (int i = kPositions; i < 2 * kPositions; ++i) {
        if (m_popups[i] != popup)
            continue;
        int n = 0;
        const QString address = outputNameAddress(popup->currentRawSelection(), n);
        showName(i, address, n);
    }
}

// Turns a press on a patch box into opening its pop-up, and a double click on a module face into
// opening the module window.
bool GEQEffectRack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* box = qobject_cast<QWidget*>(watched);
        const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
        // A box with two pop-ups is divided in the middle: at a height of 40, y = 20 still opens
        // the upper one and y = 21 the lower. The one-pop-up boxes ignore this.
        const bool lower = box && y > box->height() / 2;
        CPopup* open = nullptr;
        if (watched == pixmapSwitcherInputPatch_31GEQ)
            open = popupInputPatch_31GEQ;
        else if (watched == pixmapSwitcherOutputPatch_31GEQ)
            open = popupOutputPatch_31GEQ;
        else if (watched == pixmapSwitcherInputPatch_vari15GEQ)
            open = lower ? popupInputPatch_vari15GEQ_b : popupInputPatch_vari15GEQ_a;
        else if (watched == pixmapSwitcherOutputPatch_vari15GEQ)
            open = lower ? popupOutputPatch_vari15GEQ_b : popupOutputPatch_vari15GEQ_a;
        else if (watched == pixmapSwitcherInputPatch_effect)
            open = lower ? popupInputPatch_effect_r : popupInputPatch_effect_l;
        else if (watched == pixmapSwitcherOutputPatch_effect)
            open = lower ? popupOutputPatch_effect_r : popupOutputPatch_effect_l;
        // Stays null for a press on a module face, which reacts to double clicks only.
        if (open)
            open->dynamicPopup();
    } else if (event->type() == QEvent::MouseButtonDblClick
        && (watched == pixmapSwitcher_31GEQ || watched == pixmapSwitcher_vari15GEQ
            || watched == pixmapSwitcher_effect)) {
        // Holding Ctrl during the double click asks for the window that is fixed to this rack.
        const bool locked
            = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ControlModifier);
        openRackModule(locked);
    }
    // The event is passed on and not consumed, so the box still receives the click.
    return QWidget::eventFilter(watched, event);
}

// A locked window is opened under the number of its rack from 1, so 1 to 8, and needs nothing
// more. The free window has the number 9 for whichever rack and learns the rack through its
// channel property.
void GEQEffectRack::openRackModule(bool locked)
{
    RackAddOn* plugin = rackAddOn();
    if (!plugin || !plugin->services() || m_rack < 0)
        return;
    QWidget* window = nullptr;
    if (locked) {
        plugin->services()->UI_openEditor(
            guidToQUuid(kRackModuleClassId), m_rack + 1, &window, nullptr, true);
        return;
    }
    // The free window moves the console's selection to this rack itself: nothing else is sent.
    plugin->services()->UI_openEditor(guidToQUuid(kRackModuleClassId), 9, &window, nullptr, true);
    // The pointer stays null if the host returned no window; the property counts racks from 0,
    // unlike the number used for a locked window.
    if (window)
        window->setProperty("channel", m_rack);
}
