// The host's session: the component's session stream kept in a file (Open, Save, Save As), the
// question before a changed session is dropped, and the synchronisation with the console
// through the component's host services, with its progress shown.
#pragma once

#include "hostapi/IMPServices.h"
#include "win/objidl.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

class HostSession : public QObject {
    Q_OBJECT
public:
    // The component's interfaces as they are at each use (the component may be restarted);
    // they stay the caller's, either may give null.
    HostSession(std::function<IPersistStream*()> session, std::function<IMPServices*()> services,
        QObject* parent = nullptr);

    // The file is the host stream as the component writes it. A save replaces the file only
    // once it is complete; a load hands the file to the component, which refuses a foreign
    // or cut one. False with a message in error.
    bool open(const QString& path, QString* error);
    bool save(const QString& path, QString* error);
    // Across a restart of the component: the session as it stands, taken without marking it
    // saved (empty when the component offers none), and given to the restarted component,
    // whose windows then come back where they were. Changes no file holds stay changes.
    QByteArray capture() const;
    bool restore(const QByteArray& captured, bool changed);
    // The session file in use; empty before the first save or open.
    QString fileName() const { return m_fileName; }
    // Unsaved changes: the component says so, or the last save did not reach its file.
    bool isDirty() const;

    // With the user, through the utilities' dialogs (GUI thread). Open asks first whether a
    // changed session may go; Save asks for a name only for a session without a file.
    bool openInteractive(QWidget* parent);
    bool saveInteractive(QWidget* parent);
    bool saveAsInteractive(QWidget* parent);
    // True when the session may end: it is saved, the user saved it now, or chose to drop it.
    bool maySessionEnd(QWidget* parent);

    // A total recall with the console (toConsole: the editor's memory is sent) with a progress
    // dialog whose Cancel button cancels it. The result is the component's; a failure is shown.
    HRESULT synchronise(bool toConsole, QWidget* parent);

    // The "&Session" menu: Open, Save, Save As and the two synchronisations.
    QMenu* createMenu(QWidget* parent);

private:
    std::function<IPersistStream*()> m_session;
    std::function<IMPServices*()> m_services;
    QString m_fileName;
    bool m_saveFailed = false;
    bool m_carriedChanges = false; // restored with changes no file holds
};
