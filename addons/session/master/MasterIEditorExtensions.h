// The master window: the link switch, re-sync, the console's selected channel with its name
// and icon, scene stepping with store and recall, and the buttons of the overview windows.
#pragma once

#include "CSimpleNotifier.h"
#include "TEditorWindow.h"
#include "ui_masterEditor.h"

#include <QPointer>

class MasterAddOn;
class TMemProxy;

class MasterIEditorExtensions : public TEditorWindow<Ui::MasterEditor> {
    Q_OBJECT
public:
    static constexpr int kChannels = 84; // 0-83: inputs, stereo inputs, mixes, matrices, stereo
    static constexpr int kScenes = 302; // 0-301; 301 is the undo scene
    static constexpr int kLastNumberedScene = 300;
    static constexpr int kFirstMix = 56;

    explicit MasterIEditorExtensions(MasterAddOn* addOn, QWidget* parent = nullptr);

    LONG execModal() override { return E_NOTIMPL; }

    CValueRangeProxy* channelProxy() const { return m_channelProxy; }
    CValueRangeProxy* sceneProxy() const { return m_sceneProxy; }
    int shownScene() const { return m_shownScene; }
    int anchorScene() const { return m_anchorScene; }
    int channelRefreshes() const { return m_channelRefreshes; }
    // The scene number as the scene display shows it.
    static QString sceneText(int scene);

public slots:
    void handle_channelChanged(int);
    void perform_channelChange();
    void handle_onlineChanged(bool online);
    void updateIcon(int);
    void doReSync();
    void doOnline();
    void handle_editFlag();
    void handle_sceneChanged(int);
    void handle_sceneSelected(int scene);
    void doRecallScene();
    void doStoreScene();
    void openLayerMain1();
    void openLayerMain2();
    void openLayerMain3();
    void openLayerStin();
    void openLayerMix();
    void openLayerMatrix();
    void openLayerStereo();
    void openLayerDca();
    void sceneContents_change();
    void handle_libAttrChanged(int libKind, int index, int);

protected:
    void postInitialize() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closePopups();
    void openLayer(const char* classId, int kind);
    // Points the kind-addressed proxies at channel ch's own element.
    void addressByKind(int ch);
    QString channelName(int ch);
    // Asks a store or recall question when the preference wants one; true to go on.
    bool confirmed(int preference, const char* format, int scene, QObject* info);
    QObject* sceneInfo(int scene);
    void stopBlinking();
    void watchSceneButtons();
    void showScene(int scene);

    QPointer<CValueRangeProxy> m_channelProxy;
    QPointer<CValueRangeProxy> m_sceneProxy;
    TMemProxy* m_nameObserver = nullptr;
    QString m_iconAddress;
    QString m_nameAddress;
    int m_pendingChannelChanges = 0;
    int m_channelRefreshes = 0;
    int m_shownScene = 0;
    int m_anchorScene = 0;
};
