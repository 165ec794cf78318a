// Lamp rows.
#include "StateDisplayBit.h"

#include <QPainter>

#include <algorithm>

namespace {

// Shows up to 32 lamps, each lit by one bit of m_bits. showValue fills the bits from a single
// value or, in multi mode, from a run of consecutive parameters, whose further addresses
// extraAddresses lists. paintEvent draws lamp i with frame i of the on or off strip in the cell
// that lampRect gives it, or as a numbered box when there is no picture.
constexpr int kMostLamps = 32;

} // namespace

StateDisplayBit::StateDisplayBit(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_on.setSubImages(m_count);
    m_off.setSubImages(m_count);
}

StateDisplayBit::~StateDisplayBit()
{
    // Done here while this class's members and overrides still exist; in a base class destructor
    // they would be gone.
    releaseRegistration();
}

void StateDisplayBit::setOnImage(const QString& name)
{
    m_on.setImage(name);
    updateGeometry();
    update();
}

void StateDisplayBit::setOffImage(const QString& name)
{
    m_off.setImage(name);
    updateGeometry();
    update();
}

void StateDisplayBit::setOnImage(const QPixmap& pixmap)
{
    m_on.setImage(pixmap);
    updateGeometry();
    update();
}

void StateDisplayBit::setOffImage(const QPixmap& pixmap)
{
    m_off.setImage(pixmap);
    updateGeometry();
    update();
}

void StateDisplayBit::setSubImages(int count)
{
    // m_bits has 32 bits, and shifting by 32 or more would be undefined. The minimum of 1 keeps
    // lampRect from dividing by zero.
    m_count = std::clamp(count, 1, kMostLamps);
    m_on.setSubImages(m_count);
    m_off.setSubImages(m_count);
    updateGeometry();
    update();
}

void StateDisplayBit::setMultiMode(bool multi)
{
    m_multi = multi;
}

void StateDisplayBit::setBits(quint32 bits)
{
    if (bits == m_bits)
        return;
    m_bits = bits;
    update();
}

QSize StateDisplayBit::sizeHint() const
{
    // The off picture decides the size, then the on picture. With neither, a lamp takes 6 by 8
    // pixels, so eight lamps ask for 48 by 8.
    const QSize lamp = !m_off.isNull() ? m_off.frameSize()
        : !m_on.isNull()                ? m_on.frameSize()
                                        : QSize(6, 8);
    return { lamp.width() * m_count, lamp.height() };
}

void StateDisplayBit::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

QList<IMemAPI::TSingleBaseAddress> StateDisplayBit::extraAddresses() const
{
    QList<IMemAPI::TSingleBaseAddress> addresses;
    if (!m_multi)
        return addresses;
    // Starts at 1 because lamp 0 is the control's own address. Parameter 10 with 4 lamps adds 11,
    // 12 and 13.
    for (int i = 1; i < m_count; ++i) {
        IMemAPI::TSingleBaseAddress address;
        address.element = element;
        address.parameter = short(parameter + i);
        address.channel = channel;
        addresses.append(address);
    }
    return addresses;
}

void StateDisplayBit::showValue(int value)
{
    // Here the value itself is the pattern: 5 lights lamps 0 and 2.
    if (!m_multi || !isBound()) {
        setBits(quint32(value));
        return;
    }
    // In multi mode the value passed in is not used; the whole run is read again, so a change of
    // one parameter rebuilds the full pattern.
    const int parameters = m_memAPI->MAPI_parameterCount(element, nullptr);
    quint32 bits = 0;
    for (int i = 0; i < m_count; ++i) {
        const int p = parameter + i;
        // Lamps past the element's last parameter stay dark. A count of 0 or less sets no limit.
        if (parameters > 0 && p >= parameters)
            break;
        if (m_memAPI->MAPI_getValue(element, short(p), channel, 0, nullptr) != 0)
            bits |= 1u << i;
    }
    setBits(bits);
}

QRect StateDisplayBit::lampRect(int i) const
{
    const QSize frame = !m_off.isNull() ? m_off.frameSize() : m_on.frameSize();
    // A display taller than wide stacks its lamps from the top.
    const bool stacked = height() > width();
    // Frames keep their own size only if the whole row fits; otherwise the space is split evenly
    // below.
    if (!frame.isEmpty() && !stacked && frame.width() * m_count <= width())
        return QRect(QPoint(i * frame.width(), 0), frame);
    if (!frame.isEmpty() && stacked && frame.height() * m_count <= height())
        return QRect(QPoint(0, i * frame.height()), frame);
    if (stacked) {
        const int h = std::max(1, height() / m_count);
        return QRect(0, i * h, width(), h);
    }
    // Integer division leaves the remainder unused at the right: 8 lamps in 100 pixels get 12 each
    // and 4 stay over.
    const int w = std::max(1, width() / m_count);
    return QRect(i * w, 0, w, height());
}

void StateDisplayBit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < m_count; ++i) {
        const bool lit = (m_bits >> i) & 1u;
        const QRect cell = lampRect(i);
        const QPixmap picture = (lit ? m_on : m_off).frame(i);
        if (!picture.isNull()) {
            if (isEnabled())
                painter.drawPixmap(cell.topLeft(), picture);
            else
                NS_Widgets::drawGreyed(painter, cell.topLeft(), picture);
            continue;
        }
        // One column less on the right keeps neighbouring lamps in a row apart.
        painter.fillRect(cell.adjusted(0, 0, -1, 0), NS_Widgets::fallbackFace(lit, isEnabled()));
        painter.setPen(NS_Widgets::fallbackText(isEnabled()));
        painter.setFont(NS_Widgets::fittingFont(
            font().family(), cell.height(), QString::number(i + 1), cell.width() - 1));
        // Labels count from 1, so bit 0 is shown as lamp 1.
        painter.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
    }
}
