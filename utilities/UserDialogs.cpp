/*
 * File dialogs and message boxes go through one replaceable provider, held in an atomic pointer
 * whose null value selects the static Qt set. The show functions below only call that provider.
 * The Qt message boxes and the default execDialog both end in execModal, which runs the dialog and
 * then repairs window activation.
 */
#include "UserDialogs.h"

#include "ThreadUtilities.h"

#include <QApplication>
#include <QAtomicPointer>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace NS_Utilities {

int execModal(QDialog* dialog)
{
    if (!dialog)
        return 0;
    // The dialog's event loop can delete any of these three, so they are held by QPointer; one
    // that is gone reads as null and its restoring step is skipped.
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<QDialog> guard = dialog;
    const int result = dialog->exec();
    QWidget* active = QApplication::activeWindow();
    // Activation is handed back only when no window is active or the dialog still is; a third
    // window that took it keeps it. If the dialog was deleted, guard is null and only the first
    // case can hold.
    if (window && window != guard && window->isVisible() && (!active || active == guard)) {
        // The focus widget may have moved to another window meanwhile; then only the window is
        // activated.
        if (focus && focus->window() == window)
            focus->setFocus(Qt::ActiveWindowFocusReason);
        window->activateWindow();
    }
    return result;
}

QString TUserDialogs::existingDirectory(QWidget* parent, const QString& caption,
                                        const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, caption, startFolder,
                                             QFileDialog::ShowDirsOnly);
}

int TUserDialogs::execDialog(QDialog& dialog)
{
    return execModal(&dialog);
}

namespace {

class QtDialogs final : public TUserDialogs {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& startName,
                         const QString& filter, QString* selectedFilter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, startName, filter, selectedFilter,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                         QString* selectedFilter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter, selectedFilter);
    }
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        QMessageBox::StandardButton escapeButton) override
    {
        QMessageBox box(icon, caption, text, buttons, parent);
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        if (escapeButton != QMessageBox::NoButton)
            box.setEscapeButton(escapeButton);
        execModal(&box);
        // When no button was recorded, standardButton() gives NoButton and escapeButton stands in
        // as the answer.
        const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
        return pressed == QMessageBox::NoButton ? escapeButton : pressed;
    }
};

QtDialogs s_qtDialogs;
// Not owned: a provider set here must stay alive until another one, or null, replaces it.
QAtomicPointer<TUserDialogs> s_dialogs;

} // namespace

TUserDialogs& userDialogs()
{
    TUserDialogs* set = s_dialogs.loadAcquire();
    return set ? *set : s_qtDialogs;
}

TUserDialogs* setUserDialogs(TUserDialogs* dialogs)
{
    // Passing the returned pointer back later restores the former provider, including null for the
    // Qt dialogs.
    return s_dialogs.fetchAndStoreOrdered(dialogs);
}

void showWarning(QWidget* parent, const QString& caption, const QString& text)
{
    userDialogs().message(parent, QMessageBox::Warning, caption, text, QMessageBox::Ok,
                          QMessageBox::Ok, QMessageBox::Ok);
}

void showCritical(QWidget* parent, const QString& caption, const QString& text)
{
    userDialogs().message(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok,
                          QMessageBox::Ok, QMessageBox::Ok);
}

void reportFailedAction(LONG result)
{
    // A result of 5 shows "[error:5]", while 0 and 1223 stay silent.
    if (result != 0 && !aborted(result))
        showWarning(nullptr, QString(),
                    QStringLiteral("Action failed!\n\n[error:%1]").arg(long(result)));
}

} // namespace NS_Utilities
