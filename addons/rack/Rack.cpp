// The RACK window: its tabs, its pages made once on first choice, and the page it reopens on.
#include "Rack.h"

#include "IClientServices.h"
#include "RackAddOn.h"

#include <QGridLayout>

Rack::Rack(IGenericEditorPluginInterface* addOn)
    : TEditorWindow(addOn)
{
    // The stack ids 0 and 1 equal the tab indexes, so the tab number can go straight to
    // raiseWidget below.
    libStack->addWidget(page_geqEffect, 0);
    libStack->addWidget(page_externalHA, 1);
    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("RackLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    layout->addWidget(rackTab, 0, 0);
    resize(minimumSizeHint().expandedTo(QSize(640, 704)));
    connect(
        rackTab, &CQKTabWidget::tabChanged, libStack, qOverload<int>(&QWidgetStack::raiseWidget));
    connect(this, &Rack::tabChanged, rackTab, &CQKTabWidget::changeTab);
    connect(rackTab, &CQKTabWidget::tabChanged, this, &Rack::slotTabChanged);
}

LONG Rack::savePrivateData(QVariant& data)
{
    // Before any tab was chosen the page is -1, stored as 4294967295; loadPrivateData's cast back
    // to int gives -1 again.
    data = QVariant(uint(m_currentPage));
    return 0;
}

LONG Rack::loadPrivateData(const QVariant& data)
{
    emit tabChanged(int(data.toUInt()));
    return 0;
}

void Rack::slotTabChanged(int page)
{
    // A repeated report of the same page ends here, so a page whose editor failed to open is tried
    // again only after another tab was chosen.
    if (page == m_currentPage)
        return;
    // Must be set before goSetupPage, which uses it as the key of both maps.
    m_currentPage = page;
    if (page == 0)
        goSetupPage(RackAddOn::kGEQEffect, page_geqEffect);
    else if (page == 1)
        goSetupPage(RackAddOn::kExternalHA, page_externalHA);
}

void Rack::goSetupPage(int kind, QWidget* page)
{
    if (m_currentPage < 0 || kind < 0 || !page || m_pageEditors.contains(m_currentPage))
        return;
    // A widget takes only one layout, so the failure paths below delete this one; otherwise a
    // later attempt could not install its own.
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* editor = nullptr;
    if (openPageEditor(guidToQUuid(RackAddOn::kClassId), kind, &editor) != 0) {
        delete layout;
        return;
    }
    if (!editor) {
        delete layout;
        return;
    }
    if (memAPI() && memAPI()->MAPI_cs())
        memAPI()->MAPI_cs()->UI_reparentEditor(editor, page, QPoint(0, 0), true);
    layout->addWidget(editor, 0, 0);
    // Only a successful opening is recorded, and that entry is what stops a second editor for the
    // page.
    m_pageEditors.insert(m_currentPage, editor);
    m_pageLayouts.insert(m_currentPage, layout);
}

LONG Rack::openPageEditor(const QUuid& id, int kind, QWidget** out)
{
    IGenericEditorPluginInterface* plugin = nullptr;
    addOn(&plugin);
    auto* rackAddOn = dynamic_cast<RackAddOn*>(plugin);
    if (!rackAddOn || !rackAddOn->services())
        return E_FAIL;
    return rackAddOn->services()->UI_openEditor(id, kind, out, nullptr, false);
}
