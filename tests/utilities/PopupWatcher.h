// Drives modal popup menus from tests: acts on the next popup once it is shown and makes sure
// it closes again, so that a menu's exec() returns.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace zt4r::test {

class PopupWatcher {
public:
    // act runs on the GUI thread with the first popup menu shown while the watcher lives;
    // the menu is closed afterwards if act left it open.
    explicit PopupWatcher(std::function<void(QMenu*)> act)
        : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            m_timer.stop();
            ++m_shown;
            if (m_act)
                m_act(menu);
            if (menu->isVisible())
                menu->close();
        });
        m_timer.start();
    }

    // How many popups were shown (0 or 1).
    int shown() const { return m_shown; }

private:
    std::function<void(QMenu*)> m_act;
    QTimer m_timer;
    int m_shown = 0;
};

// The texts of a menu's actions, separators as empty texts.
inline QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// The action of menu with text, or null.
inline QAction* actionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace zt4r::test
