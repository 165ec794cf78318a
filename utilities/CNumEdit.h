// NS_Utilities::CNumEdit: an in-place line editor over a display widget, in which the user types
// a number; reports the number typed.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <QMenu>

namespace NS_Utilities {

// Its parent is the display widget. The editor line is a child of that widget, found again by
// its reserved object name, and is only ever hidden, never deleted, by this object. Numbers
// are read and shown in the C locale, whatever the user's locale.
class CNumEdit : public QObject {
    Q_OBJECT
public:
    // The editor line: it ends the edit (abortInput) when it loses the focus and keeps the
    // context menu it opened.
    class MyLineEdit : public QLineEdit {
    public:
        MyLineEdit(QWidget* parent, CNumEdit* edit);
        // The context menu the line is running now or ran last, while it exists.
        QMenu* contextMenu() const { return m_contextMenu; }

    protected:
        void focusOutEvent(QFocusEvent* event) override;
        void contextMenuEvent(QContextMenuEvent* event) override;

    private:
        QPointer<CNumEdit> m_edit;
        QPointer<QMenu> m_contextMenu;
    };

    static constexpr char kEditLineName[] = "private.korvel/fw/dynamic_edit_control";

    CNumEdit(QWidget* parent, const char* name);

    // Opens the editor over the parent showing text: the text up to its first letter (a unit
    // such as "dB" is dropped), printed as a number with the printf format (one double
    // conversion) unless it holds the infinity sign U+20AC.
    void doEdit(const QString& text, const char* format);

public slots:
    // Reports the line's number (0 when it reads as none) and hides the line.
    void acceptInput();
    // Hides the line and gives the focus back to the parent, except while the line's own
    // context menu is open.
    void abortInput();

signals:
    void numberProposed(double value);

protected:
    // The editor line, created on first use; null when the parent is no widget.
    QLineEdit* editBox();
};

} // namespace NS_Utilities
