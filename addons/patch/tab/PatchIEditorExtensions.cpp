// The patch tab window: its pages, size and colours.
#include "PatchIEditorExtensions.h"

#include "IMemAPI.h"
#include "PatchPageIds.h"

namespace {

// Builds the tab window from a table that pairs the class id of a page with its tab title. The
// constructor adds the pages in table order, so a page's index is its value in the Page enum, and
// then sets size and colours. Binding goes through setMemAPI, which lets the base class take the
// interface before this window's own widgets are connected.
struct PageRow {
    const Z_GUID* classId;
    const char* title;
};
const PageRow kPages[] = {
    { &kInputPatchPageId, "INPUT PATCH" },
    { &kOutputPatchPageId, "OUTPUT PATCH" },
    { &kInputInsertPatchPageId, "INPUT INSERT PATCH" },
    { &kOutputInsertPatchPageId, "OUTPUT INSERT PATCH" },
    { &kDirectOutPatchPageId, "DIRECT OUT PATCH" },
    { &kPatchListPageId, "PATCH LIST" },
};
// A page added to the enum but not to the table, or the reverse, stops the build here.
static_assert(std::size(kPages) == PatchIEditorExtensions::kPageCount);

} // namespace

PatchIEditorExtensions::PatchIEditorExtensions(IGenericEditorPluginInterface* addOn,
    IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
    : CTabWindow(addOn, kPageCount, services, parent, "Patch Editor", flags)
{
    for (const PageRow& page : kPages)
        addPage(guidToQUuid(*page.classId), QLatin1String(page.title));
    // A menu item creates the window and then names its tab: only that tab's page is opened.
    setFoldPendingShows(true);
    setGeometry(0, 0, 860, 594);
    setMinimumSize(860, 594);
    setDisablFontColor(QColor(102, 102, 102));
    setDisablTabColor(QColor(0, 0, 0));
    setPageColour(QColor(51, 51, 51), false);
    setBGColour(QColor(102, 102, 102));
}

LONG PatchIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // Binding the same interface again would connect the widgets a second time.
    if (memApi == this->memApi())
        return 0;
    CTabWindow::setMemAPI(memApi);
    // A null interface still reaches the base class, but there is nothing to connect to.
    if (memApi)
        memApi->MAPI_connectWidgets(this, 0);
    return 0;
}
