// The plug-in object: its window kinds and descriptors, its interface answers, the windows it
// creates; and Serch, the pick of a value by channel kind.
#include "Serch.h"
#include "TEditorWindowDescriptor.h"
#include "selectedChannelAddOn.h"
#include "selectedChannelIEditorExtensions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Holds the one reference from creation for the length of a test, which is why a use count of 1 is
// the resting state in the tests below.
struct AddOn {
    AddOn() { object = TComObjectBlock::create<selectedChannelAddOn>(nullptr); }
    ~AddOn() { object->Release(); }
    selectedChannelAddOn* object;
};

// One window kind with the descriptor values that differ between kinds; the values common to both
// are written out in the test.
struct DescriptorCase {
    int kind;
    const char* menuPath;
    const char* shortcut; // null: none
    unsigned short menuOrder;
    unsigned short flags;
    const char* controlTag;
};

class SelectedChannelDescriptor : public ::testing::TestWithParam<DescriptorCase> { };

TEST_P(SelectedChannelDescriptor, HoldsTheKindsValues)
{
    const DescriptorCase& c = GetParam();
    AddOn addOn;
    // The menu's descriptor and the plain one must agree in every field checked, so both go
    // through the same expectations.
    for (bool viaMenu : { false, true }) {
        // Starts at a value other than the expected 0, which proves that the call wrote it.
        LONG hr = 1;
        TEditorWindowDescriptor* d = viaMenu ? addOn.object->menuWindowDescriptor(c.kind, &hr)
                                             : addOn.object->windowDescriptor(c.kind, &hr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(hr, 0);
        EXPECT_EQ(d->classId, QUuid("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
        // Caption, menu path and shortcut are pointers that may be null, so each is checked before
        // it is read.
        ASSERT_NE(d->caption, nullptr);
        EXPECT_EQ(*d->caption, "Selected Channel");
        ASSERT_NE(d->menuPath, nullptr);
        EXPECT_EQ(*d->menuPath, c.menuPath);
        if (c.shortcut) {
            ASSERT_NE(d->shortcut, nullptr);
            EXPECT_EQ(*d->shortcut, QKeySequence(QString::fromLatin1(c.shortcut)));
        } else {
            EXPECT_EQ(d->shortcut, nullptr);
        }
        EXPECT_EQ(d->menuGroup, 300);
        EXPECT_EQ(d->menuOrder, c.menuOrder);
        EXPECT_EQ(d->flags, c.flags);
        EXPECT_STREQ(d->controlTag, c.controlTag);
        EXPECT_EQ(d->provider, nullptr);
        EXPECT_EQ(d->windowKindArg, 0);
        EXPECT_EQ(d->createKind, 0);
        EXPECT_EQ(d->menuId, -1);
        EXPECT_EQ(d->itemId, -1);
        // Each descriptor goes back to the object that made it, in the same round of the loop.
        EXPECT_EQ(addOn.object->freeWindowDescriptor(d), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SelectedChannelDescriptor,
    ::testing::Values(DescriptorCase { 1, "&Windows[/]Selected Channel[/]Main View", "Ctrl+3", 300,
                          1, "SEL_CH__" },
        DescriptorCase {
            2, "&Windows[/]Selected Channel[/]Additional View", nullptr, 301, 2, "" }));

TEST(SelectedChannelAddOn, OffersTwoKindsAndNoOthers)
{
    AddOn addOn;
    EXPECT_EQ(addOn.object->windowCount(nullptr), 2);
    LONG hr = 1;
    EXPECT_EQ(addOn.object->windowCount(&hr), 2);
    EXPECT_EQ(hr, 0);
    for (int kind : { 0, 3, -1 }) {
        // The starting value is the opposite of what each call should report. An unknown kind
        // fails in windowDescriptor, yet createWindow returns null with a result of 0.
        hr = 0;
        EXPECT_EQ(addOn.object->windowDescriptor(kind, &hr), nullptr) << kind;
        EXPECT_EQ(hr, E_FAIL);
        hr = 1;
        EXPECT_EQ(addOn.object->createWindow(kind, &hr), nullptr) << kind;
        EXPECT_EQ(hr, 0);
    }
    EXPECT_EQ(addOn.object->freeWindowDescriptor(nullptr), E_FAIL);
}

TEST(SelectedChannelAddOn, AnswersItsInterfacesOnly)
{
    AddOn addOn;
    for (const IID& iid : { IID_IUnknown, IID_IGenericEditorPluginInterface }) {
        void* out = nullptr;
        EXPECT_EQ(addOn.object->QueryInterface(iid, &out), S_OK);
        EXPECT_NE(out, nullptr);
        // A successful query adds a reference, from 1 to 2; the Release below takes it back before
        // the next interface is asked for.
        EXPECT_EQ(addOn.object->useCount(), 2);
        static_cast<IUnknown*>(out)->Release();
    }
    // Starts non-null, so that the null below shows that a refused query clears the pointer. The
    // count staying at 1 shows that it took no reference.
    void* out = &addOn;
    EXPECT_EQ(addOn.object->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(addOn.object->useCount(), 1);

    EXPECT_EQ(addOn.object->setWindowKind(nullptr, 1), E_NOTIMPL);
    EXPECT_EQ(addOn.object->hostNotification(nullptr), 0);
    EXPECT_EQ(addOn.object->hostMenusChanged(0), 0);
    EXPECT_EQ(addOn.object->reserved(), 0);
    EXPECT_EQ(addOn.object->setServices(nullptr, nullptr), 0);
}

TEST(SelectedChannelAddOn, CreatesSelfDeletingWindowsOfBothKinds)
{
    AddOn addOn;
    for (int kind : { 1, 2 }) {
        LONG hr = 1;
        // The guarded pointer lets the end of the loop see whether closing really destroyed the
        // window.
        QPointer<QWidget> window = addOn.object->createWindow(kind, &hr);
        ASSERT_TRUE(window);
        EXPECT_EQ(hr, 0);
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_EQ(
            window->windowTitle(), kind == 2 ? "Selected Channel [Locked]" : "Selected Channel");

        hr = 1;
        IEditorExtensions* extensions = addOn.object->editorExtensions(window, &hr);
        ASSERT_NE(extensions, nullptr);
        EXPECT_EQ(hr, 0);
        IGenericEditorPluginInterface* owner = nullptr;
        EXPECT_EQ(extensions->addOn(&owner), 0);
        EXPECT_EQ(owner, addOn.object);
        EXPECT_EQ(extensions->addOn(nullptr), E_FAIL);
        EXPECT_EQ(extensions->execModal(), E_NOTIMPL);

        window->close();
        // Closing only posts the deletion. No event loop runs here, so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window);
    }
    // A widget that is not an editor window gets null, but that is not reported as an error.
    QWidget plain;
    LONG hr = 1;
    EXPECT_EQ(addOn.object->editorExtensions(&plain, &hr), nullptr);
    EXPECT_EQ(hr, 0);
}

TEST(SelectedChannelWindow, WithoutAModelKeepsNoChannel)
{
    selectedChannelIEditorExtensions locked(true, nullptr);
    EXPECT_EQ(locked.addOn(nullptr), E_FAIL);
    // Lends the pointer a non-null address that is never followed, so that the null afterwards
    // shows addOn cleared it even though it failed.
    int sentinel = 0;
    auto* owner = reinterpret_cast<IGenericEditorPluginInterface*>(&sentinel);
    EXPECT_EQ(locked.addOn(&owner), E_FAIL);
    EXPECT_EQ(owner, nullptr);

    EXPECT_EQ(locked.property("channel").toInt(), 0);
    // Without a model the channel is not taken: 60 is written and 0 is read back. Saving then
    // succeeds but leaves the data invalid, and loading 60 is accepted as well.
    locked.setProperty("channel", 60);
    EXPECT_EQ(locked.property("channel").toInt(), 0);
    QVariant data;
    EXPECT_EQ(locked.savePrivateData(data), 0);
    EXPECT_FALSE(data.isValid());
    EXPECT_EQ(locked.loadPrivateData(QVariant(60)), 0);
    EXPECT_EQ(locked.setMemAPI(nullptr), 0);
    EXPECT_EQ(locked.memAPI(), nullptr);
    EXPECT_TRUE(locked.isLocked());
}

struct SerchCase {
    // A set of bits, one or two to each table entry: 1 and 2 pick the first, 8 the second, 16 the
    // third, 32 and 64 the fourth.
    unsigned char kinds;
    bool found;
    short expected; // the entry picked, or the none value
};

class SerchPick : public ::testing::TestWithParam<SerchCase> { };

TEST_P(SerchPick, TakesTheFirstKindGroupThatIsSet)
{
    const SerchCase& c = GetParam();
    static const short shorts[4] = { 10, 20, 30, 40 };
    static const QString texts[4] = { "in", "mix", "matrix", "stereo" };
    // Neither 7 nor the text below is a possible result, so a pick that wrote nothing would show.
    short s = 7;
    EXPECT_EQ(Serch<short>().pick(shorts, &s, c.kinds), c.found);
    EXPECT_EQ(s, c.expected);
    QString t = "unset";
    EXPECT_EQ(Serch<QString>().pick(texts, &t, c.kinds), c.found);
    // The expected number also gives the text's index: 20 / 10 - 1 is 1, "mix". When nothing is
    // found the index is not used, and the text is the single character 0xFF where the number is
    // -1.
    EXPECT_EQ(t, c.found ? texts[c.expected / 10 - 1] : QString(QChar(0xFF)));
}

// With several groups set the earliest entry wins: 8 | 16 gives 20, not 30. Both 0 and 128 match
// no group.
INSTANTIATE_TEST_SUITE_P(Kinds, SerchPick,
    ::testing::Values(SerchCase { 1, true, 10 }, SerchCase { 2, true, 10 },
        SerchCase { 8, true, 20 }, SerchCase { 16, true, 30 }, SerchCase { 32, true, 40 },
        SerchCase { 64, true, 40 }, SerchCase { 96, true, 40 }, SerchCase { 8 | 16, true, 20 },
        SerchCase { 0, false, -1 }, SerchCase { 128, false, -1 }));

// Differs from a pick that finds nothing: that one writes the none value, while a null table
// leaves the 7 in place.
TEST(SerchPick, NullTableLeavesOutAlone)
{
    short s = 7;
    EXPECT_FALSE(Serch<short>().pick(nullptr, &s, 1));
    EXPECT_EQ(s, 7);
}

} // namespace
