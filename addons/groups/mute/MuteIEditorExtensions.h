// The mute group editor: the eight mute groups against the 56 inputs and against the 27
// outputs, each group's MUTE MASTER switch in both sections and each channel's mute safe.
#pragma once

#include "TEditorWindow.h"
#include "ui_MUTE_Group_Assign.h"

#include <QList>

class MuteAddOn;
class CSimpleNotifier;
class GroupGridSection;

class MuteIEditorExtensions : public TEditorWindow<Ui::MUTE_Group_Assign> {
    Q_OBJECT
public:
    static constexpr int kInputColumns = 56;
    static constexpr int kOutputColumns = 27;

    explicit MuteIEditorExtensions(MuteAddOn* addOn);
    ~MuteIEditorExtensions() override;

    // Binds the widgets and one notifier per cell of both grids; another model takes the old
    // set down first, so one set bound to the current model exists after any binding.
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG savePrivateData(QVariant&) override { return E_NOTIMPL; }
    LONG loadPrivateData(const QVariant&) override { return E_NOTIMPL; }
    IMemAPI* model() const { return m_model; }

    GroupGridSection* inputSection() const { return m_input; }
    GroupGridSection* outputSection() const { return m_output; }
    // In column order: inputs 1-48, ST IN 1L-4R; mix 1-16, matrix 1-8, ST L, ST R, MONO(C).
    const QList<COnOffButton*>& inputSafeButtons() const { return m_inputSafes; }
    const QList<COnOffButton*>& outputSafeButtons() const { return m_outputSafes; }
    int notifierCount() const { return int(m_notifiers.size()); }

public slots:
    void clear_Mute_InputGrid(int index);
    void clear_Mute_OutputGrid(int index);
    void kbCursorMoved(int x, int y);
    void updateMuteOutputGrid(int);
    void updateMuteInputGrid(int);
    int initInputMuteSafeButtons();
    void inCursorMoved(int x, int y);
    void outCursorMoved(int x, int y);
    void clearSelectedHeaderIn();
    void clearSelectedHeaderOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MuteAddOn* const m_muteAddOn;
    IMemAPI* m_model = nullptr;
    GroupGridSection* m_input;
    GroupGridSection* m_output;
    QList<COnOffButton*> m_inputSafes;
    QList<COnOffButton*> m_outputSafes;
    QList<CSimpleNotifier*> m_notifiers;
};
