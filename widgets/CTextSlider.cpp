// Text sliders.
#include "CTextSlider.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels of drag per step of the value.
constexpr int kPixelsPerStep = 2;

} // namespace

CTextSlider::CTextSlider(QWidget* parent, const char* name)
    : CValueControl(parent, name)
{
    // Focus comes with a click, which makes the keys work afterwards; the Tab key passes the
    // slider by.
    setFocusPolicy(Qt::ClickFocus);
}

CTextSlider::~CTextSlider()
{
    // Done while this class's showValue can still be called; the base destructors run without it.
    releaseRegistration();
}

void CTextSlider::setUseTableId(bool use)
{
    m_useTable = use;
    update();
}

void CTextSlider::setRangeDivisor(int divisor)
{
    m_divisor = divisor;
    update();
}

void CTextSlider::setFormat(const QString& format)
{
    m_format = format;
    update();
}

void CTextSlider::setValueLabel(const QString& label)
{
    m_valueLabel = label;
    update();
}

void CTextSlider::setMatchLabel(const QString& label)
{
    m_matchLabel = label;
    update();
}

void CTextSlider::setMaximumValue(int maximum)
{
    m_maximumValue = maximum;
    applyMaximum();
    update();
}

void CTextSlider::setPageStep(int step)
{
    m_pageStep = std::max(0, step);
}

void CTextSlider::setEditable(bool editable)
{
    m_editable = editable;
    // An entry still open is closed and its text discarded.
    if (!editable && m_editor)
        finishEdit(false);
}

void CTextSlider::applyMaximum()
{
    // A ceiling lowers the limit but does not raise it: with a range of 0 to 127, 100 gives 100
    // and 200 leaves 127. One below the minimum is ignored, as it would leave an empty range.
    if (m_maximumValue >= 0 && m_maximumValue >= m_minimum)
        m_maximum = std::min(m_maximum, m_maximumValue);
}

int CTextSlider::tableIndex(int value) const
{
    // With a minimum of -64, value -64 reads entry 0 and value 0 reads entry 64.
    return m_minimum < 0 ? value - m_minimum : value;
}

QString CTextSlider::currentText() const
{
    // The range must not be empty; otherwise its single value would count as the maximum and show
    // the match label.
    if (!m_matchLabel.isNull() && !m_matchLabel.isEmpty() && m_value >= m_maximum
        && m_maximum > m_minimum)
        return m_matchLabel;
    QString text;
    if (m_useTable && m_tableId != -1) {
        text = valueText(m_tableId, tableIndex(m_value));
    } else {
        const double number = double(m_value) / divisor();
        // A value of 125 with divisor 10 is 12.5, which "%.2f" shows as "12.50". The format is
        // handed one double, so it must hold a single floating-point conversion; an integer one
        // would misread the argument.
        text = m_format.isEmpty() ? QString::number(number)
                                  : QString::asprintf(m_format.toLatin1().constData(), number);
        text = text.trimmed();
    }
    if (!m_valueLabel.isEmpty())
        text += QLatin1Char(' ') + m_valueLabel;
    return text;
}

void CTextSlider::showValue(int value)
{
    // The ceiling goes in before the base shows the value, so that it also holds if the range has
    // been set anew.
    applyMaximum();
    CValueControl::showValue(value);
}

void CTextSlider::forceUpdate()
{
    emitValueChanges(true);
    applyMaximum();
    update();
}

void CTextSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor text = isEnabled() ? palette().color(QPalette::WindowText)
                                    : NS_Widgets::fallbackText(false);
    const QString shown = NS_Widgets::displayedText(currentText());
    painter.setFont(NS_Widgets::fittingFont(font().family(), height(), shown, width()));
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter,
        NS_Widgets::elidedToFit(painter.fontMetrics(), shown, width()));
    drawFocus(painter);
}

void CTextSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragStartX = event->position().toPoint().x();
    m_dragStartValue = m_value;
    event->accept();
}

void CTextSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Counted from the press, so moving back to where it began restores the starting value. The
    // division cuts towards zero: 7 pixels make 3 steps, and a single pixel either way makes none.
    const int steps = (event->position().toPoint().x() - m_dragStartX) / kPixelsPerStep;
    userChange(m_dragStartValue + steps);
}

void CTextSlider::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void CTextSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_editable && event->button() == Qt::LeftButton) {
        beginEdit();
        event->accept();
        return;
    }
    CValueControl::mouseDoubleClickEvent(event);
}

void CTextSlider::keyPressEvent(QKeyEvent* event)
{
    // With a page step of 0 the page keys are left to the base class.
    if (m_pageStep > 0 && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        userChange(m_value + (event->key() == Qt::Key_PageUp ? m_pageStep : -m_pageStep));
        event->accept();
        return;
    }
    if (m_editable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        beginEdit();
        event->accept();
        return;
    }
    CValueControl::keyPressEvent(event);
}

void CTextSlider::beginEdit()
{
    // One entry at a time: a second request while the field is open does nothing.
    if (!m_editable || m_editor || !isEnabled())
        return;
    auto* editor = new QLineEdit(this);
    m_editor = editor;
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFont(font());
    editor->setGeometry(rect());
    QString start = currentText();
    // The label is taken off because finishEdit accepts a plain number only; "12.5 Hz" opens as
    // "12.5".
    if (!m_valueLabel.isEmpty() && start.endsWith(m_valueLabel))
        start.chop(m_valueLabel.size());
    editor->setText(start.trimmed());
    editor->selectAll();
    editor->installEventFilter(this);
    editor->show();
    editor->setFocus();
}

bool CTextSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                finishEdit(key != Qt::Key_Escape);
                // Consumed here, since a Return passed up from the field could reach keyPressEvent
                // and open a new entry.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field cancels the entry. The event still goes on, so the line edit can
            // finish its own focus handling.
            finishEdit(false);
            return false;
        }
    }
    return CValueControl::eventFilter(watched, event);
}

void CTextSlider::finishEdit(bool accept)
{
    QLineEdit* editor = m_editor;
    if (!editor)
        return;
    const QString typed = editor->text().trimmed();
    // The pointer and the filter go before the field is hidden: hiding takes its focus away, and
    // that event would otherwise lead back in here. Deletion is deferred because this can run
    // inside the field's own event handling.
    m_editor = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    if (!accept)
        return;
    bool ok = false;
    // The C locale makes the decimal sign a point whatever the user's settings. Texts such as
    // "inf" or "nan" also parse as numbers, hence the finite test.
    const double number = QLocale::c().toDouble(typed, &ok);
    if (!ok || !std::isfinite(number))
        return; // not a number: nothing written
    if (m_useTable && m_tableId != -1) {
        // With a value table the number goes on as typed, without the divisor.
        acceptNum(number);
        return;
    }
    // Reverses the division in currentText: 12.5 with divisor 10 becomes 125. Clamping comes
    // before the conversion, as a huge number would not fit an int.
    typedChange(int(std::lround(std::clamp(number * divisor(), -1.0e7, 1.0e7))));
}
