// Value controls: range, texts, typed numbers, keys and wheel.
#include "CValueControl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// Carries the behaviour shared by controls that hold an integer in a range. Keys, the wheel,
// setValue and typed numbers all end in userChange, which passes the value to changeValue and
// emits valueChanged only if the stored value moved. showValue stores a value for display and
// emits its text, but not valueChanged.
CValueControl::CValueControl(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::ClickFocus);
}

CValueControl::~CValueControl() = default;

void CValueControl::setTableId(int id)
{
    m_tableId = id;
    emit textualValueChange(currentText());
}

void CValueControl::setRange(int minimum, int maximum)
{
    // Bounds given in reverse are swapped: setRange(10, 0) stores 0 and 10. The value is then
    // pulled into the new range without any signal.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    m_value = clampToRange(m_value);
    update();
}

QString CValueControl::currentText() const
{
    return valueText(m_tableId, m_value);
}

void CValueControl::emitValueChanges(bool reread)
{
    if (reread && isBound()) {
        // m_silence is a count, so it must be lowered once for each time it is raised, with
        // readModel in between.
        ++m_silence;
        readModel();
        --m_silence;
        update();
    }
    emit textualValueChange(currentText());
}

void CValueControl::triggerEmitValueChanged(bool emitValue)
{
    emit textualValueChange(currentText());
    if (emitValue)
        emit valueChanged(m_value);
}

void CValueControl::setFocusColor(const QColor& color)
{
    m_focusColor = color;
    update();
}

void CValueControl::acceptNum(double number)
{
    // An empty result means the number has no value in this table; nothing is changed or emitted
    // then.
    if (const std::optional<int> value = valueFromNumber(m_tableId, number))
        typedChange(*value);
}

// The clamped value is what gets compared: typing 500 while standing at a maximum of 127 records
// no undo step.
void CValueControl::typedChange(int value)
{
    // The typing happens in an editor of its own, which the model's event filter does not
    // watch: the step is recorded here, before the value changes.
    if (isBound() && isUndoEnable() && clampToRange(value) != m_value)
        m_memAPI->MAPI_save4undo(this);
    userChange(value);
}

void CValueControl::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

void CValueControl::showValue(int value)
{
    m_value = value;
    update();
    emit textualValueChange(currentText());
}

void CValueControl::userChange(int value)
{
    // The stored value is compared before and after, not with the argument, so a step past the end
    // of the range that is clamped back reports nothing.
    const int before = m_value;
    changeValue(value);
    if (m_value != before)
        emit valueChanged(m_value);
}

double CValueControl::fraction() const
{
    // An empty range would divide by zero below, so it reads as the bottom.
    if (m_maximum <= m_minimum)
        return 0.0;
    return std::clamp(double(m_value - m_minimum) / double(m_maximum - m_minimum), 0.0, 1.0);
}

void CValueControl::keyPressEvent(QKeyEvent* event)
{
    const int up = turnDirection();
    // A page is a tenth of the range, 12 for 0 to 127, and at least 1 so that short ranges still
    // move.
    const int page = std::max(1, (m_maximum - m_minimum) / 10);
    int target = m_value;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        target = m_value + up;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        target = m_value - up;
        break;
    case Qt::Key_PageUp:
        target = m_value + up * page;
        break;
    case Qt::Key_PageDown:
        target = m_value - up * page;
        break;
    case Qt::Key_Home:
        // Home goes to the end that turning down leads to, which is the maximum when turnDirection
        // is -1. End is the mirror of this.
        target = up > 0 ? m_minimum : m_maximum;
        break;
    case Qt::Key_End:
        target = up > 0 ? m_maximum : m_minimum;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    userChange(target);
    event->accept();
}

void CValueControl::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one wheel notch, so 240 gives two steps. A delta of 40 divides to 0 and
    // the event is left for the parent.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    userChange(m_value + turnDirection() * steps);
    event->accept();
}

void CValueControl::drawFocus(QPainter& painter)
{
    if (!hasFocus())
        return;
    painter.setPen(m_focusColor);
    painter.setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel past the rectangle's width and height, hence the
    // smaller rectangle to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
