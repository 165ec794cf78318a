// CLibrary: the library tab window: one page per console library, each embedding the library
// window of the library template plug-in the first time it is shown.
#pragma once

#include "TEditorWindow.h"
#include "ui_CLibrary.h"

#include <QMap>
#include <QPointer>
#include <QUuid>

class IClientServices;

class CLibrary : public TEditorWindow<Ui::CLibraryForm> {
    Q_OBJECT
public:
    // The library template plug-in, whose windows the pages embed.
    static const QUuid kTemplateClassId;
    static constexpr int kPages = 5;
    struct Page {
        const char* name;
        int library;
        const char* word; // in the unsaved warning
    };
    // Tab order: the page each tab shows and its library.
    static const Page kPageTable[kPages];
    // The order the unsaved warning names libraries in.
    static const Page kWarningOrder[kPages];

    CLibrary(IGenericEditorPluginInterface* addOn, int initialPage, QWidget* parent = nullptr);

    int initialPage() const { return m_initialPage; }
    int currentTab() const { return m_currentTab; }
    QWidget* pageWindow(int tab) const { return m_pageWindows.value(tab); }
    // The unsaved-library warning; always true.
    bool okToClose(bool);
    // The text of the warning for the libraries now modified; empty when none is.
    QString unsavedText() const;

    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;

signals:
    void tabChanged(int tab);

public slots:
    void slotTabChanged(int tab);

protected:
    virtual LONG openEditor(const QUuid& id, int kind, QWidget** out);
    void postInitialize() override;
    void languageChange();
    void closeEvent(QCloseEvent* event) override;

private:
    void setupLibraryPage(int library, QWidget* page);
    IClientServices* services();

    int m_initialPage;
    int m_currentTab = -1;
    QMap<int, QPointer<QWidget>> m_pageWindows;
};
