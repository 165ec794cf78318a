// Value displays: drawing, editing in place, blinking.
#include "CLabelDisplay.h"

#include "WidgetUtilities.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kDefaultBlinkMs = 500;

// The precision of a printf format such as "%.2f"; -1 when it gives none.
int formatPrecision(const QString& format)
{
    // "%.2f" gives 2 and "%5.1f dB" gives 1, while "%d" has no precision and gives -1.
    static const QRegularExpression precision(QStringLiteral("%[-+ #0]*\\d*\\.(\\d+)[fFeEgG]"));
    const QRegularExpressionMatch match = precision.match(format);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

CLabelDisplay::CLabelDisplay(QWidget* parent, const char* name)
    : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignCenter);
    m_blink.setInterval(kDefaultBlinkMs);
    // Each tick flips between shown and hidden, so at the default interval the text shows for 500
    // ms and is gone for 500 ms.
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkHidden = !m_blinkHidden;
        update();
    });
}

CLabelDisplay::~CLabelDisplay() = default;

void CLabelDisplay::setEditable(bool editable)
{
    m_editable = editable;
    // An open editor is closed without accepting its text, so no valueChanged follows.
    if (!editable && m_editor)
        endEdit(false);
}

void CLabelDisplay::setPixmapImage(const QString& name)
{
    m_pixmapImage = name;
    setPixmap(NS_Utilities::loadPixmap(name));
}

void CLabelDisplay::setGreyOnDisable(bool grey)
{
    m_greyOnDisable = grey;
    update();
}

void CLabelDisplay::setEditTextPreprocessor(CEditTextPreprocessor* preprocessor)
{
    m_preprocessor.reset(preprocessor);
}

void CLabelDisplay::setCombinedImage(const QString& name)
{
    m_box.setImage(name);
    update();
}

void CLabelDisplay::setUpdateInterval(int ms)
{
    // At least 1 ms: a timer with interval 0 would fire on every pass of the event loop.
    m_blink.setInterval(std::max(1, ms));
}

void CLabelDisplay::setText(const QString& text)
{
    QLabel::setText(text);
}

void CLabelDisplay::timerStart()
{
    m_blinkHidden = false;
    m_blink.start();
    update();
}

void CLabelDisplay::timerStop()
{
    m_blink.stop();
    // A stop during the hidden half would otherwise leave the text invisible.
    m_blinkHidden = false;
    update();
}

void CLabelDisplay::altDisplayBegin()
{
    // A second begin is ignored; it would save the alternative text over the one to be restored.
    if (m_altDisplay)
        return;
    m_altDisplay = true;
    m_savedText = text();
}

void CLabelDisplay::altDisplayEnd()
{
    if (!m_altDisplay)
        return;
    m_altDisplay = false;
    QLabel::setText(m_savedText);
}

QSize CLabelDisplay::sizeHint() const
{
    if (!m_box.isNull())
        return m_box.frameSize();
    return QLabel::sizeHint();
}

void CLabelDisplay::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void CLabelDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A pixmap set on the label goes before the box image; either is drawn unscaled from the top
    // left corner.
    const QPixmap box = !pixmap().isNull() ? pixmap() : m_box.frame(0);
    if (!box.isNull())
        painter.drawPixmap(0, 0, box);
    else if (autoFillBackground())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    // The background is already painted here, so blinking hides the text alone.
    if (m_blinkHidden)
        return;
    QColor colour = palette().color(QPalette::WindowText);
    if (!isEnabled() && m_greyOnDisable)
        colour = QColor(128, 128, 128);
    painter.setPen(colour);
    const QString drawn = NS_Widgets::displayedText(text());
    const int room = std::max(4, width() - 2);
    painter.setFont(NS_Widgets::fittingFont(font().family(), height(), drawn, room));
    // The fitted font stops shrinking and narrowing at its limits, so a long text can still be too
    // wide and is then elided.
    const QString shown = NS_Widgets::elidedToFit(painter.fontMetrics(), drawn, room);
    painter.drawText(rect(), int(alignment()), shown);
}

void CLabelDisplay::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_editable && isEnabled()) {
        beginEdit();
        event->accept();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

void CLabelDisplay::beginEdit()
{
    if (!m_editable || m_editor)
        return;
    auto* editor = new QLineEdit(this);
    m_editor = editor;
    editor->setFrame(false);
    editor->setGeometry(rect());
    editor->setFont(NS_Widgets::fittingFont(font().family(), height()));
    editor->setAlignment(Qt::AlignCenter);
    editor->setText(text());
    editor->selectAll();
    editor->installEventFilter(this);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

bool CLabelDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // Only the open editor's events are handled; endEdit clears m_editor, after which nothing
    // matches.
    if (watched != m_editor)
        return QLabel::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            endEdit(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            endEdit(false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the editor accepts the text just as Return does; only Escape drops it.
        endEdit(true);
    }
    return QLabel::eventFilter(watched, event);
}

std::optional<double> CLabelDisplay::parseTyped(QString typed) const
{
    // A copy, so a format the preprocessor changes holds for this one text and m_format stays.
    QString format = m_format;
    if (m_preprocessor)
        m_preprocessor->preprocess(typed, format);
    // The leading number of the text, with units after it ("2.5k", "-3dB") left aside.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::c().toDouble(match.captured(1), &ok);
    // A number too large for a double, such as "1e999", is refused like a text without a number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const int precision = formatPrecision(format);
    if (precision >= 0 && precision <= 6) {
        // With "%.2f" a typed 3.14159 becomes 314.159, rounds to 314 and returns as 3.14. Without
        // a precision, or with one above 6, the number stays as typed.
        const double scale = std::pow(10.0, precision);
        value = std::round(value * scale) / scale;
    }
    return value;
}

void CLabelDisplay::endEdit(bool accept)
{
    QLineEdit* editor = m_editor;
    if (!editor)
        return;
    // Cleared before the editor is hidden: hiding takes its focus, and the FocusOut would
    // otherwise enter endEdit again and accept a text that Escape had dropped.
    m_editor = nullptr;
    const QString typed = editor->text();
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later, because this can run inside the event filter for one of the editor's own
    // events.
    editor->deleteLater();
    if (!accept)
        return;
    // A text that is no number ends the edit without a signal. The display does not show the typed
    // value itself; it waits for setText.
    if (const std::optional<double> value = parseTyped(typed))
        emit valueChanged(*value);
}
