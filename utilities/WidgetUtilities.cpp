/*
 * Independent helpers for windows, pictures and the keyboard. Disabling a widget takes a greyed
 * snapshot, shows it on a cover child and hides the other children; enabling hides the cover and
 * shows them again. The cover is found by its object name, so no state is kept outside the widget.
 * Picture loading asks the registry before the file system.
 */
#include "WidgetUtilities.h"

#include "ImageNames.h"

#include "ImageRegistry.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"

#include "win/winuser.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

namespace NS_Utilities {

namespace {

constexpr int kWindowLimit = 5500;
const char* const kCoverName = "1976_disabled_widget_name_1965";

// Returning FALSE would stop the enumeration and leave the count short.
BOOL CALLBACK countWindow(HWND, LPARAM param)
{
    ++*reinterpret_cast<int*>(param);
    return TRUE;
}

// EnumWindows passes top-level windows only, so each adds itself here and then its descendants;
// EnumChildWindows walks nested children too.
BOOL CALLBACK countWindowAndChildren(HWND window, LPARAM param)
{
    countWindow(window, param);
    EnumChildWindows(window, countWindow, param);
    return TRUE;
}

QWidget* coverOf(QWidget* widget)
{
    return widget->findChild<QWidget*>(QString::fromLatin1(kCoverName));
}

// The direct child widgets of widget other than its cover.
QList<QWidget*> coveredChildren(QWidget* widget, QWidget* cover)
{
    // Direct children are enough, since hiding a widget hides what it contains. A null cover
    // removes nothing from the list.
    QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeAll(cover);
    return children;
}

} // namespace

int modifierState()
{
    BYTE keys[256];
    if (!GetKeyboardState(keys))
        return 0;
    int state = 0;
    // The high bit of a key's byte is set while the key is down; the low bit is a toggle state and
    // is ignored. Shift and Ctrl together give 0x300.
    if (keys[VK_SHIFT] & 0x80)
        state |= 0x100;
    if (keys[VK_CONTROL] & 0x80)
        state |= 0x200;
    if (keys[VK_MENU] & 0x80)
        state |= 0x400;
    return state;
}

bool cancelPopupWidgets()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (mainThreadRunning()) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // Asked again because a popup may refuse to close, or another may lie beneath it. Off the GUI
    // thread nothing was closed and this only reports.
    return QApplication::activePopupWidget() == nullptr;
}

QWidget* checkForSystemLimit(QWidget* widget, const char* caption, bool silent)
{
    if (!mainThreadRunning())
        return widget;
    int windows = 0;
    EnumWindows(countWindowAndChildren, reinterpret_cast<LPARAM>(&windows));
    if (windows <= kWindowLimit)
        return widget;
    // This clears only the local parameter. The caller's own pointer still holds the deleted
    // address, so the caller must go on with the returned value.
    deleteOwnedWidget(widget);
    if (!silent)
        showWarning(nullptr, QString::fromUtf8(caption),
                    QStringLiteral("No more editor windows can be opened at this time.\n\n"
                                   "Please try closing other windows, and try again."));
    return nullptr;
}

int numberOfWidgets(QWidget* widget)
{
    if (widget)
        return 1 + int(widget->findChildren<QWidget*>().size());
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    return int(QApplication::allWidgets().size());
}

