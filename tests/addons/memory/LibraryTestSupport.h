// The fixture of the library window tests: the real console model linked with the virtual
// console, the library template plug-in set up over it, and its windows as the host makes them.
#pragma once

#include "ConsoleTestSupport.h"
#include "LibTemplateAddOn.h"
#include "LibTemplateExtensions.h"
#include "ScriptedDialogs.h"

#include <QPointer>
#include <QTemporaryDir>

namespace zt4r::test {

class LibraryTest : public LinkedConsole {
protected:
    LibraryTest();
    ~LibraryTest() override;

    // A window of library (kind library + 1) as the host makes and binds it.
    LibTemplateExtensions* open(int library);
    IMemAPIxtnd* xtnd() const { return dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr)); }
    // The row of an entry in a list; null when the list has none.
    static CBaseListItem* rowOf(CListWidge* list, int entry);
    // The entry's bytes, empty when it holds none.
    static QByteArray bytesOf(CListWidgeItem* row);
    // Fills the file list's entries from the console's valid entries, cycling through them.
    void fillFileFromConsole(CLibTemplate& window);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Messages shown since the fixture was made, as "caption: text".
    QStringList messages() const;

    LibTemplateAddOn* m_addOn;
    ScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
    std::vector<QPointer<QWidget>> m_windows;
};

QByteArray fileBytes(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Saves window as build/screenshots/library_<state>_<scale>.png after checking it is not blank.
void shoot(QWidget& window, const QString& state);

} // namespace zt4r::test
