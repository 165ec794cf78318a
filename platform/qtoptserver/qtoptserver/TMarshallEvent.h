// A posted event that runs a plain callback with a target object on the GUI thread.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

// Built by any thread and posted with QCoreApplication::postEvent to
// CAppServer::s_marshallDispatcher; Qt then owns the event. The callback runs once, on the
// GUI thread, in posting order, after the posting call has returned. The event never owns
// its target or the objects it carries. A target destroyed before the event arrives reaches
// its callback as null, so callbacks check their target before they use it.
class TMarshallEvent : public QEvent {
public:
    typedef void (*Callback0)(QObject*);
    typedef void (*CallbackInt)(QObject*, int);
    typedef void (*CallbackUInt)(QObject*, unsigned);
    typedef void (*CallbackInt3)(QObject*, int, int, int);
    typedef void (*CallbackObject)(QObject*, QObject*);
    typedef void (*CallbackString)(QObject*, QString*);

    TMarshallEvent(QObject* target, Callback0 callback);
    TMarshallEvent(QObject* target, CallbackInt callback, int a);
    TMarshallEvent(QObject* target, CallbackUInt callback, unsigned a);
    TMarshallEvent(QObject* target, CallbackInt3 callback, int a, int b, int c);
    TMarshallEvent(QObject* target, CallbackObject callback, QObject* object);
    TMarshallEvent(QObject* target, CallbackString callback, QString* text);
    ~TMarshallEvent() override;

    static QEvent::Type eventType();

    // The target, or null once it has been destroyed.
    QObject* target() const { return m_target.data(); }

    // Runs the callback; the dispatcher calls it when the event arrives.
    void dispatch();

private:
    enum class Shape { None, Plain, Int, UInt, Int3, Object, String };

    explicit TMarshallEvent(QObject* target);

    QPointer<QObject> m_target;
    Shape m_shape = Shape::None;
    union {
        Callback0 plain;
        CallbackInt withInt;
        CallbackUInt withUInt;
        CallbackInt3 withInt3;
        CallbackObject withObject;
        CallbackString withString;
    } m_callback {};
    int m_args[3] = { 0, 0, 0 };
    unsigned m_uarg = 0;
    QObject* m_object = nullptr;
    QString* m_text = nullptr;
};
