// The effect editor's rebinding: what each parameter position of the unit's effect type shows
// and edits, the type list, the add-on page and the move of every control to the unit.
#include "Effect.h"

#include "CPixmapMeter.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "IClientServices.h"
#include "NSPatchCommon.h"


namespace {

constexpr short kEffect = 127;
constexpr short kEffectType = 10;
constexpr short kFirstEffectParam = 11; // kEffectParam1
constexpr int kTypeListTable = 260;
constexpr int kPairSecondTable = 4096;
constexpr int kVintageEqType = 56;
// As a position returned by MAPI_rackEffectInfo, this value is no index: layOutPositions puts the
// loop's own position back in its place.
constexpr int kUnshownPosition = 255;

// The object names of one parameter position: its group, name label and value label ("void"
// where the position has none; no widget bears it).
struct PositionNames {
    QString group;
    QString name;
    QString value;
};

// One run of positions, both ends included, that shares a single group widget. The runs cover 64
// to 88 without gaps, and positions outside them get numbered names.
struct SpecialGroup {
    int first;
    int last;
    const char* group;
    const char* value;
};
constexpr SpecialGroup kSpecialGroups[]
    = { { 64, 64, "dial_group_mixBalance", "parm_disp_mixBalance" },
          { 65, 65, "dial_group_bypassButton", "void" },
          { 66, 66, "dial_group_tempo", "parm_disp_tempo" }, { 67, 68, "void", "void" },
          { 69, 71, "dial_group_plyRec", "void" }, { 72, 72, "void", "void" },
          { 73, 78, "dial_group_rev51", "void" }, { 79, 80, "dial_group_trigger", "void" },
          { 81, 83, "dial_group_solo", "void" }, { 84, 84, "dial_group_GR", "void" },
          { 85, 85, "dial_group_GR_51", "void" }, { 86, 88, "dial_group_VQ283", "void" } };

// The special runs are searched first, and any other position is named by its number plus one: 0
// gives dial_group_1, parm_name_1 and parm_disp_1, while 70 falls in the run 69 to 71 and gives
// dial_group_plyRec.
PositionNames positionNames(int p)
{
    for (const SpecialGroup& g : kSpecialGroups) {
        if (p >= g.first && p <= g.last) {
            return { QString::fromLatin1(g.group), QStringLiteral("void"),
                QString::fromLatin1(g.value) };
        }
    }
    const QString n = QString::number(p + 1);
    return { QStringLiteral("dial_group_") + n, QStringLiteral("parm_name_") + n,
        QStringLiteral("parm_disp_") + n };
}

} // namespace

// Runs one rebinding for however many requests were counted in m_pending. The steps depend on
// their order: the dials get their addresses and the add-on window its place before bindUnit
// connects the widgets it finds in the window.
void EFFECT::performUnitChange()
{
    if (m_pending <= 0 || !memAPI() || !m_unitHolder)
        return;
    // The patch pop-ups must not move under an open question: the window moves once it is
    // answered.
    if (NSPatchCommon::confirmDialogOpen()) {
        // m_pending keeps its count here, so the later call still passes the first check and the
        // request is not lost.
        NSDelayedCall::after(kRebindDelayMs, this, &EFFECT::performUnitChange);
        return;
    }
    // Cleared before the work starts, so a request raised during the steps finds zero and starts a
    // delayed call of its own.
    m_pending = 0;
    IMemAPIxtnd* extended = xtnd();
    if (!extended)
        return;
    ++m_rebindings;
    const int u = unit();
    // The rack number used for meters and outputs: units 0 to 3 are racks 4 to 7.
    const int r = u + 4;
    const int row = memAPI()->MAPI_getValue(kEffect, kEffectType, short(u), 0, nullptr);
    // The call below replaces this copy in place. The untouched row still serves the picture, the
    // in/out text and the page memory, while typeId serves the type list and the search for the
    // add-on editor.
    int typeId = row;
    extended->MAPI_effectTypeFromName(nullptr, &typeId, nullptr);

    bindTypePopup(u, typeId);
    effectImageDisplay->setValue(row);
    QString io;
    extended->MAPI_effectIOText(&io, row);
    effect_ioType->setText(io);
    layOutPositions(u);
    embedAddOnPage(u, row, typeId);
    bindUnit(u);
    trimPatchPopups();
    findOutputs(r);
}

