// The about plug-in's kind, its box and its export.
#include "AboutAddOn.h"

#include "FormProperties.h"
#include "IClientServices.h"
#include "UserDialogs.h"
#include "WidgetUtilities.h"

namespace {

constexpr int kShiftHeld = 0x100;

// The second line is short: the build text that Shift adds follows it on the same line, and
// the label has room for two.
const char kNotice[] = "Editor for the ZT4R digital mixing console.<br>"
                       "The ZT4R editor developers.";

QWidget* makeAboutBox(AboutAddOn& addOn, int)
{
    // The key state is read once, while the box is being made. Pressing or releasing Shift
    // afterwards changes nothing in an open box.
    const bool shift = NS_Utilities::modifierState() & kShiftHeld;
    auto* box = new AboutIEditorExtensions(workspaceParent(addOn.services()), shift);
    // Closing destroys the box, so each opening builds a new one and no pointer to it may be kept
    // beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

const TWindowKind<AboutAddOn> AboutAddOn::kKinds[1] = {
    { "Help", "&Help[/]&About ZT4R Editor", nullptr, 2100, 2100,
        kWindowSingleInstance | kWindowSeparatorBefore | kWindowModalDialog, nullptr,
        &makeAboutBox },
};

AboutIEditorExtensions::AboutIEditorExtensions(QWidget* parent, bool withBuild)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint
            | Qt::WindowCloseButtonHint)
{
    // The form comes first: the labels and the title with their placeholders exist only after
    // setupUi().
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    setModal(true);
    setWindowTitle(windowTitle().arg(QLatin1String(kProduct)));
    // Both values go into one arg() call, which fills the placeholders in a single pass, so a
    // percent sign inside the first value could not swallow the second.
    VersionTextLabel->setText(
        VersionTextLabel->text().arg(QLatin1String(kProduct), QLatin1String(kVersion)));
    noticeLabel->setText(QString::fromLatin1(kNotice)
        + (withBuild ? QString::fromLatin1(kBuild) : QString()));
}

LONG AboutIEditorExtensions::setMemAPI(IMemAPI*)
{
    // Freezes whatever size the box has at this call, not at construction. The interface handed in
    // is not used.
    setFixedSize(size());
    return 0;
}

LONG AboutIEditorExtensions::execModal()
{
    NS_Utilities::execModal(this);
    return 0;
}

LONG AboutIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    // The box does not give its plug-in away: a caller gets a null pointer together with the
    // error, so it must test one of the two.
    if (out)
        *out = nullptr;
    return E_FAIL;
}

ZT4R_ADDON(AboutAddOn, NS_about)
