// Helpers of the meter tests: what a proxy of a meter page is bound to.
#pragma once

#include "IMemAPI.h"
#include "TMemProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

namespace zt4r::test {

// The proxy is connected to the address name resolves to in the model (the model replaces a
// bound proxy's text, so the address is compared, not the text). An empty name: the proxy was
// never given an address.
inline ::testing::AssertionResult boundTo(IMemAPI* api, TMemProxy* proxy, const QString& name)
{
    if (name.isEmpty()) {
        if (proxy->namedAddress().isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "has the address " << proxy->namedAddress().toStdString();
    }
    IMemAPI::TAddressList list;
    api->MAPI_resolveNamedAddress(&list, name);
    if (list.count < 1 || !list.entries)
        return ::testing::AssertionFailure() << name.toStdString() << " does not resolve";
    const IMemAPI::TSingleAddress want = list.entries[0];
    delete[] list.entries;
    if (proxy->element == want.element && proxy->parameter == want.parameter
        && proxy->channel == want.channel && proxy->memAPIReady())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "bound to " << proxy->element << "/" << proxy->parameter << "/" << proxy->channel << ", "
        << name.toStdString() << " is " << want.element << "/" << want.parameter << "/"
        << want.channel;
}

// Runs events until done() holds, for at most ten seconds; whether it came to hold.
inline bool settleUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace zt4r::test
