// The channel name editor.
#include "CNameEditor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The line edit's own space on either side of its text, and the cursor's width.
constexpr int kTextMargin = 2;
constexpr int kCursorWidth = 1;
// The two floors of fitText: a name still too wide at both is left to the line edit to clip.
constexpr int kSmallestPixelSize = 6;
constexpr int kNarrowestStretch = 50;

} // namespace

CNameEditor::CNameEditor(QWidget* parent, const char* name)
    : QLineEdit(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setDragEnabled(false);
    setAcceptDrops(false);
    setFocusPolicy(Qt::ClickFocus);
    // The starting point of each fit; it must be the font as given, not one already narrowed.
    m_givenFont = font();
    // Typed and set text both arrive here, so the font follows each change of the text.
    connect(this, &QLineEdit::textChanged, this, &CNameEditor::fitText);
}

QString CNameEditor::shownName(const QString& name)
{
    // Only trailing spaces go: "AB  " becomes "AB", leading blanks stay, and a name of blanks
    // alone becomes empty.
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    return name.left(end);
}

void CNameEditor::setText(const QString& name)
{
    // Stored even when the shown text stays the same, since the padding may differ.
    m_given = name;
    // The console sends a name again unchanged (its second word, a re-synchronisation): the
    // line edit is left alone, so the user's selection and cursor stay where they were.
    const QString shown = shownName(name);
    if (shown != text())
        QLineEdit::setText(shown);
}

void CNameEditor::focusIn()
{
    m_editing = true;
    show();
    raise();
    selectAll();
    // A reason other than the mouse keeps focusInEvent from treating the next press as the one
    // that brought the focus.
    setFocus(Qt::OtherFocusReason);
}

void CNameEditor::cancel()
{
    finish(End::Abort);
}

void CNameEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key also opens an edit in an editor entered by a click, without focusIn. Return is not
        // passed to QLineEdit, which would emit returnPressed a second time.
        m_editing = true;
        finish(End::Enter);
        event->accept();
        return;
    case Qt::Key_Escape:
        m_editing = true;
        finish(End::Abort);
        event->accept();
        return;
    default:
        m_editing = true;
        QLineEdit::keyPressEvent(event);
    }
}

void CNameEditor::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Qt gives the focus before it delivers the press, so mousePressEvent finds this flag already
    // set.
    m_focusByPress = event->reason() == Qt::MouseFocusReason;
}

void CNameEditor::focusOutEvent(QFocusEvent* event)
{
    m_focusByPress = false;
    m_pressSelected = false;
    QLineEdit::focusOutEvent(event);
    // After Enter or Esc m_editing is already false, so the loss of focus caused by hiding reports
    // nothing.
    if (acceptOnFocusOut && m_editing)
        finish(End::FocusOut);
}

void CNameEditor::mousePressEvent(QMouseEvent* event)
{
    if (m_focusByPress && event->button() == Qt::LeftButton) {
        // One click, then typing: the whole name is selected, the cursor does not move.
        m_focusByPress = false;
        m_pressSelected = true;
        selectAll();
        event->accept();
        return;
    }
    m_focusByPress = false;
    QLineEdit::mousePressEvent(event);
}

void CNameEditor::mouseMoveEvent(QMouseEvent* event)
{
    // QLineEdit never saw this press; a drag passed on to it would replace the selection of the
    // whole name.
    if (m_pressSelected) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void CNameEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressSelected) {
        m_pressSelected = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CNameEditor::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The setFont in fitText arrives here too. Without the flag the narrowed font would become the
    // given one, and later names could never grow back to full size.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_givenFont = font();
        fitText();
    }
}

void CNameEditor::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void CNameEditor::fitText()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    const int width = contents.width() - 2 * kTextMargin - kCursorWidth;
    const QString shown = text();
    QFont fitted = m_givenFont;
    if (width > 0 && QFontMetrics(fitted).horizontalAdvance(shown) > width) {
        // QFontInfo gives a pixel size even for a font set in points, where QFont itself reports
        // -1.
        int size = QFontInfo(fitted).pixelSize();
        fitted.setPixelSize(size);
        while (size > kSmallestPixelSize && QFontMetrics(fitted).horizontalAdvance(shown) > width)
            fitted.setPixelSize(--size);
        // Width is squeezed only once the size has reached its floor, in steps of 5 from 100 down
        // to 50 percent.
        int stretch = 100;
        while (
            stretch > kNarrowestStretch && QFontMetrics(fitted).horizontalAdvance(shown) > width) {
            stretch -= 5;
            fitted.setStretch(stretch);
        }
    }
    if (fitted == font())
        return;
    m_fitting = true;
    setFont(fitted);
    m_fitting = false;
}

void CNameEditor::finish(End how)
{
    if (!m_editing)
        return;
    m_editing = false; // hiding takes the focus away: that must not end the edit again
    // A name accepted as it was shown goes back with its padding: the observer sees no change.
    const bool unchanged = how != End::Abort && text() == shownName(m_given);
    // Slots called directly by the signal below read text() with its padding, such as "AB  ", and
    // so find the name they know.
    if (unchanged)
        QLineEdit::setText(m_given);
    switch (how) {
    case End::Enter:
        emit returnPressed();
        break;
    case End::FocusOut:
        emit acceptEdit();
        break;
    case End::Abort:
        emit abortEdit();
        break;
    }
    // m_given is read afresh, as a slot may have set another name meanwhile.
    if (unchanged)
        QLineEdit::setText(shownName(m_given));
    if (hideWhenDone)
        hide();
    emit hideEdit();
    // Sent last, and without the padding, since the shown form is already back.
    if (how != End::Abort)
        emit setLabel(text());
}
