#include "sendGrids.h"

#include "CDial.h"
#include "CLabelDisplay.h"
#include "COnOffButton.h"
#include "Qt3Shims.h"
#include "WidgetUtilities.h"

#include <QFrame>
#include <QLabel>
#include <QRegularExpression>

namespace {

// The horizontal gap of the mix grid, which the slash label of a pair sits in.
constexpr int kMixGapX = 8;

QString image(const QString& part)
{
    return QStringLiteral("zt4r_slch_") + part + QStringLiteral(".png");
}

QFrame* makeCellFrame(QWidget* group, const QString& name, const QPoint& at)
{
    auto* cell = new QFrame(group);
    cell->setObjectName(name);
    cell->setGeometry(QRect(at, QSize(CLayout::kCellWidth, CLayout::kCellHeight)));
    cell->setFrameShape(QFrame::NoFrame);
    cell->setFrameShadow(QFrame::Plain);
    cell->setLineWidth(0);
    NS_Qt3::setBackgroundOrigin(cell, NS_Qt3::AncestorOrigin);
    return cell;
}

void makeNumber(QWidget* cell, const QString& name, const QString& picture, const QPoint& at)
{
    auto* number = new QFrame(cell);
    number->setObjectName(name);
    number->setGeometry(QRect(at, QSize(11, 9)));
    number->setFrameShape(QFrame::NoFrame);
    number->setFrameShadow(QFrame::Plain);
    number->setLineWidth(0);
    NS_Qt3::setPaletteBackgroundPixmap(number, NS_Utilities::loadPixmap(image(picture)));
}

// On and pre buttons: 46 wide, the pre button 35 high over the on button, each painting and
// taking clicks only on its picture at its top left.
COnOffButton* makeSendButton(
    QWidget* cell, const QString& name, const QRect& rect, const char* picture)
{
    auto* button = new COnOffButton(cell, name.toLatin1().constData());
    button->setGeometry(rect);
    button->setHasDisableImage(true);
    button->setCombinedImage(image(QLatin1String(picture)));
    button->setSubImages(3);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(QString());
    return button;
}

CDial* makeSendDial(QWidget* cell, const QString& name, const QPoint& at, const QString& strip)
{
    auto* dial = new CDial(cell, name.toLatin1().constData());
    dial->setGeometry(QRect(at, QSize(25, 25)));
    if (!strip.isEmpty())
        dial->setCombinedImage(image(strip));
    dial->setTableId(3);
    dial->setSubImages(61);
    dial->setProperty("disabledImageIndex", -1);
    dial->setDisableAutoHide(true);
    dial->setFocusPolicy(Qt::ClickFocus);
    return dial;
}

CLabelDisplay* makeSendDisplay(QWidget* cell, const QString& name, const QPoint& at, CDial* dial)
{
    auto* display = new CLabelDisplay(cell, name.toLatin1().constData());
    display->setGeometry(QRect(at, QSize(55, 9)));
    NS_Qt3::setPaletteForegroundColor(display, Qt::white);
    display->setPixmap(NS_Utilities::loadPixmap(image(QStringLiteral("txtbox_l"))));
    display->setAlignment(Qt::AlignCenter);
    display->setEditable(true);
    display->setFormat(QStringLiteral("%.2f"));
    display->setText(QString());
    QObject::connect(dial, &CValueControl::textualValueChange, display, &CLabelDisplay::setText);
    QObject::connect(display, &CLabelDisplay::valueChanged, dial, &CValueControl::acceptNum);
    return display;
}

// The level strip of a send to bus number n (1 to 16) of four colours.
QString mixStrip(int n)
{
    static const char* const strips[4]
        = { "knob_mix1_4_61", "knob_mix5_8_61", "knob_mix9_12_61", "knob_mix13_16_61" };
    return n >= 1 && n <= 16 ? QLatin1String(strips[(n - 1) / 4]) : QString();
}

QString hexChannel(int n)
{
    return QStringLiteral("%1").arg(n - 1, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void CLayout::addPairLabel(QWidget* group, QWidget* cell, QPoint point, int index, int)
{
    if (!group || !cell || index % 2 != 0)
        return;
    auto* label = new QLabel(group);
    label->setGeometry(point.x(), point.y(), 7, 9);
    label->setPixmap(NS_Utilities::loadPixmap(image(QStringLiteral("txt_slash"))));
    emit pairCreated(label);
}

namespace {

// What differs between the cells of the three grids.
struct CellLayout {
    const char* frame; // object name prefixes
    const char* number;
    const char* dial;
    const char* display;
    QString numberPicture;
    QPoint numberAt;
    int x; // offset of the controls
    QString strip; // the level dial's picture; empty: none
};

struct SendCell {
    QFrame* frame;
    COnOffButton* on;
    COnOffButton* pre;
    CDial* dial;
};

// The cell frame at position with its number, on and pre buttons, level dial and display.
SendCell makeSendCell(QWidget* group, const QPoint& position, int n, const CellLayout& layout)
{
    const QString number = QString::number(n);
    const int x = layout.x;
    SendCell cell;
    cell.frame = makeCellFrame(group, QLatin1String(layout.frame) + number, position);
    makeNumber(
        cell.frame, QLatin1String(layout.number) + number, layout.numberPicture, layout.numberAt);
    cell.on = makeSendButton(
        cell.frame, QStringLiteral("onButton_") + number, QRect(x + 31, 14, 46, 20), "btn_on");
    cell.pre = makeSendButton(
        cell.frame, QStringLiteral("preButton_") + number, QRect(x + 31, 0, 46, 35), "btn_pre");
    cell.dial = makeSendDial(
        cell.frame, QLatin1String(layout.dial) + number, QPoint(x + 2, 1), layout.strip);
    makeSendDisplay(cell.frame, QLatin1String(layout.display) + number, QPoint(x, 29), cell.dial);
    return cell;
}

// The addresses of the on button, the pre button and the dial: address(parameter) for the
// parameters "On", "Pos" and "Level".
template <class Address> void addressCell(const SendCell& cell, const Address& address)
{
    cell.on->setNamedAddress(address("On"));
    cell.pre->setNamedAddress(address("Pos"));
    cell.dial->setNamedAddress(address("Level"));
}

} // namespace

QWidget* matrixLayout::createCell(QWidget* group, QPoint& position, int index, int base)
{
    if (!group)
        return nullptr;
    const int n = index + base;
    const bool odd = index % 2 != 0;
    const SendCell cell = makeSendCell(group, position, n,
        { "mixDialFrame_", "mixDialNumber_", "mixDial_", "mixDialDisplay_",
            QStringLiteral("txt_ch%1").arg(n), odd ? QPoint(56, 8) : QPoint(0, 8), odd ? 0 : 12,
            index <= 16 ? mixStrip(index) : QString() });
    emit mixDialCreated(cell.frame);
    addressCell(cell, [&](const char* parameter) {
        return QStringLiteral("FEkInputToMix/kMix%1%2;10FE;08%3kMixToMatrix/@kMatrix1%2;03FE;")
            .arg(QString::number(n), QLatin1String(parameter), hexChannel(n));
    });
    addPairLabel(group, cell.frame,
        QPoint(position.x() - kMixGapX / 2 - 3, position.y() + kCellHeight / 2 - 11), index, base);
    return cell.frame;
}

QWidget* matrixLayoutMatrix::createCell(QWidget* group, QPoint& position, int index, int base)
{
    if (!group)
        return nullptr;
    const int n = index + base;
    const SendCell cell = makeSendCell(group, position, n,
        { "matrixDialFrame_", "MatrixDialNumber_", "matrixDial_", "matrixDialDisplay_",
            QStringLiteral("txt_ch%1").arg(n), QPoint(0, 8), 12,
            index <= 8 ? mixStrip(index) : QString() });
    emit matrixDialCreated(cell.frame);
    addressCell(cell, [&](const char* parameter) {
        return QStringLiteral("FEkInputToMatrix/%1;10FEkMixToMatrix/%1;08FE;03FEkStereoToMatrix/%1")
            .arg(QStringLiteral("kMatrix%1%2").arg(QString::number(n), QLatin1String(parameter)));
    });
    addPairLabel(group, cell.frame, QPoint(position.x() + 3, position.y() + kCellHeight / 2 - 42),
        index, base);
    return cell.frame;
}

QWidget* matrixLayoutMatrixStMono::createCell(QWidget* group, QPoint& position, int index, int base)
{
    if (!group)
        return nullptr;
    const int n = index + base;
    QString strip;
    if (index >= 1 && index <= 2)
        strip = QStringLiteral("knob_pan_61");
    else if (index == 3)
        strip = QStringLiteral("knob_mono_yellow_61");
    const SendCell cell = makeSendCell(group, position, n,
        { "matrixStMonoDialFrame_", "MatrixStMonoDialNumber_", "matrixStMonoDial_",
            "matrixStMonoDialDisplay_", QStringLiteral("txt_lrm_%1").arg(n), QPoint(0, 8), 12,
            strip });
    emit matrixStMonoDialCreated(cell.frame);
    addressCell(cell, [&](const char* parameter) {
        return QStringLiteral("FEkInputToMatrix;10FEkMixToMatrix;08%1kStereoToMatrix/@kMatrix1%2")
            .arg(hexChannel(n), QLatin1String(parameter));
    });
    return cell.frame;
}

namespace {

const char* const kPairClass[3] = { "CDial", "COnOffButton", "CLabelDisplay" };
const char* const kPairPattern[3] = { "", "preButton_%1", "mixDialDisplay_%1" };

} // namespace

template <class T>
void Pair<T>::apply(QObject* cell, int offset, int kind, unsigned char first, bool show)
{
    if (!cell || kind < 0 || kind > 2)
        return;
    // The dial's pattern has no place marker: unanchored, it matches the cell's one dial.
    QString name = QLatin1String(kPairPattern[kind]);
    if (!name.isEmpty())
        name = name.arg(first + offset + 1);
    const QRegularExpression pattern(name);
    QList<QObject*> found;
    for (QObject* object : cell->findChildren<QObject*>(pattern)) {
        if (object->inherits(kPairClass[kind]))
            found << object;
    }
    if (found.size() != 1)
        return;
    if (T* widget = qobject_cast<T*>(found.first()))
        widget->setVisible(show);
}

template class Pair<CDial>;
template class Pair<COnOffButton>;
template class Pair<CLabelDisplay>;
