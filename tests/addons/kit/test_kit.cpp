// The window kit on its sample plug-in: the add-on object over its kind table, the window made
// from its Designer form with the Qt 3 settings applied, and the form checks, which pass on
// the sample form and name the control of each fault in a broken one.
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "FormProperties.h"
#include "KitSampleAddOn.h"
#include "KitSampleWindow.h"
#include "ui_kitBrokenForm.h"

#include <QKeySequence>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

struct AddOnDeleter {
    void operator()(KitSampleAddOn* addOn) const { addOn->Release(); }
};

class KitAddOn : public ::testing::Test {
protected:
    std::unique_ptr<KitSampleAddOn, AddOnDeleter> m_addOn { TComObjectBlock::create<KitSampleAddOn>(
        nullptr) };
};

TEST_F(KitAddOn, DescriptorsComeFromTheKindTableAndAreFreed)
{
    LONG result = -1;
    EXPECT_EQ(m_addOn->windowCount(&result), 2);
    EXPECT_EQ(result, 0);
    TEditorWindowDescriptor* sample
        = m_addOn->windowDescriptor(KitSampleAddOn::kSampleView, &result);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sample->classId, guidToQUuid(KitSampleAddOn::kClassId));
    EXPECT_EQ(*sample->caption, "Kit Sample");
    EXPECT_EQ(*sample->menuPath, "&Windows[/]Kit Sample[/]Sample View");
    EXPECT_EQ(*sample->shortcut, QKeySequence("Ctrl+Shift+9"));
    EXPECT_EQ(sample->menuGroup, 900);
    EXPECT_EQ(sample->menuOrder, 900);
    EXPECT_EQ(sample->flags, kWindowSingleInstance);
    EXPECT_STREQ(sample->controlTag, "KITSAMPL");
    EXPECT_EQ(m_addOn->freeWindowDescriptor(sample), 0);

    TEditorWindowDescriptor* unmade
        = m_addOn->windowDescriptor(KitSampleAddOn::kUnmadeView, nullptr);
    ASSERT_NE(unmade, nullptr);
    EXPECT_EQ(unmade->menuPath, nullptr);
    EXPECT_EQ(unmade->shortcut, nullptr);
    EXPECT_STREQ(unmade->controlTag, "");
    EXPECT_EQ(m_addOn->freeWindowDescriptor(unmade), 0);

    for (int kind : { 0, 3, -1 }) {
        result = 0;
        EXPECT_EQ(m_addOn->windowDescriptor(kind, &result), nullptr) << kind;
        EXPECT_EQ(result, E_FAIL) << kind;
    }
    EXPECT_EQ(m_addOn->freeWindowDescriptor(nullptr), E_FAIL);
}

// A kind of the table whose window cannot be made answers E_FAIL, and so does one outside the
// table unless the plug-in names another result for it.
TEST_F(KitAddOn, AKindWithoutAWindowAnswersEFail)
{
    LONG result = 0;
    EXPECT_EQ(m_addOn->createWindow(KitSampleAddOn::kUnmadeView, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    for (int kind : { 0, 3 }) {
        result = 1;
        EXPECT_EQ(m_addOn->createWindow(kind, &result), nullptr) << kind;
        EXPECT_EQ(result, E_FAIL) << kind;
    }
}

TEST_F(KitAddOn, TheWindowKnowsItsAddOnAndBindsWhenTheModelComes)
{
    ModelHolder model;
    LONG result = -1;
    QPointer<QWidget> window = m_addOn->createWindow(KitSampleAddOn::kSampleView, &result);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, 0);
    IEditorExtensions* extensions = m_addOn->editorExtensions(window, &result);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->addOn(&owner), 0);
    EXPECT_EQ(owner, m_addOn.get());

    auto* sample = static_cast<KitSampleWindow*>(window.data());
    EXPECT_EQ(sample->phaseOnOff->subImages(), 3);
    EXPECT_FALSE(sample->phaseOnOff->memAPIReady());
    EXPECT_EQ(extensions->setMemAPI(model.api()), 0);
    EXPECT_EQ(sample->memAPI(), model.api());
    EXPECT_TRUE(sample->phaseOnOff->memAPIReady());
    delete window;

    QWidget plain;
    result = 1;
    EXPECT_EQ(m_addOn->editorExtensions(&plain, &result), nullptr);
    EXPECT_EQ(result, 0);
}

// The pass gives the form's Qt 3 settings to the widgets.
TEST(KitForm, Qt3SettingsAreApplied)
{
    KitSampleWindow window(nullptr);
    EXPECT_EQ(window.sampleLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(window.sampleFrame->palette().brush(QPalette::Window).texture().isNull());
    EXPECT_TRUE(window.sampleFrame->autoFillBackground());
    EXPECT_FALSE(window.phaseOnOff->palette().brush(QPalette::Window).texture().isNull());
    EXPECT_FALSE(window.sampleLabel->autoFillBackground()) << "the frame's picture shows through";
}

// A background colour and a background picture replace each other: the later in the form wins.
TEST(KitForm, TheLaterOfABackgroundColourAndPictureWins)
{
    const QVariant picture = QStringLiteral("zt4r_kit_back.png");
    const QVariant red = QColor(Qt::red);
    for (const bool pictureLast : { true, false }) {
        QWidget widget;
        if (pictureLast) {
            widget.setProperty("paletteBackgroundColor", red);
            widget.setProperty("paletteBackgroundPixmap", picture);
        } else {
            widget.setProperty("paletteBackgroundPixmap", picture);
            widget.setProperty("paletteBackgroundColor", red);
        }
        NSFormProperties::applyQt3Properties(&widget);
        const QBrush brush = widget.palette().brush(QPalette::Window);
        EXPECT_EQ(!brush.texture().isNull(), pictureLast) << "picture last: " << pictureLast;
        EXPECT_EQ(brush.color() == QColor(Qt::red), !pictureLast)
            << "picture last: " << pictureLast;
    }
}

class KitFormChecks : public ::testing::Test {
protected:
    FormCheckOptions options() const
    {
        FormCheckOptions o;
        o.imagesTsv = QStringLiteral(ZT4R_KIT_IMAGES);
        return o;
    }
    ModelHolder m_model;
};

TEST_F(KitFormChecks, TheSampleFormPasses)
{
    const QStringList problems
        = formProblems([] { return new KitSampleWindow(nullptr); }, *m_model.api(), options());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The broken form differs from the sample in a parameter name, a picture, a property name
// and the frame's place; each fault is told with the control's name.
TEST_F(KitFormChecks, EachFaultOfABrokenFormNamesItsControl)
{
    struct BrokenForm : QWidget, Ui::kitBrokenForm {
        BrokenForm() { setupUi(this); }
    };
    const QStringList problems
        = formProblems([] { return new BrokenForm; }, *m_model.api(), options());
    for (const char* fault : {
             "phaseOnOff: named address \"FEkInputPhase/kNoSuchParameter\" resolves for none",
             "phaseOnOff: asks for the picture \"zt4r_kit_missing.png\", which images.tsv lacks",
             "phaseOnOff: sets the unknown property \"nSubImage\"",
             "phaseOnOff: overlaps its sibling sampleFrame",
         }) {
        EXPECT_TRUE(problems.join('\n').contains(QLatin1String(fault)))
            << fault << "\n"
            << problems.join('\n').toStdString();
    }
}

} // namespace
