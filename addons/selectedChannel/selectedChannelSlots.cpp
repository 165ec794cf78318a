// The window's start-up (the send grids, the name editor, the EQ handles, the pop-up fonts)
// and its slots.
#include "selectedChannel.h"

#include "CEqCurve.h"
#include "CHADial.h"
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "CPopup.h"
#include "CTransLabel.h"
#include "EqFreqEditTextPreprocessor.h"
#include "IMemAPI.h"
#include "sendGrids.h"

#include <QLabel>

void selectedChannel::init()
{
    {
        matrixLayout mixes(this, QPoint(8, 128), 0, 16, 2, 8, 24, true, QPoint(0, 0));
        // Connected before createGroup, because createCell announces each cell by a signal as it
        // makes it. The layout is a local that ends with this block, so the lists filled by these
        // slots are what keeps the cells within reach afterwards.
        connect(&mixes, &matrixLayout::mixDialCreated, this, &selectedChannel::OnWidgetCreated);
        connect(&mixes, &CLayout::pairCreated, this, &selectedChannel::OnPairCreated);
        mixSendGroup = mixes.createGroup(nullptr);
        mixSendGroup->setObjectName(QStringLiteral("mixSendGroup"));
    }
    {
        matrixLayoutMatrix matrices(this, QPoint(170, 128), 0, 8, 1, 0, 24, true, QPoint(0, 0));
        connect(&matrices, &matrixLayoutMatrix::matrixDialCreated, this,
            &selectedChannel::OnMatrixCreated);
        connect(&matrices, &CLayout::pairCreated, this, &selectedChannel::OnMatrixPairCreated);
        matrixSendGroup = matrices.createGroup(nullptr);
        matrixSendGroup->setObjectName(QStringLiteral("matrixSendGroup"));
    }
    {
        // Placed at the same point as the matrix grid. No pairCreated connection is needed, since
        // this layout's createCell adds no slash label.
        matrixLayoutMatrixStMono stMono(this, QPoint(170, 128), 0, 3, 1, 0, 24, true, QPoint(0, 0));
        connect(&stMono, &matrixLayoutMatrixStMono::matrixStMonoDialCreated, this,
            &selectedChannel::OnMatrixStMonoCreated);
        stMonoSendGroup = stMono.createGroup(nullptr);
        stMonoSendGroup->setObjectName(QStringLiteral("stMonoSendGroup"));
    }

    connect(HADial, &CHADial::changePatchIn, this, &selectedChannel::haGainEnabledChange);
    for (CLabelDisplay* frequency : { eqF_1Display, eqF_2Display, eqF_3Display, eqF_4Display })
        frequency->setEditTextPreprocessor(new EqFreqEditTextPreprocessor);
    initPatchSearches();
    keepKindAddresses();

    // The channel name is edited by a double click on it, over the channel icon.
    ch_popup->setLabelContains(NameEditLabel->geometry());
    ch_popup->labelEditEnabled = true;
    ch_name->acceptOnFocusOut = true;
    ch_name->hideWhenDone = true;
    ch_name->hide();

    Equalizer->setHandleImage(QStringLiteral("zt4r_slch_bal_eq.png"));

    // Starts from a copy of the window's font, so attributes other than family and size carry over
    // to the pop-ups.
    QFont popupFont = font();
    popupFont.setFamily(QStringLiteral("Tarvik Dot Font 1"));
    popupFont.setPointSize(8);
    for (QWidget* widget : std::initializer_list<QWidget*> { channelSelectPopup, csInPatchPopup,
             csOutPatchPopup, compKeyInPopup, insertInPopup, insertOutOutPopup, insertOutInPopup,
             insertPosPopup, DirectPopup, gateSourcePopup, compKeyInDeEsser })
        widget->setFont(popupFont);
}

// The order of arrival matters: syncMixMatrixPairs takes entry 2 * j of this list as the first
// cell of pair j.
void selectedChannel::OnWidgetCreated(QWidget* widget)
{
    if (widget)
        mixSendWidgets << widget;
}

void selectedChannel::OnPairCreated(QWidget* widget)
{
    if (widget)
        mixPairButtons << widget;
}

void selectedChannel::OnMatrixCreated(QWidget* widget)
{
    if (widget)
        matrixSendWidgets << widget;
}

// A label is made only for even cell indexes, so this list has one entry for every two cells, and
// entry j is shown or hidden with the pair that starts at entry 2 * j of matrixSendWidgets.
void selectedChannel::OnMatrixPairCreated(QWidget* widget)
{
    if (widget)
        matrixPairButtons << widget;
}

// Kept in a list of its own, because syncMixMatrixPairs walks the matrix list two by two and would
// treat these unpaired cells as further pairs.
void selectedChannel::OnMatrixStMonoCreated(QWidget* widget)
{
    if (widget)
        stMonoSendWidgets << widget;
}
