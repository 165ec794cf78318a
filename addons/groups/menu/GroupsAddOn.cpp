// The Groups menu: its kind table, the opening by class id and its export.
#include "GroupsAddOn.h"

#include "IClientServices.h"

// Turns a menu choice into a request to the host. The entries in kKinds have no factory, so
// createWindow looks up the class id in kOpened and lets the host open that window. Both tables
// must keep the same order.
const TWindowKind<GroupsAddOn> GroupsAddOn::kKinds[3] = {
    { nullptr, "&Windows[/]Groups[/]Mute Group", nullptr, 2100, 100, kWindowSingleInstance, nullptr,
        nullptr },
    { nullptr, "&Windows[/]Groups[/]DCA Group", nullptr, 2100, 200, kWindowSingleInstance, nullptr,
        nullptr },
    { nullptr, "&Windows[/]Groups[/]Channel Link", nullptr, 2100, 300, kWindowSingleInstance,
        nullptr, nullptr },
};

const Z_GUID GroupsAddOn::kOpened[3] = {
    // {06D49FCF-8ADF-4313-BD37-FA2237CFA773} mute group
    { 0x06D49FCF, 0x8ADF, 0x4313, 0xBD, 0x37, 0xFA, 0x22, 0x37, 0xCF, 0xA7, 0x73 },
    // {B34A07CB-20C2-4691-A483-4F1A793172AD} DCA group
    { 0xB34A07CB, 0x20C2, 0x4691, 0xA4, 0x83, 0x4F, 0x1A, 0x79, 0x31, 0x72, 0xAD },
    // {4704273C-5D2D-41B6-981A-379606ECA298} channel link
    { 0x4704273C, 0x5D2D, 0x41B6, 0x98, 0x1A, 0x37, 0x96, 0x06, 0xEC, 0xA2, 0x98 },
};

QWidget* GroupsAddOn::createWindow(int kind, LONG* result)
{
    // Kinds count from 1: kind 2 reads kOpened[1], the DCA group.
    if (kind < 1 || kind > kindCount()) {
        NSAddOn::setResult(result, E_FAIL);
        return nullptr;
    }
    // Stays the result when there is no host.
    LONG opened = E_FAIL;
    QWidget* window = nullptr;
    if (IClientServices* host = services())
        opened = host->UI_openEditor(guidToQUuid(kOpened[kind - 1]), 1, &window, nullptr, true);
    NSAddOn::setResult(result, opened);
    // Null even after a successful opening, so callers must judge by result.
    return nullptr;
}

ZT4R_ADDON(GroupsAddOn, NS_groups)
