// The patch tab window: its pages, size and colours, and its tab as private data.
#include "PatchIEditorExtensions.h"

#include "IMemAPI.h"
#include "PatchPageIds.h"

#include <QVariant>

namespace {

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
static_assert(std::size(kPages) == PatchIEditorExtensions::kPageCount);

} // namespace

PatchIEditorExtensions::PatchIEditorExtensions(IGenericEditorPluginInterface* addOn,
    IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
    : CTabDialog(kPageCount, services, parent, "Patch Editor", flags)
    , m_addOn(addOn)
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

LONG PatchIEditorExtensions::savePrivateData(QVariant& data)
{
    return savePageState(&data);
}

LONG PatchIEditorExtensions::loadPrivateData(const QVariant& data)
{
    return restorePageState(&data);
}

LONG PatchIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_memApi)
        return 0;
    m_memApi = memApi;
    if (m_memApi)
        m_memApi->MAPI_connectWidgets(this, 0);
    return 0;
}

LONG PatchIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return m_addOn ? 0 : E_FAIL;
}
