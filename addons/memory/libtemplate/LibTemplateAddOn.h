// The library template plug-in: the library list windows, which other windows embed by class
// id and kind; it puts nothing into the menus.
#pragma once

#include "TAddOn.h"

class LibTemplateAddOn : public TAddOn<LibTemplateAddOn> {
public:
    static constexpr char kClassName[] = "LibTemplateAddOn";
    // {8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}
    static constexpr Z_GUID kClassId { 0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB,
        0x36, 0x25, 0x35 };
    static constexpr char kWindowName[] = "Library list window";
    static constexpr char kSceneWindowName[] = "PatchEditorWindow";
    static const TWindowKind<LibTemplateAddOn> kKinds[12];

    explicit LibTemplateAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // Only the first kind is told to the host, which finds no menu item in it.
    int windowCount(LONG* result) override
    {
        NSAddOn::setResult(result, 0);
        return 1;
    }
};

// The columns a library's window gets: file list titles and widths, console list titles and
// widths.
struct LibraryColumns {
    const char* fileTitles;
    const char* fileWidths;
    const char* consoleTitles;
    const char* consoleWidths;
};
const LibraryColumns& libraryColumns(int library);
