// The library tab window over the real console model: its pages, its saved tab, the warning
// about unsaved library files and its form.
#include "CLibrary.h"
#include "CLibraryAddOn.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "ScriptedDialogs.h"

#include <QGridLayout>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// The window with the host's opening of template windows stood in for: it notes the kinds
// asked for and gives a window, or fails while refusing is set.
class PagedLibrary : public CLibrary {
public:
    explicit PagedLibrary(int initialPage)
        : CLibrary(nullptr, initialPage)
    {
    }
    QList<int> kindsAsked;
    bool refusing = false;

protected:
    LONG openEditor(const QUuid& id, int kind, QWidget** out) override
    {
        EXPECT_EQ(id, kTemplateClassId);
        // The kind is noted before the refusal, so failed attempts show up in the list as well.
        kindsAsked << kind;
        if (refusing)
            return E_FAIL;
        *out = new QWidget;
        (*out)->setObjectName("Library list window");
        return 0;
    }
};

class LibraryTabWindow : public LinkedConsole {
protected:
    IMemAPIxtnd* xtnd() const { return dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr)); }
    ScriptedDialogs m_dialogs;
};

TEST_F(LibraryTabWindow, PagesEmbedTheirTemplateWindowOnce)
{
    PagedLibrary w(4);
    w.setMemAPI(api());
    EXPECT_EQ(w.currentTab(), 4);
    // Binding the model is enough to embed the initial page: tab 4 shows library 8, which is asked
    // for as kind 9.
    EXPECT_EQ(w.kindsAsked, QList<int>({ 9 }));
    QWidget* geq = w.findChild<QWidget*>("page_Geq");
    QWidget* embedded = geq->findChild<QWidget*>("Library list window", Qt::FindDirectChildrenOnly);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(w.pageWindow(4), embedded);

    // Tab 4 is already filled, so tabs 0 to 3 add kinds 8, 6, 7 and 10, and the second visits to 4
    // and 0 add nothing. Tab order is therefore not library order.
    for (int tab : { 0, 1, 2, 3, 4, 0 })
        w.libTab->changeTab(tab);
    EXPECT_EQ(w.kindsAsked, QList<int>({ 9, 8, 6, 7, 10 })) << "library + 1, once per page";
    EXPECT_EQ(w.libStack->visibleWidget(), w.findChild<QWidget*>("page_Dynamics"));

    // The saved state is the tab index alone. It is loaded into a window that started on tab 0, so
    // the 2 read back can only come from the saved value.
    QVariant saved;
    w.libTab->changeTab(2);
    EXPECT_EQ(w.savePrivateData(saved), 0);
    EXPECT_EQ(saved.toInt(), 2);
    PagedLibrary again(0);
    again.setMemAPI(api());
    again.loadPrivateData(saved);
    EXPECT_EQ(again.currentTab(), 2);
}

TEST_F(LibraryTabWindow, AFailedEmbeddingLeavesThePageEmptyAndTriesAgain)
{
    PagedLibrary w(0);
    w.refusing = true;
    w.setMemAPI(api());
    QWidget* page = w.findChild<QWidget*>("page_Dynamics");
    EXPECT_EQ(page->layout(), nullptr) << "the layout made for it goes again";
    w.libTab->changeTab(1);
    w.refusing = false;
    w.libTab->changeTab(0);
    // The first 8 is the refused attempt at binding, the 6 is tab 1, refused too, and the second 8
    // is the retry on coming back to tab 0. A failed page must not be remembered as done.
    EXPECT_EQ(w.kindsAsked, QList<int>({ 8, 6, 8 }));
    ASSERT_NE(page->layout(), nullptr);
    EXPECT_NE(page->findChild<QWidget*>("Library list window"), nullptr);
}

struct WarningCase {
    QList<int> modified;
    const char* text;
};

// Each case sets the modified flags, closes a window and compares the one message shown with the
// case's text; an empty text means that no message may appear.
class UnsavedWarning : public LibraryTabWindow,
                       public ::testing::WithParamInterface<WarningCase> { };

