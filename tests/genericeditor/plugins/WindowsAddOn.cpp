// A plug-in that offers editor windows for the client services tests and the host's test
// runtime: the window kinds come from a table the tests set (ITestWindowsProbe); a build with
// defaults starts with menu entries in two sub-menus of "&Windows", a default window and a
// "Rack" menu.
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "ITestWindowsProbe.h"
#include "TEditorWindowDescriptor.h"
#include "TTestAddOn.h"

#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <cstring>
#include <vector>

#ifndef ZT4R_TEST_WINDOWS_CLASS_ID
#error "ZT4R_TEST_WINDOWS_CLASS_ID names the plug-in's class id"
#endif

namespace {

// Windows point to their plug-in and the plug-in creates the windows, so one must be declared
// early. The window methods that call the plug-in are defined after both classes.
class WindowsAddOn;

// The owned copy of a TestWindowSpec.
struct Kind {
    QString menuPath, caption, shortcut;
    QByteArray controlTag;
    // Its text pointers still belong to whoever called setWindows. Later code may only test them
    // for null; the text itself is read from the copies above.
    TestWindowSpec spec;
};

// Every window of this plug-in: a title, a label and the editor extensions.
template <class Base> class TestWindow : public Base, public IEditorExtensions {
public:
    TestWindow(WindowsAddOn* addOn, const Kind& kind, int createKind);

    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override;
    LONG addOn(IGenericEditorPluginInterface** out) override;
    // Returns whatever loadPrivateData stored last, or an invalid QVariant before that.
    LONG savePrivateData(QVariant& data) override
    {
        data = m_privateData;
        return S_OK;
    }
    LONG loadPrivateData(const QVariant& data) override
    {
        m_privateData = data;
        return S_OK;
    }

private:
    // Held without a reference, so the plug-in has to outlive its windows.
    WindowsAddOn* m_addOn;
    // Copied from the kind, because setWindows may replace the table while the window is open.
    bool m_refusesToRun;
    QVariant m_privateData;
};

class WindowsAddOn : public TTestAddOn<WindowsAddOn, ITestWindowsProbe, IID_ITestWindowsProbe> {
public:
    static constexpr char kClassName[] = "WindowsAddOn";

    WindowsAddOn()
        : TTestAddOn(kClassName)
        , m_classId(QUuid::fromString(QLatin1String(ZT4R_TEST_WINDOWS_CLASS_ID)))
    {
#if ZT4R_TEST_WINDOWS_DEFAULTS
        TestWindowSpec defaults[4];
        defaults[0].menuPath = "&Windows[/]Selected Channel[/]Main View";
        defaults[0].menuGroup = 300;
        defaults[0].menuOrder = 300;
        defaults[0].caption = "Main View";
        defaults[0].shortcut = "Ctrl+1";
        defaults[1].menuPath = "&Windows[/]Selected Channel[/]Additional View";
        defaults[1].menuGroup = 300;
        defaults[1].menuOrder = 301;
        defaults[1].caption = "Additional View";
        defaults[2].menuPath = "&Windows[/]A";
        // Replaces the default flags rather than adding to them.
        defaults[2].flags = kWindowSingleInstance | kWindowOpenWithAll;
        defaults[2].caption = "Test Window A";
        defaults[3].menuPath = "Rack[/]Rack Window";
        defaults[3].caption = "Rack Window";
        // The kinds become numbers 1 to 4. The table is copied, so the local array may end with
        // the constructor.
        setWindows(defaults, 4);
#endif
    }

