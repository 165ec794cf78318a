// What the grouping editors' tests share.
#include "GroupsTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace zt4r::test {

void GroupsConsole::setFrame(bool is48)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(is48);
}

bool GroupsConsole::resolve(const QString& name, IMemAPI::TSingleBaseAddress& out) const
{
    IMemAPI::TAddressList list;
    api()->MAPI_resolveNamedAddress(&list, name);
    const bool ok = list.count > 0 && list.entries;
    if (ok)
        out = list.entries[0];
    delete[] list.entries;
    return ok;
}

int GroupsConsole::value(const QString& name) const
{
    IMemAPI::TSingleBaseAddress a {};
    if (!resolve(name, a))
        return -1;
    return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
}

void GroupsConsole::setFromConsole(const QString& name, int v)
{
    IMemAPI::TSingleBaseAddress a {};
    ASSERT_TRUE(resolve(name, a)) << name.toStdString();
    dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr))
        ->MAPI_setValueAndAlert(a.element, a.parameter, a.channel, v, 0);
    settle();
}

int GroupsConsole::consoleValue(const QString& name) const
{
    IMemAPI::TSingleBaseAddress a {};
    if (!resolve(name, a))
        return -1;
    return m_console.value(a.element, a.parameter, a.channel);
}

void saveScreenshot(QWidget* window, const QString& name)
{
    window->show();
    processEventsFor(50);
    const QString scale = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("2x") : QStringLiteral("1x");
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    const QString path = QStringLiteral(ZT4R_SCREENSHOT_DIR "/groups_%1_%2.png").arg(name, scale);
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

} // namespace zt4r::test
