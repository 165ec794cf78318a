// TModalDialogObserver: tells whether a modal dialog is up, and cancels it, so that a shutdown
// on the GUI thread can wait instead of tearing down under the dialog.
#pragma once

#include <QObject>

class TModalDialogObserver : public QObject {
    Q_OBJECT
public:
    explicit TModalDialogObserver(QObject* parent);

    // True when an application object exists and a modal widget is active.
    bool moreProcessingNeeded() const;

public slots:
    // On the GUI thread, with a modal widget active: its reject() runs from a zero-delay timer
    // once control returns to the event loop. Elsewhere nothing.
    void cancelAllDialogs();
};