TEST_P(UnsavedWarning, ClosingNamesTheModifiedLibrariesAndCloses)
{
    // Every flag is set outright, false as well as true, so a case does not depend on the state
    // the model starts with. Library 0 is included to show that it raises no warning.
    for (int library : { 0, 5, 6, 7, 8, 9 })
        xtnd()->MAPI_setLibraryModified(library, GetParam().modified.contains(library));
    // The window must be on the heap because closing it deletes it; the guarded pointer below
    // turns null when that has happened.
    auto* w = new PagedLibrary(0);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setMemAPI(api());
    QPointer<QWidget> alive = w;
    EXPECT_TRUE(w->close());
    // Delete-on-close only posts the deletion, and no event loop runs here to carry it out, so it
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the window closes all the same";
    const auto shown = m_dialogs.messages();
    if (!*GetParam().text) {
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ZT4R");
    EXPECT_EQ(shown[0].text, GetParam().text);
    EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
}

// The names follow the order of the tabs, not of the library numbers: 5 to 9 all set gives 7, 5,
// 6, 9, 8 as Dynamics, Input EQ, Output EQ, Effect, GEQ.
INSTANTIATE_TEST_SUITE_P(Libraries, UnsavedWarning,
    ::testing::Values(WarningCase { { 7, 8 }, "Library is not saved yet !\n\n(Dynamics/GEQ)" },
        WarningCase { { 9 }, "Library is not saved yet !\n\n(Effect)" },
        WarningCase { { 5, 6, 7, 8, 9 },
            "Library is not saved yet !\n\n(Dynamics/Input EQ/Output EQ/Effect/GEQ)" },
        WarningCase { { 0 }, "" }, WarningCase { {}, "" }));

TEST_F(LibraryTabWindow, PlugInKindsLeadToOneWindow)
{
    auto* addOn = TComObjectBlock::create<CLibraryAddOn>(nullptr);
    LONG result = -1;
    EXPECT_EQ(addOn->windowCount(&result), 5);
    // Kinds count from 1 and control indexes from 0: kind 3 has menu order 403 and control index
    // 2. All five share create kind 1, which is how they lead to the same window, and only kind 1
    // carries flags 3.
    for (int kind = 1; kind <= 5; ++kind) {
        TEditorWindowDescriptor* d = addOn->windowDescriptor(kind, &result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->createKind, 1);
        EXPECT_EQ(d->menuGroup, 300);
        EXPECT_EQ(d->menuOrder, 400 + kind);
        EXPECT_EQ(d->controlIndex, kind - 1);
        EXPECT_EQ(QByteArray(d->controlTag), "LIBRARY_");
        EXPECT_EQ(d->flags, kind == 1 ? 3 : 1);
        addOn->freeWindowDescriptor(d);
    }
    // One past the last kind gives null instead of a descriptor, so there is nothing to free.
    EXPECT_EQ(addOn->windowDescriptor(6, &result), nullptr);
    std::unique_ptr<QWidget> w(addOn->createWindow(3, &result));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "Library Window");
    // Setting a kind on an existing window moves it to that kind's page: kind 5 shows tab 4.
    EXPECT_EQ(addOn->setWindowKind(w.get(), 5), 0);
    EXPECT_EQ(static_cast<CLibrary*>(w.get())->currentTab(), 4);
    QWidget plain;
    // A widget that is not a library window is refused with an error code.
    EXPECT_EQ(addOn->setWindowKind(&plain, 1), E_FAIL);
    // The window is destroyed before the add-on that made it is released; left to the end of the
    // scope, it would go after.
    w.reset();
    addOn->Release();
}

class LibraryFormChecks : public LinkedConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(LibraryFormChecks, FormIsSound)
{
    auto* x = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    // The variant is set before the form is built, so the window is made for the model it is
    // checked against. True is the case named On48.
    x->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_LIBRARY_IMAGES);
    // The pages of the stack share its place; one shows at a time.
    options.unplacedParents = QStringLiteral("^libStack$");
    const QStringList problems = formProblems(
        [] {
            auto* w = new CLibrary(nullptr, 0);
            // Places are the layouts', which run when the window is shown.
            w->show();
            QCoreApplication::processEvents();
            return w;
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, LibraryFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On48" : "On32"; });

} // namespace
