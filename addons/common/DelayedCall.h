// A plug-in's delayed call of one of its objects' members.
#pragma once

#include <QObject>
#include <QTimer>

namespace NSDelayedCall {

// Calls (object->*member)() once, ms milliseconds from now, unless the object has gone by
// then. The timer is the object's child, so a call still waiting goes with the object. Qt's own
// single-shot timer keeps the call until it is due and then releases it through the plug-in's
// code, which by then may no longer be loaded.
template <class Object, class Member> void after(int ms, Object* object, Member member)
{
    auto* timer = new QTimer(object);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, object, member);
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(ms);
}

} // namespace NSDelayedCall
