// The window's send pairs (the slash label and the pan dial of a paired mix or matrix), the
// balance and routing-mode sections, and the channel header: icon, name label, name observer.
#include "selectedChannel.h"

#include "CDial.h"
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "CTransLabel.h"
#include "IMemAPI.h"
#include "Serch.h"
#include "StateDisplayWidget.h"
#include "TNameObserver.h"

#include <QFrame>
#include <QLabel>

namespace {

constexpr int kMixPairs = 8;
constexpr int kMatrixPairs = 4;

// The dial of a pair's first send cell, entry j serving pair j: the pair's pan when the buses
// are paired, the first bus's level (as the grid made it) when not. A selected matrix bus sees
// the level from the mix bus in both.
const char* const kMixPan[kMixPairs] = {
    "FEkInputToMixPan/kMix0102Pan;10FE;0800kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix0304Pan;10FE;0802kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix0506Pan;10FE;0804kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix0708Pan;10FE;0806kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix0910Pan;10FE;0808kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix1112Pan;10FE;080AkMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix1314Pan;10FE;080CkMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMixPan/kMix1516Pan;10FE;080EkMixToMatrix/@kMatrix1Level;03FE;",
};
const char* const kMixLevel[kMixPairs] = {
    "FEkInputToMix/kMix1Level;10FE;0800kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix3Level;10FE;0802kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix5Level;10FE;0804kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix7Level;10FE;0806kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix9Level;10FE;0808kMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix11Level;10FE;080AkMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix13Level;10FE;080CkMixToMatrix/@kMatrix1Level;03FE;",
    "FEkInputToMix/kMix15Level;10FE;080EkMixToMatrix/@kMatrix1Level;03FE;",
};
const char* const kMatrixPan[kMatrixPairs] = {
    "FEkInputToMatrixPan/kMatrix0102Pan;10FEkMixToMatrixPan/kToMatrixPan0102;08FE;"
    "03FEkStereoToMatrixPan/kToMatrixPan0102",
    "FEkInputToMatrixPan/kMatrix0304Pan;10FEkMixToMatrixPan/kToMatrixPan0304;08FE;"
    "03FEkStereoToMatrixPan/kToMatrixPan0304",
    "FEkInputToMatrixPan/kMatrix0506Pan;10FEkMixToMatrixPan/kToMatrixPan0506;08FE;"
    "03FEkStereoToMatrixPan/kToMatrixPan0506",
    "FEkInputToMatrixPan/kMatrix0708Pan;10FEkMixToMatrixPan/kToMatrixPan0708;08FE;"
    "03FEkStereoToMatrixPan/kToMatrixPan0708",
};
const char* const kMatrixLevel[kMatrixPairs] = {
    "FEkInputToMatrix/kMatrix1Level;10FEkMixToMatrix/kMatrix1Level;08FE;"
    "03FEkStereoToMatrix/kMatrix1Level",
    "FEkInputToMatrix/kMatrix3Level;10FEkMixToMatrix/kMatrix3Level;08FE;"
    "03FEkStereoToMatrix/kMatrix3Level",
    "FEkInputToMatrix/kMatrix5Level;10FEkMixToMatrix/kMatrix5Level;08FE;"
    "03FEkStereoToMatrix/kMatrix5Level",
    "FEkInputToMatrix/kMatrix7Level;10FEkMixToMatrix/kMatrix7Level;08FE;"
    "03FEkStereoToMatrix/kMatrix7Level",
};

// The send dials' value tables.
constexpr int kPanTable = 2;
constexpr int kLevelTable = 3;

// By kind, in the order input, mix, matrix, stereo: where a pair's balance is kept and the
// element of the channel's name.
const QString kBalance[4] = { QStringLiteral("dummy"), QStringLiteral("kMixBalance/kBalance"),
    QStringLiteral("kMatrixBalance/kBalance"), QStringLiteral("kStereoBalance/kBalance") };
const QString kNameElement[4]
    = { QStringLiteral("kNameInputChannel"), QStringLiteral("kNameMixModule"),
          QStringLiteral("kNameMatrixModule"), QStringLiteral("kNameStereoOutModule") };

// The name observer's address: the first of the two parameters of eight characters.
const char* const kNameAddress = "FEkNameInputChannel/kNameShort1;10FEkNameMixModule/kNameShort1;"
                                 "08FEkNameMatrixModule/kNameShort1;"
                                 "03FEkNameStereoOutModule/kNameShort1";
constexpr int kNameParameters = 2;

constexpr int kMixCount = 16;
constexpr int kMatrixCount = 8;
constexpr int kFirstBus = 56;

// The caption over the routing controls: its words, or blank.
constexpr int kCaptionShown = 0;
constexpr int kCaptionBlank = 1;

} // namespace

