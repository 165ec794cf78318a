// A dialog provider for tests of code that shows file dialogs and message boxes: answers come
// from a script, and every dialog shown is recorded. Header-only; for tests linking
// zt4r_utilities. Installed for its lifetime.
#pragma once

#include "UserDialogs.h"

#include <QDialog>
#include <QLabel>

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
        QString kind;   // "save", "open", "message", "folder" or "dialog"
        QWidget* parent;
        QMessageBox::Icon icon;
        QString caption;
        QString text;   // the message, the start name of a save or folder dialog, or the
                        // texts of a dialog's labels, one a line
        QString filter; // a file dialog's filter, or the object name of a dialog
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
    // Queues the result of the next dialog run by execDialog; without one it is closed (0).
    // A folder dialog takes its answer from answerFile.
    void answerDialog(int result) { m_dialogResults.push_back(result); }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<Shown> messages() const
    {
        std::vector<Shown> out;
        for (const Shown& s : m_shown)
            if (s.kind == QLatin1String("message"))
                out.push_back(s);
        return out;
    }
    std::vector<Shown> dialogs() const
    {
        std::vector<Shown> out;
        for (const Shown& s : m_shown)
            if (s.kind == QLatin1String("dialog"))
                out.push_back(s);
        return out;
    }
    bool allAnswersUsed() const
    {
        return m_files.empty() && m_buttons.empty() && m_dialogResults.empty();
    }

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

    QString existingDirectory(QWidget* parent, const QString& caption,
                              const QString& startFolder) override
    {
        m_shown.push_back({QStringLiteral("folder"), parent, QMessageBox::NoIcon, caption,
                           startFolder, QString(), {}, QMessageBox::NoButton,
                           QMessageBox::NoButton});
        return nextFile(nullptr);
    }
    int execDialog(QDialog& dialog) override
    {
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        m_shown.push_back({QStringLiteral("dialog"), dialog.parentWidget(), QMessageBox::NoIcon,
                           dialog.windowTitle(), texts.join(u'\n'), dialog.objectName(), {},
                           QMessageBox::NoButton, QMessageBox::NoButton});
        if (m_dialogResults.empty())
            return 0;
        const int result = m_dialogResults.front();
        m_dialogResults.pop_front();
        return result;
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
    std::deque<int> m_dialogResults;
    std::vector<Shown> m_shown;
};

} // namespace zt4r::test
