// The host's session: the component's session stream kept in a file, carried across a restart
// of the component, and the question before the session ends at quit.
#pragma once

#include "win/objidl.h"

class IMPSessionEnd;

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class HostSession : public QObject {
    Q_OBJECT
public:
    // The component's session stream as it is at each use (the component may be restarted);
    // it stays the caller's and may give null.
    explicit HostSession(std::function<IPersistStream*()> session, QObject* parent = nullptr);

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

    // At quit, with the user through the utilities' dialogs (GUI thread): first the editor's
    // library question when a library file is modified, then, for unsaved changes, Save,
    // Discard or Cancel. Save saves as the editor's File > Save Session does. True when the
    // session may end: the changes saved or discarded; No, Cancel or a save that did not
    // happen keeps it.
    bool maySessionEnd(QWidget* parent);

private:
    // The component's part at the session's end; null when it offers none.
    IMPSessionEnd* sessionEnd() const;
    // The component's answer whether its library files may go; true when it gives none.
    bool libraryFilesMayGo() const;
    // The session saved by the component; false when it was not (cancelled, failed, none).
    bool saveThroughTheEditor();

    std::function<IPersistStream*()> m_session;
    QString m_fileName;
    bool m_saveFailed = false;
    bool m_carriedChanges = false; // restored with changes no file holds
};
