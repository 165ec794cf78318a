// TAddOn: the plug-in object of a plug-in file, over a static table of its window kinds; and
// the one macro a plug-in file needs for its export and its pictures.
#pragma once

#include "CEmbeddedImageCollection.h"
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "TComObject.h"
#include "TEditorWindowDescriptor.h"
#include "Z_GUID.h"

#include <QWidget>

#include <iterator>

class IClientServices;

// One window kind of a plug-in: one row of its kind table. Kinds are numbered from 1 in the
// order of the table.
template <class AddOn> struct TWindowKind {
    const char* caption; // the title of the "no more windows" warning
    const char* menuPath; // levels separated by "[/]"; null: no menu item
    const char* shortcut; // a key sequence in portable text; null: none
    unsigned short menuGroup;
    unsigned short menuOrder;
    unsigned short flags; // TEditorWindowFlag bits
    const char* controlTag; // window-control tag of exactly 8 characters; null: none
    // A new window of the kind, or null when it cannot be made.
    QWidget* (*create)(AddOn& addOn, int kind);
    // How many windows of a kind that is not single instance can be open at once.
    unsigned short instanceLimit = 1;
};

namespace NSAddOn {
// A new descriptor for one row of a kind table; the texts and key are its own heap objects.
TEditorWindowDescriptor* newDescriptor(const QUuid& classId, const char* caption,
    const char* menuPath, const char* shortcut, unsigned short menuGroup, unsigned short menuOrder,
    unsigned short flags, const char* controlTag);
// Deletes a descriptor newDescriptor made; E_FAIL for null.
LONG deleteDescriptor(TEditorWindowDescriptor* descriptor);
inline void setResult(LONG* result, LONG value)
{
    if (result)
        *result = value;
}
// The window's extensions when owner made the window (its addOn answers owner), else null;
// result 0 either way. Plug-ins whose window classes share a name tell their own apart.
inline IEditorExtensions* ownExtensions(
    IGenericEditorPluginInterface* owner, QWidget* window, LONG* result)
{
    setResult(result, 0);
    auto* extensions = dynamic_cast<IEditorExtensions*>(window);
    IGenericEditorPluginInterface* maker = nullptr;
    if (!extensions || extensions->addOn(&maker) != 0 || maker != owner)
        return nullptr;
    return extensions;
}
} // namespace NSAddOn

// The plug-in object. Self names itself in Self::kClassName, its class id in Self::kClassId (a
// Z_GUID) and its kinds in Self::kKinds (an array of TWindowKind<Self>); it overrides only
// what differs.
template <class Self>
class TAddOn : public TComInterfaceObject<Self, IGenericEditorPluginInterface,
                   IID_IGenericEditorPluginInterface> {
public:
    static constexpr int kindCount() { return int(std::size(Self::kKinds)); }

    LONG setServices(IMemAPI* memApi, IClientServices* services) override
    {
        m_memApi = memApi;
        m_services = services;
        return 0;
    }
    LONG reserved() override { return 0; }
    LONG hostMenusChanged(int) override { return 0; }
    int windowCount(LONG* result) override
    {
        NSAddOn::setResult(result, 0);
        return kindCount();
    }
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override
    {
        const TWindowKind<Self>* row = kindRow(kind);
        NSAddOn::setResult(result, row ? 0 : E_FAIL);
        if (!row)
            return nullptr;
        TEditorWindowDescriptor* descriptor
            = NSAddOn::newDescriptor(guidToQUuid(Self::kClassId), row->caption, row->menuPath,
                row->shortcut, row->menuGroup, row->menuOrder, row->flags, row->controlTag);
        if (descriptor && !(row->flags & kWindowSingleInstance))
            descriptor->instanceLimit = row->instanceLimit;
        return descriptor;
    }
    LONG freeWindowDescriptor(TEditorWindowDescriptor* descriptor) override
    {
        return NSAddOn::deleteDescriptor(descriptor);
    }
    // A kind whose create function gives no window answers E_FAIL; a kind outside the table
    // gives no window and Self::kUnknownKindResult (E_FAIL unless the plug-in says otherwise).
    QWidget* createWindow(int kind, LONG* result) override
    {
        const TWindowKind<Self>* row = kindRow(kind);
        QWidget* window
            = row && row->create ? row->create(static_cast<Self&>(*this), kind) : nullptr;
        NSAddOn::setResult(result, window ? 0 : row ? E_FAIL : Self::kUnknownKindResult);
        return window;
    }
    // The window's extensions; null (result 0) for a widget that has none.
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        NSAddOn::setResult(result, 0);
        return dynamic_cast<IEditorExtensions*>(window);
    }
    LONG setWindowKind(QWidget*, int) override { return E_NOTIMPL; }
    LONG_PTR hostNotification(const GUID*) override { return 0; }

    IMemAPI* memApi() const { return m_memApi; }

    // The result of createWindow for a kind outside the table; a plug-in may hide this.
    static constexpr LONG kUnknownKindResult = E_FAIL;
    IClientServices* services() const { return m_services; }

protected:
    explicit TAddOn(IUnknown* outer)
        : TComInterfaceObject<Self, IGenericEditorPluginInterface,
            IID_IGenericEditorPluginInterface>(outer)
    {
    }

private:
    static const TWindowKind<Self>* kindRow(int kind)
    {
        return kind >= 1 && kind <= kindCount() ? &Self::kKinds[kind - 1] : nullptr;
    }

    IMemAPI* m_memApi = nullptr;
    IClientServices* m_services = nullptr;
};

// The plug-in file's export, which makes the plug-in object AddOn, and the registration of the
// pictures zt4r_addon painted from the plug-in's images.tsv into ImageNamespace, made while
// the file is loaded. Once in one source of the plug-in.
#define ZT4R_ADDON(AddOn, ImageNamespace)                                                          \
    namespace ImageNamespace {                                                                     \
    extern const TEmbeddedImage embeddedImageTable[];                                              \
    }                                                                                              \
    namespace {                                                                                    \
    class CAddOnImages : public NSEmbeddedImages::CEmbeddedImageCollection {                       \
    public:                                                                                        \
        CAddOnImages()                                                                             \
            : CEmbeddedImageCollection(ImageNamespace::embeddedImageTable)                         \
        {                                                                                          \
        }                                                                                          \
    };                                                                                             \
    NSEmbeddedImages::TImageCollectionRegistration<CAddOnImages> s_addOnImages;                    \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface*               \
    zt4r_factory()                                                                                 \
    {                                                                                              \
        return TComObjectBlock::create<AddOn>(nullptr);                                            \
    }
