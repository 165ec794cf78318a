/*
 * Hosts one COM property page inside a Qt widget. Opening walks from the component's page list
 * through a class factory to the page, and any failure before activation returns with m_page null.
 * From then on m_page marks the page as open, and the event filter passes container resizes on to
 * it. Closing, which the destructor also does, undoes this and may be repeated.
 */
#include "HostPropertyPage.h"

#include "HostLog.h"

#include "win/objbase.h"
#include "win/winuser.h"

#include <QEvent>
#include <QWidget>

namespace {

RECT rectOf(const QWidget* widget)
{
    return RECT { 0, 0, widget->width(), widget->height() };
}

} // namespace

HostPropertyPage::HostPropertyPage(const ComponentLibrary& library)
    : m_library(library)
{
}

HostPropertyPage::~HostPropertyPage()
{
    close();
}

bool HostPropertyPage::open(
    ISpecifyPropertyPages* pages, IUnknown* component, QWidget* container, QString* error)
{
    CAUUID ids { 0, nullptr };
    // An empty list counts as failure too; CoTaskMemFree accepts null, so this one path covers a
    // call that allocated nothing.
    if (!pages || FAILED(pages->GetPages(&ids)) || ids.cElems == 0 || !ids.pElems) {
        CoTaskMemFree(ids.pElems);
        *error = QStringLiteral("the component names no property page");
        return false;
    }
    // The id is copied out first because the array it sits in is freed next.
    const GUID pageId = ids.pElems[0];
    CoTaskMemFree(ids.pElems);
    IClassFactory* factory = nullptr;
    HRESULT result
        = m_library.getClassObject(pageId, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(result) && factory) {
        result = factory->CreateInstance(
            nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&m_page));
        factory->Release();
    }
    if (FAILED(result) || !m_page) {
        m_page = nullptr;
        *error = QStringLiteral("the property page cannot be created (%1)")
                     .arg(HostLog::resultText(result));
        return false;
    }
    m_page->SetPageSite(nullptr);
    m_page->SetObjects(1, &component);
    PROPPAGEINFO info {};
    // The page's own size is where the window starts (HostMainWindow); the page then takes the
    // room the container has, as small as a window may be, and its workspace scrolls.
    if (SUCCEEDED(m_page->GetPageInfo(&info))) {
        // The page allocated these strings for its caller, so they are freed here although none is
        // used.
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
    m_container = container;
    const RECT rect = rectOf(container);
    m_page->Activate(zt4rWindowHandle(container), &rect, FALSE);
    m_page->Show(SW_SHOW);
    container->installEventFilter(this);
    return true;
}

void HostPropertyPage::close()
{
    if (m_container)
        m_container->removeEventFilter(this);
    if (IPropertyPage* page = m_page) {
        // Cleared before Deactivate, so a resize arriving during the teardown finds no page to
        // move and a second close does nothing.
        m_page = nullptr;
        page->Deactivate();
        page->Release();
    }
}

bool HostPropertyPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_page && watched == m_container && event->type() == QEvent::Resize) {
        const RECT rect = rectOf(m_container);
        m_page->Move(&rect);
    }
    return QObject::eventFilter(watched, event);
}
