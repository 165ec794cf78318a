// The wrappers that carry the component's disposal and a sink's port re-selection onto the GUI
// thread.
#pragma once

#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QCoreApplication>
#include <QObject>

class CompIMPInitialise;

// Carries the component object through its two-step disposal.
class ObjectWrapper : public QObject {
    Q_OBJECT
public:
    explicit ObjectWrapper(CompIMPInitialise* component);

    // Posts the disposal callback with a new wrapper of component to the GUI thread.
    static void postDisposal(CompIMPInitialise* component);

public slots:
    // Handles the pending events other than user input once, runs the component's disposal on
    // the GUI thread and schedules the wrapper's deletion.
    void doReleaseSelf();
    // The final step: deletes the component and gives back what the module lent it.
    void doDiposeSelfAndFramework();

private:
    static void releaseSelfCallback(QObject* object);

    CompIMPInitialise* m_component;
};

// Holds a counted reference on an object until a callback posted with it has run on the GUI
// thread, then deletes itself.
template <class T> class TObjWrapper : public QObject {
public:
    typedef void (*Work)(T* object);

    // Posts work(object) to the GUI thread.
    static void post(T* object, Work work);

    T* object() const { return m_object; }

private:
    TObjWrapper(T* object, Work work)
        : m_object(object)
        , m_work(work)
    {
        if (m_object)
            m_object->AddRef();
    }
    ~TObjWrapper() override
    {
        if (m_object)
            m_object->Release();
    }
    static void run(QObject* carried)
    {
        auto* wrapper = dynamic_cast<TObjWrapper*>(carried);
        if (!wrapper)
            return;
        if (wrapper->m_object)
            wrapper->m_work(wrapper->m_object);
        delete wrapper;
    }

    T* m_object;
    Work m_work;
};

template <class T> void TObjWrapper<T>::post(T* object, Work work)
{
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
        new TMarshallEvent(new TObjWrapper(object, work), &TObjWrapper::run));
}
