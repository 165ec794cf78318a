// The send cell: its form, the names of its send, and the dial's link to its display.
#include "SendCell.h"

#include "FormProperties.h"

namespace {

QString image(const QString& part)
{
    return QStringLiteral("zt4r_slch_") + part + QStringLiteral(".png");
}

} // namespace

SendCell::SendCell(QWidget* group, int n, const SendCellNames& names, const QString& numberPicture,
    const QString& strip)
    : QFrame(group)
{
    setupUi(this);
    const QString send = QString::number(n);
    setObjectName(QLatin1String(names.frame) + send);
    number->setObjectName(QLatin1String(names.number) + send);
    onButton->setObjectName(QStringLiteral("onButton_") + send);
    preButton->setObjectName(QStringLiteral("preButton_") + send);
    dial->setObjectName(QLatin1String(names.dial) + send);
    display->setObjectName(QLatin1String(names.display) + send);
    number->setProperty("paletteBackgroundPixmap", image(numberPicture));
    if (!strip.isEmpty())
        dial->setCombinedImage(image(strip));
    NSFormProperties::applyQt3Properties(this);
    connect(dial, &CValueControl::textualValueChange, display, &CLabelDisplay::setText);
    connect(display, &CLabelDisplay::valueChanged, dial, &CValueControl::acceptNum);
}

void SendCell::placeNumberRight()
{
    // The controls move into the number's place on the left; the number goes to the right.
    constexpr int kShift = 12;
    for (QWidget* control : { static_cast<QWidget*>(onButton), static_cast<QWidget*>(preButton),
             static_cast<QWidget*>(dial), static_cast<QWidget*>(display) })
        control->move(control->x() - kShift, control->y());
    number->move(56, number->y());
}
