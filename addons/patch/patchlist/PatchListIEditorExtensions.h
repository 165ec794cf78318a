// The patch list page: one row per input channel (label, name, input port pop-up) and one per
// output bus (label, name, output port pop-up), and the CSV export and import of names and
// patches.
#pragma once

#include "TEditorWindow.h"
#include "ui_PatchList.h"

#include <QList>
#include <QString>

class CNameEditor;
class CPopup;
class CSearchablePopup;

class PatchListIEditorExtensions : public TEditorWindow<Ui::PatchList> {
    Q_OBJECT
public:
    explicit PatchListIEditorExtensions(
        IGenericEditorPluginInterface* addOn, QWidget* parent = nullptr);

    LONG setMemAPI(IMemAPI* memApi) override;

    IMemAPI* boundMemAPI() const { return m_api; }
    // The row frames in creation order.
    const QList<QWidget*>& inputRows() const { return m_inRows; }
    const QList<QWidget*>& outputRows() const { return m_outRows; }
    // The controls of a row (null outside the lists).
    CPopup* inputPopup(int row) const;
    CNameEditor* inputName(int row) const;
    CPopup* outputPopup(int row) const;
    CNameEditor* outputName(int row) const;
    CSearchablePopup* outputSearch(int row) const;

public slots:
    void inWidgetCreated(QWidget* row);
    void outWidgetCreated(QWidget* row);
    void importEvent();
    void exportEvent();
    void handle_VerticalChange(int mode);
    void languageChange();

protected:
    void postInitialize() override;

private:
    // The folder chosen for an export or import, starting in the one remembered (else the
    // other's, else the current one) and remembered; empty: cancelled.
    QString chooseFolder(const QString& caption, QString& remembered, const QString& other);
    void showReport(const QString& caption, const QString& text, bool failed);

    IMemAPI* m_api = nullptr;
    bool m_is48 = true;
    QList<QWidget*> m_inRows;
    QList<QWidget*> m_outRows;
    QString m_lastImportFolder;
    QString m_lastExportFolder;
};
