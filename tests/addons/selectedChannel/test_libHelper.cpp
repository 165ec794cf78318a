// The library buttons: one click opens the library window once, at the kind current after
// aboutToShowPage; the dynamics buttons also tell the library list which processor they
// belong to; the button is released every time.
#include "COnOffButton.h"
#include "IClientServices.h"
#include "libHelper.h"
#include "libHelper_setProp.h"
#include "selectedChannelAddOn.h"
#include "selectedChannelIEditorExtensions.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The host's side: opens a stand-in library window (or refuses) and records each request.
class LibraryHost : public IClientServices {
public:
    struct Request {
        QUuid id;
        // The dynamics buttons ask for kind 1, the EQ button without a channel for kind 2.
        int kind;
        bool show;
    };
    // Builds the tree the helpers search: window, page_Dynamics, an unnamed holder, then the list.
    // Because of the holder, a path naming only the page and the list is found only by a search
    // that goes deeper than direct children. The property starts at -1, which no helper here sets,
    // so an untouched list differs from one set to 0.
    LibraryHost()
    {
        window = std::make_unique<QWidget>();
        auto* page = new QObject(window.get());
        page->setObjectName("page_Dynamics");
        auto* holder = new QObject(page);
        list = new QObject(holder);
        list->setObjectName("Library list window");
        list->setProperty("dynamicsId", -1);
    }
    // The request is recorded before the refusal is decided, so a refused opening still counts in
    // requests. On refusal the out argument stays unwritten; otherwise it gets a pointer to a
    // window this host goes on owning.
    LONG UI_openEditor(
        const QUuid& id, int kind, QWidget** out, const QRect* geometry, bool show) override
    {
        EXPECT_EQ(geometry, nullptr);
        requests.push_back({ id, kind, show });
        if (refuse)
            return E_FAIL;
        if (out)
            *out = window.get();
        return S_OK;
    }
    // The remaining services only satisfy the interface: they answer E_NOTIMPL, null or 0 and
    // write no output argument.
    LONG UI_workspace(QWidget**) override { return E_NOTIMPL; }
    LONG UI_addOnPath(IGenericEditorPluginInterface*, QString*) override { return E_NOTIMPL; }
    LONG UI_addOn(const QUuid&, IGenericEditorPluginInterface**) override { return E_NOTIMPL; }
    LONG UI_findEditor(const QUuid&, int, QWidget**) override { return E_NOTIMPL; }
    LONG UI_reparentEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_NOTIMPL; }
    LONG UI_closeEditor(QWidget*) override { return E_NOTIMPL; }
    LONG UI_restoreEditors(bool) override { return E_NOTIMPL; }
    LONG UI_menu(const QString&, QMenu**) override { return E_NOTIMPL; }
    LONG UI_menuById(int, QMenu**) override { return E_NOTIMPL; }
    LONG UI_activeEditor(QWidget**) override { return E_NOTIMPL; }
    LONG UI_refreshMIDIPorts() override { return E_NOTIMPL; }
    LONG UI_closeMainWindow() override { return E_NOTIMPL; }
    LONG UI_showHelp(const QString&) override { return E_NOTIMPL; }
    LONG UI_saveLayout(QDataStream&) override { return E_NOTIMPL; }
    LONG UI_restoreLayout(QDataStream&) override { return E_NOTIMPL; }
    void* UI_owner() override { return nullptr; }
    LONG_PTR UI_notifyAddOns(const GUID*) override { return 0; }

    std::vector<Request> requests;
    bool refuse = false;
    std::unique_ptr<QWidget> window;
    // Owned by window through its chain of Qt parents, so it is valid only as long as window
    // lives.
    QObject* list;
};

const QUuid kLibraryWindow("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}");

