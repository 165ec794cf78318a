/*
 * Carries a document between memory and its file, asking the user for names and confirmation on
 * the way. A load first settles unsaved changes, which may run a save, then takes the file's bytes
 * into memory, has DSL_loadTest judge them and only after that calls DSL_beforeLoad and
 * DSL_readDocument. A save lets DSL_writeDocument build the bytes before the file is touched. Both
 * paths share the document name and the dirty and saved flags, and both return 0 for success.
 */
#include "TDocuSaveLoad.h"

#include "UserDialogs.h"
#include "UtilitiesLog.h"
#include "WidgetUtilities.h"

#include "win/checkedfile.h"
#include "win/errorinfo.h"
#include "win/regularfile.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QWidget>

#include <cmath>

namespace NS_Utilities {

namespace {

QAtomicInt s_untitledCounter{1};

// Every document file is a data stream of this version.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_3_3;

QStringList headerFields(const QVariant& header)
{
    return header.toString().split(QLatin1Char(';'));
}

} // namespace

TDocuSaveLoad::~TDocuSaveLoad() = default;

LONG TDocuSaveLoad::DSL_saveAs(QWidget* parent, int flags)
{
    // Clearing the flag sends DSL_save into the branch that asks for a file name.
    m_saved = false;
    return DSL_save(parent, flags);
}

void TDocuSaveLoad::DSL_setDocumentDirty(bool dirty)
{
    m_dirty = dirty;
}

bool TDocuSaveLoad::DSL_documentDirty() const
{
    return m_dirty;
}

bool TDocuSaveLoad::DSL_documentSaved() const
{
    return m_saved;
}

LONG TDocuSaveLoad::DSL_loadTest(QDataStream&, int)
{
    return 0;
}

QString TDocuSaveLoad::DSL_documentKind() const
{
    return QString();
}

qint64 TDocuSaveLoad::DSL_largestFile(int) const
{
    return kLargestDocument;
}

void TDocuSaveLoad::DSL_setDocumentSaved(bool saved)
{
    m_saved = saved;
}

bool TDocuSaveLoad::DSL_checkFileFormat(const QString& kind, const QVariant& header)
{
    const QStringList fields = headerFields(header);
    // The kind is the fourth field: for kind "K", the header "a;3.1;b;K" passes, while "a;3.1;K"
    // has too few fields and fails.
    return fields.size() >= 4 && fields.at(3) == kind;
}

bool TDocuSaveLoad::DSL_checkFileFormat(const float& version, const QVariant& header)
{
    const QStringList fields = headerFields(header);
    if (fields.size() < 4)
        return false;
    bool ok = false;
    // The version is the second field. It must have the same whole part as version and not be
    // newer: for 3.1, files of 3.0 and 3.1 pass, 2.9 and 3.2 do not. Text that is no number fails.
    const double fileVersion = fields.at(1).trimmed().toDouble(&ok);
    if (!ok)
        return false;
    // The tolerance absorbs the float's rounding (3.1f is slightly below 3.1).
    return std::trunc(fileVersion) == std::trunc(double(version))
           && fileVersion <= double(version) + 1e-6;
}

void TDocuSaveLoad::DSL_registerExtension(const QString& extension, const QString& description)
{
    // The two lists grow together, and the index in them is the file type used throughout. The
    // first extension registered is type 0, the default one.
    m_extensions.append(extension);
    m_descriptions.append(description);
}

void TDocuSaveLoad::DSL_replaceExtension(int index, const QString& extension)
{
    if (index >= 0 && index < m_extensions.size())
        m_extensions[index] = extension;
}

QString TDocuSaveLoad::DSL_documentName()
{
    // The number is drawn when the name is first asked for and then kept, so repeated calls give
    // the same name. The first document to ask becomes "Untitled 1".
    if (m_documentName.isEmpty())
        m_documentName = QStringLiteral("Untitled %1").arg(s_untitledCounter.fetchAndAddOrdered(1));
    return m_documentName;
}

QString TDocuSaveLoad::DSL_prompt() const
{
    QStringList filters;
    // Description "Song" with extension ".abc" gives "Song( *.abc)"; ";;" separates the filters in
    // a Qt file dialog. DSL_appendExt later finds the extension again inside this text.
    for (int i = 0; i < m_extensions.size(); ++i)
        filters.append(m_descriptions.at(i) + QStringLiteral("( *") + m_extensions.at(i)
                       + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}

QString TDocuSaveLoad::DSL_defaultExt() const
{
    return m_extensions.isEmpty() ? QString() : m_extensions.first();
}

int TDocuSaveLoad::DSL_appendExt(QString& path, const QString& selectedFilter) const
{
    // Only a dot after the last slash starts an extension: "/a/song.old" is cut to "/a/song",
    // while "/a.b/song" stays whole.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot > path.lastIndexOf(QLatin1Char('/')))
        path.truncate(dot);
    if (!selectedFilter.isEmpty()) {
        for (int i = 0; i < m_extensions.size(); ++i) {
            // The first extension contained in the filter wins, so of ".ab" and ".abc" the longer
            // must be registered first or its filter would select ".ab". Without a match the
            // default extension and type 0 are used.
            if (selectedFilter.contains(m_extensions.at(i), Qt::CaseInsensitive)) {
                path += m_extensions.at(i);
                return i;
            }
        }
    }
    path += DSL_defaultExt();
    return 0;
}

QString TDocuSaveLoad::messageCaption(QWidget* parent, const QString& title) const
{
    // The title serves only when there is no parent; otherwise the parent's window title takes its
    // place.
    QString caption = parent ? parent->window()->windowTitle() : title;
    const QString kind = DSL_documentKind();
    if (!kind.isEmpty())
        caption += QStringLiteral(" - %1").arg(kind);
    return caption;
}

QWidget* TDocuSaveLoad::dialogParent(QWidget* parent)
{
    // Without a given parent, a document object that is itself a widget becomes the parent of its
    // dialogs.
    return parent ? parent : dynamic_cast<QWidget*>(this);
}

// Returns 0 when the caller may go on to replace the document. A clean document asks nothing, and
// any answer but Yes or No stops the caller.
LONG TDocuSaveLoad::DSL_discardCurrentDocument(QWidget* parent, int)
{
    if (!cancelPopupWidgets())
        return E_ABORT;
    parent = dialogParent(parent);
    if (!DSL_documentDirty())
        return 0;
    const QMessageBox::StandardButton answer = userDialogs().message(
        parent, QMessageBox::Question, messageCaption(parent, QStringLiteral("Save Changes...")),
        QStringLiteral("Save changes to ") + DSL_documentName() + QLatin1Char('?'),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
        QMessageBox::Cancel);
    // The result of the save is passed on, so cancelling its file dialog also stops the caller and
    // keeps the document.
    if (answer == QMessageBox::Yes)
        return DSL_save(parent, 0);
    if (answer == QMessageBox::No) {
        m_saved = false;
        DSL_setDocumentDirty(false);
        return 0;
    }
    return E_ABORT;
}

LONG TDocuSaveLoad::DSL_save(QWidget* parent, int)
{
    QString name;
    int fileType = 0;
    if (!DSL_documentSaved()) {
        QString filter;
        name = userDialogs().saveFileName(parent, QStringLiteral("Choose a filename to save under"),
                                          DSL_documentName(), DSL_prompt(), &filter);
        if (name.isEmpty())
            return E_ABORT;
        // The extension is settled before the test for an existing file, so the question concerns
        // the file that will be written: "song" may become "song.abc".
        fileType = DSL_appendExt(name, filter);
        if (QFile::exists(name)) {
            const QMessageBox::StandardButton answer = userDialogs().message(
                parent, QMessageBox::Question,
                messageCaption(parent, QStringLiteral("Overwrite File?")),
                QStringLiteral("A file called %1 already exists. Do you want to overwrite it?")
                    .arg(name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return E_ABORT;
        }
    } else {
        // A document saved before is written under its known name without a question, with the
        // default extension and so as type 0.
        name = m_documentName;
        fileType = DSL_appendExt(name, QString());
    }

    // The whole document is built in memory, then written by the checked writer: a failure
    // anywhere leaves the old file as it was. Every document of the editor carries password
    // fields, so the file is its owner's only.
    QByteArray bytes;
    LONG result = 0;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(kStreamVersion);
        result = DSL_writeDocument(stream, fileType);
        // The stream records its own errors in its status, which DSL_writeDocument may not report,
        // so incomplete bytes are kept from reaching the file.
        if (result == 0 && stream.status() != QDataStream::Ok)
            result = E_FAIL;
    }
    if (result == 0) {
        const FileWrite written = writeFileChecked(name, bytes, FileReaders::OwnerOnly);
        if (!written.opened) {
            showCritical(parent, messageCaption(parent, DSL_documentTitle()),
                         QStringLiteral("Could not open '%1' for writing: %2")
                             .arg(name, written.error));
            result = E_FAIL;
        } else if (!written) {
            qCWarning(lcUtilities) << "cannot write" << name << written.error;
            // The system's reason (a full disk, a file size limit) under the refusal.
            QString text = QStringLiteral("Document \"%1\" not saved.").arg(name);
            if (!written.error.trimmed().isEmpty())
                text += QStringLiteral("\n\n") + written.error.trimmed();
            showCritical(parent, messageCaption(parent, DSL_documentTitle()), text);
            result = E_FAIL;
        }
    }

    if (result != 0) {
        // Reached after a failed build or write, not after a cancelled dialog, which returns
        // earlier. With the saved flag cleared, the next save asks for a name.
        DSL_setDocumentDirty(true);
        m_saved = false;
    } else if (fileType == 0) {
        // Only type 0 gives the document its name; after writing another type, the document keeps
        // the name it had.
        DSL_setDocumentName(name);
    }
    return result;
}

void TDocuSaveLoad::showReadRefusal(QWidget* parent, const QString& path, const QString& why) const
{
    showCritical(parent, messageCaption(parent, DSL_documentTitle()),
        QStringLiteral("Could not open '%1' for reading: %2").arg(path, why));
}

// On 0 the file must be open for reading, because DSL_load reads from it next. On failure the user
// has been told before this returns, so the caller shows no second message.
LONG TDocuSaveLoad::DSL_okToLoad(QWidget* parent, int fileType, QFile& file)
{
    const QString path = file.fileName();
    QString why;
    if (openRegularFile(file, DSL_largestFile(fileType), &why))
        return 0;
    showReadRefusal(parent, path, why);
    return E_FAIL;
}

QString TDocuSaveLoad::typeName(int fileType) const
{
    // "Sound Bank." becomes "sound bank", fit for the middle of a sentence; a type outside the
    // list becomes "file".
    QString name = m_descriptions.value(fileType, QStringLiteral("file")).trimmed().toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

LONG TDocuSaveLoad::DSL_load(QWidget* parent, int)
{
    parent = dialogParent(parent);
    // Taken before the discard step, because the answer No clears the dirty flag; the exits below
    // that load nothing use it to set the flag again.
    const bool wasDirty = DSL_documentDirty();
    const LONG discarded = DSL_discardCurrentDocument(parent, 0);
    if (discarded != 0)
        return discarded;

    QString filter;
    const QString path = userDialogs().openFileName(
        parent, QStringLiteral("Choose a document to load"), DSL_prompt(), &filter);
    if (path.isEmpty()) {
        // Nothing was loaded: changes that were never saved still count as unsaved.
        DSL_setDocumentDirty(wasDirty && !DSL_documentSaved());
        return E_ABORT;
    }
    // The type comes from the chosen filter; the file opened is the one chosen (names are
    // case-sensitive here, so the extension is not rewritten).
    QString typed = path;
    const int fileType = DSL_appendExt(typed, filter);

    QFile file(path);
    const LONG opened = DSL_okToLoad(parent, fileType, file);
    if (opened < 0) {
        // DSL_okToLoad has said why.
        DSL_setDocumentDirty(wasDirty);
        return E_ABORT;
    }
    // The document reads the bytes taken here, never more than a file of its type holds.
    QByteArray bytes;
    QString why;
    const bool taken = readAtMost(file, DSL_largestFile(fileType), &bytes, &why);
    file.close();
    if (!taken) {
        showReadRefusal(parent, path, why);
        DSL_setDocumentDirty(wasDirty);
        return E_ABORT;
    }
    QBuffer content(&bytes);
    content.open(QIODevice::ReadOnly);
    QDataStream stream(&content);
    stream.setVersion(kStreamVersion);
    zt4rTakeErrorDescription(); // a reason left by an earlier call is not this file's
    const LONG tested = DSL_loadTest(stream, fileType);
    // The test has moved the stream and may have run past its end, so DSL_readDocument needs the
    // position back at 0 and the status cleared.
    content.seek(0);
    stream.resetStatus();
    if (tested != 0) {
        // The document's reason in words, when it names one, under the refusal.
        const QString reason = zt4rTakeErrorDescription().trimmed();
        // Any result but 0 refuses the file; the value only chooses the wording.
        QString text = tested == kDamagedFile
            ? QStringLiteral("The %1 is damaged.").arg(typeName(fileType))
            : QStringLiteral("Different Kinds of Data!");
        if (!reason.isEmpty())
            text += QStringLiteral("\n\n") + reason;
        showWarning(parent, messageCaption(parent, DSL_documentTitle()), text);
        DSL_setDocumentDirty(wasDirty);
        return E_ABORT;
    }

    // The refusals above return before this call. From here on the old flag is not restored: a
    // failed read leaves the document marked dirty and unsaved.
    DSL_beforeLoad(fileType);
    // Lets pending events such as repaints run, but holds back keys and mouse so that the user
    // cannot start another action in the middle of the load.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const LONG result = DSL_readDocument(stream, fileType);
    if (result != 0) {
        m_saved = false;
        DSL_setDocumentDirty(true);
    } else if (fileType == 0) {
        // As in DSL_save, only a file of type 0 gives the document its name.
        DSL_setDocumentName(path);
    }
    return result;
}

} // namespace NS_Utilities
