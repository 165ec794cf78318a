// The session document: the console file (.ZT4), the editor file (.WRB) and the host's
// session stream. A load checks the whole file before the model changes; a save builds the
// whole document in memory before a byte is written.
#include "PluvoIMemAPIQObject.h"

#include "ConsoleLog.h"
#include "IClientServices.h"
#include "IPrefsQuery.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPI.h"
#include "QktContainer.h"
#include "TBlockFile.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"
#include "WidgetUtilities.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_types.h"
#include "qtoptserver/CAppServer.h"
#include "win/errorinfo.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMdiArea>
#include <QMessageBox>
#include <QProgressDialog>

#include <memory>

namespace {

constexpr int kEditorFile = 0;
constexpr int kConsoleFile = 1;
constexpr int kSessionStream = 2;
constexpr uint8_t kConsoleFileType = 5;
// The shortest time between two labels of the console file's loading progress.
constexpr qint64 kProgressLabelMs = 100;
constexpr int kAdminPasswordElement = kUK_Password_Admin;
const char kConsoleFileName[] = "ZT4R [WIN, 3.0.2.44]";
const QString kTitle = QStringLiteral("ZT4R Editor");
constexpr float kEditorFileVersion = 3.00f;
// Chunk of a sequential stream read at a time, so that a length field never sizes a buffer.
constexpr qint64 kReadChunk = 1 << 16;

// Reads exactly `length` bytes, or fails without reading more than the device holds.
bool readBytes(QDataStream& stream, quint32 length, QByteArray* out)
{
    out->clear();
    QIODevice* device = stream.device();
    if (!device)
        return false;
    if (!device->isSequential() && qint64(length) > device->size() - device->pos())
        return false;
    while (out->size() < qint64(length)) {
        const QByteArray chunk = device->read(qMin<qint64>(kReadChunk, length - out->size()));
        if (chunk.isEmpty())
            return false;
        out->append(chunk);
    }
    return true;
}

// The header item: a variant that holds a string. Read by hand, so that a length field never
// sizes a buffer beyond the bytes that are there.
bool readHeader(QDataStream& stream, QVariant* header)
{
    constexpr quint32 kStringType = 3; // the string's type number in this stream format
    constexpr quint32 kMaxHeaderBytes = 4096;
    quint32 type = 0;
    quint32 bytes = 0;
    stream >> type >> bytes;
    if (stream.status() != QDataStream::Ok || type != kStringType || bytes == 0xFFFFFFFFu
        || bytes % 2 != 0 || bytes > kMaxHeaderBytes)
        return false;
    QByteArray utf16;
    if (!readBytes(stream, bytes, &utf16))
        return false;
    QString text(qsizetype(bytes / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(ushort((quint8(utf16.at(2 * i)) << 8) | quint8(utf16.at(2 * i + 1))));
    *header = text;
    return true;
}

// What an editor file or session stream holds before its preferences and layout.
struct TEditorHead {
    QByteArray consoleFile;
    qint32 rack = 0;
    qint32 selectedChannel = 0;
    qint32 selectedGeq = 0;
};

// E_FAIL for a file that is no editor file of this version, kDamagedFile for an editor file
// cut short.
LONG readEditorHead(QDataStream& stream, TEditorHead* head, QString* reason)
{
    QVariant header;
    if (!readHeader(stream, &header)
        || !NS_Utilities::TDocuSaveLoad::DSL_checkFileFormat(kEditorFileVersion, header)) {
        *reason = QStringLiteral("not an editor file of version 3.00");
        return E_FAIL;
    }
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || !readBytes(stream, length, &head->consoleFile)) {
        *reason = QStringLiteral("It ends inside its console data.");
        return NS_Utilities::TDocuSaveLoad::kDamagedFile;
    }
    stream >> head->rack >> head->selectedChannel >> head->selectedGeq;
    if (stream.status() != QDataStream::Ok) {
        *reason = QStringLiteral("It ends after its console data.");
        return NS_Utilities::TDocuSaveLoad::kDamagedFile;
    }
    return S_OK;
}

// While a file is read, its values are no edits of the scene: the scene's edit flags stay those
// the file holds (or the fresh document's).
class TEditMarksOff {
public:
    explicit TEditMarksOff(CElement* element)
        : m_element(element)
        , m_was(element && element->IsEditMarkSuppressed())
    {
        if (m_element)
            m_element->SuppressEditMark(true, false);
    }
    ~TEditMarksOff()
    {
        if (m_element)
            m_element->SuppressEditMark(m_was, false);
    }
    TEditMarksOff(const TEditMarksOff&) = delete;
    TEditMarksOff& operator=(const TEditMarksOff&) = delete;

private:
    CElement* m_element;
    bool m_was;
};

// Keeps the administrator password's console field while a console file passes, and puts
// `during` in its place until the scope ends.
class TAdminPasswordKeeper {
public:
    TAdminPasswordKeeper(PluvoIMemAPI* model, const QString* during)
        : m_model(model)
    {
        LONG err = S_OK;
        m_kept = m_model->MAPI_getPassword(kAdminPasswordElement, 0, &err);
        m_valid = err == S_OK;
        if (m_valid && during)
            m_model->MAPI_setPassword(kAdminPasswordElement, *during, 0);
    }
    ~TAdminPasswordKeeper()
    {
        if (m_valid)
            m_model->MAPI_setPassword(kAdminPasswordElement, m_kept, 0);
    }
    TAdminPasswordKeeper(const TAdminPasswordKeeper&) = delete;
    TAdminPasswordKeeper& operator=(const TAdminPasswordKeeper&) = delete;

private:
    PluvoIMemAPI* m_model;
    QString m_kept;
    bool m_valid = false;
};

} // namespace

QString PluvoIMemAPIQObject::DSL_documentTitle() const
{
    return kTitle;
}

QString PluvoIMemAPIQObject::DSL_applicationName() const
{
    return kTitle;
}

namespace {

// The library kinds with files of their own, in the order the question names them.
const struct {
    int kind;
    const char* name;
} kLibraryFileKinds[] = { { 0, "Scene" }, { 7, "Dynamics" }, { 5, "Input EQ" },
    { 6, "Output EQ" }, { 9, "Effect" }, { 8, "GEQ" } };

} // namespace

bool PluvoIMemAPI::mayDiscardLibraryChanges(QWidget* parent)
{
    QStringList names;
    for (const auto& k : kLibraryFileKinds) {
        if (MAPI_libraryModified(k.kind, nullptr))
            names.append(QString::fromLatin1(k.name));
    }
    if (names.isEmpty())
        return true;
    if (!NS_Utilities::cancelPopupWidgets())
        return false;
    if (!parent)
        parent = MAPI_workspace(nullptr);
    const QMessageBox::StandardButton answer
        = NS_Utilities::userDialogs().message(parent, QMessageBox::Question, kTitle,
            QStringLiteral("Library file has been modified. Close %1 anyway?\n\n(%2)")
                .arg(kTitle, names.join(QLatin1Char('/'))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void PluvoIMemAPI::libraryChangesDiscarded()
{
    for (const auto& k : kLibraryFileKinds)
        MAPI_setLibraryModified(k.kind, false);
}

bool PluvoIMemAPI::MAPI_confirmDiscardLibraryFiles(QWidget* parent)
{
    if (!mayDiscardLibraryChanges(parent))
        return false;
    libraryChangesDiscarded();
    return true;
}

void PluvoIMemAPIQObject::DSL_newDocument()
{
    if (!m_model)
        return;
    QWidget* workspace = m_model->MAPI_workspace(nullptr);
    QWidget* parent = workspace ? workspace->parentWidget() : nullptr;
    if (!m_model->mayDiscardLibraryChanges(parent))
        return;
    m_model->MAPI_setIgnoreIntermediateChanges(true);
    DSL_discardCurrentDocument(parent, 0);
    if (!DSL_documentDirty())
        DSL_beforeLoad(kConsoleFile);
    m_model->MAPI_setIgnoreIntermediateChanges(false);
}

LONG PluvoIMemAPIQObject::DSL_load(QWidget* parent, int flags)
{
    if (!m_model)
        return E_ABORT;
    QWidget* workspace = m_model->MAPI_workspace(nullptr);
    // The libraries' changes are forgotten only when the load goes ahead (DSL_beforeLoad), not
    // when the user then cancels the file dialog.
    if (!m_model->mayDiscardLibraryChanges(workspace ? workspace->parentWidget() : nullptr))
        return E_ABORT;
    return NS_Utilities::TDocuSaveLoad::DSL_load(parent, flags);
}

void PluvoIMemAPIQObject::DSL_setDocumentDirty(bool dirty)
{
    if (!dirty && m_model && m_model->MAPI_prefs())
        m_model->applyModelVariant();
    NS_Utilities::TDocuSaveLoad::DSL_setDocumentDirty(dirty);
}

void PluvoIMemAPIQObject::DSL_setDocumentName(const QString& name)
{
    m_documentName = name;
    DSL_setDocumentSaved(true);
    DSL_setDocumentDirty(false);
}

void PluvoIMemAPIQObject::DSL_beforeLoad(int fileType)
{
    // The busy mark only: Instance() would take a reference on the server that nothing gives
    // back, and the component's disposal waits for every reference.
    CAppServer::PrepareForBusyAction();
    if (!m_model)
        return;
    IClientServices* cs = m_model->MAPI_cs();
    if (NS_Utilities::mainThreadRunning() && cs)
        cs->UI_closeEditor(nullptr);
    // The rebuild takes the model lock itself: it first stops the change sweep, which needs
    // the lock to finish its pass.
    m_model->rebuildModel(true);
    {
        ModelLock lock(m_model);
        // The libraries whose files had unsaved changes went with the old memory.
        m_model->libraryChangesDiscarded();
        DSL_setDocumentDirty(false);
        DSL_setDocumentSaved(false);
        m_documentName.clear();
    }
    if (fileType == kConsoleFile && cs)
        cs->UI_restoreEditors(false);
}

LONG PluvoIMemAPIQObject::DSL_loadTest(QDataStream& stream, int fileType)
{
    if (!m_model)
        return E_FAIL;
    QString reason;
    LONG result = E_FAIL;
    // The whole file is checked here, before the reset that precedes reading.
    if (fileType == kConsoleFile) {
        result = TBlockFile(*m_model, 1, kConsoleFileType, 0)
                     .check(TBlockFile::readAll(stream), &reason);
    } else if (fileType == kEditorFile) {
        TEditorHead head;
        result = readEditorHead(stream, &head, &reason);
        // An editor file whose console data do not pass is damaged.
        if (result == S_OK
            && TBlockFile(*m_model, 1, kConsoleFileType, 0).check(head.consoleFile, &reason)
                != S_OK) {
            reason = QStringLiteral("Its console data: %1").arg(reason);
            result = kDamagedFile;
        }
    } else {
        reason = QStringLiteral("unknown file type");
    }
    if (result != S_OK) {
        qCWarning(lcConsole) << "file refused:" << reason;
        zt4rSetErrorDescription(reason); // the caller's message names it
    }
    return result == S_OK || result == kDamagedFile ? result : E_FAIL;
}

LONG PluvoIMemAPIQObject::buildConsoleFile(QByteArray* image)
{
    LONG err = S_OK;
    const QString editorPassword = m_model->MAPI_getPassword(kAdminPasswordElement, 1, &err);
    TAdminPasswordKeeper keeper(m_model, err == S_OK ? &editorPassword : nullptr);
    QString reason;
    const LONG result = TBlockFile(*m_model, 1, kConsoleFileType)
                            .build(QByteArray(kConsoleFileName), image, &reason);
    if (result != S_OK)
        qCWarning(lcConsole) << "console file not written:" << reason;
    return result;
}

LONG PluvoIMemAPIQObject::DSL_writeDocument(QDataStream& stream, int fileType)
{
    if (!m_model)
        return E_FAIL;
    ModelLock lock(m_model);
    if (fileType == kConsoleFile) {
        QByteArray image;
        const LONG result = buildConsoleFile(&image);
        if (result != S_OK)
            return result;
        return stream.writeRawData(image.constData(), int(image.size())) == image.size() ? S_OK
                                                                                         : E_FAIL;
    }
    if (fileType != kEditorFile && fileType != kSessionStream)
        return E_FAIL;

    // The whole document is built in memory first: a failure writes nothing at all.
    QByteArray consoleFile;
    LONG result = buildConsoleFile(&consoleFile);
    if (result != S_OK)
        return result;
    QByteArray document;
    {
        QDataStream out(&document, QIODevice::WriteOnly);
        out.setVersion(stream.version());
        out.setByteOrder(stream.byteOrder());
        out << QVariant(QStringLiteral("Version;3.00;Name;") + kTitle);
        out << quint32(consoleFile.size());
        out.writeRawData(consoleFile.constData(), int(consoleFile.size()));
        LONG err = S_OK;
        out << qint32(m_model->MAPI_selectedEffectRack(&err));
        out << qint32(m_model->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr));
        out << qint32(m_model->MAPI_getValue(kBackupKeySelect, kKeySelectGEQ, 0, 0, nullptr));
        if (IPrefsQuery* prefs = m_model->MAPI_prefs())
            result = prefs->writeTo(out, fileType == kSessionStream ? 1 : 0);
        if (result == S_OK) {
            if (IClientServices* cs = m_model->MAPI_cs())
                result = cs->UI_saveLayout(out);
        }
        if (out.status() != QDataStream::Ok)
            result = E_FAIL;
    }
    if (result != S_OK)
        return result;
    return stream.writeRawData(document.constData(), int(document.size())) == document.size()
        ? S_OK
        : E_FAIL;
}

LONG PluvoIMemAPIQObject::readConsoleFile(const QByteArray& image)
{
    std::unique_ptr<QProgressDialog> dialog;
    if (NS_Utilities::mainThreadRunning()
        && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        CAppServer::PrepareForBusyAction();
        dialog = std::make_unique<QProgressDialog>();
        dialog->setWindowTitle(QStringLiteral("ZT4R"));
        dialog->setCancelButton(nullptr);
        dialog->setRange(0, int(image.size()));
        dialog->setMinimumWidth(288);
        dialog->setFixedSize(dialog->sizeHint());
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    int done = 0;
    // A new label lays the dialog out again, which costs more than reading a block: it follows
    // the blocks at a pace a person can read.
    QElapsedTimer sinceLabel;
    const TBlockFile::Progress progress = [&](const QString& title, int id, unsigned length) {
        if (!dialog)
            return;
        if (!sinceLabel.isValid() || sinceLabel.elapsed() >= kProgressLabelMs) {
            dialog->setLabelText(QStringLiteral("Loading %1 [%2]").arg(title).arg(id));
            sinceLabel.start();
        }
        done += int(length);
        dialog->setValue(qMin(done, dialog->maximum()));
    };
    QString reason;
    LONG result;
    {
        TAdminPasswordKeeper keeper(m_model, nullptr);
        const TEditMarksOff unedited(
            m_model->mixerMemory() ? m_model->mixerMemory()->GetElement(0) : nullptr);
        result = TBlockFile(*m_model, 1, kConsoleFileType, 0).read(image, &reason, progress);
    }
    if (dialog)
        dialog->setValue(dialog->maximum());
    if (result != S_OK) {
        qCWarning(lcConsole) << "console file refused:" << reason;
        zt4rSetErrorDescription(reason); // the caller's message names it
    }
    return result;
}

LONG PluvoIMemAPIQObject::DSL_readDocument(QDataStream& stream, int fileType)
{
    if (!m_model)
        return E_FAIL;
    ModelLock lock(m_model);
    if (fileType == kConsoleFile)
        return readConsoleFile(TBlockFile::readAll(stream));
    if (fileType != kEditorFile && fileType != kSessionStream)
        return E_FAIL;

    TEditorHead head;
    QString reason;
    LONG result = readEditorHead(stream, &head, &reason);
    if (result == S_OK)
        result = TBlockFile(*m_model, 1, kConsoleFileType, 0).check(head.consoleFile, &reason);
    if (result != S_OK) {
        qCWarning(lcConsole) << "editor file refused:" << reason;
        zt4rSetErrorDescription(reason);
        return E_FAIL;
    }
    const LONG consoleResult = readConsoleFile(head.consoleFile);
    result = S_OK;
    if (IPrefsQuery* prefs = m_model->MAPI_prefs()) {
        const bool was48 = m_model->MAPI_is48ChannelModel(nullptr);
        result = prefs->readFrom(stream, fileType == kSessionStream ? 1 : 0);
        if ((m_model->MAPI_online() & 3) == 3)
            m_model->MAPI_setModelVariant(was48);
        if (result == S_OK)
            result = m_model->MAPI_associate(
                m_model->MAPI_ioProxy(0), m_model->MAPI_prefs(), 0, m_model->MAPI_cs());
    }
    m_model->applyModelVariant();
    if (result == S_OK) {
        if (IClientServices* cs = m_model->MAPI_cs()) {
            result = cs->UI_restoreLayout(stream);
            // The layout's windows open once the load has ended.
            if (result == S_OK)
                cs->UI_restoreEditors(false);
        }
    }
    m_model->MAPI_setSelectedEffectRack(head.rack);
    m_model->MAPI_setValue(
        kBackupKeySelect, kKeySelectSelCh, 0, head.selectedChannel, kMaskAllClasses, 1);
    m_model->MAPI_setValue(
        kBackupKeySelect, kKeySelectGEQ, 0, head.selectedGeq, kMaskAllClasses, 1);
    if (consoleResult != S_OK && result == S_OK)
        result = consoleResult;
    return result;
}

namespace {

// The session travels in the editor file's own stream form whatever form the caller's stream
// has; the caller's comes back afterwards.
class TEditorStreamForm {
public:
    explicit TEditorStreamForm(QDataStream& stream)
        : m_stream(stream)
        , m_version(stream.version())
        , m_byteOrder(stream.byteOrder())
    {
        stream.setVersion(QDataStream::Qt_3_3);
        stream.setByteOrder(QDataStream::BigEndian);
    }
    ~TEditorStreamForm()
    {
        m_stream.setVersion(m_version);
        m_stream.setByteOrder(m_byteOrder);
    }
    TEditorStreamForm(const TEditorStreamForm&) = delete;
    TEditorStreamForm& operator=(const TEditorStreamForm&) = delete;

private:
    QDataStream& m_stream;
    int m_version;
    QDataStream::ByteOrder m_byteOrder;
};

} // namespace

LONG PluvoIMemAPI::MAPI_saveViaStream(QDataStream& stream)
{
    PluvoIMemAPIQObject* document = companion();
    if (!document)
        return E_FAIL;
    ModelLock lock(this);
    const TEditorStreamForm form(stream);
    return document->DSL_writeDocument(stream, kSessionStream);
}

LONG PluvoIMemAPI::MAPI_loadViaStream(QDataStream& stream)
{
    PluvoIMemAPIQObject* document = companion();
    if (!document)
        return E_FAIL;
    ModelLock lock(this);
    const TEditorStreamForm form(stream);
    // The console's administrator password does not travel with the session: the field keeps
    // what it held before the load, across the reset below.
    const TAdminPasswordKeeper consolePassword(this, nullptr);
    // As a file's load does: the session is tested whole (it holds what an editor file holds),
    // then the load starts from a closed workspace and an empty model. A stream that cannot go
    // back is read without the test and the reset.
    QIODevice* device = stream.device();
    if (device && !device->isSequential()) {
        const qint64 start = device->pos();
        const LONG tested = document->DSL_loadTest(stream, kEditorFile);
        device->seek(start);
        stream.resetStatus();
        if (tested != S_OK)
            return tested;
        document->DSL_beforeLoad(kSessionStream);
    }
    return document->DSL_readDocument(stream, kSessionStream);
}
