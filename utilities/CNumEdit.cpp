// NS_Utilities::CNumEdit: the in-place numeric editor.
#include "CNumEdit.h"

#include "UtilitiesLog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QLocale>
#include <QMenu>

#include <cstring>

namespace NS_Utilities {

namespace {

// True when format holds exactly one conversion and it takes a double (flags, width and
// precision allowed, no '*'), so that printing one double with it is defined.
bool isSingleDoubleFormat(const char* format)
{
    // A null format is refused, so doEdit then shows the text unprinted.
    if (!format)
        return false;
    int conversions = 0;
    for (const char* c = format; *c; ++c) {
        if (*c != '%')
            continue;
        ++c;
        // "%%" prints a percent sign and takes no argument, so "%.1f%%" still counts as one
        // conversion.
        if (*c == '%')
            continue;
        // strchr also finds the terminating 0 of its list, so the end of format is tested first,
        // here and before the conversion letter.
        while (*c && std::strchr("-+ #0", *c))
            ++c;
        while (*c >= '0' && *c <= '9')
            ++c;
        if (*c == '.') {
            ++c;
            while (*c >= '0' && *c <= '9')
                ++c;
        }
        // Any other character ends the test with false: "%d" and "%s" would not read a double, and
        // "%*f" would want a second argument.
        if (!*c || !std::strchr("fFeEgGaA", *c))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// The widget and its ancestors: is any of them minimized?
bool isMinimizedWithin(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->isMinimized())
            return true;
    return false;
}

} // namespace

CNumEdit::MyLineEdit::MyLineEdit(QWidget* parent, CNumEdit* edit)
    : QLineEdit(parent)
    , m_edit(edit)
{
}

// The line belongs to the display widget and can outlive the CNumEdit; the guarded pointer is then
// null and losing the focus ends nothing.
void CNumEdit::MyLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_edit)
        m_edit->abortInput();
}

void CNumEdit::MyLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // Stored before exec: opening the menu takes the focus from the line, and abortInput, called
    // from focusOutEvent, keeps the line open only if the active popup is this menu.
    m_contextMenu = menu;
    menu->exec(event->globalPos());
    delete m_contextMenu.data(); // unless the line went with it
}

CNumEdit::CNumEdit(QWidget* parent, const char* name)
    : QObject(parent)
{
    setObjectName(QString::fromUtf8(name));
}

void CNumEdit::doEdit(const QString& text, const char* format)
{
    QLineEdit* line = editBox();
    if (!line)
        return;
    // With "-3.5 dB" the cut at "d" leaves "-3.5 ", which reads as -3.5 and prints as "-3.5" with
    // "%.1f". An exponent is cut too, so "1e3" gives 1.
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).isLetter()) {
            shown.truncate(i);
            break;
        }
    }
    if (!shown.contains(QChar(0x20AC))) {
        const double value = QLocale::c().toDouble(shown.trimmed()); // 0 when none
        if (isSingleDoubleFormat(format))
            shown = QString::asprintf(format, value); // C locale
        else
            qCWarning(lcUtilities) << "CNumEdit: not a format for one number:" << format;
    }
    line->setText(shown);
    line->selectAll();
    line->setFocus();
    line->show();
}

void CNumEdit::acceptInput()
{
    QLineEdit* line = editBox();
    if (!line)
        return;
    emit numberProposed(QLocale::c().toDouble(line->text().trimmed()));
    // A line that has the focus loses it when hidden, so abortInput then runs through
    // focusOutEvent and hands the focus to the parent.
    line->hide();
}

void CNumEdit::abortInput()
{
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    if (QLineEdit* line = editBox()) {
        auto* own = dynamic_cast<MyLineEdit*>(line);
        QWidget* popup = QApplication::activePopupWidget();
        if (own && popup && popup == own->contextMenu())
            return; // the user works in the line's own menu
        line->hide();
    }
    if (parentWidget && !isMinimizedWithin(parentWidget))
        parentWidget->setFocus();
}

QLineEdit* CNumEdit::editBox()
{
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    if (!parentWidget)
        return nullptr;
    // A line found here stays wired to the CNumEdit that created it, whose slots its Enter key and
    // focus loss call.
    if (auto* found = parentWidget->findChild<QLineEdit*>(QLatin1String(kEditLineName)))
        return found;

    auto* line = new MyLineEdit(parentWidget, this);
    line->setObjectName(QLatin1String(kEditLineName));
    connect(line, &QLineEdit::returnPressed, this, &CNumEdit::acceptInput);

    const QPalette& from = parentWidget->palette();
    const QColor foreground = from.color(parentWidget->foregroundRole());
    const QColor background = from.color(parentWidget->backgroundRole());
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, foreground);
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    line->setPalette(palette);

    line->setFrame(false);
    // Counts every character, sign and point included, and also limits the text doEdit sets.
    line->setMaxLength(6);
    line->setGeometry(parentWidget->rect());
    line->setFocusPolicy(Qt::ClickFocus);
    line->setAlignment(Qt::AlignCenter);
    auto* validator = new QDoubleValidator(-999999.9, 999999.9, 6, this);
    // The point must be the decimal sign here, because acceptInput reads the text in the C locale.
    // Enter reports nothing while the validator does not accept the text.
    validator->setLocale(QLocale::c());
    line->setValidator(validator);
    return line;
}

} // namespace NS_Utilities
