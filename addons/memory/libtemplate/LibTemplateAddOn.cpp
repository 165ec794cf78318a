// The library template plug-in: its kinds, their column layouts, its export and its pictures.
#include "LibTemplateAddOn.h"

#include "LibTemplateExtensions.h"
#include "LibTemplateExtensions2.h"

namespace {

// Makes the library windows and picks their columns. The kind table maps each window kind to a
// maker: the first kind gets the two-part scene window, the next ten the one-list window with the
// titles and widths that libraryColumns returns. Both makers need the memory API and return null
// without it, so it must be set on the plug-in before a window is made.
const LibraryColumns kPlain { "No.;TITLE", "35.3;120.0", "No.;TITLE;R", "35.3;120.0;20.0" };
// The empty titles at the end count as columns too: five titles face five widths here, and six
// face six in the console list. Titles and widths must keep equal numbers of fields.
const LibraryColumns kDynamicsColumns { "No.;TITLE;TYPE;;", "35.3;120.0;105.0;20.0;20.0",
    "No.;TITLE;R;TYPE;;", "35.3;120.0;20.0;105.0;20.0;20.0" };
const LibraryColumns kGeqColumns { "No.;TITLE;TYPE", "35.3;120.0;144.0", "No.;TITLE;R;TYPE",
    "35.3;120.0;20.0;144.0" };

// The scene library window's columns: number and title, then the details beside them.
const char kSceneTitles[] = "No.;TITLE";
// Seven fields separated by semicolons, matched one for one by kSceneDetailWidths. The fifth is
// split by colons into eight parts, and so is its width.
const char kSceneDetailTitles[]
    = " ; ;@zt4r_scen_bak_rock.png;COMMENT;FOCUS, : : : : : : : ;TIME STAMP;FADING";
const char kSceneWidths[] = "33.3;120.0";
const char kSceneDetailWidths[]
    = "0;0;20.6;234.0;33.6:33.6:33.6:33.6:33.6:33.6:33.6:33.6;130.6;56.6";

// Kind 1: the scene library window over the scene memory.
QWidget* makeSceneWindow(LibTemplateAddOn& addOn, int)
{
    if (!addOn.memApi())
        return nullptr;
    auto* window = new LibTemplateExtensions2(&addOn, addOn.services());
    window->setObjectName(QLatin1String(LibTemplateAddOn::kSceneWindowName));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->goSetupWindow(addOn.memApi(), NSLibrary::kScene, QLatin1String(kSceneTitles),
        QLatin1String(kSceneDetailTitles), QLatin1String(kSceneWidths),
        QLatin1String(kSceneDetailWidths), false, true);
    return window;
}

// Kinds 2 to 11: the one-list window over library kind - 1.
QWidget* makeLibraryWindow(LibTemplateAddOn& addOn, int kind)
{
    if (!addOn.memApi())
        return nullptr;
    // Kind 2 is library 1 and kind 11 is library 10.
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

// Libraries 7 and 8, which are window kinds 8 and 9, have a TYPE column; the others share the
// plain layout.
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

// Every kind has a descriptor without menu item; kind 12 never makes a window.
#define ZT4R_LIBRARY_KIND(create)                                                                  \
    {                                                                                              \
        nullptr, nullptr, nullptr, 2100, 2100, 0, nullptr, create                                  \
    }
// The position decides the kind: entry 0 is kind 1. Moving an entry changes the library its window
// shows, since makeLibraryWindow derives the library from the kind.
const TWindowKind<LibTemplateAddOn> LibTemplateAddOn::kKinds[12] = {
    ZT4R_LIBRARY_KIND(&makeSceneWindow),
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