    // ---- the plug-in contract
    LONG setServices(IMemAPI*, IClientServices*) override
    {
        return 0;
    }
    LONG reserved() override
    {
        return 0;
    }
    LONG hostMenusChanged(int phase) override
    {
        record(QStringLiteral("hostMenusChanged %1").arg(phase));
        return 0;
    }
    int windowCount(LONG* result) override
    {
        if (result)
            *result = S_OK;
        return int(m_kinds.size());
    }
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override
    {
        // Noted before the range check, so a refused request appears among the events too.
        record(QStringLiteral("descriptor %1").arg(kind));
        return describe(kind, false, result);
    }
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        record(QStringLiteral("menu descriptor %1").arg(kind));
        return describe(kind, true, result);
    }
    LONG freeWindowDescriptor(TEditorWindowDescriptor* d) override
    {
        if (!d)
            return E_FAIL;
        // Undoes the allocations made in describe(). Texts the kind lacked may be null, which
        // delete accepts.
        delete d->caption;
        delete d->shortcut;
        delete d->menuPath;
        delete d;
        --m_descriptorsOut;
        return S_OK;
    }
    QWidget* createWindow(int createKind, LONG* result) override
    {
        record(QStringLiteral("create %1").arg(createKind));
        if (result)
            *result = S_OK;
        // A create kind names the kind it came from: its own number or a descriptor's.
        for (const Kind& kind : m_kinds) {
            // The number follows from the element's place in the vector, which is why the loop
            // must run by reference.
            const int number = int(&kind - m_kinds.data()) + 1;
            // The first match wins, and a kind's own number counts only while its create kind is
            // 0. With kind 1 at 0 and kind 2 at 7, a request for 1 gives the first and 7 the
            // second, but 2 gives null.
            if (kind.spec.createKind == createKind || kind.spec.menuCreateKind == createKind
                || (kind.spec.createKind == 0 && number == createKind)) {
                // Only a window built on QDialog has a modal loop for execModal to run.
                if (kind.spec.flags & kWindowModalDialog)
                    return new TestWindow<QDialog>(this, kind, createKind);
                return new TestWindow<QWidget>(this, kind, createKind);
            }
        }
        // The result still reads S_OK here, so a caller has to check the pointer.
        return nullptr;
    }
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override
    {
        if (result)
            *result = S_OK;
        // A cast across to the window's other base; it gives null for a null pointer or a widget
        // that is not one of these windows.
        return dynamic_cast<IEditorExtensions*>(window);
    }
    LONG setWindowKind(QWidget*, int kind) override
    {
        record(QStringLiteral("setWindowKind %1").arg(kind));
        return S_OK;
    }
    LONG_PTR hostNotification(const GUID*) override
    {
        record(QStringLiteral("notified"));
        return m_notificationAnswer;
    }

    // ---- the probe
    void setWindows(const TestWindowSpec* specs, int count) override
    {
        // The new table replaces the old one, so numbering starts at 1 again.
        m_kinds.clear();
        for (int i = 0; i < count; ++i) {
            Kind kind;
            kind.spec = specs[i];
            // A null text is allowed here and in the next lines and gives a null string.
            kind.menuPath = QString::fromUtf8(specs[i].menuPath);
            kind.caption = QString::fromUtf8(specs[i].caption);
            kind.shortcut = QString::fromUtf8(specs[i].shortcut);
            kind.controlTag = QByteArray(specs[i].controlTag);
            m_kinds.push_back(kind);
        }
    }
    QStringList takeEvents() override
    {
        QStringList events;
        // Swapping with an empty list hands over the events and clears the record in one step.
        events.swap(m_events);
        return events;
    }
    int descriptorsOut() const override
    {
        return m_descriptorsOut;
    }
    void setNotificationAnswer(LONG_PTR answer) override
    {
        m_notificationAnswer = answer;
    }