void hideShowWidgets(bool disable, QWidget* widget, bool whole)
{
    if (!widget)
        return;
    QWidget* cover = coverOf(widget);
    if (whole && cover) {
        delete cover;
        cover = nullptr;
    }
    if (disable && whole) {
        // Deletion waits for the event loop, so a handler of this widget may be the one calling.
        widget->deleteLater();
        return;
    }
    if (disable) {
        if (!cover) {
            cover = new QWidget(widget);
            cover->setObjectName(QString::fromLatin1(kCoverName));
            cover->hide();
        }
        // Already covered: a second snapshot would grey the grey picture. isVisibleTo() answers
        // this even while the widget's own window is hidden.
        if (cover->isVisibleTo(widget))
            return;
        QPixmap picture;
        // The snapshot comes while the cover is still hidden and the children are still shown;
        // hiding them first would leave them out of the picture.
        createDisabledImage(widget, &picture);
        cover->setGeometry(0, 0, widget->width(), widget->height());
        QPalette palette = cover->palette();
        palette.setBrush(cover->backgroundRole(), QBrush(picture));
        cover->setPalette(palette);
        cover->setAutoFillBackground(true);
        cover->show();
        cover->raise();
        for (QWidget* child : coveredChildren(widget, cover))
            child->hide();
        return;
    }
    if (whole) {
        widget->show();
        return;
    }
    if (cover)
        cover->hide();
    for (QWidget* child : coveredChildren(widget, cover))
        child->show();
}

void createDisabledImage(QWidget* widget, QPixmap* out)
{
    if (!widget || !out)
        return;
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The factors are single-precision constants applied in double arithmetic, so that
    // (255 - 235) * 0.65f truncates to 12.
    const double saturationCut = 0.85f;
    const double valueLift = 0.65f;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int h, s, v;
            QColor(line[x]).getHsv(&h, &s, &v);
            s = qBound(0, s - static_cast<int>(s * saturationCut), 255);
            v = qBound(0, v + static_cast<int>((255 - v) * valueLift), 255);
            // Saturation 200 becomes 30 (200 - 170) and value 100 becomes 200 (100 + 100, cut from
            // 100.75). A grey pixel has hue -1, which fromHsv accepts.
            line[x] = QColor::fromHsv(h, s, v).rgb() | 0xFF000000u;
        }
    }
    *out = QPixmap::fromImage(image);
}

QImage applyGreyTransformation(const QPixmap& pixmap)
{
    // Every pixel as one 32-bit word, so that the whole picture is transformed.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.sizeInBytes() % 4 != 0)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 100, so white stays 255. Pure red gives 142; pure blue gives
            // 28 and is raised to 50.
            const int grey =
                qMax(50, (56 * qRed(pixel) + 33 * qGreen(pixel) + 11 * qBlue(pixel)) / 100);
            // The source's alpha is dropped: a fully transparent black pixel comes out as opaque
            // grey 50.
            line[x] = qRgba(grey, grey, grey, 255);
        }
    }
    return image;
}

QPixmap loadPixmap(const QString& name)
{
    const QImage registered = registeredImage(name);
    if (!registered.isNull())
        return QPixmap::fromImage(registered);
    // A relative path, so the result depends on the process's current directory.
    const QString file = QStringLiteral("./images/") + name;
    if (QFile::exists(file))
        return QPixmap(file);
    return QPixmap();
}

QPixmap loadScreenPixmap(const QString& name)
{
    // The application reports the highest ratio among its screens; at 1.5 the plain picture is
    // used.
    if (qGuiApp && qGuiApp->devicePixelRatio() >= 2.0 && !name.isEmpty()) {
        const QImage twice = registeredImage(twiceTheSizeName(name));
        if (!twice.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(twice);
            // With this ratio a picture 32 pixels wide takes 16 logical units, so layouts do not
            // change.
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    return loadPixmap(name);
}

void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& sheet,
                       const QSize& grid, const QPoint* at)
{
    // A row that passes also proves grid.height() is at least 1, so neither division below has a
    // zero divisor. The column is not tested.
    if (sheet.width() == 0 || grid.width() < 1 || cell.y() < 0 || cell.y() >= grid.height())
        return;
    // A 64 x 32 sheet with a 4 x 2 grid has 16 x 16 frames; cell (2, 1) starts at (32, 16).
    const int frameWidth = sheet.width() / grid.width();
    const int frameHeight = sheet.height() / grid.height();
    const QPoint target = at ? *at : QPoint(0, 0);
    painter.drawPixmap(target, sheet,
                       QRect(cell.x() * frameWidth, cell.y() * frameHeight, frameWidth,
                             frameHeight));
}

} // namespace NS_Utilities