class LibraryButtons : public ::testing::Test {
protected:
    LibraryButtons()
    {
        addOn = TComObjectBlock::create<selectedChannelAddOn>(nullptr);
        addOn->setServices(nullptr, &host);
        window.reset(
            static_cast<selectedChannelIEditorExtensions*>(addOn->createWindow(1, nullptr)));
        window->show();
        // EXPECT and not ASSERT, since a fatal assertion cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~LibraryButtons() override
    {
        // The window has to go while the add-on that created it is still referenced; left to the
        // member's own destructor, it would be deleted only after Release.
        window.reset();
        addOn->Release();
    }
    void click(COnOffButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        // Checked on every click, so the release is also covered when the host refuses.
        EXPECT_FALSE(button->isDown());
    }

    // Declared first and so destroyed last: the add-on keeps a pointer to it.
    LibraryHost host;
    selectedChannelAddOn* addOn;
    std::unique_ptr<selectedChannelIEditorExtensions> window;
};

TEST_F(LibraryButtons, DynamicsButtonsOpenTheDynamicsLibraryForTheirProcessor)
{
    // Both buttons ask for the same kind, so only the id left on the list tells gate (0) from
    // compressor (1).
    const struct {
        COnOffButton* button;
        int id;
    } cases[] = { { window->gateLibraryButton, 0 }, { window->compLibraryButton, 1 } };
    for (const auto& c : cases) {
        host.requests.clear();
        click(c.button);
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(host.requests[0].id, kLibraryWindow);
        EXPECT_EQ(host.requests[0].kind, 1);
        EXPECT_TRUE(host.requests[0].show);
        EXPECT_EQ(host.list->property("dynamicsId"), QVariant(c.id));
    }
    // A second click asks the host again.
    click(window->gateLibraryButton);
    // The list of requests was last cleared before the compressor click, so that one and this one
    // make 2.
    EXPECT_EQ(host.requests.size(), 2u);
}

// Without a channel the window keeps the EQ helper at the input EQ library.
TEST_F(LibraryButtons, EqButtonOpensTheInputEqLibraryWithoutAChannel)
{
    QSignalSpy announced(window->eqLibraryHelper(), &NSLibraryCommon::libHelper::aboutToShowPage);
    click(window->eqLibraryButton);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].kind, 2);
    EXPECT_EQ(announced.size(), 1);
}

TEST_F(LibraryButtons, RefusedOpeningSetsNothing)
{
    host.refuse = true;
    click(window->compLibraryButton);
    EXPECT_EQ(host.requests.size(), 1u);
    // An accepted click on this button would have left 1 here.
    EXPECT_EQ(host.list->property("dynamicsId"), QVariant(-1));
}

TEST(LibraryHelper, ListenerSetsTheKindOfTheSameClick)
{
    LibraryHost host;
    COnOffButton button;
    button.setToggleButton(false);
    NSLibraryCommon::libHelper* helper
        = NSLibraryCommon::createLibHelper(&button, &host, &button, 2);
    // The listener runs inside doLibrary, before the host is asked. The helper is created with
    // kind 2 and the request carries 3, so the kind must be read after the signal, not before it.
    QObject::connect(helper, &NSLibraryCommon::libHelper::aboutToShowPage, [&](QObject* sender) {
        EXPECT_EQ(sender, helper);
        helper->setLibraryKind(3);
    });
    // doLibrary is called directly here, without a click, so the button is pressed by hand to show
    // that the helper itself releases it.
    button.setDown(true);
    EXPECT_EQ(helper->doLibrary(), host.window.get());
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].kind, 3);
    EXPECT_FALSE(button.isDown());
}

// With null services doLibrary returns null before it emits aboutToShowPage, yet still releases
// the button.
TEST(LibraryHelper, WithoutServicesOpensAndAnnouncesNothing)
{
    COnOffButton button;
    auto* helper = createLibHelper_setProp(&button, nullptr, &button, 1, "a/b", "dynamicsId", 0);
    QSignalSpy announced(helper, &NSLibraryCommon::libHelper::aboutToShowPage);
    button.setDown(true);
    EXPECT_EQ(helper->doLibrary(), nullptr);
    EXPECT_EQ(announced.size(), 0);
    EXPECT_FALSE(button.isDown());
}

struct PathCase {
    const char* path;
    const char* property;
    // The list's dynamicsId afterwards: 7 if the helper reached and set it, -1 if it was left
    // alone.
    QVariant expected;
};

class LibraryChildPath : public ::testing::TestWithParam<PathCase> { };

TEST_P(LibraryChildPath, WalksTheNamesItHolds)
{
    const PathCase& c = GetParam();
    LibraryHost host;
    COnOffButton button;
    auto* helper = createLibHelper_setProp(&button, &host, &button, 1, c.path, c.property, 7);
    // The window is returned in each case, so a path that leads nowhere does not make the opening
    // fail.
    EXPECT_EQ(helper->doLibrary(), host.window.get());
    EXPECT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.list->property("dynamicsId"), c.expected);
}

// Extra slashes at the start, middle or end make no difference, and the list's name alone finds it
// three levels below the window. A last name that matches nothing leaves -1, and the value is not
// set on the page found before it.
INSTANTIATE_TEST_SUITE_P(Paths, LibraryChildPath,
    ::testing::Values(PathCase { "page_Dynamics/Library list window", "dynamicsId", QVariant(7) },
        PathCase { "//page_Dynamics//Library list window/", "dynamicsId", QVariant(7) },
        PathCase { "Library list window", "dynamicsId", QVariant(7) },
        PathCase { "page_Dynamics/nothing", "dynamicsId", QVariant(-1) },
        PathCase { "page_Dynamics/Library list window", "", QVariant(-1) }));

} // namespace