    void record(const QString& event)
    {
        m_events.append(event);
    }

private:
    TEditorWindowDescriptor* describe(int kind, bool menuVariant, LONG* result)
    {
        // Kinds count from 1: with two kinds, 0 and 3 are refused. Returning here leaves the count
        // of descriptors untouched.
        if (kind < 1 || kind > int(m_kinds.size())) {
            if (result)
                *result = E_FAIL;
            return nullptr;
        }
        const Kind& k = m_kinds[size_t(kind - 1)];
        auto* d = new TEditorWindowDescriptor;
        ++m_descriptorsOut;
        d->classId = m_classId;
        d->windowKindArg = k.spec.windowKindArg;
        // Decided by the spec's pointer, not by the text: an empty caption still allocates a
        // string, while a null one leaves the member as constructed.
        if (k.spec.caption)
            d->caption = new QString(k.caption);
        if (k.spec.shortcut)
            d->shortcut = new QKeySequence(k.shortcut);
        if (k.spec.menuPath)
            d->menuPath = new QString(k.menuPath);
        d->menuGroup = k.spec.menuGroup;
        d->menuOrder = k.spec.menuOrder;
        d->flags = k.spec.flags;
        d->instanceLimit = k.spec.instanceLimit;
        // Copies at most one byte less than the array holds and leaves the last byte as the
        // descriptor was constructed.
        std::strncpy(d->controlTag, k.controlTag.constData(), sizeof d->controlTag - 1);
        // With create kind 5 and menu create kind 9, the menu variant carries 9 and the ordinary
        // one 5. A menu create kind of 0 gives 5 for both.
        d->createKind
            = menuVariant && k.spec.menuCreateKind ? k.spec.menuCreateKind : k.spec.createKind;
        d->menuId = k.spec.menuId;
        d->itemId = k.spec.itemId;
        if (result)
            *result = S_OK;
        return d;
    }

    QUuid m_classId;
    std::vector<Kind> m_kinds;
    QStringList m_events;
    int m_descriptorsOut = 0;
    LONG_PTR m_notificationAnswer = 0;
};

template <class Base>
TestWindow<Base>::TestWindow(WindowsAddOn* addOn, const Kind& kind, int createKind)
    : m_addOn(addOn)
    , m_refusesToRun(kind.spec.modalRefusesToRun)
{
    // The base depends on the template parameter, so its members are found only when qualified.
    Base::setWindowTitle(kind.caption);
    // Carries the create kind, so windows from the menu variant and the ordinary one can be told
    // apart by name.
    Base::setObjectName(QStringLiteral("window %1").arg(createKind));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("%1 (kind %2)").arg(kind.caption).arg(createKind)));
    if (kind.spec.fixedSize)
        Base::setFixedSize(kFixedTestWindowSize);
    else
        Base::resize(kTestWindowSize);
    Base::setAttribute(Qt::WA_DeleteOnClose, kind.spec.deleteOnClose);
}

// The model is not kept; the call only leaves an event.
template <class Base> LONG TestWindow<Base>::setMemAPI(IMemAPI*)
{
    m_addOn->record(QStringLiteral("setMemAPI"));
    return S_OK;
}

template <class Base> LONG TestWindow<Base>::execModal()
{
    m_addOn->record(QStringLiteral("execModal"));
    // A plain QWidget has neither accept nor exec, so this branch must be discarded at compile
    // time for that base.
    if constexpr (std::is_base_of_v<QDialog, Base>) {
        // The refusal also answers S_OK, so the return value does not show whether the dialog ran.
        if (m_refusesToRun)
            return S_OK;
        // Ends on its own once it runs.
        QTimer::singleShot(0, this, &QDialog::accept);
        // Blocks in the dialog's own event loop, where the timer fires and accepts it. The timer
        // must therefore be started first; after this call it would come too late to end the loop.
        Base::exec();
    }
    return S_OK;
}

template <class Base> LONG TestWindow<Base>::addOn(IGenericEditorPluginInterface** out)
{
    // The pointer goes out without an added reference, so the caller only borrows the plug-in.
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return S_OK;
}

} // namespace

extern "C" IGenericEditorPluginInterface* zt4r_factory()
{
    // Each call makes a new plug-in object with its own window table and event list.
    return TComObjectBlock::create<WindowsAddOn>();
}
