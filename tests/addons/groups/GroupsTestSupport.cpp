// What the grouping editors' tests share.
#include "GroupsTestSupport.h"

#include "CGrid.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace zt4r::test {

// Gives the tests both ends of a linked console. A named address is first resolved, then read or
// changed on the model, or read from the virtual console, so a test can compare the two. Mouse
// helpers build an event at a cell's centre and send it straight to the grid, which handles it
// before the helper returns.
void GroupsConsole::setFrame(bool is48)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(is48);
}

bool GroupsConsole::resolve(const QString& name, IMemAPI::TSingleBaseAddress& out) const
{
    // The entries are released below with delete[], so the first one is copied out before that,
    // and an early return in between would leak the array.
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
    // An unresolved name reads as -1, so a mistyped address fails against an expected value of 0
    // or more.
    if (!resolve(name, a))
        return -1;
    return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
}

void GroupsConsole::setFromConsole(const QString& name, int v)
{
    IMemAPI::TSingleBaseAddress a {};
    ASSERT_TRUE(resolve(name, a)) << name.toStdString();
    // The console's answers to what the editor sent before are in first: one arriving later
    // would overwrite the value set here.
    settleWithConsole();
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

void clickCell(CGrid* grid, int column, int row)
{
    const QPointF at = grid->cellRect(column, row).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    // By Qt's convention a release carries the buttons still held after it, hence none here, while
    // the press above includes the left button.
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
}

void hoverCell(CGrid* grid, int column, int row)
{
    const QPointF at = grid->cellRect(column, row).center();
    QMouseEvent move(
        QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
}

void enterGrid(CGrid* grid)
{
    const QPointF at(2, 2);
    QEnterEvent enter(at, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &enter);
}

void leaveGrid(CGrid* grid)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
}

QString channelAddress(int channel, const QString& rest)
{
    // Upper case is applied before the rest is appended, so the name keeps its own case: channel
    // 10 gives "0A", channel 48 gives "30".
    return QString::number(channel, 16).rightJustified(2, QLatin1Char('0')).toUpper() + rest;
}

void saveScreenshot(QWidget* window, const QString& name)
{
    window->show();
    // Running events between show() and grab() lets the window lay out and paint first.
    processEventsFor(50);
    const QString scale
        = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("2x") : QStringLiteral("1x");
    // Saving a pixmap does not create missing directories.
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    const QString path = QStringLiteral(ZT4R_SCREENSHOT_DIR "/groups_%1_%2.png").arg(name, scale);
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

} // namespace zt4r::test
