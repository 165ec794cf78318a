// NSLibraryCommon::libHelper: gives a button the opening of the library window at one library.
#pragma once

#include "Z_GUID.h"

#include <QAbstractButton>

#include <QObject>
#include <QPointer>

class IClientServices;
class QWidget;

namespace NSLibraryCommon {

// The class id of the library window.
extern const Z_GUID libraryWindowGuid;

// Lives as a Qt child of the window holding the button; the button and the services are not
// owned. Each click of the button opens (or shows) the library window at the library kind.
class libHelper : public QObject {
    Q_OBJECT
public:
    libHelper(QObject* parent, IClientServices* services, QAbstractButton* button, int kind);

    int libraryKind() const { return m_kind; }
    // The owner may change the kind between openings (until the next aboutToShowPage).
    void setLibraryKind(int kind) { m_kind = kind; }
    QAbstractButton* button() const { return m_button; }

signals:
    // Right before the library window is opened, so that a listener can still set the kind.
    void aboutToShowPage(QObject* helper);

public slots:
    // Opens the library window; the window opened, or null. The button is released every time.
    virtual QWidget* doLibrary();

private:
    QPointer<QAbstractButton> m_button;
    int m_kind;
    IClientServices* m_services;
};

libHelper* createLibHelper(
    QObject* parent, IClientServices* services, QAbstractButton* button, int kind);

} // namespace NSLibraryCommon
