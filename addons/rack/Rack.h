// The RACK window: a tab window whose two pages, GEQ / EFFECT and EXTERNAL HA, are windows of
// this plug-in that it asks the host for the first time their tab is chosen.
#pragma once

#include "TEditorWindow.h"
#include "ui_rack.h"

#include <QMap>
#include <QUuid>

class QGridLayout;

class Rack : public TEditorWindow<Ui::Rack> {
    Q_OBJECT
public:
    explicit Rack(IGenericEditorPluginInterface* addOn);

    // The current page as an unsigned int.
    LONG savePrivateData(QVariant& data) override;
    // Chooses the stored page's tab.
    LONG loadPrivateData(const QVariant& data) override;

    int currentPage() const { return m_currentPage; }
    // The editor placed in a page, or null while the page has none.
    QWidget* pageEditor(int page) const { return m_pageEditors.value(page); }

signals:
    void tabChanged(int page);

protected slots:
    void slotTabChanged(int page);

protected:
    // Opens the page's editor through the host, hidden; E_FAIL without a plug-in or host.
    virtual LONG openPageEditor(const QUuid& id, int kind, QWidget** out);

private:
    void goSetupPage(int kind, QWidget* page);

    int m_currentPage = -1;
    QMap<int, QGridLayout*> m_pageLayouts;
    QMap<int, QWidget*> m_pageEditors;
};

// Window kind 1.
class RackIEditorExtensions final : public Rack {
public:
    using Rack::Rack;
};
