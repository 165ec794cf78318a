// A stand-in of the session-menu plug-in for the strip window tests: it offers no window and
// hangs the component's layer-menu filler on the host's "&View" menu, as that plug-in will.
#include "IClientServices.h"
#include "IGenericEditorPluginInterface.h"
#include "TComObject.h"
#include "TEditorWindowDescriptor.h"

#include <QMenu>
#include <QObject>

namespace {

class ViewMenuAddOn : public TComObject<IGenericEditorPluginInterface> {
public:
    static constexpr char kClassName[] = "ViewMenuAddOn";
    ViewMenuAddOn()
        : TComObject(kClassName, nullptr, &ViewMenuAddOn::NonDelegatingQueryInterface)
    {
    }
    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out)
    {
        return answerOwnInterface<IGenericEditorPluginInterface>(
            static_cast<ViewMenuAddOn*>(object), iid, IID_IGenericEditorPluginInterface, out);
    }
    LONG setServices(IMemAPI*, IClientServices* services) override
    {
        m_services = services;
        return 0;
    }
    LONG reserved() override { return 0; }
    // Each time the host builds its menus: the "&View" menu asks the component to fill it.
    LONG hostMenusChanged(int) override
    {
        QMenu* view = nullptr;
        auto* server = dynamic_cast<QObject*>(m_services);
        if (!server || m_services->UI_menu(QStringLiteral("&View"), &view) != 0 || !view)
            return 0;
        if (view->title().isEmpty())
            view->setTitle(QStringLiteral("&View"));
        QObject::connect(view, SIGNAL(aboutToShow()), server, SLOT(layerMenuAboutToShow()),
            Qt::UniqueConnection);
        return 0;
    }
    int windowCount(LONG* result) override
    {
        if (result)
            *result = 0;
        return 0;
    }
    TEditorWindowDescriptor* windowDescriptor(int, LONG* result) override
    {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    LONG freeWindowDescriptor(TEditorWindowDescriptor* d) override
    {
        if (!d)
            return E_FAIL;
        delete d;
        return 0;
    }
    QWidget* createWindow(int, LONG* result) override
    {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    IEditorExtensions* editorExtensions(QWidget*, LONG* result) override
    {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }

private:
    IClientServices* m_services = nullptr;
};

} // namespace

extern "C" IGenericEditorPluginInterface* zt4r_factory()
{
    return TComObjectBlock::create<ViewMenuAddOn>();
}
