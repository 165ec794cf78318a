// A stand-in of the library window's plug-in for the Selected Channel tests: it offers the
// library window's class id with three kinds, all one window, which records every kind the
// host tells it and holds the object the dynamics library buttons set a property on.
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "TComObject.h"
#include "TEditorWindowDescriptor.h"

#include <QVariant>
#include <QWidget>

namespace {

// {2180E9EA-0D61-4604-BE33-6FCC71E6F521}
const QUuid kLibraryWindow(
    0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21);

class LibraryWindow : public QWidget, public IEditorExtensions {
public:
    LibraryWindow()
    {
        setObjectName("LibraryWindow");
        resize(200, 120);
        // The page and the list are plain objects without any looks, there to be found by name. As
        // children they are deleted with the window.
        auto* page = new QObject(this);
        page->setObjectName("page_Dynamics");
        auto* list = new QObject(page);
        list->setObjectName("Library list window");
        list->setProperty("dynamicsId", -1);
        // Starts as an empty list, so a test can read it before any kind has been told.
        setProperty("kindsTold", QVariantList());
    }
    LONG savePrivateData(QVariant&) override { return 0; }
    LONG loadPrivateData(const QVariant&) override { return 0; }
    LONG setMemAPI(IMemAPI*) override { return 0; }
    LONG addOn(IGenericEditorPluginInterface**) override { return E_FAIL; }
};

class LibraryWindowAddOn : public TComObject<IGenericEditorPluginInterface> {
public:
    static constexpr char kClassName[] = "LibraryWindowAddOn";
    LibraryWindowAddOn()
        : TComObject(kClassName, nullptr, &LibraryWindowAddOn::NonDelegatingQueryInterface)
    {
    }
    // Handed to the base constructor as a function pointer, so it is static and gets the object as
    // its base type. The downcast holds because only this class passes it on.
    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out)
    {
        return answerOwnInterface<IGenericEditorPluginInterface>(
            static_cast<LibraryWindowAddOn*>(object), iid, IID_IGenericEditorPluginInterface, out);
    }
    LONG setServices(IMemAPI*, IClientServices*) override { return 0; }
    LONG reserved() override { return 0; }
    int windowCount(LONG* result) override
    {
        if (result)
            *result = 0;
        return 3;
    }
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override
    {
        // Kinds 1 to 3 succeed; 0 or 4, for instance, gives E_FAIL and a null descriptor. The
        // result pointer may be null.
        if (result)
            *result = kind >= 1 && kind <= 3 ? 0 : E_FAIL;
        if (kind < 1 || kind > 3)
            return nullptr;
        // Ownership passes to the caller, who gives the descriptor back through
        // freeWindowDescriptor.
        auto* d = new TEditorWindowDescriptor;
        d->classId = kLibraryWindow;
        d->createKind = 1; // one window whatever the library
        return d;
    }
    LONG freeWindowDescriptor(TEditorWindowDescriptor* d) override
    {
        if (!d)
            return E_FAIL;
        delete d;
        return 0;
    }
    // The kind is ignored, as one window serves all three; setWindowKind tells it apart
    // afterwards.
    QWidget* createWindow(int, LONG* result) override
    {
        if (result)
            *result = 0;
        auto* window = new LibraryWindow;
        // The window deletes itself on closing, so whoever holds it must not rely on the pointer
        // after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    }
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        if (result)
            *result = 0;
        // A cast across from the widget to its second base: any other widget gives null, while the
        // result still reads 0.
        return dynamic_cast<IEditorExtensions*>(window);
    }
    LONG setWindowKind(QWidget* window, int kind) override
    {
        // A property hands out a copy, so the list is read, extended and stored again. Kinds 2 and
        // then 3 leave [2, 3], and a repeated kind is recorded again. The window must not be null.
        QVariantList told = window->property("kindsTold").toList();
        told << kind;
        window->setProperty("kindsTold", told);
        return 0;
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so that it can be looked up by that name.
extern "C" IGenericEditorPluginInterface* zt4r_factory()
{
    return TComObjectBlock::create<LibraryWindowAddOn>();
}
