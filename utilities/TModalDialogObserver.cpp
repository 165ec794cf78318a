/*
 * Both members look up the active modal widget through one helper: the query reports it, the slot
 * posts a rejection to it.
 */
#include "TModalDialogObserver.h"

#include "ThreadUtilities.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* activeModal()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QApplication::activeModalWidget();
}

} // namespace

TModalDialogObserver::TModalDialogObserver(QObject* parent)
    : QObject(parent)
{
}

bool TModalDialogObserver::moreProcessingNeeded() const
{
    return activeModal() != nullptr;
}

void TModalDialogObserver::cancelAllDialogs()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // With the dialog as receiver, the pending call is dropped if the dialog is deleted first.
    if (QWidget* modal = activeModal())
        QTimer::singleShot(0, modal, SLOT(reject()));
}
