// Fuzzes the library file reader: the first byte picks one of the five libraries with files,
// the rest is the file. A file the trial reading refuses leaves the list's entries, the name
// and the modified flag as they were; a file it accepts is read to its end.
#include "CLibTemplateFile.h"
#include "CListWidge.h"
#include "IMemAPI.h"
#include "LibraryRows.h"
#include "PluvoIMemAPI.h"
#include "UserDialogs.h"
#include "mem_desc_names.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Answers every dialog as closed, showing nothing.
class SilentDialogs final : public NS_Utilities::TUserDialogs {
public:
    QString saveFileName(
        QWidget*, const QString&, const QString&, const QString&, QString*) override
    {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, QString*) override { return {}; }
    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
        QMessageBox::StandardButtons, QMessageBox::StandardButton,
        QMessageBox::StandardButton escapeButton) override
    {
        return escapeButton;
    }
};

// One file document with its list per library, over one model for the whole run.
struct Library {
    CListWidge list;
    CLibTemplateFile document;
};

struct Run {
    IMemAPI* model = nullptr;
    std::unique_ptr<Library> libraries[5];
    QString path;
};

Run& run()
{
    static Run r;
    return r;
}

constexpr int kLibraries[5] = { NSLibrary::kInputEq, NSLibrary::kOutputEq, NSLibrary::kDynamics,
    NSLibrary::kGeq, NSLibrary::kEffect };

struct Snapshot {
    QByteArray entries;
    QString name;
    bool dirty;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(CLibTemplateFile& document)
{
    return { document.fileImage(), document.DSL_documentName(), document.DSL_documentDirty() };
}

} // namespace

// The font library keeps what it loads for the font database until the process ends, as the
// tests' suppressions say; the lists' first font load would stop every run otherwise.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.*=false"));
    static SilentDialogs dialogs;
    NS_Utilities::setUserDialogs(&dialogs);
    static QTemporaryDir dir;
    Run& r = run();
    r.path = dir.filePath(QStringLiteral("input.ZT4"));
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&r.model));
    for (int i = 0; i < 5; ++i) {
        r.libraries[i] = std::make_unique<Library>();
        Library& l = *r.libraries[i];
        l.document.setMemAPI(r.model);
        l.document.setFileList(&l.list);
        l.document.fillFileList(kLibraries[i]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Run& r = run();
    CLibTemplateFile& document = r.libraries[data[0] % 5]->document;
    {
        QFile out(r.path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const Snapshot before = snapshot(document);
    QFile file(r.path);
    const LONG tried = document.DSL_okToLoad(nullptr, 0, file);
    if (tried != 0) {
        if (!(snapshot(document) == before))
            __builtin_trap();
    } else {
        document.DSL_beforeLoad(0);
        QDataStream stream(&file);
        if (document.DSL_readDocument(stream, 0) != 0)
            __builtin_trap();
    }
    file.close();
    // The entries' undo records of this load go, as the list's next operation drops them: kept
    // over the run, every input would leave more allocated than it freed, and libFuzzer would
    // run its leak check after each one.
    static_cast<PluvoIMemAPI*>(r.model)->clearLibraryUndoLists();
    QCoreApplication::sendPostedEvents();
    return 0;
}
