/*
 * Disposes of a component from the event loop. postDisposal posts an event with a new wrapper and
 * releaseSelfCallback, which leads to doReleaseSelf; the wrapper then deletes itself through
 * deleteLater.
 */
#include "ObjectWrapper.h"

#include "CompIMPInitialise.h"
#include "ComponentModule.h"

#include "ThreadUtilities.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>

ObjectWrapper::ObjectWrapper(CompIMPInitialise* component)
    : m_component(component)
{
}

void ObjectWrapper::postDisposal(CompIMPInitialise* component)
{
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
        new TMarshallEvent(new ObjectWrapper(component), &ObjectWrapper::releaseSelfCallback));
}

void ObjectWrapper::releaseSelfCallback(QObject* object)
{
    if (auto* wrapper = qobject_cast<ObjectWrapper*>(object))
        wrapper->doReleaseSelf();
}

void ObjectWrapper::doReleaseSelf()
{
    // Lets events already pending run before the component goes, but no user input; this needs an
    // application and a dispatcher in the current thread.
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_component)
        m_component->dispose();
    deleteLater();
}

void ObjectWrapper::doDiposeSelfAndFramework()
{
    if (!m_component || !NS_Utilities::mainThreadRunning())
        return;
    CompIMPInitialise* component = m_component;
    // Cleared before the disposal, so that a nested call returns at the test above.
    m_component = nullptr;
    component->disposeSelfAndFramework();
    deleteLater();
    ComponentModule::giveBackLiveObjectAtExit();
    ComponentModule::releaseAppServer();
}
