// The channel link editor: binding builds the 52 link buttons, pop-ups and notifiers; choices
// write a channel's link group, console changes show on the map, and the mask buttons write
// their bit of the shared-parameter masks.
#include "ChannelLinkIEditorExtensions.h"

#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "ChannelLinkAddOn.h"
#include "IMemAPI.h"
#include "Qt3Shims.h"
#include "StateDisplayWidget.h"
#include "WidgetUtilities.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// The position in the list is the link group value that a choice writes: NONE is 0, A is 1 and Z
// is 26. Inserting or reordering entries would change the stored values.
const char kLettersTo26[] = "NONE;A;B;C;D;E;F;G;H;I;J;K;L;M;N;O;P;Q;R;S;T;U;V;W;X;Y;Z";
const char kLettersTo18[] = "NONE;A;B;C;D;E;F;G;H;I;J;K;L;M;N;O;P;Q;R";
constexpr int kFirstMissingOn32 = 32;
constexpr int kLastMissingOn32 = 47;
constexpr int kRowY[] = { 53, 97, 141, 199 };
const QColor kMapGrey(102, 102, 102);

} // namespace

ChannelLinkIEditorExtensions::ChannelLinkIEditorExtensions(ChannelLinkAddOn* addOn)
    : TEditorWindow(addOn)
{
    setWindowTitle(tr("Channel Link"));
    resize(size().expandedTo(minimumSizeHint()));
    // The position in each of the two lists is the button's bit in its mask, so ha_btn is bit 0
    // and fader_btn bit 5. Another order would write and show other bits.
    m_parameterButtons = { ha_btn, bynamics1_btn, bynamics2_btn, eq_btn, chon_btn, fader_btn };
    m_sendButtons = { mix_send__btn, mix_on__btn, matrix_send_btn, matrix_on_btn };
    // Four buttons come before these, so mix 1 to 16 take bits 4 to 19 and matrix 1 to 8 bits 20
    // to 27.
    for (int n = 1; n <= 16; ++n)
        m_sendButtons << findChild<COnOffButton*>(QStringLiteral("mix%1_btn").arg(n));
    for (int n = 1; n <= 8; ++n)
        m_sendButtons << findChild<COnOffButton*>(QStringLiteral("matrix%1_btn").arg(n));
    for (int i = 0; i < m_parameterButtons.size(); ++i)
        connect(m_parameterButtons[i], &QPushButton::clicked, this,
            [this, i] { clickLinkParam1Btn(i); });
    for (int i = 0; i < m_sendButtons.size(); ++i)
        connect(
            m_sendButtons[i], &QPushButton::clicked, this, [this, i] { clickLinkParam2Btn(i); });
    connect(
        clear_all_btn, &QPushButton::clicked, this, &ChannelLinkIEditorExtensions::click_clear_all);
}

ChannelLinkIEditorExtensions::~ChannelLinkIEditorExtensions()
{
    tearDown();
}

int ChannelLinkIEditorExtensions::channelOf(int entry)
{
    // Stereo inputs take two channels each: entry 49 gives 48 + 2 * 1 = 50, entry 51 gives 54.
    return entry < kFirstStereoEntry ? entry : kFirstStereoEntry + 2 * (entry - kFirstStereoEntry);
}

QPoint ChannelLinkIEditorExtensions::entryPosition(int entry)
{
    // Entry 21 is column 5 of row 1: x is 205 + 2 + 13 = 220, y is 97.
    const int column = entry % 16;
    // 41 pixels a column, two more after every fourth.
    return QPoint(41 * column + 2 * (column / 4) + 13, kRowY[entry / 16]);
}

