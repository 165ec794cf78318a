// The editor host on a virtual X display, with the window test plug-ins: pictures of the whole
// screen show the host's menu bar over the page, the page's menu bar with the plug-ins' menus
// over the workspace and the default window in it, then the open "&Windows" menu. The pictures
// stay under the build tree for review.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// An X server of its own for the test, on a display it chooses.
class VirtualDisplay {
public:
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return false;
        m_server.start(program,
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!m_server.waitForStarted(10000))
            return false;
        // The server writes its display number once it accepts clients.
        while (!m_server.canReadLine() && m_server.waitForReadyRead(20000)) { }
        bool ok = false;
        m_display = QString::fromLatin1(m_server.readLine()).trimmed().toInt(&ok);
        return ok;
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    QString name() const { return QStringLiteral(":%1").arg(m_display); }

private:
    QProcess m_server;
    int m_display = -1;
};

// How many colours a region of the picture holds: a bar with text or a framed window has
// many, a blank one one.
int coloursIn(const QImage& image, const QRect& region)
{
    QSet<QRgb> colours;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST(HostScreens, TheWorkspaceUnderTheEditorsMenuBarAndTheWindowsMenu)
{
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no Xvfb on this machine (Debian package xvfb)";
    QTemporaryDir dir;
    const QString pictures = QStringLiteral(ZT4R_SCREENSHOT_DIR);
    QFile::remove(QDir(pictures).filePath(QStringLiteral("host_window.png")));
    QFile::remove(QDir(pictures).filePath(QStringLiteral("windows_menu.png")));

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(
        QStringLiteral("ZT4R_SETTINGS_DIR"), dir.filePath(QStringLiteral("settings")));
    environment.insert(
        QStringLiteral("ZT4R_REGISTRY"), dir.filePath(QStringLiteral("registry.json")));
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(ZT4R_HOST_PROGRAM),
        { QStringLiteral("--component"), QStringLiteral(ZT4R_TEST_RUNTIME_COMPONENT),
            QStringLiteral("--screenshots"), pictures });
    ASSERT_TRUE(host.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(host.readAll());
    EXPECT_EQ(host.exitCode(), 0) << output.toStdString();

    QHash<QString, QRect> regions;
    static const QRegularExpression line(
        QStringLiteral("screenshot region (\\S+) (-?\\d+) (-?\\d+) (\\d+) (\\d+)"));
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        regions.insert(m.captured(1),
            QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                m.captured(5).toInt()));
    }
    ASSERT_EQ(regions.size(), 4) << output.toStdString();

    const QImage window(QDir(pictures).filePath(QStringLiteral("host_window.png")));
    const QImage menu(QDir(pictures).filePath(QStringLiteral("windows_menu.png")));
    ASSERT_FALSE(window.isNull()) << output.toStdString();
    ASSERT_FALSE(menu.isNull()) << output.toStdString();
    EXPECT_EQ(window.size(), QSize(kScreenWidth, kScreenHeight));
    EXPECT_EQ(menu.size(), QSize(kScreenWidth, kScreenHeight));

    // The page's menu bar sits under the host's, and the workspace under the page's bar.
    EXPECT_EQ(regions["page-menu"].top(), regions["host-menu"].bottom() + 1);
    EXPECT_EQ(regions["workspace"].top(), regions["page-menu"].bottom() + 1);
    EXPECT_GT(regions["page-menu"].height(), 10);
    EXPECT_GT(regions["workspace"].height(), 600);
    EXPECT_GT(coloursIn(window, regions["host-menu"]), 2) << "the host's menus";
    EXPECT_GT(coloursIn(window, regions["page-menu"]), 2) << "\"Windows\" and \"Rack\"";
    EXPECT_GT(coloursIn(window, regions["workspace"]), 2) << "the default window in its frame";
    EXPECT_GT(coloursIn(menu, regions["windows-menu"]), 2) << "the open menu's items";
    EXPECT_GT(regions["windows-menu"].height(), 6 * 18) << "eight entries, none clipped";
}

} // namespace
