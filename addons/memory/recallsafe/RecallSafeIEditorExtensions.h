// The recall safe editor: the INPUT SAFE and OUTPUT SAFE grids with their rows, and the GLOBAL
// RECALL SAFE switches, all bound to the model's recall safe set-up.
#pragma once

#include "TEditorWindow.h"
#include "ui_RecallSafe.h"

#include <QList>
#include <QPointer>

class CNameEditor;
class CSimpleNotifier;
class QLabel;
class QScrollArea;
class RecallSafeAddOn;

// The constructor wires the form's own widgets; the rows come with setMemAPI. Until that call the
// label and safe button lists are empty, while the global button lists and the scroll views are
// ready. A change of model deletes the row widgets, so pointers taken from the lists do not
// survive it.
class RecallSafeIEditorExtensions : public TEditorWindow<Ui::RecallSafe> {
    Q_OBJECT
public:
    static constexpr int kInputRows = 56;
    // 16 mix rows, 8 matrix rows and 3 stereo rows, in this order.
    static constexpr int kOutputRows = 27;

    explicit RecallSafeIEditorExtensions(RecallSafeAddOn* addOn);
    ~RecallSafeIEditorExtensions() override;

    // Builds the rows and notifiers for the model; another model takes the old set down first.
    LONG setMemAPI(IMemAPI* memApi) override;
    IMemAPI* model() const { return m_model; }

    // The bit each column of a grid shows.
    static const QList<int>& inputColumnBits();
    static const QList<int>& outputColumnBits();
    // A row takes 15 pixels, with 2 more after each group of four. The integer division makes the
    // gap: row 3 is at 45, row 4 at 60 + 2 = 62, row 55 at 825 + 26 = 851.
    static int rowTop(int row) { return 15 * row + 2 * (row / 4); }
    static QString outputRowText(int row);
    QString inputRowText(int row) const;
    bool pairModeFlag() const;

    // One label for each of the 56 rows on either frame, so the index is the row.
    const QList<QLabel*>& inputRowLabels() const { return m_inputRowLabels; }
    const QList<QLabel*>& outputRowLabels() const { return m_outputRowLabels; }
    // On the smaller frame this holds 40 buttons, and from index 32 on the index is no longer the
    // row: index 32 is row 48.
    const QList<COnOffButton*>& inputSafeButtons() const { return m_inputSafeButtons; }
    const QList<COnOffButton*>& outputSafeButtons() const { return m_outputSafeButtons; }
    const QList<COnOffButton*>& globalButtons() const { return m_globalButtons; }
    const QList<COnOffButton*>& dcaLevelOnButtons() const { return m_dcaLevelOnButtons; }
    QList<CNameEditor*> nameEditors() const;
    // The row whose label is lit, or -1 when none is.
    int inputCursorRow() const { return m_inputCursorRow; }
    int outputCursorRow() const { return m_outputCursorRow; }
    QScrollArea* inputScrollView() const { return m_inputScroll; }
    // 84 with a model, made up of 1 for the pair mode, 56 for the inputs and 27 for the outputs; 0
    // without one.
    int notifierCount() const { return int(m_notifiers.size()); }

public slots:
    void set_all_onoff(const QList<COnOffButton*>& buttons, bool on, bool createUndo);
    void other_set_all_clicked();
    void other_clr_all_clicked();
    void inputCursorMoved(int row, int column);
    void outputCursorMoved(int row, int column);
    void inputGridKbCursorMoved(int a, int b);
    void outputGridKbCursorMoved(int a, int b);
    void updateInputGrid(int);
    void updateOutputGrid(int);
    void slotPairModeChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void postInitialize(int);
    void tearDown();
    void connectColumns();
    bool is48ChannelFrame() const;
    void createRow(QFrame* frame, int row, const QString& safeAddress, const QString& nameAddress,
        QList<COnOffButton*>& safeButtons);
    QLabel* createLabel(
        QFrame* frame, const QString& name, int row, const QString& text, bool input);
    QFont sectionFont() const;
    void highlight(QList<QLabel*>& labels, int& cursor, int row, bool input);
    void ensureCellVisible(CGrid* grid, QScrollArea* view, int a, int b);
    bool isActiveEditor() const;

    RecallSafeAddOn* const m_recallSafeAddOn;
    IMemAPI* m_model = nullptr;
    // Tells a window built without a model from one not built yet, since m_model is null in both
    // cases.
    bool m_built = false;
    QScrollArea* m_inputScroll = nullptr;
    QScrollArea* m_outputScroll = nullptr;
    QList<QLabel*> m_inputRowLabels;
    QList<QLabel*> m_outputRowLabels;
    QList<COnOffButton*> m_inputSafeButtons;
    QList<COnOffButton*> m_outputSafeButtons;
    QList<COnOffButton*> m_globalButtons;
    QList<COnOffButton*> m_dcaLevelOnButtons;
    // The buttons, name editors and labels of both sections, kept for tearDown to delete.
    QList<QPointer<QObject>> m_rowObjects;
    QList<QPointer<CSimpleNotifier>> m_notifiers;
    int m_inputCursorRow = -1;
    int m_outputCursorRow = -1;
};