LONG ChannelLinkIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // The model pointer starts as null, so m_built tells a first binding to null, which still
    // builds the map, from a repeated one.
    if (m_built && memApi == m_model)
        return 0;
    tearDown();
    m_model = memApi;
    buildLinkMap();
    if (!m_model)
        return 0;
    // Connecting the pop-ups reports their (empty) selection: that is no choice.
    m_binding = true;
    m_model->MAPI_connectWidgets(this, 0);
    m_binding = false;
    m_parameterMask = CSimpleNotifier::Create(*m_model, this,
        QStringLiteral("00kGroupSelectorMask/kSelectorMask"), 0, SLOT(updateLinkParam1(int)));
    m_sendMask = CSimpleNotifier::Create(*m_model, this,
        QStringLiteral("00kGroupSelectorMask/kMixMatrixSelectorMask"), 0,
        SLOT(updateLinkParam2(int)));
    return 0;
}

void ChannelLinkIEditorExtensions::tearDown()
{
    // The notifiers go first, because their reports reach into the pop-up and button lists by
    // index. Clearing each list and pointer lets the destructor run this again after a binding
    // without deleting twice.
    qDeleteAll(m_notifiers);
    m_notifiers.clear();
    qDeleteAll(m_popups);
    m_popups.clear();
    qDeleteAll(m_linkButtons);
    m_linkButtons.clear();
    delete m_parameterMask;
    m_parameterMask = nullptr;
    delete m_sendMask;
    m_sendMask = nullptr;
    m_built = false;
}

bool ChannelLinkIEditorExtensions::is48ChannelFrame() const
{
    return ::is48ChannelFrame(m_model);
}

void ChannelLinkIEditorExtensions::buildLinkMap()
{
    const bool all = is48ChannelFrame();
    NS_Qt3::setPaletteBackgroundPixmap(chLinkmap_frame,
        NS_Utilities::loadPixmap(all ? QStringLiteral("zt4r_chLinkMapBak.png")
                                     : QStringLiteral("zt4r_chLinkMapBak32ch.png")));
    const QString letters = QLatin1String(all ? kLettersTo26 : kLettersTo18);
    QFont font(QStringLiteral("Tarvik Dot Font 1"));
    font.setPointSize(8);
    for (int e = 0; e < kEntries; ++e) {
        const QString number = QString::number(e + 1);
        const QPoint at = entryPosition(e);
        auto* button = new StateDisplayWidget(chLinkmap_frame);
        button->setObjectName(QStringLiteral("link_btn_") + number);
        button->setWindowTitle(button->objectName());
        button->setGeometry(at.x(), at.y(), 39, 14);
        button->setCombinedImage(QStringLiteral("zt4r_menu.png"));
        // One sub-image for each value 0 to kHighestShownValue: NONE, 26 letters and the four
        // stereo inputs' own unlinked values.
        button->setSubImages(31);

        auto* popup = new CPopup(chLinkmap_frame);
        popup->setObjectName(QStringLiteral("popup_menu_") + number);
        popup->setWindowTitle(popup->objectName());
        popup->setGeometry(at.x(), at.y() + 14, 1, 1);
        QPalette palette = popup->palette();
        palette.setColor(QPalette::Button, kMapGrey);
        palette.setColor(QPalette::Window, kMapGrey);
        popup->setPalette(palette);
        popup->setButtonTextColor(kMapGrey);
        popup->setFont(font);
        popup->setText(QString());
        popup->setLabels(letters);
        popup->setColumnsCount(6);
        popup->setLabelSize(28, 16);
        // The counts add up to 27, NONE plus 26 letters; the first four add up to 19, which fits
        // NONE plus A to R.
        popup->setGroupOverride(QStringLiteral("1;6;6;6;6;2"));

        connect(button, &StateDisplayWidget::clicked, popup, &CPopup::dynamicPopup);
        connect(popup, qOverload<int, CPopup*>(&CPopup::selectionChanged), this,
            &ChannelLinkIEditorExtensions::clickLinkMap);
        if (!all && e >= kFirstMissingOn32 && e <= kLastMissingOn32) {
            button->hide();
            popup->hide();
        } else {
            // Qt keeps a child added to an already visible parent hidden until it is shown, as
            // happens when a new model is bound to an open window.
            button->show();
            popup->show();
        }
        // All three lists are indexed by entry, so hidden entries are added too; skipping them
        // would shift the stereo inputs onto the wrong channels.
        m_linkButtons << button;
        m_popups << popup;
        if (m_model) {
            // The channel is two upper-case hex digits: entry 10 becomes 0A, and entry 51, channel
            // 54, becomes 36.
            const QString address
                = QString::number(channelOf(e), 16).rightJustified(2, QLatin1Char('0')).toUpper()
                + QLatin1String("kGroupID_Input/kGroupID");
            m_notifiers << CSimpleNotifier::Create(
                *m_model, this, address, -1, SLOT(updateLinkMap(int, CSimpleNotifier*)));
        }
    }
    m_built = true;
}

