// Reverb graphs.
#include "CReverbGraph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Draws a reverb's decay from two times held in effect parameters and lets the user drag both.
// connectMemAPI finds the number of the first effect parameter, and every other access counts from
// it; while it is -1 nothing is read or grabbed. refreshExtra picks the two parameters for the
// current type and stores their times in milliseconds, from which zoom, curve and grab points are
// all derived. A drag writes the raw parameter value and then reads the times back, so the picture
// follows the parameter rather than the mouse.
constexpr int kZoomRangesMs[CReverbGraph::kZoomSteps]
    = { 500, 1000, 2000, 3000, 4000, 5000, 10000, 25000, 50000 };

// Which effect parameters (counted from the first) hold the reverb time and the initial
// delay, by reverb type.
struct TypeLayout {
    int type;
    int time;
    int delay;
};
// Type 4, for example, has its time in the second parameter and its delay in the first.
constexpr TypeLayout kLayouts[] = { { 0, 0, 1 }, { 2, 0, 2 }, { 4, 1, 0 } };

const TypeLayout& layoutOf(int type)
{
    for (const TypeLayout& layout : kLayouts) {
        if (layout.type == type)
            return layout;
    }
    // A type without a row is read like type 0: time first, then delay.
    return kLayouts[0];
}

// Decay shown down to this level.
constexpr double kFloorDb = -60.0;
// How near a press must come to a point to take it.
constexpr double kGrabPixels = 8.0;

} // namespace

CReverbGraph::CReverbGraph(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CReverbGraph::~CReverbGraph()
{
    // Done here, while this class's overrides still exist; once this body has ended, virtual calls
    // no longer reach them.
    releaseRegistration();
}

void CReverbGraph::setReverbType(int type)
{
    m_type = type;
    // Another type can mean other parameters, so both times are read again.
    if (isBound())
        refreshExtra();
    update();
}

void CReverbGraph::setZoom(int step)
{
    step = std::clamp(step, 0, kZoomSteps - 1);
    // A step set here is not announced; zoomUpdated comes from auto zoom alone. With auto zoom on,
    // the next refresh may replace it.
    if (step == m_zoom)
        return;
    m_zoom = step;
    update();
}

void CReverbGraph::setAutoZoom(bool on)
{
    m_autoZoom = on;
    applyAutoZoom();
}

int CReverbGraph::zoomRangeMs(int step)
{
    return kZoomRangesMs[std::clamp(step, 0, kZoomSteps - 1)];
}

void CReverbGraph::connectMemAPI()
{
    // The effect parameters are found by name in the bound element, once per binding.
    m_firstParameter = -1;
    if (m_memAPI && element >= 0) {
        IMemAPI::TAddressList list;
        // The entry counts only if it lies in the bound element, since later reads combine this
        // parameter number with that element.
        if (m_memAPI->MAPI_resolveNamedAddress(&list, QStringLiteral("00kEffect/kEffectParam1"))
                == S_OK
            && list.count > 0 && list.entries && list.entries[0].element == element)
            m_firstParameter = list.entries[0].parameter;
        // The resolved array belongs to the caller and is freed whether or not it was used;
        // deleting null does nothing.
        delete[] list.entries;
    }
    // The base binds last, so that extraAddresses and refreshExtra already find the first
    // parameter.
    CMemProxyWidget::connectMemAPI();
}

void CReverbGraph::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

QList<IMemAPI::TSingleBaseAddress> CReverbGraph::extraAddresses() const
{
    QList<IMemAPI::TSingleBaseAddress> addresses;
    if (m_firstParameter < 0)
        return addresses;
    // All the parameters are listed whatever the type, so setReverbType can switch between them
    // without binding again.
    for (int i = 0; i < kParameters; ++i) {
        IMemAPI::TSingleBaseAddress address;
        address.element = element;
        address.parameter = short(m_firstParameter + i);
        address.channel = channel;
        addresses.append(address);
    }
    return addresses;
}

double CReverbGraph::millisecondsOf(int index) const
{
    if (!m_memAPI || m_firstParameter < 0)
        return 0;
    const short p = short(m_firstParameter + index);
    const int value = m_memAPI->MAPI_getValue(element, p, channel, 0, nullptr);
    // The effect parameters' own text tables, -(100 + n) for parameter n; a text that is not
    // a time leaves the value, read as milliseconds.
    QString text;
    if (m_memAPI->MAPI_valueToText(
            channel, -(100 + index + 1), &text, nullptr, value, 0, element, p)
        != S_OK)
        return value;
    static const QRegularExpression number(
        "^\\s*(-?\\d+(?:\\.\\d+)?)\\s*(ms|s)?\\s*$", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(text);
    // "2.6s" gives 2600, "30.0ms" gives 30 and a bare "12" gives 12; a word such as "Off" falls
    // back to the raw value.
    if (!m.hasMatch())
        return value;
    const double n = m.captured(1).toDouble();
    return m.captured(2).compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ? n * 1000.0 : n;
}

double CReverbGraph::xOf(double ms) const
{
    // At step 4 (4000 ms) and 400 pixels, 1000 ms lands at 100; times beyond the range stick to
    // the right edge.
    return std::min(double(width()), ms / zoomRangeMs(m_zoom) * width());
}

QPointF CReverbGraph::decayStart() const
{
    return { xOf(m_delayMs), 1.0 };
}

QPointF CReverbGraph::decayEnd() const
{
    // The time is at least 1 ms, as in paintEvent, so the grab point sits where the drawn curve
    // ends.
    return { xOf(m_delayMs + std::max(1.0, m_timeMs)), double(height() - 1) };
}

CReverbGraph::Point CReverbGraph::pointAt(double x) const
{
    if (!isBound() || m_firstParameter < 0)
        return Point::None;
    // Sideways only: the nearer point within reach, the end where both lie together.
    const double toStart = std::abs(x - decayStart().x());
    const double toEnd = std::abs(x - decayEnd().x());
    // With the start at 100 and the end at 106, a press at 104 takes the end and one at 102 the
    // start. The start needs no comparison below: if it is in reach there, it is the nearer one.
    if (toEnd <= kGrabPixels && toEnd <= toStart)
        return Point::End;
    if (toStart <= kGrabPixels)
        return Point::Start;
    return Point::None;
}

// Used by both partAt and mousePressEvent, so the address reported for a press is the one the drag
// writes. Callers rule out Point::None first, because it would be taken for the end.
short CReverbGraph::parameterOf(Point point) const
{
    const TypeLayout& layout = layoutOf(m_type);
    return short(m_firstParameter + (point == Point::Start ? layout.delay : layout.time));
}

std::optional<IMemAPI::TSingleBaseAddress> CReverbGraph::partAt(const QPoint& position) const
{
    const Point point = pointAt(position.x());
    if (point == Point::None)
        return std::nullopt;
    IMemAPI::TSingleBaseAddress address;
    address.element = element;
    address.parameter = parameterOf(point);
    address.channel = channel;
    return address;
}

void CReverbGraph::mousePressEvent(QMouseEvent* event)
{
    m_dragged = event->button() == Qt::LeftButton ? pointAt(event->position().x()) : Point::None;
    if (m_dragged == Point::None) {
        event->ignore();
        return;
    }
    // Parameter, start value and limits are fixed for the whole drag, so a type change in between
    // does not redirect it.
    m_dragParameter = parameterOf(m_dragged);
    m_dragStartX = event->position().x();
    m_dragStartValue = m_memAPI->MAPI_getValue(element, m_dragParameter, channel, 0, nullptr);
    m_dragMinimum = m_memAPI->MAPI_getMinValue(element, m_dragParameter, channel, nullptr);
    m_dragMaximum = m_memAPI->MAPI_getMaxValue(element, m_dragParameter, channel, nullptr);
    event->accept();
}

void CReverbGraph::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged == Point::None)
        return;
    // A drag across the graph's width covers the parameter's range.
    const double perPixel = double(m_dragMaximum - m_dragMinimum) / std::max(1, width());
    // Steps count from the press, not from the last move, so rounding errors do not add up. With a
    // range of 0 to 127 on 254 pixels, 10 pixels make 5 steps.
    const int steps = int(std::lround((event->position().x() - m_dragStartX) * perPixel));
    const int value = std::clamp(m_dragStartValue + steps, m_dragMinimum, m_dragMaximum);
    if (writeAddress(element, m_dragParameter, channel, value))
        refreshExtra();
    event->accept();
}

