// CompIMPServices: total recall, number texts, status icons and the recall feature set.
#include "CompIMPServices.h"

#include "CompIMPInitialise.h"
#include "ComponentModule.h"

#include "COMSupport.h"
#include "IMemAPI.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

IMemAPI* memAPIOf(IUnknown* outer)
{
    CompIMPInitialise* component = CompIMPInitialise::fromOuter(outer);
    return component ? component->lockedMemAPI() : nullptr;
}

// A task-allocated copy of text for the host; false when the allocation fails.
bool handOver(OLECHAR** out, const QString& text)
{
    *out = CreateOLEString(text);
    return *out != nullptr;
}

} // namespace

HRESULT CompIMPServices::TotalRecall(
    bool direction, IMPClientProgressHandler* handler, uint32_t flags)
{
    IMemAPI* memAPI = memAPIOf(outerObject());
    if (!memAPI)
        return E_UNEXPECTED;
    return memAPI->MAPI_totalRecall(nullptr, direction, flags, handler, nullptr);
}

HRESULT CompIMPServices::NumberText(LONG number, OLECHAR** out)
{
    if (!out || !CompIMPInitialise::fromOuter(outerObject()))
        return E_UNEXPECTED;
    return handOver(out, QString::number(number)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CompIMPServices::CancelTotalRecall()
{
    IMemAPI* memAPI = memAPIOf(outerObject());
    if (!memAPI)
        return E_UNEXPECTED;
    memAPI->MAPI_cancelRecall();
    return E_ABORT; // also when no recall ran
}

HRESULT CompIMPServices::StatusIcons(OLECHAR** off, OLECHAR** on)
{
    // The icons lie beside the component's file; they are named, not read.
    const QUrl folder = QUrl::fromLocalFile(
        QFileInfo(ComponentModule::filePath()).absolutePath() + QLatin1Char('/'));
    bool allocated = true;
    if (on)
        allocated
            &= handOver(on, folder.resolved(QUrl(QStringLiteral("icon_host_on.png"))).toString());
    if (off)
        allocated
            &= handOver(off, folder.resolved(QUrl(QStringLiteral("icon_host_off.png"))).toString());
    return allocated ? S_OK : E_OUTOFMEMORY;
}

HRESULT CompIMPServices::RecallFeatureSet(ULONG* a, OLECHAR** text, ULONG* b, bool* flag, ULONG* c)
{
    IMemAPI* memAPI = memAPIOf(outerObject());
    if (memAPI) {
        const HRESULT result = memAPI->MAPI_recallFeatureSet(a, text, b, flag, c);
        if (result >= 0)
            return result;
    }
    // The defaults: "All" and "Current", offered while the user works offline.
    if (text && !handOver(text, QStringLiteral("All;Current")))
        return E_OUTOFMEMORY;
    if (b)
        *b = 0;
    if (a)
        *a = 1;
    if (flag)
        *flag = memAPI && !(memAPI->MAPI_online() & 1);
    if (c)
        *c = 0;
    return S_OK;
}
