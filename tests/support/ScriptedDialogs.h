// A dialog provider for tests of code that shows file dialogs and message boxes: answers come
// from a script, and every dialog shown is recorded. Header-only; for tests linking
// zt4r_utilities. Installed for its lifetime.
#pragma once

#include "UserDialogs.h"

#include <deque>
#include <vector>

namespace zt4r::test {

class ScriptedDialogs final : public NS_Utilities::TUserDialogs {
public:
    struct FileAnswer {
        QString path;     // empty: the user cancels
        QString filter;   // the filter the user picked
    };
    struct Shown {
        QString kind;   // "save", "open" or "message"
        QWidget* parent;
        QMessageBox::Icon icon;
        QString caption;
        QString text;   // the message, or the start name of a save dialog
        QString filter;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton escapeButton;
    };

    ScriptedDialogs() { m_previous = NS_Utilities::setUserDialogs(this); }
    ~ScriptedDialogs() override { NS_Utilities::setUserDialogs(m_previous); }

    // Queues the answers of the next file dialogs and message boxes. A message box without a
    // queued answer is closed (its escape button); a file dialog without one is cancelled.
    void answerFile(const QString& path, const QString& filter = QString())
    {
        m_files.push_back({path, filter});
    }
    void answerMessage(QMessageBox::StandardButton button) { m_buttons.push_back(button); }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<Shown> messages() const
    {
        std::vector<Shown> out;
        for (const Shown& s : m_shown)
            if (s.kind == QLatin1String("message"))
                out.push_back(s);
        return out;
    }
    bool allAnswersUsed() const { return m_files.empty() && m_buttons.empty(); }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& startName,
                         const QString& filter, QString* selectedFilter) override
    {
        m_shown.push_back({QStringLiteral("save"), parent, QMessageBox::NoIcon, caption,
                           startName, filter, {}, QMessageBox::NoButton, QMessageBox::NoButton});
        return nextFile(selectedFilter);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                         QString* selectedFilter) override
    {
        m_shown.push_back({QStringLiteral("open"), parent, QMessageBox::NoIcon, caption,
                           QString(), filter, {}, QMessageBox::NoButton, QMessageBox::NoButton});
        return nextFile(selectedFilter);
    }
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        QMessageBox::StandardButton escapeButton) override
    {
        m_shown.push_back({QStringLiteral("message"), parent, icon, caption, text, QString(),
                           buttons, defaultButton, escapeButton});
        if (m_buttons.empty())
            return escapeButton;
        const QMessageBox::StandardButton answer = m_buttons.front();
        m_buttons.pop_front();
        return answer;
    }

private:
    QString nextFile(QString* selectedFilter)
    {
        if (m_files.empty())
            return QString();
        const FileAnswer answer = m_files.front();
        m_files.pop_front();
        if (selectedFilter)
            *selectedFilter = answer.filter;
        return answer.path;
    }

    NS_Utilities::TUserDialogs* m_previous = nullptr;
    std::deque<FileAnswer> m_files;
    std::deque<QMessageBox::StandardButton> m_buttons;
    std::vector<Shown> m_shown;
};

} // namespace zt4r::test
