// The library plug-in: its kinds, its export and its pictures.
#include "CLibraryAddOn.h"

#include "CLibrary.h"

namespace {

// Registers five window kinds that share one tab window and differ in the page they open. Kinds
// count from 1 and pages from 0, so 1 is subtracted wherever a kind becomes a page: kind 4 gives
// page 3, Effect. A new window receives its page in the constructor, while setWindowKind switches
// a window that already exists. The window deletes itself on close.
QWidget* makeLibraryTabWindow(CLibraryAddOn& addOn, int kind)
{
    auto* window = new CLibrary(&addOn, kind - 1);
    window->setObjectName(QStringLiteral("Library Window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

// The rows follow the tab order of CLibrary::kPageTable; reordering one without the other would
// open the wrong page.
const TWindowKind<CLibraryAddOn> CLibraryAddOn::kKinds[5] = {
    { "Library", "&Windows[/]Library[/]Dynamics Library", "Ctrl+4", 300, 401,
        kWindowSingleInstance | kWindowSeparatorBefore, "LIBRARY_", &makeLibraryTabWindow },
    { "Library", "&Windows[/]Library[/]Input EQ Library", nullptr, 300, 402, kWindowSingleInstance,
        "LIBRARY_", &makeLibraryTabWindow },
    { "Library", "&Windows[/]Library[/]Output EQ Library", nullptr, 300, 403, kWindowSingleInstance,
        "LIBRARY_", &makeLibraryTabWindow },
    { "Library", "&Windows[/]Library[/]Effect Library", nullptr, 300, 404, kWindowSingleInstance,
        "LIBRARY_", &makeLibraryTabWindow },
    { "Library", "&Windows[/]Library[/]GEQ Library", nullptr, 300, 405, kWindowSingleInstance,
        "LIBRARY_", &makeLibraryTabWindow },
};

TEditorWindowDescriptor* CLibraryAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* d = TAddOn::windowDescriptor(kind, result);
    if (d) {
        d->controlIndex = kind - 1;
        d->controlKind = kind - 1;
        d->createKind = 1;
        d->windowKindArg = 0;
    }
    return d;
}

LONG CLibraryAddOn::setWindowKind(QWidget* window, int kind)
{
    auto* library = qobject_cast<CLibrary*>(window);
    if (!library)
        return E_FAIL;
    library->libTab->changeTab(kind - 1);
    return 0;
}

ZT4R_ADDON(CLibraryAddOn, NS_library)