void EFFECT::bindTypePopup(int u, int typeId)
{
    // The trims differ per unit: the list starts anew.
    effect_type->mappingsDelete();
    effect_type->setTableId(kTypeListTable);
    effect_type->removeMenuRange(48, 53);
    if (u == 1 || u == 3) {
        effect_type->removeMenuRange(41, 41);
        effect_type->removeMenuRange(18, 18);
        effect_type->setGroupOverride(QStringLiteral("5;5;5;5;5;5;5;5;5;1"));
    } else {
        // The figures add up to the entries left in the list: 48 here, for indexes 0 to 47, and 46
        // in the other branch, where 41 and 18 are gone as well. A changed trim needs a changed
        // last figure.
        effect_type->setGroupOverride(QStringLiteral("5;5;5;5;5;5;5;5;5;3"));
    }
    {
        // Selecting the current type from code must not reach the slots as if the user had picked
        // it.
        const QSignalBlocker quiet(effect_type);
        effect_type->setRawSelection(typeId);
    }
    QString name;
    xtnd()->MAPI_rackEffectName(u, &name);
    effect_type->setText(QStringLiteral(" ") + name);
}

// Asks the model about each position in turn, then shows, hides and addresses the widgets found by
// name. A name without a widget, such as "void", is simply passed over.
void EFFECT::layOutPositions(int u)
{
    IMemAPIxtnd* extended = xtnd();
    for (int p = 0; p < kPositions; ++p) {
        const PositionNames names = positionNames(p);
        // These variables carry values into the call and back out, so they are set afresh for each
        // position. With disabled starting at 1, a position stays hidden unless the call clears
        // it.
        int half = 0;
        unsigned int position = unsigned(p);
        QString name;
        unsigned short element = kEffect;
        auto parameter = static_cast<unsigned short>(p + kFirstEffectParam);
        unsigned char disabled = 1;
        const bool ok = extended->MAPI_rackEffectInfo(
                            &half, &position, &name, &element, &parameter, u, &disabled)
            == S_OK;
        const bool shown = disabled == 0;
        if (position == kUnshownPosition)
            position = unsigned(p);
        if (auto* label = findChild<QLabel*>(names.name)) {
            setFittedText(label, name);
            label->setVisible(shown);
        }
        if (QWidget* group = findChild<QWidget*>(names.group)) {
            auto* dial = qobject_cast<CDial*>(group);
            // Only dials whose reported position is below 32 are given an address here; other
            // groups just change visibility.
            if (dial && position < unsigned(kGenericDials)) {
                dial->CValueControl::setTableId(0);
                if (ok) {
                    // The number comes from the parameter as the call left it, not from p:
                    // parameter 11 gives kEffectParam1.
                    dial->setNamedAddress(
                        QStringLiteral("FEkEffect/kEffectParam%1").arg(parameter - 10));
                    if (half == -1)
                        dial->CValueControl::setTableId(kPairSecondTable);
                } else {
                    dial->setNamedAddress(QString());
                }
            }
            // Positions of one special run set the same group in turn, so the last of them
            // decides: 71 for dial_group_plyRec.
            group->setVisible(shown);
        }
        if (auto* label = findChild<QLabel*>(names.value))
            label->setVisible(shown);
    }
}

// Fetches the editor that belongs to the effect type and centres it on the add-on page. The
// conditions are tested left to right, so nothing is opened without a class id, a kind of at least
// 1 and the services.
void EFFECT::embedAddOnPage(int u, int row, int typeId)
{
    QUuid classId;
    int kind = 0;
    QWidget* editor = nullptr;
    IClientServices* services = memAPI()->MAPI_cs();
    const bool found = memAPI()->MAPI_getAssociatedEditor(
                           kEffect, kEffectType, short(m_windowNumber - 1), typeId, classId, kind)
            == S_OK
        && !classId.isNull() && kind >= 1 && services
        && services->UI_openEditor(classId, kind, &editor, nullptr, false) == S_OK && editor;
    if (!found) {
        page_button->setOn(false);
        page_button->setEnabled(false);
        pageStack->raiseWidget(0);
        return;
    }
    // A 400 wide editor on a 600 wide page starts at 100; an editor larger than the page gets a
    // negative offset and overlaps both sides equally.
    const QPoint centre(
        (addonPage->width() - editor->width()) / 2, (addonPage->height() - editor->height()) / 2);
    services->UI_reparentEditor(editor, addonPage, centre, true);
    page_button->setEnabled(true);
    page_button->setOn(addOnPageShown(u, row));
}

// The meters come after the call for the whole window, so the rack number is the last one they are
// given. The search for meters goes through all descendants, which takes in an editor embedded
// just before.
void EFFECT::bindUnit(int u)
{
    const int r = u + 4;
    memAPI()->MAPI_connectWidgets(this, u);
    memAPI()->MAPI_connectWidgets(input_Meter, r);
    memAPI()->MAPI_connectWidgets(output_Meter, r);
    // The return meters of an embedded reverb window are rack meters too.
    for (CPixmapMeter* meter : findChildren<CPixmapMeter*>())
        memAPI()->MAPI_connectWidgets(meter, r);
    for (CDial* dial : findChildren<CDial*>())
        dial->emitValueChanges(false);
}

