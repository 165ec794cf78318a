// TPatchGridWindow: the base of the patch editor windows: a form window with the behaviour the
// patch windows share (CPatchWindowCommon) and no private data; TPatchPageWindow: one of one
// grid page.
#pragma once

#include "CGrid.h"
#include "CPatchEditor.h"
#include "CPatchWindowCommon.h"
#include "PatchRows.h"
#include "TEditorWindow.h"

class QGridLayout;

// Gives site the 1 x 1 grid layout a patch page is built into.
QGridLayout* preparePatchSite(QWidget* site);

template <class Form> class TPatchGridWindow : public TEditorWindow<Form> {
public:
    TPatchGridWindow(IGenericEditorPluginInterface* addOn, IClientServices* services,
        bool inputSide, QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : TEditorWindow<Form>(addOn, parent, flags)
        , m_common(new CPatchWindowCommon(this, services, inputSide))
    {
    }

    LONG savePrivateData(QVariant&) override { return E_NOTIMPL; }
    LONG loadPrivateData(const QVariant&) override { return E_NOTIMPL; }

    CPatchWindowCommon* common() const { return m_common; }
    IMemAPI* boundMemAPI() const { return m_common->memAPI(); }

protected:
    CPatchWindowCommon* const m_common;
};

// A patch window of one grid page, built into the form's patchSite.
template <class Form> class TPatchPageWindow : public TPatchGridWindow<Form> {
public:
    using TPatchGridWindow<Form>::TPatchGridWindow;

    CPatchEditor* page() const { return m_page; }
    CGrid* grid() const { return m_page ? m_page->grid() : nullptr; }

protected:
    // Builds the page over header (made in patchSite) in the page colour; its grid, which is
    // the window's focus proxy.
    CGrid* addGridPage(CPatchRowHeader* header, int rows, int columns,
        const TPatchPageImages& images, const QColor& colour)
    {
        QObject::connect(header, &NS_Utilities::CGridLayout::widgetCreated, this->m_common,
            &CPatchWindowCommon::onRowHeaderCreate);
        m_page = new CPatchEditor(this->patchSite, QStringLiteral("FEkPatchInInput/kPatchIn"), rows,
            columns, images, QStringLiteral("2224"), QStringLiteral("12"), header);
        this->m_common->addPage(m_page, colour);
        this->setFocusProxy(grid());
        return grid();
    }

    CPatchEditor* m_page = nullptr;
};
