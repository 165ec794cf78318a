#include "qtoptserver/TMarshallEvent.h"

#include "win/threadsan.h"

#include <QCoreApplication>
#include <QThread>

namespace {
QEvent::Type registeredType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
}

QEvent::Type TMarshallEvent::eventType()
{
    return registeredType();
}

TMarshallEvent::TMarshallEvent(QObject* target)
    : QEvent(registeredType())
    , m_target(target)
{
    // Objects of Qt 6 belong to the thread that made them. A parentless target made on a
    // thread without an event loop would never see its deferred deletes or timers, so it
    // moves to the GUI thread where its callback runs.
    QCoreApplication* app = QCoreApplication::instance();
    if (target && app && !target->parent() && target->thread() == QThread::currentThread()
        && target->thread() != app->thread())
        target->moveToThread(app->thread());
}

TMarshallEvent::TMarshallEvent(QObject* target, Callback0 callback)
    : TMarshallEvent(target)
{
    m_shape = Shape::Plain;
    m_callback.plain = callback;
    ZT4R_HAPPENS_BEFORE(this); // the event queue hands it to the GUI thread
}

TMarshallEvent::TMarshallEvent(QObject* target, CallbackInt callback, int a)
    : TMarshallEvent(target)
{
    m_shape = Shape::Int;
    m_callback.withInt = callback;
    m_args[0] = a;
    ZT4R_HAPPENS_BEFORE(this); // the event queue hands it to the GUI thread
}

TMarshallEvent::TMarshallEvent(QObject* target, CallbackUInt callback, unsigned a)
    : TMarshallEvent(target)
{
    m_shape = Shape::UInt;
    m_callback.withUInt = callback;
    m_uarg = a;
    ZT4R_HAPPENS_BEFORE(this); // the event queue hands it to the GUI thread
}

TMarshallEvent::TMarshallEvent(QObject* target, CallbackInt3 callback, int a, int b, int c)
    : TMarshallEvent(target)
{
    m_shape = Shape::Int3;
    m_callback.withInt3 = callback;
    m_args[0] = a;
    m_args[1] = b;
    m_args[2] = c;
    ZT4R_HAPPENS_BEFORE(this); // the event queue hands it to the GUI thread
}

TMarshallEvent::TMarshallEvent(QObject* target, CallbackObject callback, QObject* object)
    : TMarshallEvent(target)
{
    m_shape = Shape::Object;
    m_callback.withObject = callback;
    m_object = object;
    ZT4R_HAPPENS_BEFORE(this); // the event queue hands it to the GUI thread
}

TMarshallEvent::TMarshallEvent(QObject* target, CallbackString callback, QString* text)
    : TMarshallEvent(target)
{
    m_shape = Shape::String;
    m_callback.withString = callback;
    m_text = text;
    ZT4R_HAPPENS_BEFORE(this); // the event queue hands it to the GUI thread
}

TMarshallEvent::~TMarshallEvent() = default;

void TMarshallEvent::dispatch()
{
    ZT4R_HAPPENS_AFTER(this);
    QObject* target = m_target.data();
    switch (m_shape) {
    case Shape::Plain:
        if (m_callback.plain)
            m_callback.plain(target);
        break;
    case Shape::Int:
        if (m_callback.withInt)
            m_callback.withInt(target, m_args[0]);
        break;
    case Shape::UInt:
        if (m_callback.withUInt)
            m_callback.withUInt(target, m_uarg);
        break;
    case Shape::Int3:
        if (m_callback.withInt3)
            m_callback.withInt3(target, m_args[0], m_args[1], m_args[2]);
        break;
    case Shape::Object:
        if (m_callback.withObject)
            m_callback.withObject(target, m_object);
        break;
    case Shape::String:
        if (m_callback.withString)
            m_callback.withString(target, m_text);
        break;
    case Shape::None:
        break;
    }
    m_shape = Shape::None; // once only
}
