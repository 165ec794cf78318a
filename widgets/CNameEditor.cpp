// The channel name editor.
#include "CNameEditor.h"

#include <QKeyEvent>

CNameEditor::CNameEditor(QWidget* parent, const char* name)
    : QLineEdit(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setDragEnabled(false);
    setAcceptDrops(false);
    setFocusPolicy(Qt::ClickFocus);
}

void CNameEditor::focusIn()
{
    m_editing = true;
    show();
    raise();
    selectAll();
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

void CNameEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (acceptOnFocusOut && m_editing)
        finish(End::FocusOut);
}

void CNameEditor::finish(End how)
{
    if (!m_editing)
        return;
    m_editing = false; // hiding takes the focus away: that must not end the edit again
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
    if (hideWhenDone)
        hide();
    emit hideEdit();
    if (how != End::Abort)
        emit setLabel(text());
}
