// The window descriptor a plug-in hands out for one window kind, and its flag bits.
#pragma once

#include <QUuid>

class IGenericEditorPluginInterface;
class QKeySequence;
class QString;

// Window flags of TEditorWindowDescriptor::flags.
enum TEditorWindowFlag : unsigned short {
    kWindowSingleInstance = 0x0001, // an open window of the same key is shown instead
    kWindowSeparatorBefore = 0x0002, // a separator before the menu item in a non-empty menu
    kWindowModalDialog = 0x0008, // run modally, then deleted; never placed or saved
    kWindowNoModelLock = 0x0010, // no model lock and no busy hint around the creation
    kWindowHandToCaller = 0x0020, // with kWindowModalDialog: given to the caller instead
    kWindowOpenWithAll = 0x0040, // opened when all windows of a plug-in are asked for
    kWindowToolWindow = 0x0080, // tool window that stays on top
    kWindowHideOnClose = 0x0100, // closing hides the window
    kWindowExclusive = 0x0200, // opening closes the plug-in's windows of its other kinds
};

// Kind numbers pass their low 14 bits on; a caller may add 0x4000 to a kind.
inline constexpr int kWindowKindMask = 0x3FFF;

// Allocated by a plug-in and given back to it with freeWindowDescriptor; the texts and the key
// sequence are separate heap objects owned by the descriptor.
struct TEditorWindowDescriptor {
    QUuid classId; // identifies the plug-in: all its descriptors carry the same id
    IGenericEditorPluginInterface* provider = nullptr; // null: the plug-in that returned it
    int windowKindArg = 0; // passed to setWindowKind; 0: the kind number
    QString* caption = nullptr; // title of the "no more windows" warning; null: "ZT4R"
    QKeySequence* shortcut = nullptr; // null: no shortcut
    QString* menuPath = nullptr; // levels separated by "[/]"; null: no menu item
    unsigned short menuGroup = 2100; // first menu sort key
    unsigned short menuOrder = 2100; // second menu sort key
    unsigned short flags = kWindowSingleInstance;
    // How many windows of the kind can be open at once; a single-instance kind has one.
    unsigned short instanceLimit = 1;
    char controlTag[9] = {}; // window-control tag of exactly 8 characters, or empty
    int controlIndex = 0;
    int controlKind = 0;
    int createKind = 0; // passed to createWindow and used in the window key; 0: the kind number
    int menuId = -1; // menu record that takes the item's sub-menus
    int itemId = -1; // menu item id; -1 lets the menu choose
};
