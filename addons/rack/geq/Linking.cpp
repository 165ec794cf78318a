// The link dialog of a pair of 31-band GEQs.
#include "Linking.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"

#include <QMessageBox>

#include <memory>

namespace {

// Asks about the link of two neighbouring racks and writes the answer to the model. The base class
// calls askAndWrite() once it has a valid GEQ channel; the link state read there decides between
// the break question and the direction dialog. A link is written as the same GEQ number in both
// racks, and 0 breaks it.
constexpr short kGEQOnL = 3;
constexpr short kGEQFlatL = 5;
constexpr short kKeySelectGEQFaderAssign = 306;

QString geqName(int number)
{
    return QStringLiteral("GEQ%1").arg(number);
}

} // namespace

LinkingIEditorExtensions::LinkingIEditorExtensions(QWidget* parent)
    : LinkingDialog(QStringLiteral("FEkGEQ/kGEQLink"), parent)
{
    // Called here because the base constructor would not reach this override.
    languageChange();
}

void LinkingIEditorExtensions::languageChange()
{
    setWindowTitle(tr("GEQ LINKING"));
    LinkingDialog::languageChange();
    // The placeholders stay in the texts until askAndWrite() knows the pair.
    left2right_button->setText(tr("%1 -> %2"));
    right2left_button->setText(tr("%2 -> %1"));
}

void LinkingIEditorExtensions::askAndWrite(int r)
{
    // Either rack of a pair leads to the same one: racks 4 and 5 both give 4, so the names are
    // GEQ5 and GEQ6.
    const int even = r - r % 2;
    const QString first = geqName(even + 1);
    const QString second = geqName(even + 2);
    left2right_button->setText(tr("%1 -> %2").arg(first, second));
    right2left_button->setText(tr("%2 -> %1").arg(first, second));
    const std::unique_ptr<CSimpleNotifier> firstLink(linkAt(even));
    const std::unique_ptr<CSimpleNotifier> secondLink(linkAt(even + 1));
    // The pair counts as linked by its first rack alone.
    const bool linked = firstLink->getValue() != 0;
    int answer = 0;
    // After false the dialog is gone and no member may be touched; the two notifiers are locals
    // and are still freed.
    if (!ask(linked, tr("Break Link? (%1-%2)").arg(first, second), answer))
        return;
    if (linked) {
        if (answer == QMessageBox::Yes) {
            setLink(*firstLink, 0);
            setLink(*secondLink, 0);
        }
        return;
    }
    if (answer != QDialog::Accepted)
        return;
    m_memApi->MAPI_flushUndoBuffers();
    switch (choice()) {
    case kLeft2Right:
        // The rack the arrow starts from is written first and gives the number: for racks 2 and 3
        // this writes 3 to both, the other direction 4.
        setLink(*firstLink, even + 1);
        setLink(*secondLink, even + 1);
        break;
    case kRight2Left:
        setLink(*secondLink, even + 2);
        setLink(*firstLink, even + 2);
        break;
    case kResetBoth:
        write(geqElement(), kGEQFlatL, even, 1);
        write(geqElement(), kGEQFlatL, even + 1, 1);
        write(geqElement(), kGEQOnL, even, 0);
        write(geqElement(), kGEQOnL, even + 1, 0);
        // This parameter has two channels per rack, so racks 2 and 3 write channels 4 and 6.
        write(kKeySelectGEQFaderAssign, 0, 2 * even, 0);
        write(kKeySelectGEQFaderAssign, 0, 2 * (even + 1), 0);
        setLink(*firstLink, even + 1);
        setLink(*secondLink, even + 1);
        break;
    default:
        break;
    }
}
