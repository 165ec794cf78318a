// The in-place editor of a channel name: at most a few characters, shown over its label.
#pragma once

#include <QLineEdit>

// Enter reports returnPressed, a loss of focus acceptEdit (with acceptOnFocusOut), Esc
// abortEdit; each ends the edit once: the editor hides (with hideWhenDone) and reports
// hideEdit, and an accepted text also reaches the label through setLabel.
class CNameEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit CNameEditor(QWidget* parent = nullptr, const char* name = nullptr);

    // Set by a window: losing the focus accepts the text.
    bool acceptOnFocusOut = false;
    // Set by a window: the editor hides when the edit ends.
    bool hideWhenDone = false;

signals:
    void hideEdit();
    void setLabel(const QString& text);
    void acceptEdit();
    void abortEdit();

public slots:
    // Shows the editor, selects its text and takes the focus.
    void focusIn();
    // Ends an open edit as Esc does; without one it does nothing.
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class End { Enter, FocusOut, Abort };
    void finish(End how);

    bool m_editing = false;
};