void CReverbGraph::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragged = Point::None;
    event->accept();
}

void CReverbGraph::refreshExtra()
{
    const TypeLayout& layout = layoutOf(m_type);
    // Negative times are cut to 0, which keeps xOf from going left of the graph. Both times must
    // be stored before auto zoom adds them up.
    m_timeMs = std::max(0.0, millisecondsOf(layout.time));
    m_delayMs = std::max(0.0, millisecondsOf(layout.delay));
    applyAutoZoom();
    update();
}

void CReverbGraph::applyAutoZoom()
{
    if (!m_autoZoom)
        return;
    const double needed = m_timeMs + m_delayMs;
    // The widest step stands if none is long enough. A time of 2600 ms and a delay of 30 need
    // 2630, which picks step 3 (3000 ms).
    int step = kZoomSteps - 1;
    for (int i = 0; i < kZoomSteps; ++i) {
        if (kZoomRangesMs[i] >= needed) {
            step = i;
            break;
        }
    }
    if (step == m_zoom)
        return;
    m_zoom = step;
    update();
    emit zoomUpdated(step);
}

void CReverbGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double range = zoomRangeMs(m_zoom);
    const double h = height();
    // Level to height, top to bottom: in a graph 100 high, 0 dB is at 1, -30 at 50 and -60 at 99.
    auto yOf = [&](double db) { return std::clamp(db / kFloorDb, 0.0, 1.0) * (h - 2) + 1; };
    const QColor line = isEnabled() ? QColor(120, 200, 255) : QColor(120, 120, 120);
    QColor fill = line;
    fill.setAlpha(60);
    // The direct sound at 0, the decay from the initial delay down to the floor.
    QPainterPath decay;
    const double start = xOf(m_delayMs);
    decay.moveTo(start, h);
    decay.lineTo(start, yOf(0));
    const double time = std::max(1.0, m_timeMs);
    constexpr int kPoints = 48;
    for (int i = 1; i <= kPoints; ++i) {
        const double ms = m_delayMs + time * i / kPoints;
        decay.lineTo(xOf(ms), yOf(kFloorDb * i / kPoints));
        // Stops only after the first point past the range is added; xOf has put it on the right
        // edge, so the curve reaches that edge.
        if (ms > range)
            break;
    }
    // Drops to the bottom under the last point, so that closing the path gives an area to fill.
    decay.lineTo(decay.currentPosition().x(), h);
    decay.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(decay);
    painter.setPen(QPen(line, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(decay);
    painter.setPen(QPen(line, 2));
    // At x = 1 the two-pixel pen stays wholly inside the widget.
    painter.drawLine(QPointF(1, h), QPointF(1, yOf(0)));
    // The two points a drag takes.
    painter.setPen(QPen(line.lighter(130), 1));
    painter.setBrush(line);
    for (const QPointF& point : { decayStart(), decayEnd() })
        painter.drawRect(QRectF(point - QPointF(3, 3), QSizeF(6, 6)));
}
