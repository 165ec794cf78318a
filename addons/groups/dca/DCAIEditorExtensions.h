// The DCA group editor: the eight DCA rows against the 56 input channels, and the DCA names,
// the name of the grid cursor's row lit.
#pragma once

#include "TEditorWindow.h"
#include "ui_DCA_Group_Assign.h"

#include <QList>

class DCAAddOn;
class CSimpleNotifier;
class GroupGridSection;
class TNameObserver;

class DCAIEditorExtensions : public TEditorWindow<Ui::DCA_Group_Assign> {
    Q_OBJECT
public:
    static constexpr int kColumns = 56;

    explicit DCAIEditorExtensions(DCAAddOn* addOn);
    ~DCAIEditorExtensions() override;

    // Binds the names, the widgets and one notifier per cell; another model takes the old
    // set down first, so one set bound to the current model exists after any binding.
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG savePrivateData(QVariant&) override { return E_NOTIMPL; }
    LONG loadPrivateData(const QVariant&) override { return E_NOTIMPL; }
    IMemAPI* model() const { return m_model; }

    GroupGridSection* section() const { return m_section; }
    const QList<CNameEditor*>& names() const { return m_names; }
    int highlightedRow() const { return m_highlighted; }
    int notifierCount() const { return int(m_notifiers.size()); }

public slots:
    void clear_Dca_InputGrid(int index);
    void kbCursorMoved(int x, int y);
    void updateDcaInputGrid(int);
    void cursorMoved(int x, int y);
    void clearSelectedHeader();
    bool setHeaderSelected(int row, bool selected);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tearDown();

    DCAAddOn* const m_dcaAddOn;
    IMemAPI* m_model = nullptr;
    GroupGridSection* m_section;
    QList<CNameEditor*> m_names;
    QList<TNameObserver*> m_nameObservers;
    QList<CSimpleNotifier*> m_notifiers;
    int m_highlighted = -1;
};
