// The scene window: SCENE MEMORY and RECALL SAFE pages that embed other plug-ins' windows, and
// the FADE TIME page of its own controls.
#pragma once

#include "TEditorWindow.h"
#include "ui_Scene.h"

#include <QPointer>
#include <QUuid>

class QButtonGroup;
class SceneAddOn;

class SceneIEditorExtensions : public TEditorWindow<Ui::Scene> {
    Q_OBJECT
public:
    static const QUuid kSceneLibraryId;
    static const QUuid kRecallSafeId;

    SceneIEditorExtensions(SceneAddOn* addOn, int initialPage);
    ~SceneIEditorExtensions() override;

    // The page shown, as its number; saved in the layout record.
    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;

    int currentPage() const { return m_currentPage; }
    int initialPage() const { return m_initialPage; }
    QWidget* sceneMemoryWindow() const { return m_sceneMemoryWindow; }
    QWidget* recallSafeWindow() const { return m_recallSafeWindow; }
    // The ENABLE buttons of a side, in the order SET ALL and CLEAR ALL visit them.
    QList<COnOffButton*> inputSideButtons() const;
    QList<COnOffButton*> outputSideButtons() const;
    // Warns once when the scene library has unsaved changes; the window closes all the same.
    bool okToClose();

signals:
    void tabChanged(int page);

public slots:
    void slotTabChanged(int page);
    void setAllInput() { switchSide(inputSideButtons(), true); }
    void clearAllInput() { switchSide(inputSideButtons(), false); }
    void setAllOutput() { switchSide(outputSideButtons(), true); }
    void clearAllOutput() { switchSide(outputSideButtons(), false); }

protected:
    void postInitialize() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void languageChange();
    QButtonGroup* groupOf(QFrame* frame);
    QList<COnOffButton*> buttonsOf(const QList<QButtonGroup*>& groups) const;
    // Records the buttons' values as one undo step, then switches them.
    void switchSide(const QList<COnOffButton*>& buttons, bool on);
    void goSetupPageLib(const QUuid& id, int kind, QWidget* page, QPointer<QWidget>& window);
    LONG openEditor(const QUuid& id, int kind, QWidget** out);
    bool is48ChannelFrame();

    SceneAddOn* const m_sceneAddOn;
    const int m_initialPage;
    int m_currentPage = -1;
    // Guarded: a window something else destroyed is embedded anew on the next visit.
    QPointer<QWidget> m_sceneMemoryWindow;
    QPointer<QWidget> m_recallSafeWindow;
    QList<QButtonGroup*> m_inputGroups;
    QList<QButtonGroup*> m_outputGroups;
};
