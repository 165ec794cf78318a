// Doubles of the master plug-in's tests: a model whose online state and synchronisation run
// are scripted, and host services that hand out the Synchronization menu.
#pragma once

#include "IClientServices.h"
#include "MapPrefs.h"
#include "ModelDouble.h"
#include "hostapi/IMPClientProgressHandler.h"

#include <QAbstractButton>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace zt4r::test {

// A run as the script wants it: reports from a worker thread, a code the run writes into the
// status, a result, and how the progress dialog ends.
struct SyncScript {
    enum class End { Complete, LeftOpen, StopMidRun, Hold };
    int reports = 3;
    LONG writtenStatus = 0; // 0: the run writes none
    LONG result = 0;
    End end = End::Complete;
    // Asked before a complete run fills the progress dialog; the run waits while it says no.
    std::function<bool(QProgressDialog*)> readyToEnd;
};

class SyncModel : public ModelDouble {
public:
    struct Call {
        void* selection;
        bool send;
        unsigned flags;
        QString caption;
    };
    unsigned online = 3;
    IPrefsQuery* prefs = nullptr;
    SyncScript script;
    std::vector<Call> calls;

    unsigned int MAPI_online() const override { return online; }
    LONG MAPI_setOnline(unsigned int state) override
    {
        online = state;
        return 0;
    }
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    LONG MAPI_totalRecallEx(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* status, QProgressDialog* dialog) override
    {
        calls.push_back({ selection, send, flags, dialog ? dialog->windowTitle() : QString() });
        std::atomic<bool> done { false };
        std::thread worker([&] {
            for (int i = 1; i <= script.reports; ++i)
                handler->progress(nullptr, i, script.reports + 1, reinterpret_cast<const OLECHAR*>(u"step"));
            if (script.end == SyncScript::End::StopMidRun) {
                while (std::atomic_ref<LONG>(*status).load() == 0)
                    std::this_thread::yield();
            } else if (script.writtenStatus) {
                handler->status(nullptr, script.writtenStatus);
            }
            done = true;
        });
        // A failed run has ended before the user closes the dialog.
        if (script.end == SyncScript::End::LeftOpen || script.end == SyncScript::End::Hold)
            worker.join();
        if (dialog) {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
                if (script.end == SyncScript::End::StopMidRun && !done) {
                    if (auto* stop = dialog->findChild<QAbstractButton*>())
                        stop->click();
                    return;
                }
                if (!done || script.end == SyncScript::End::Hold)
                    return;
                // A failed run leaves the progress short; the user then closes the dialog.
                if (script.end == SyncScript::End::LeftOpen)
                    dialog->cancel();
                else if (!script.readyToEnd || script.readyToEnd(dialog))
                    dialog->setValue(dialog->maximum());
            });
            poll.start(5);
            dialog->exec();
        }
        if (worker.joinable())
            worker.join();
        return script.result;
    }
};

// Services that know the Synchronization menu and record the editors asked for.
class MenuServices : public IClientServices {
public:
    QMenu menu { QStringLiteral("&Synchronization") };
    QStringList opened;
    QWidget* nextWindow = nullptr;

    MenuServices()
    {
        menu.addAction(QStringLiteral("Re-Synchronize..."));
        menu.addAction(QStringLiteral("Offline Edit"));
    }
    LONG UI_workspace(QWidget**) override { return E_FAIL; }
    LONG UI_addOnPath(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    LONG UI_addOn(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    LONG UI_findEditor(const QUuid&, int, QWidget**) override { return E_FAIL; }
    LONG UI_reparentEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool) override
    {
        opened << QStringLiteral("%1 %2").arg(id.toString(QUuid::WithBraces).toUpper()).arg(kind);
        if (out)
            *out = nextWindow;
        return nextWindow ? 0 : E_FAIL;
    }
    LONG UI_closeEditor(QWidget*) override { return 0; }
    LONG UI_restoreEditors(bool) override { return 0; }
    LONG UI_menu(const QString& title, QMenu** out) override
    {
        if (title != menu.title())
            return E_FAIL;
        *out = &menu;
        return 0;
    }
    LONG UI_menuById(int, QMenu**) override { return E_FAIL; }
    LONG UI_activeEditor(QWidget**) override { return E_FAIL; }
    LONG UI_refreshMIDIPorts() override { return 0; }
    LONG UI_closeMainWindow() override { return 0; }
    LONG UI_showHelp(const QString&) override { return 0; }
    LONG UI_saveLayout(QDataStream&) override { return 0; }
    LONG UI_restoreLayout(QDataStream&) override { return 0; }
    void* UI_owner() override { return nullptr; }
    LONG_PTR UI_notifyAddOns(const GUID*) override { return 0; }
};

} // namespace zt4r::test
