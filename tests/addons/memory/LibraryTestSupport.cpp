// The fixture of the library window tests.
#include "LibraryTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

namespace zt4r::test {

LibraryTest::LibraryTest()
    : m_addOn(TComObjectBlock::create<LibTemplateAddOn>(nullptr))
{
    // The add-on gets the model before a test can open a window; the null second argument leaves
    // it without that service.
    m_addOn->setServices(api(), nullptr);
}

LibraryTest::~LibraryTest()
{
    // The windows go before the add-on's reference is given up. A window that a test already
    // deleted reads as null here, and deleting null does nothing.
    for (const QPointer<QWidget>& w : m_windows)
        delete w.data();
    m_addOn->Release();
}

LibTemplateExtensions* LibraryTest::open(int library)
{
    LONG result = -1;
    // Window kinds run one above library numbers, so library 5 is asked for as kind 6.
    QWidget* w = m_addOn->createWindow(library + 1, &result);
    auto* window = dynamic_cast<LibTemplateExtensions*>(w);
    EXPECT_NE(window, nullptr) << library;
    if (!window)
        return nullptr;
    m_windows.emplace_back(window);
    window->setMemAPI(api());
    return window;
}

CBaseListItem* LibraryTest::rowOf(CListWidge* list, int entry)
{
    for (int i = 0; i < list->rowCount(); ++i) {
        auto* r = dynamic_cast<CBaseListItem*>(list->row(i));
        if (r && r->entryNumber() == entry)
            return r;
    }
    return nullptr;
}

QByteArray LibraryTest::bytesOf(CListWidgeItem* row)
{
    QByteArray b;
    // A null row and a failed read both give an empty array, so callers need only test for
    // emptiness.
    return row && row->getBuffer(b) ? b : QByteArray();
}

void LibraryTest::fillFileFromConsole(CLibTemplate& window)
{
    QList<QByteArray> sources;
    for (int i = 0; i < window.cListInternal->rowCount(); ++i) {
        const QByteArray b = bytesOf(window.cListInternal->row(i));
        if (!b.isEmpty())
            sources << b;
    }
    // Stops here when the console has no valid entry, since the modulo below would divide by zero.
    ASSERT_FALSE(sources.isEmpty());
    // Only every third row is filled and the rows between stay as they were. With 4 sources, rows
    // 0, 3, 6 and 9 take sources 0, 3, 2 and 1.
    for (int i = 0; i < window.cListFile->rowCount(); i += 3)
        window.cListFile->row(i)->setBuffer(sources[i % sources.size()]);
}

QStringList LibraryTest::messages() const
{
    QStringList out;
    for (const auto& m : m_dialogs.messages())
        out << m.caption + QStringLiteral(": ") + m.text;
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed assertion returns from this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void shoot(QWidget& window, const QString& state)
{
    const QPixmap grab = window.grab();
    // The grab is in device pixels: a 400 by 300 window at ratio 2 gives 800 by 600.
    EXPECT_EQ(grab.size(), window.size() * grab.devicePixelRatio()) << state.toStdString();
    const QImage image = grab.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 12) << state.toStdString();
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    // Rounds the ratio to two decimals for the file name, so 1.25 gives "1.25x" and 2 gives "2x".
    const QString scale = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
    const QString file = QStringLiteral(ZT4R_SCREENSHOT_DIR "/library_%1_%2.png").arg(state, scale);
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace zt4r::test
