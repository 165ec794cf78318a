// The channel link editor: a link group selector per input channel and stereo input, CLEAR
// ALL, and the two masks of the parameters that linked channels share.
#pragma once

#include "TEditorWindow.h"
#include "ui_ChannelLink.h"

#include <QList>

class ChannelLinkAddOn;
class CPopup;
class CSimpleNotifier;
class StateDisplayWidget;

class ChannelLinkIEditorExtensions : public TEditorWindow<Ui::ChannelLink> {
    Q_OBJECT
public:
    // Entries 0-47 are input channels 1-48, 48-51 the stereo inputs by their left channel.
    static constexpr int kEntries = 52;
    static constexpr int kFirstStereoEntry = 48;
    // A stereo input's own "not linked" values follow the 26 groups: 27 for stereo input 1.
    static constexpr int kFirstStereoUnlinked = 27;
    static constexpr int kHighestShownValue = 30;

    explicit ChannelLinkIEditorExtensions(ChannelLinkAddOn* addOn);
    ~ChannelLinkIEditorExtensions() override;

    // Builds the link map and its notifiers for the model; another model takes the old set
    // down first, so one set bound to the current model exists after any binding.
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG savePrivateData(QVariant&) override { return E_NOTIMPL; }
    LONG loadPrivateData(const QVariant&) override { return E_NOTIMPL; }
    IMemAPI* model() const { return m_model; }

    // The console channel of kGroupID_Input an entry stands for.
    static int channelOf(int entry);
    // The position of an entry's link button in the link-map frame.
    static QPoint entryPosition(int entry);

    const QList<StateDisplayWidget*>& linkButtons() const { return m_linkButtons; }
    const QList<CPopup*>& popups() const { return m_popups; }
    int notifierCount() const { return int(m_notifiers.size()); }
    // The selector buttons in the bit order of their mask.
    const QList<COnOffButton*>& channelParameterButtons() const { return m_parameterButtons; }
    const QList<COnOffButton*>& sendButtons() const { return m_sendButtons; }

public slots:
    void click_clear_all();
    void updateLinkParam1(int mask);
    void updateLinkParam2(int mask);
    void clickLinkParam1Btn(int index);
    void clickLinkParam2Btn(int index);
    void clickLinkMap(int value, CPopup* popup);
    void updateLinkMap(int value, CSimpleNotifier* notifier);

private:
    void tearDown();
    void buildLinkMap();
    bool is48ChannelFrame() const;
    static void showMask(const QList<COnOffButton*>& buttons, int mask);
    static void writeMaskBit(CSimpleNotifier* mask, const QList<COnOffButton*>& buttons, int index);

    IMemAPI* m_model = nullptr;
    bool m_built = false;
    bool m_binding = false;
    bool m_clearingAll = false; // CLEAR ALL's choices make no undo steps
    QList<StateDisplayWidget*> m_linkButtons;
    QList<CPopup*> m_popups;
    QList<CSimpleNotifier*> m_notifiers;
    QList<COnOffButton*> m_parameterButtons;
    QList<COnOffButton*> m_sendButtons;
    CSimpleNotifier* m_parameterMask = nullptr;
    CSimpleNotifier* m_sendMask = nullptr;
};
