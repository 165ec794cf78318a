// NS_Utilities::TDocuSaveLoad: the document base that runs the save, save-as and load dialogue
// (file dialogs, the save-changes and overwrite questions, error messages, the file type from
// the chosen filter) and the format test of a ';'-separated document header.
#pragma once

#include "win/wintypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QDataStream;
class QFile;
class QWidget;

namespace NS_Utilities {

// No document of the editor is larger: the session's own cap.
inline constexpr qint64 kLargestDocument = 16 * 1024 * 1024;

// Results: 0 success, E_ABORT when the user cancels or when the user has been told why a file
// was refused, E_FAIL on an error, or the code of a document operation. Dialogs go through
// userDialogs() (UserDialogs.h). A file is replaced only when its new content is complete: a
// failed save leaves the previous file as it was.
class TDocuSaveLoad {
public:
    // A load test's answer for a file of the type it was opened as whose content is damaged
    // (cut short, or with a part that does not fit): the refusal says so instead of naming
    // another kind of data.
    static constexpr LONG kDamagedFile = hresultFromBits(0x80070570u);

    TDocuSaveLoad() = default;
    virtual ~TDocuSaveLoad();

    // The application or document title used in message captions.
    virtual QString DSL_documentTitle() const = 0;
    virtual void DSL_newDocument() = 0;
    // Saves under the document's name, asking for one unless the document is saved already.
    virtual LONG DSL_save(QWidget* parent, int flags);
    // Opens file for reading when it is a regular file no larger than DSL_largestFile; on
    // failure says so, naming the file and the reason, and gives E_FAIL.
    virtual LONG DSL_okToLoad(QWidget* parent, int fileType, QFile& file);
    // Offers to save a changed document, asks for a file, tests and reads it.
    virtual LONG DSL_load(QWidget* parent, int flags);
    // Saves under a name asked for anew.
    virtual LONG DSL_saveAs(QWidget* parent, int flags);
    virtual void DSL_setDocumentDirty(bool dirty);
    virtual bool DSL_documentDirty() const;
    // True when the document has a file name the user chose.
    virtual bool DSL_documentSaved() const;
    // Writes and reads the body in the format of extension index fileType.
    virtual LONG DSL_writeDocument(QDataStream& stream, int fileType) = 0;
    virtual LONG DSL_readDocument(QDataStream& stream, int fileType) = 0;
    // Tests a file before it is read (the stream is rewound afterwards); 0 accepts it,
    // kDamagedFile refuses a damaged file of the type.
    virtual LONG DSL_loadTest(QDataStream& stream, int fileType);
    // Called after the load test passed and before the body is read.
    virtual void DSL_beforeLoad(int fileType) = 0;
    // The document adopts a file name (after a save or load of the native type).
    virtual void DSL_setDocumentName(const QString& name) = 0;
    virtual QString DSL_applicationName() const = 0;
    // Shown after the caption of messages when not empty.
    virtual QString DSL_documentKind() const;
    // The most a file of the type can hold; a larger file is refused unread. The session's cap
    // unless the document knows better.
    virtual qint64 DSL_largestFile(int fileType) const;

    void DSL_setDocumentSaved(bool saved);
    // True when header has at least 4 ';'-separated fields and field 3 is kind.
    static bool DSL_checkFileFormat(const QString& kind, const QVariant& header);
    // True when header has at least 4 fields and field 1, read as a number, has the whole part
    // of version and is not above it (a 3.00 file passes for a reader of 3.5, a 3.01 file fails
    // for a reader of 3.00).
    static bool DSL_checkFileFormat(const float& version, const QVariant& header);
    // E_ABORT when a popup stays open; 0 for a clean document; otherwise asks whether to save
    // the changes: Yes saves, No drops the changes' claim (clean, not saved), Cancel aborts.
    LONG DSL_discardCurrentDocument(QWidget* parent, int flags);
    // Adds a file type; the first one registered (index 0) is the native type.
    void DSL_registerExtension(const QString& extension, const QString& description);
    void DSL_replaceExtension(int index, const QString& extension);
    // The document's name; an unnamed document becomes "Untitled %1", counted per process.
    QString DSL_documentName();

protected:
    // Says that the file at path is not read, and why.
    void showReadRefusal(QWidget* parent, const QString& path, const QString& why) const;

    // The file name; a document sets it in DSL_setDocumentName, and clears it when it resets.
    QString m_documentName;

private:
    // The file dialog filter: description + "( *" + extension + ")" per type, joined by ";;".
    QString DSL_prompt() const;
    // Replaces path's extension by the first registered extension that selectedFilter names
    // (case-insensitive) and returns its index; the native one (0) when none does.
    int DSL_appendExt(QString& path, const QString& selectedFilter) const;
    QString DSL_defaultExt() const;
    // The description of a file type in lower case, without a closing full stop.
    QString typeName(int fileType) const;
    // The caption of a message: parent's top-level caption, else title; then " - " + kind.
    QString messageCaption(QWidget* parent, const QString& title) const;
    // The parent given, or the document itself when it is a widget.
    QWidget* dialogParent(QWidget* parent);

    bool m_dirty = false;
    bool m_saved = false;
    QStringList m_extensions;
    QStringList m_descriptions;
};

} // namespace NS_Utilities
