// The in-place editor of a channel name: at most a few characters, shown over its label.
#pragma once

#include <QFont>
#include <QLineEdit>

// Enter reports returnPressed, a loss of focus acceptEdit (with acceptOnFocusOut), Esc
// abortEdit; each ends the edit once: the editor hides (with hideWhenDone) and reports
// hideEdit, and an accepted text also reaches the label through setLabel.
// A name is shown without the blanks the console pads it with, in a font narrowed as far as
// needed for the whole name to fit; a name handed back unchanged goes back as it came. The
// click that gives the editor the focus selects the whole name, so that typing replaces it.
class CNameEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit CNameEditor(QWidget* parent = nullptr, const char* name = nullptr);

    // Set by a window: losing the focus accepts the text.
    bool acceptOnFocusOut = false;
    // Set by a window: the editor hides when the edit ends.
    bool hideWhenDone = false;

    // The text a name shows as: without its trailing blanks.
    static QString shownName(const QString& name);

signals:
    void hideEdit();
    void setLabel(const QString& text);
    void acceptEdit();
    void abortEdit();

public slots:
    // Shows a name (this hides QLineEdit::setText for the editor's callers and its
    // connections, such as a name observer's).
    void setText(const QString& name);
    // Shows the editor, selects its text and takes the focus.
    void focusIn();
    // Ends an open edit as Esc does; without one it does nothing.
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class End { Enter, FocusOut, Abort };
    void finish(End how);
    // Narrows the font from the one the editor was given until the text fits.
    void fitText();

    bool m_editing = false;
    // The focus came with a press: that press selects the name, and its drag selects nothing.
    bool m_focusByPress = false;
    bool m_pressSelected = false;
    // The name as the last setText gave it, padding included.
    QString m_given;
    QFont m_givenFont;
    bool m_fitting = false;
};
