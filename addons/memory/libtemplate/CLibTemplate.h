// CLibTemplate: the one-list library window: a file bar, the target selector, the file list
// beside the console list, and the commands that act on the list clicked last.
#pragma once

#include "CLibTemplateFile.h"
#include "LibraryRows.h"
#include "TEditorWindow.h"
#include "ui_CLibTemplate.h"

class COnOffButton;
class CValueRangeProxy;

class CLibTemplate : public TEditorWindow<Ui::CLibTemplateForm> {
    Q_OBJECT
public:
    explicit CLibTemplate(IGenericEditorPluginInterface* addOn, QWidget* parent = nullptr);
    ~CLibTemplate() override;

    // Fills both lists for a library and gives them their columns, buttons and rules.
    virtual void goSetupWindow(IMemAPI* api, int library, const QString& fileTitles,
        const QString& fileWidths, const QString& consoleTitles, const QString& consoleWidths,
        bool fixedWidth, bool unused);
    virtual bool isTargetAvailable();
    virtual int targetSelection();
    // Ties the window to the bound model: signals, scroll bars, the target selector.
    virtual void connectModel();
    virtual COnOffButton* rackButton(int i) const;
    virtual int dynamicsId() const;
    virtual void setDynamicsId(int id);

    int library() const { return m_file.library(); }
    CLibTemplateFile& fileDocument() { return m_file; }
    CValueRangeProxy* selectionProxy() const { return m_selection; }
    // "Z_READY_FOR_CLOSE": asks (false) or closes (true) the library file, as the result.
    bool readyForClose(bool clearList) { return m_file.close(clearList); }

public slots:
    void updateWidgets();
    void rackNoChanged(int rack);
    void effectChanged(int effect);
    void geqChanged(int geq);
    void FileOpenEvent();
    void FileCloseEvent();
    void FileSaveEvent();
    void FileSaveAsEvent();
    void MainStoreEvent();
    void MainRecallEvent();
    void MainClearEvent();
    void MainUndoEvent();
    void MainProtectEvent();
    void synchronized();

protected:
    virtual void languageChange();
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool consoleHasFocus() const;
    bool fileHasFocus() const;
    void followScrollBars();
    void buildSelector();
    int mountType(int rack) const;
    int keySelect(short parameter) const;

    CLibTemplateFile m_file;
    CLibTemplateListFiller m_filler;
    CValueRangeProxy* m_selection = nullptr;
};