// A 48-channel model keeps ranges that others lose: 16 input entries, 111 to 126, and two runs of
// 16 output entries.
void EFFECT::trimPatchPopups()
{
    const bool is48 = xtnd()->MAPI_is48ChannelModel(nullptr);
    for (CPopup* popup : { leftInputChMenu, rightInputChMenu }) {
        popup->removeMenuRange(154, 182);
        if (!is48)
            popup->removeMenuRange(111, 126);
        popup->removeMenuRange(28, 78);
    }
    if (!is48) {
        for (CPopup* popup : { leftOutputChMenu, rightOutputChMenu }) {
            popup->removeMenuRange(89, 104);
            popup->removeMenuRange(33, 48);
        }
    }
}

void EFFECT::findOutputs(int r)
{
    // Each rack has two neighbouring outputs, left even and right odd: rack 4 has 8 and 9, rack 7
    // has 14 and 15.
    m_leftFinder->setSourceValue(uchar(2 * r));
    m_rightFinder->setSourceValue(uchar(2 * r + 1));
    m_leftFinder->selectMatching(2 * r);
    m_rightFinder->selectMatching(2 * r + 1);
}

void EFFECT::handle_popupTypeChange(int effectTypeIndex)
{
    IMemAPIxtnd* extended = xtnd();
    if (!extended || !m_unitHolder)
        return;
    const int u = unit();
    int current = memAPI()->MAPI_getValue(kEffect, kEffectType, short(u), 0, nullptr);
    // Both types go through the same conversion before they are compared, so picking the type
    // already loaded recalls nothing. The library counts from 1, the list from 0, hence the plus
    // one in both calls.
    extended->MAPI_effectTypeFromName(nullptr, &current, nullptr);
    // The information object belongs to the model's cache: the window only reads it.
    QObject* info = nullptr;
    if (memAPI()->MAPI_libraryInfo(9, effectTypeIndex + 1, &info, nullptr, false, 0) == S_OK
        && info) {
        int picked = info->property("lib_type").toInt();
        extended->MAPI_effectTypeFromName(nullptr, &picked, nullptr);
        if (picked != current)
            extended->MAPI_recallEffect(effectTypeIndex + 1, u);
    }
    updateUnitChange(-1);
}

void EFFECT::handle_pageChange(bool on)
{
    pageStack->raiseWidget(on ? 1 : 0);
    page_button->setOn(on);
    if (memAPI()) {
        const int u = unit();
        // Stored under the same unit and unconverted row that embedAddOnPage reads, so the choice
        // survives the rebinding requested below.
        addOnPageShown(u, memAPI()->MAPI_getValue(kEffect, kEffectType, short(u), 0, nullptr)) = on;
    }
    // Only the request that finds zero starts the timer; later ones just raise the count. Three
    // page changes within 100 ms take it from 0 to 3 and give one rebinding.
    if (m_pending++ == 0)
        NSDelayedCall::after(kRebindDelayMs, this, &EFFECT::performUnitChange);
}

void EFFECT::handle_Amb7RoomSizeChanged(int)
{
    m_firstDial->process(nullptr, 0, 0);
}

// Does nothing unless the unit holds the one effect type whose parameter numbers are used here.
// The change marks are read once and go with every write.
void EFFECT::handle_VQ283doFlat()
{
    if (!memAPI() || !m_unitHolder)
        return;
    IMemAPI& api = *memAPI();
    const short u = short(unit());
    if (api.MAPI_getValue(kEffect, kEffectType, u, 0, nullptr) != kVintageEqType)
        return;
    const unsigned int marks = api.MAPI_allChangeMarks(nullptr);
    // Parameter 14 is zeroed only while 11 reads below 2, and 34 likewise depends on 31; otherwise
    // they keep their values.
    if (api.MAPI_getValue(kEffect, 11, u, 0, nullptr) < 2)
        api.MAPI_setValue(kEffect, 14, u, 0, marks, 1);
    if (api.MAPI_getValue(kEffect, 31, u, 0, nullptr) < 2)
        api.MAPI_setValue(kEffect, 34, u, 0, marks, 1);
    // These six return to the model's own default for this unit, which need not be zero.
    for (short parameter : { 13, 17, 21, 25, 29, 33 }) {
        api.MAPI_setValue(kEffect, parameter, u,
            api.MAPI_getDefaultValue(kEffect, parameter, u, false, nullptr), marks, 1);
    }
}
