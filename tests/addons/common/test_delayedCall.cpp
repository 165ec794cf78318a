// A plug-in's delayed call: made once when due, and gone with its object, so that nothing of
// the plug-in's code is left waiting in the event loop once its windows are gone.
#include "DelayedCall.h"

#include <QAbstractEventDispatcher>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Target : public QObject {
public:
    int calls = 0;
    void hit() { ++calls; }
};

TEST(DelayedCall, IsMadeOnceWhenDue)
{
    Target target;
    NSDelayedCall::after(20, &target, &Target::hit);
    EXPECT_EQ(target.calls, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.calls > 0; }, 2000));
    QTest::qWait(60);
    EXPECT_EQ(target.calls, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(target.findChildren<QObject*>().isEmpty());
}

TEST(DelayedCall, AWaitingCallGoesWithItsObject)
{
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    ASSERT_NE(loop, nullptr);
    const qsizetype before = loop->children().size();
    auto target = std::make_unique<Target>();
    NSDelayedCall::after(20, target.get(), &Target::hit);
    target.reset();
    // Nothing is left to run the call, or to release it, after the object.
    EXPECT_EQ(loop->children().size(), before);
    QTest::qWait(60);
}

} // namespace