void ChannelLinkIEditorExtensions::clickLinkMap(int value, CPopup* popup)
{
    const int e = int(m_popups.indexOf(popup));
    if (m_binding || e < 0 || e >= m_notifiers.size())
        return;
    // NONE on a stereo input is stored as that input's own value: entry 50 writes 27 + 2 = 29,
    // while an input channel writes 0.
    if (e >= kFirstStereoEntry && value == 0)
        value = kFirstStereoUnlinked + (e - kFirstStereoEntry);
    m_linkButtons[e]->setValue(value);
    // Each choice is one undo step; CLEAR ALL is none.
    if (m_clearingAll)
        m_notifiers[e]->setValue(value);
    else
        m_notifiers[e]->setValueAsUndoStep(value);
}

void ChannelLinkIEditorExtensions::updateLinkMap(int value, CSimpleNotifier* notifier)
{
    const int e = int(m_notifiers.indexOf(notifier));
    if (e < 0 || value < 0 || value > kHighestShownValue)
        return;
    // Shown, not reported; a value past the pop-up's letters (S to Z on the 32-channel frame)
    // shows no entry.
    const QSignalBlocker quiet(m_popups[e]);
    // A stereo input's 27 to 30 selects NONE in the pop-up, while the button gets the value
    // itself.
    m_popups[e]->setRawSelection(value < kFirstStereoUnlinked ? value : 0);
    m_linkButtons[e]->setValue(value);
}

void ChannelLinkIEditorExtensions::click_clear_all()
{
    const QScopedValueRollback clearing(m_clearingAll, true);
    // Going through the pop-ups lets clickLinkMap turn the 0 into each stereo input's own unlinked
    // value; the flag is still set because the signals are handled within this loop.
    for (CPopup* popup : std::as_const(m_popups))
        popup->setSelection(0);
}

void ChannelLinkIEditorExtensions::showMask(const QList<COnOffButton*>& buttons, int mask)
{
    // Mask 5, binary 101, turns on buttons 0 and 2 and turns the others off.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setOn((mask >> i) & 1);
}

void ChannelLinkIEditorExtensions::updateLinkParam1(int mask)
{
    showMask(m_parameterButtons, mask);
}

void ChannelLinkIEditorExtensions::updateLinkParam2(int mask)
{
    showMask(m_sendButtons, mask);
}

void ChannelLinkIEditorExtensions::writeMaskBit(
    CSimpleNotifier* mask, const QList<COnOffButton*>& buttons, int index)
{
    if (!mask || index < 0 || index >= buttons.size())
        return;
    const int bit = 1 << index;
    // Starting from the current mask keeps the other bits: with mask 5, switching on button 1
    // gives 7, and switching off button 0 gives 4.
    const int value = mask->getValue();
    mask->setValueAsUndoStep(buttons[index]->isOn() ? value | bit : value & ~bit);
}

void ChannelLinkIEditorExtensions::clickLinkParam1Btn(int index)
{
    writeMaskBit(m_parameterMask, m_parameterButtons, index);
}

void ChannelLinkIEditorExtensions::clickLinkParam2Btn(int index)
{
    writeMaskBit(m_sendMask, m_sendButtons, index);
}
