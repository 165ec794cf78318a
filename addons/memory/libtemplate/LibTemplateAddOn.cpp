// The library template plug-in: its kinds, their column layouts, its export and its pictures.
#include "LibTemplateAddOn.h"

#include "LibTemplateExtensions.h"

namespace {

const LibraryColumns kPlain { "No.;TITLE", "35.3;120.0", "No.;TITLE;R", "35.3;120.0;20.0" };
const LibraryColumns kDynamicsColumns { "No.;TITLE;TYPE;;", "35.3;120.0;105.0;20.0;20.0",
    "No.;TITLE;R;TYPE;;", "35.3;120.0;20.0;105.0;20.0;20.0" };
const LibraryColumns kGeqColumns { "No.;TITLE;TYPE", "35.3;120.0;144.0", "No.;TITLE;R;TYPE",
    "35.3;120.0;20.0;144.0" };

// Kinds 2 to 11: the one-list window over library kind - 1.
QWidget* makeLibraryWindow(LibTemplateAddOn& addOn, int kind)
{
    if (!addOn.memApi())
        return nullptr;
    const int library = kind - 1;
    auto* window = new LibTemplateExtensions(&addOn, addOn.services());
    window->setObjectName(QLatin1String(LibTemplateAddOn::kWindowName));
    window->setAttribute(Qt::WA_DeleteOnClose);
    const LibraryColumns& c = libraryColumns(library);
    window->goSetupWindow(addOn.memApi(), library, QLatin1String(c.fileTitles),
        QLatin1String(c.fileWidths), QLatin1String(c.consoleTitles), QLatin1String(c.consoleWidths),
        false, false);
    return window;
}

} // namespace

const LibraryColumns& libraryColumns(int library)
{
    switch (library) {
    case 7:
        return kDynamicsColumns;
    case 8:
        return kGeqColumns;
    default:
        return kPlain;
    }
}

// Every kind has a descriptor without menu item; kind 1 (the scene library window) is not made
// by this build, and kind 12 never makes a window.
#define ZT4R_LIBRARY_KIND(create)                                                                  \
    {                                                                                              \
        nullptr, nullptr, nullptr, 2100, 2100, 0, nullptr, create                                  \
    }
const TWindowKind<LibTemplateAddOn> LibTemplateAddOn::kKinds[12] = {
    ZT4R_LIBRARY_KIND(nullptr),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(&makeLibraryWindow),
    ZT4R_LIBRARY_KIND(nullptr),
};
#undef ZT4R_LIBRARY_KIND

ZT4R_ADDON(LibTemplateAddOn, NS_libtemplate)
