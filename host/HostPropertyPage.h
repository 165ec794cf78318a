// The component's property page as the host shows it: created through the page's class
// factory, given the component, activated in a container widget of the host's main window and
// shown; moved whenever the container is resized; deactivated and released before the
// component is terminated.
#pragma once

#include "ComponentLibrary.h"

#include "win/ocidl.h"

#include <QObject>
#include <QPointer>

class HostPropertyPage : public QObject {
    Q_OBJECT
public:
    explicit HostPropertyPage(const ComponentLibrary& library);
    ~HostPropertyPage() override;

    // On the GUI thread: the first page the component names, shown in container. False with a
    // message when the component names no page or the page cannot be created.
    bool open(
        ISpecifyPropertyPages* pages, IUnknown* component, QWidget* container, QString* error);
    // Deactivate, then the last release.
    void close();
    bool isOpen() const { return m_page != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ComponentLibrary& m_library;
    IPropertyPage* m_page = nullptr;
    QPointer<QWidget> m_container;
};
