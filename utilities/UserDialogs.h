// The file dialogs and message boxes the utilities show, behind one replaceable provider so
// that a test (or a host without a desktop) can answer them instead of a user.
#pragma once

#include "win/wintypes.h"

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace NS_Utilities {

class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;

    // The file to save under, or empty when cancelled; selectedFilter gets the chosen filter.
    // The caller asks about overwriting itself.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& startName,
                                 const QString& filter, QString* selectedFilter) = 0;
    // The file to open, or empty when cancelled; selectedFilter gets the chosen filter.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 QString* selectedFilter) = 0;
    // A modal message box; the button pressed, or escapeButton when it was closed.
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                QMessageBox::StandardButton escapeButton) = 0;
    // The folder chosen, starting in startFolder, or empty when cancelled.
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& startFolder);
    // Runs a dialog of the caller's modally; its result (0 when it was closed otherwise).
    virtual int execDialog(QDialog& dialog);
};

// The provider in use: the Qt dialogs unless one was set.
TUserDialogs& userDialogs();
// Sets the provider (null: the Qt dialogs again) and returns the one it replaces (null for the
// Qt dialogs). The caller keeps ownership.
TUserDialogs* setUserDialogs(TUserDialogs* dialogs);

// Runs a dialog modally. Afterwards the window that was active before it is active again, with
// its focus where it was, unless another window took the activation: without a window manager
// nothing else hands it back, and the window's keys and commands would reach nothing. The
// dialog may be deleted while it runs.
int execModal(QDialog* dialog);

// One-button message boxes through the provider.
void showWarning(QWidget* parent, const QString& caption, const QString& text);
void showCritical(QWidget* parent, const QString& caption, const QString& text);
// After a session command: "Action failed!" with the result's number for a failure; nothing
// for success or a cancel.
void reportFailedAction(LONG result);

} // namespace NS_Utilities
