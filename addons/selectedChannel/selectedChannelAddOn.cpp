#include "selectedChannelAddOn.h"

#include "CEmbeddedImageCollection.h"
#include "COnOffButton.h"
#include "TEditorWindowDescriptor.h"
#include "libHelper.h"
#include "libHelper_setProp.h"
#include "selectedChannelIEditorExtensions.h"

#include <QKeySequence>
#include <QString>

#include <cstring>

// {95304B36-33F5-4803-B8D7-8DFFC9E2C22B}
const Z_GUID selectedChannelWindowGuid(
    0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);

namespace NS_selectedChannel {
extern const TEmbeddedImage embeddedImageTable[];
}

// The plug-in's pictures, served to the image registry while the file is loaded.
class MimeSourceFactory_zt4r_selectedChannel_addon
    : public NSEmbeddedImages::CEmbeddedImageCollection {
public:
    MimeSourceFactory_zt4r_selectedChannel_addon()
        : CEmbeddedImageCollection(NS_selectedChannel::embeddedImageTable)
    {
    }
};

namespace {

NSEmbeddedImages::TImageCollectionRegistration<MimeSourceFactory_zt4r_selectedChannel_addon>
    s_imageCollection;

const char kControlTag[] = "SEL_CH__";

} // namespace

selectedChannelAddOn::selectedChannelAddOn(IUnknown* outer)
    : TComInterfaceObject(outer)
{
}

selectedChannelAddOn::~selectedChannelAddOn() = default;

LONG selectedChannelAddOn::setServices(IMemAPI*, IClientServices* clientServices)
{
    services = clientServices;
    return 0;
}

int selectedChannelAddOn::windowCount(LONG* result)
{
    if (result)
        *result = 0;
    return 2;
}

TEditorWindowDescriptor* selectedChannelAddOn::windowDescriptor(int kind, LONG* result)
{
    if (kind < kMainView || kind > kAdditionalView) {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    auto* descriptor = new TEditorWindowDescriptor;
    descriptor->classId = guidToQUuid(selectedChannelWindowGuid);
    descriptor->caption = new QString(QStringLiteral("Selected Channel"));
    descriptor->menuGroup = 300;
    descriptor->menuOrder = 300;
    if (kind == kMainView) {
        descriptor->shortcut = new QKeySequence(QStringLiteral("Ctrl+3"));
        descriptor->menuPath
            = new QString(QStringLiteral("&Windows[/]Selected Channel[/]Main View"));
        if (std::strlen(kControlTag) == 8)
            std::memcpy(descriptor->controlTag, kControlTag, 9);
    } else {
        descriptor->menuPath
            = new QString(QStringLiteral("&Windows[/]Selected Channel[/]Additional View"));
        ++descriptor->menuOrder;
        descriptor->flags &= ~kWindowSingleInstance;
        descriptor->flags |= kWindowSeparatorBefore;
    }
    if (result)
        *result = 0;
    return descriptor;
}

LONG selectedChannelAddOn::freeWindowDescriptor(TEditorWindowDescriptor* descriptor)
{
    if (!descriptor)
        return E_FAIL;
    QString* caption = descriptor->caption;
    descriptor->caption = nullptr;
    delete caption;
    QKeySequence* shortcut = descriptor->shortcut;
    descriptor->shortcut = nullptr;
    delete shortcut;
    QString* menuPath = descriptor->menuPath;
    descriptor->menuPath = nullptr;
    delete menuPath;
    delete descriptor;
    return 0;
}

QWidget* selectedChannelAddOn::createWindow(int kind, LONG* result)
{
    if (result)
        *result = 0;
    if (kind < kMainView || kind > kAdditionalView)
        return nullptr;
    auto* window = new selectedChannelIEditorExtensions(kind == kAdditionalView, this);
    window->setAttribute(Qt::WA_DeleteOnClose);

    const QString dynamicsList = QStringLiteral("page_Dynamics/Library list window");
    const QString dynamicsId = QStringLiteral("dynamicsId");
    createLibHelper_setProp(
        window, services, window->gateLibraryButton, 1, dynamicsList, dynamicsId, QVariant(0));
    createLibHelper_setProp(
        window, services, window->compLibraryButton, 1, dynamicsList, dynamicsId, QVariant(1));
    window->setEqLibraryHelper(
        NSLibraryCommon::createLibHelper(window, services, window->eqLibraryButton, 2));
    return window;
}

IEditorExtensions* selectedChannelAddOn::editorExtensions(QWidget* window, LONG* result)
{
    if (result)
        *result = 0;
    return dynamic_cast<IEditorExtensions*>(window);
}
