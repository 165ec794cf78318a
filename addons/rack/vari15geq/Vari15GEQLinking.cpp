// The link dialog of the sections of a Vari15 GEQ.
#include "Vari15GEQLinking.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"

#include <QMessageBox>

#include <memory>

namespace {

constexpr short kGEQOnL = 3;
constexpr short kGEQOnR = 4;
constexpr short kGEQFlatL = 5;
constexpr short kGEQFlatR = 6;
constexpr short kKeySelectGEQFaderAssign = 306;

} // namespace

Vari15GEQLinkingIEditorExtensions::Vari15GEQLinkingIEditorExtensions(QWidget* parent)
    : LinkingDialog(QStringLiteral("FEkGEQ/kGEQLRLink"), parent)
{
    languageChange();
}

void Vari15GEQLinkingIEditorExtensions::languageChange()
{
    setWindowTitle(tr("GEQ LINK"));
    LinkingDialog::languageChange();
    left2right_button->setText(tr("A -> B"));
    right2left_button->setText(tr("B -> A"));
}

// Reads the link of rack r first, because its value decides both the question and the meaning of
// answer: a linked rack compares it with a message box button, an unlinked one with a dialog
// result code. When ask returns false, the call ends before anything is written.
void Vari15GEQLinkingIEditorExtensions::askAndWrite(int r)
{
    const std::unique_ptr<CSimpleNotifier> link(linkAt(r));
    const bool linked = link->getValue() != 0;
    int answer = 0;
    if (!ask(linked, QStringLiteral("Break Link? (A-B)"), answer))
        return;
    if (linked) {
        if (answer == QMessageBox::Yes)
            setLink(*link, 0);
        return;
    }
    if (answer != QDialog::Accepted)
        return;
    m_memApi->MAPI_flushUndoBuffers();
    switch (choice()) {
    case kLeft2Right:
    case kRight2Left:
        setLink(*link, choice());
        break;
    case kResetBoth:
        write(geqElement(), kGEQFlatL, r, 1);
        write(geqElement(), kGEQFlatR, r, 1);
        write(geqElement(), kGEQOnL, r, 0);
        write(geqElement(), kGEQOnR, r, 0);
        // Rack r takes two neighbouring indexes here, 2 * r and 2 * r + 1: rack 3 clears 6 and 7.
        write(kKeySelectGEQFaderAssign, 0, 2 * r, 0);
        write(kKeySelectGEQFaderAssign, 0, 2 * r + 1, 0);
        // The link is written last, after both sections are reset, and with 1 instead of choice().
        setLink(*link, 1);
        break;
    default:
        break;
    }
}
