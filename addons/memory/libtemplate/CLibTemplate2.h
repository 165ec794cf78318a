// CLibTemplate2: the scene library window: the file pair (entries 1-300) beside the console
// pair (scenes 0-300), each a number-and-title list and a detail list with one outside scroll
// bar, the file bar, and the commands that act on the list clicked last.
#pragma once

#include "CLibTemplateFile.h"
#include "LibraryRows.h"
#include "TEditorWindow.h"
#include "ui_CLibTemplate2.h"

#include <functional>

class CLibTemplate2 : public TEditorWindow<Ui::CLibTemplate2Form> {
    Q_OBJECT
public:
    explicit CLibTemplate2(IGenericEditorPluginInterface* addOn, QWidget* parent = nullptr);
    ~CLibTemplate2() override;

    // Ties the window to the bound model: signals, the scroll bars, the spacers.
    virtual void connectModel();

    CLibTemplateFile& fileDocument() { return m_file; }
    CLibTemplateFile& fileDetailDocument() { return m_detailFile; }
    // The list a command goes to: the first of the four that has the focus; null for none.
    CPairedListWidge* commandTarget() const;
    // "Z_READY_FOR_CLOSE": asks (false) or closes (true) the scene file, as the result.
    bool readyForClose(bool clearList) { return m_file.close(clearList); }

public slots:
    void goSetupWindow(IMemAPI* api, int library, const QString& title, const QString& title2,
        const QString& widths, const QString& widths2, bool fixedWidth, bool showProtectButton);
    void FileOpenEvent();
    void FileCloseEvent();
    void FileSaveEvent();
    void FileSaveAsEvent();
    void MainStoreEvent();
    void MainRecallEvent();
    void MainClearEvent();
    void MainUndoEvent();
    void MainProtectEvent();
    void libAttrChanged(int libKind, int libIndex, int ch);
    void libRecalled(int libKind, int libIndex, int ch);
    void synchronized();

protected slots:
    void languageChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The console lists re-read their rows from the model.
    void repaintConsole();
    // A store, recall or protect on the target; a file list's own document turns modified.
    void runOnTarget(void (CListWidge::*command)());
    // A file command between the joining of the two documents' flags.
    void runFileCommand(COnOffButton* button, const std::function<void()>& command);
    void followScrollBars();
    // Hidden number and title columns under the detail lists, one row and header height.
    void layOutPairs();

    CLibTemplateFile m_file;
    // Declared after m_file: it goes first.
    CLibTemplateFile m_detailFile;
    CLibTemplateListFiller m_filler;
    CLibTemplateListFiller m_detailFiller;
};
