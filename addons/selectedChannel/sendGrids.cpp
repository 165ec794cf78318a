// The send grids' cell factories and the switch of a send pair's controls.
#include "sendGrids.h"

#include "SendCell.h"
#include "WidgetUtilities.h"

#include <QLabel>

namespace {

// The horizontal gap of the mix grid, which the slash label of a pair sits in.
constexpr int kMixGapX = 8;

QString image(const QString& part)
{
    return QStringLiteral("zt4r_slch_") + part + QStringLiteral(".png");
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

// The cell of send n at position in group; with numberRight its number right of the controls.
SendCell* makeSendCell(QWidget* group, const QPoint& position, int n, const SendCellNames& names,
    const QString& numberPicture, const QString& strip, bool numberRight = false)
{
    auto* cell = new SendCell(group, n, names, numberPicture, strip);
    if (numberRight)
        cell->placeNumberRight();
    cell->move(position);
    return cell;
}

// The addresses of the on button, the pre button and the dial: address(parameter) for the
// parameters "On", "Pos" and "Level".
template <class Address> void addressCell(SendCell* cell, const Address& address)
{
    cell->onButton->setNamedAddress(address("On"));
    cell->preButton->setNamedAddress(address("Pos"));
    cell->dial->setNamedAddress(address("Level"));
}

} // namespace

QWidget* matrixLayout::createCell(QWidget* group, QPoint& position, int index, int base)
{
    if (!group)
        return nullptr;
    const int n = index + base;
    const bool odd = index % 2 != 0;
    SendCell* cell = makeSendCell(group, position, n,
        { "mixDialFrame_", "mixDialNumber_", "mixDial_", "mixDialDisplay_" },
        QStringLiteral("txt_ch%1").arg(n), index <= 16 ? mixStrip(index) : QString(), odd);
    emit mixDialCreated(cell);
    addressCell(cell, [&](const char* parameter) {
        return QStringLiteral("FEkInputToMix/kMix%1%2;10FE;08%3kMixToMatrix/@kMatrix1%2;03FE;")
            .arg(QString::number(n), QLatin1String(parameter), hexChannel(n));
    });
    addPairLabel(group, cell,
        QPoint(position.x() - kMixGapX / 2 - 3, position.y() + kCellHeight / 2 - 11), index, base);
    return cell;
}

QWidget* matrixLayoutMatrix::createCell(QWidget* group, QPoint& position, int index, int base)
{
    if (!group)
        return nullptr;
    const int n = index + base;
    SendCell* cell = makeSendCell(group, position, n,
        { "matrixDialFrame_", "MatrixDialNumber_", "matrixDial_", "matrixDialDisplay_" },
        QStringLiteral("txt_ch%1").arg(n), index <= 8 ? mixStrip(index) : QString());
    emit matrixDialCreated(cell);
    addressCell(cell, [&](const char* parameter) {
        return QStringLiteral("FEkInputToMatrix/%1;10FEkMixToMatrix/%1;08FE;03FEkStereoToMatrix/%1")
            .arg(QStringLiteral("kMatrix%1%2").arg(QString::number(n), QLatin1String(parameter)));
    });
    addPairLabel(
        group, cell, QPoint(position.x() + 3, position.y() + kCellHeight / 2 - 42), index, base);
    return cell;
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
    SendCell* cell = makeSendCell(group, position, n,
        { "matrixStMonoDialFrame_", "MatrixStMonoDialNumber_", "matrixStMonoDial_",
            "matrixStMonoDialDisplay_" },
        QStringLiteral("txt_lrm_%1").arg(n), strip);
    emit matrixStMonoDialCreated(cell);
    addressCell(cell, [&](const char* parameter) {
        return QStringLiteral("FEkInputToMatrix;10FEkMixToMatrix;08%1kStereoToMatrix/@kMatrix1%2")
            .arg(hexChannel(n), QLatin1String(parameter));
    });
    return cell;
}

namespace {

const char* const kPairClass[3] = { "CDial", "COnOffButton", "CLabelDisplay" };
const char* const kPairPrefix[3] = { "", "preButton_", "mixDialDisplay_" };

} // namespace

template <class T>
void Pair<T>::apply(QObject* cell, int offset, int kind, unsigned char first, bool show)
{
    if (!cell || kind < 0 || kind > 2)
        return;
    // The pre button and the display by their exact names, the send's number completing them;
    // the dial, which has no name of its own here, as the cell's one control of its class.
    const char* prefix = kPairPrefix[kind];
    const QString name
        = *prefix ? QLatin1String(prefix) + QString::number(first + offset + 1) : QString();
    QObject* found = nullptr;
    for (QObject* child : cell->children()) {
        if ((!name.isEmpty() && child->objectName() != name) || !child->inherits(kPairClass[kind]))
            continue;
        if (found)
            return; // more than one: none is the pair's
        found = child;
    }
    if (T* widget = qobject_cast<T*>(found))
        widget->setVisible(show);
}

template class Pair<CDial>;
template class Pair<COnOffButton>;
template class Pair<CLabelDisplay>;