void selectedChannel::createSendsHeaderNotifiers(IMemAPI* m)
{
    auto add = [&](const QString& address, int index, const char* slot) {
        return addModelNotifier(m, address, index, slot);
    };
    stMonoLcrNotifier
        = add(QStringLiteral("FEkInputStMonoLCR/kStMonoLCR;10FEkMixStMonoLCR/kStMonoLCR"), 0,
            SLOT(StMonoLCRChange(int)));
    for (int mix = 0; mix < kMixCount; ++mix)
        add(QString::asprintf("%02XkMixPair/kPair", unsigned(mix)), -1, SLOT(syncMixPairs()));
    for (int matrix = 0; matrix < kMatrixCount; ++matrix)
        add(QString::asprintf("%02XkMatrixPair/kPair", unsigned(matrix)), -1,
            SLOT(syncMatrixPairs()));

    // A second model: the observer bound to the first one goes.
    if (nameObserver) {
        kindAddressed.removeIf([&](const auto& entry) { return entry.first == nameObserver; });
        delete nameObserver;
    }
    nameObserver = TNameObserver::CreateAndConnect(
        ch_name, QLatin1String(kNameAddress), true, kNameParameters, false);
    if (!nameObserver)
        return;
    // The label shows the name the console keeps, also when the console renames the channel.
    connect(nameObserver, qOverload<const QString&>(&TNameObserver::nameChange), NameEditLabel,
        &CTransLabel::setText);
    // The input element has more channels than the input side: on the output side the observer
    // is bound to its kind's element at the channel itself.
    kindAddressed.append({ nameObserver, nameObserver->namedAddress() });
}

void selectedChannel::syncMixPairs()
{
    syncMixMatrixPairs(mixSendWidgets, mixPairButtons, true);
}

void selectedChannel::syncMatrixPairs()
{
    syncMixMatrixPairs(matrixSendWidgets, matrixPairButtons, false);
}

void selectedChannel::syncMixMatrixPairs(
    QList<QWidget*> dialList, QList<QWidget*> pairLabel, bool mixMatrix)
{
    IMemAPI* m = memAPI();
    if (!m)
        return;
    CSimpleNotifier pairFlag;
    pairFlag.setNamedAddress(QLatin1String(mixMatrix ? "FEkMixPair/kPair" : "FEkMatrixPair/kPair"));
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    const int pairs = mixMatrix ? kMixPairs : kMatrixPairs;
    for (int j = 0, i = 0; i < dialList.size(); ++j, i = 2 * j) {
        const bool paired = m->MAPI_connectProxy(&pairFlag, i) == 0 && pairFlag.getValue() == 1;
        if (auto* slash = qobject_cast<QLabel*>(pairLabel.value(j)))
            slash->setVisible(paired);
        auto* cell = qobject_cast<QFrame*>(dialList.at(i));
        if (!cell || j >= pairs)
            continue;
        const QList<CDial*> dials = cell->findChildren<CDial*>();
        const QList<CLabelDisplay*> displays = cell->findChildren<CLabelDisplay*>();
        if (dials.size() != 1 || displays.size() != 1)
            continue;
        const char* const* table
            = mixMatrix ? (paired ? kMixPan : kMixLevel) : (paired ? kMatrixPan : kMatrixLevel);
        CDial* dial = dials.first();
        readdress(dial, QLatin1String(table[j]));
        dial->setTableId(kind == kMatrixChannel || !paired ? kLevelTable : kPanTable);
        dial->emitValueChanges(true);
    }
}

void selectedChannel::setPan(bool) { }

void selectedChannel::setBalance(bool balance)
{
    ModeBalance->setVisible(balance);
    BalanceDial->triggerEmitValueChanged(false);
    ToStereoMonoLabel->setValue(
        ModePanGroup->isHidden() && !balance ? kCaptionBlank : kCaptionShown);
}

QString selectedChannel::pairPartnerCode(int index)
{
    return QString::asprintf("%02X", unsigned(index | 1));
}

void selectedChannel::outputBalance(int ch)
{
    const quint16 kind = channelKind(ch);
    if (!(kind & (kMixChannel | kMatrixChannel | kStereoChannel)))
        return;
    QString balance;
    Serch<QString>().pick(kBalance, &balance, static_cast<unsigned char>(kind));
    BalanceDial->setNamedAddress(pairPartnerCode(channelIndexInKind()) + balance);
}

void selectedChannel::StMonoLCRChange(int mode)
{
    const quint16 kind = channelKind(channelProxy ? channelProxy->getValue() : -1);
    if (!(kind & (kInputSide | kMixChannel))) {
        ModeCSR->hide();
        return;
    }
    const bool lcr = mode != 0;
    PanMono->setVisible(!lcr);
    PanST->setVisible(!lcr);
    PanLCR->setVisible(lcr);
    ModeCSR->setVisible(lcr);
}

void selectedChannel::updateIcon(int)
{
    if (!channelProxy)
        return;
    const int ch = channelProxy->getValue();
    // An icon the list does not hold shows the first one.
    const int icon = std::max(ch_popup->currentSelection(), 0);
    // The picture holds each icon twice, its input-side variant first.
    ch_popup->setCurrentImage(2 * icon + (ch >= kFirstBus ? 1 : 0));
    ch_popup->repaint();
    channel_label->repaint();
    NameEditLabel->repaint();
}

void selectedChannel::setNameEditLabel(int ch)
{
    if (!memAPI())
        return;
    QString element;
    if (!Serch<QString>().pick(kNameElement, &element, static_cast<unsigned char>(channelKind(ch))))
        return;
    const QString parameters[kNameParameters]
        = { element + QStringLiteral("/kNameShort1"), element + QStringLiteral("/kNameShort2") };
    QString text;
    for (const QString& parameter : parameters)
        TNameObserver::appendCharacters(
            text, quint32(modelValue(parameter.toLatin1().constData(), channelIndexInKind())));
    NameEditLabel->setText(text);
}
