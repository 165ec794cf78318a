// The library file document: file list rows, the QKT file image, the model's name and flag.
#include "CLibTemplateFile.h"

#include "CListWidge.h"
#include "IMemAPI.h"
#include "LibraryRows.h"
#include "QktContainer.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"
#include "win/regularfile.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>

// Ties one library's entries, held as rows of a list widget, to a file image and to the name and
// modified flag that the model keeps for that library. fillFileList() builds the rows, so the list
// and m_api have to be set before it. Commands first take over the model's name and flag through
// followModel(), then hand over to the base class. On loading, DSL_okToLoad() tests the whole
// image, DSL_beforeLoad() empties the rows and DSL_readDocument() fills them; on saving,
// DSL_writeDocument() writes what fileImage() packs from the rows.
CLibTemplateFile::CLibTemplateFile()
{
    DSL_registerExtension(QStringLiteral(".ZT4"), QStringLiteral("Console File."));
}

// The number is written into the file with every entry and compared again in read(), so changing
// one makes files saved earlier count as another kind. Zero means that the library has no file
// form, and callers test for that.
int CLibTemplateFile::dataKind(int library)
{
    switch (library) {
    case NSLibrary::kScene:
        return 16;
    case NSLibrary::kInputEq:
        return 49;
    case NSLibrary::kOutputEq:
        return 60;
    case NSLibrary::kDynamics:
        return 62;
    case NSLibrary::kGeq:
        return 54;
    case NSLibrary::kEffect:
        return 52;
    default:
        return 0;
    }
}

// Null without m_api or when the object handed back is not an IMemAPIxtnd, so callers check the
// result before using it.
IMemAPIxtnd* CLibTemplateFile::extended() const
{
    return m_api ? dynamic_cast<IMemAPIxtnd*>(m_api->MAPI_xtnd(nullptr)) : nullptr;
}

void CLibTemplateFile::setNameLabel(QLabel* label)
{
    m_label = label;
    showName();
}

void CLibTemplateFile::setFileList(CListWidge* list)
{
    m_list = list;
    if (m_list)
        m_list->setConsoleList(0);
}

void CLibTemplateFile::showName()
{
    if (!m_label)
        return;
    // Only the part after the last slash is shown. A name without a slash gives -1 + 1 = 0, which
    // keeps the whole name.
    if (m_documentName.isEmpty())
        m_label->setText(QStringLiteral("NO FILE"));
    else
        m_label->setText(m_documentName.mid(m_documentName.lastIndexOf('/') + 1));
}

void CLibTemplateFile::fillFileList(int library)
{
    m_library = library;
    if (m_list) {
        m_list->setLibrary(library);
        // This temporary item belongs to no list; it only answers which entry numbers the library
        // has.
        CLibTemplateFileListItem probe(-1, nullptr, m_api, false);
        probe.setFromFile(true);
        probe.setLibrary(library);
        const int last = probe.lastEntry(0);
        const int first = probe.firstEntry(0);
        const int presets = probe.presetCount(0);
        // At least one entry at the start is left out, even with no presets: first 0, last 300 and
        // 0 presets give rows 300 down to 1, while first 1 and 40 presets stop at 41.
        for (int entry = last; entry >= first + std::max(presets, 1); --entry) {
            auto* row = new CLibTemplateFileListItem(entry, m_list, m_api, !m_list->noDrag());
            row->setFromFile(true);
            row->setLibrary(library);
            row->buildCells(entry);
            row->setDocument(this);
            m_list->insertItem(row);
        }
        // read() finds a row by its distance from the top row's entry number, so the rows have to
        // stand in ascending order without gaps.
        m_list->sortItems(0, Qt::AscendingOrder);
    }
    followModel();
}

// The model's name and flag win over the ones held here, because another window may have changed
// them. The flag goes to the base class directly, as the override would only write it back to the
// model.
void CLibTemplateFile::followModel()
{
    IMemAPIxtnd* x = extended();
    if (!x)
        return;
    const QString name = x->MAPI_libraryFileName(m_library, nullptr);
    if (!name.isEmpty()) {
        m_documentName = name;
        DSL_setDocumentSaved(true);
    } else if (!m_documentName.isEmpty()) {
        // Closed in another window of the library.
        m_documentName.clear();
        DSL_setDocumentSaved(false);
    }
    // The model keeps the flag of the libraries that have files.
    if (dataKind(m_library))
        TDocuSaveLoad::DSL_setDocumentDirty(x->MAPI_libraryModified(m_library, nullptr));
    showName();
}

bool CLibTemplateFile::hasValidEntry() const
{
    if (!m_list)
        return false;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        if (CListWidgeItem* r = m_list->row(i); r && r->isValid())
            return true;
    }
    return false;
}

// Not a plain query: it also shows the message when the library has no data kind.
bool CLibTemplateFile::refusesSaving() const
{
    if (dataKind(m_library) != 0)
        return false;
    NS_Utilities::showCritical(m_list, QStringLiteral("Message"),
        QStringLiteral("This library cannot be saved to a file"));
    return true;
}

LONG CLibTemplateFile::open()
{
    followModel();
    return DSL_load(m_list, 0);
}

LONG CLibTemplateFile::save()
{
    return saveWith(&CLibTemplateFile::DSL_save);
}

LONG CLibTemplateFile::saveAs()
{
    return saveWith(&CLibTemplateFile::DSL_saveAs);
}

// Both checks come before the base class is called, so a refusal returns E_ABORT with no file
// touched. Results of zero or more count as success, and only then is the label refreshed.
LONG CLibTemplateFile::saveWith(LONG (CLibTemplateFile::*write)(QWidget*, int))
{
    followModel();
    if (!hasValidEntry()) {
        NS_Utilities::showCritical(m_list, QStringLiteral("Message"),
            QStringLiteral("There is currently no data to save"));
        return E_ABORT;
    }
    if (refusesSaving())
        return E_ABORT;
    const LONG result = (this->*write)(m_list, 0);
    if (result >= 0)
        showName();
    return result;
}

// False means that the user broke off and the caller should not go on. With clearList false the
// rows and the name are not cleared here; the call only settles whether closing may proceed.
bool CLibTemplateFile::close(bool clearList)
{
    followModel();
    if (!hasValidEntry())
        return true;
    if (!m_api || m_api->MAPI_ignoreIntermediateChanges() != 0) {
        if (NS_Utilities::aborted(DSL_discardCurrentDocument(m_list, 0)))
            return false;
    }
    if (!clearList)
        return true;
    // This also empties the name in the model; otherwise the next followModel() would bring the
    // closed file's name back.
    DSL_beforeLoad(0);
    m_documentName = QString();
    showName();
    if (m_list)
        m_list->ClearAll();
    DSL_setDocumentSaved(false);
    return true;
}

// An empty result stands for failure, and DSL_writeDocument() turns it into E_FAIL.
QByteArray CLibTemplateFile::fileImage() const
{
    const int kind = dataKind(m_library);
    if (!kind || !m_list)
        return {};
    CQktDataEncoder encoder;
    QByteArray name(kContainerName);
    if (!encoder.Start(name.data(), unsigned(name.size()), quint8(kind)))
        return {};
    for (int i = 0; i < m_list->rowCount(); ++i) {
        CListWidgeItem* r = m_list->row(i);
        if (!r)
            continue;
        QByteArray bytes;
        // A row without data still gets a record, of size 0. read() skips such records, so after a
        // load that row stays as DSL_beforeLoad() left it, empty.
        if (r->getBuffer(bytes))
            encoder.SetData(
                quint8(kind), short(r->entryNumber()), bytes.data(), unsigned(bytes.size()));
        else
            encoder.SetData(quint8(kind), short(r->entryNumber()), nullptr, 0);
    }
    unsigned size = 0;
    const void* image = encoder.End(&size);
    // The bytes are copied because the encoder ends with this function.
    return image ? QByteArray(static_cast<const char*>(image), qsizetype(size)) : QByteArray();
}

LONG CLibTemplateFile::DSL_writeDocument(QDataStream& stream, int)
{
    // Saving refuses a library without a data kind before a dialog opens; here it would leave
    // a file without entries behind.
    if (!dataKind(m_library))
        return E_FAIL;
    const QByteArray image = fileImage();
    if (image.isEmpty())
        return E_FAIL;
    // Raw writing adds no length prefix, so the file holds exactly the image; a short write counts
    // as failure.
    if (stream.writeRawData(image.constData(), int(image.size())) != image.size())
        return E_FAIL;
    return 0;
}

// With apply false this is a pure test that walks every record and changes no row. With apply
// true, rows are filled as records arrive, so a bad record further on would leave the list half
// loaded; that is why DSL_okToLoad() makes the test pass first.
CLibTemplateFile::Reading CLibTemplateFile::read(const QByteArray& image, bool apply)
{
    const int kind = dataKind(m_library);
    if (image.isEmpty())
        return Reading::Refused;
    CQktDataDecoder decoder;
    char name[Qkt::kNameBytes];
    // The decoder gets a writable copy, so the caller's image stays unchanged.
    QByteArray bytes = image;
    if (!decoder.Start(name, bytes.data(), unsigned(bytes.size()), 0))
        return Reading::Refused;
    unsigned short type = 0;
    short id = 0;
    unsigned size = 0;
    CListWidgeItem* top = m_list ? m_list->row(0) : nullptr;
    while (void* data = decoder.GetData(&type, &id, &size)) {
        if (!kind || type != kind)
            return Reading::OtherKind;
        if (!apply || size == 0 || !top)
            continue;
        // The id goes through quint16 so that numbers above 32767, negative as a short, come out
        // positive again. With top entry 1, id 5 gives row 4, while id 0 gives -1 and is skipped.
        const int offset = int(quint16(id)) - top->entryNumber();
        if (offset < 0 || offset >= m_list->rowCount())
            continue;
        if (CListWidgeItem* r = m_list->row(offset)) {
            r->setBuffer(QByteArray(static_cast<const char*>(data), qsizetype(size)));
            m_list->viewport()->update();
        }
    }
    // Running out of records is not enough: an image that the decoder does not call complete is
    // refused.
    return decoder.IsComplete() ? Reading::Read : Reading::Refused;
}

LONG CLibTemplateFile::DSL_okToLoad(QWidget* parent, int fileType, QFile& file)
{
    const QString name = file.fileName(); // an open file no longer tells it
    const LONG opened = TDocuSaveLoad::DSL_okToLoad(parent, fileType, file);
    if (opened != 0)
        return E_FAIL;
    // The whole file is tried before anything is emptied: a file that is not a library file
    // of this library leaves entries, name and flag as they are.
    QByteArray image;
    QString why;
    if (!readAtMost(file, DSL_largestFile(fileType), &image, &why)) {
        file.close();
        showReadRefusal(parent, name, why);
        return E_FAIL;
    }
    // The test read moved the position to the end; DSL_readDocument() reads from the current
    // position and needs the start.
    file.seek(0);
    switch (read(image, false)) {
    case Reading::Read:
        return 0;
    case Reading::OtherKind:
        NS_Utilities::showCritical(
            m_list, QStringLiteral("Error"), QStringLiteral("Different Kinds of Data!"));
        return E_FAIL;
    case Reading::Refused:
        break;
    }
    NS_Utilities::showCritical(m_list, QStringLiteral("Error"),
        QStringLiteral("'%1' is not a %2 file.")
            .arg(QFileInfo(name).fileName(), NSLibrary::libraryName(m_library)));
    return E_FAIL;
}

// Upper limit for the test read in DSL_okToLoad(). Entries 0 to 300 count as 301 slots, and a
// reversed range counts as none. Without a data kind or a library description the base class's
// limit applies.
qint64 CLibTemplateFile::DSL_largestFile(int fileType) const
{
    // Every entry of the library at the size of its slot.
    IMemAPI::TLibraryDescription description;
    if (!dataKind(m_library) || !m_api
        || m_api->MAPI_libraryInfo(m_library, 0, nullptr, &description, true, 0) != 0)
        return TDocuSaveLoad::DSL_largestFile(fileType);
    const int entries = std::max(int(description.lastEntry) - int(description.firstEntry) + 1, 0);
    return qint64(Qkt::namedLeafImageSize(quint64(entries), description.imageSize));
}

LONG CLibTemplateFile::DSL_readDocument(QDataStream& stream, int)
{
    QIODevice* device = stream.device();
    if (!device)
        return E_FAIL;
    return read(device->readAll(), true) == Reading::Read ? 0 : E_FAIL;
}

// Clears the rows, the flag and the model's file name, but not m_documentName, which close()
// empties itself.
void CLibTemplateFile::DSL_beforeLoad(int)
{
    if (m_list) {
        for (int i = 0; i < m_list->rowCount(); ++i) {
            if (CListWidgeItem* r = m_list->row(i))
                r->setBuffer(QByteArray());
        }
        m_list->viewport()->update();
    }
    DSL_setDocumentDirty(false);
    if (IMemAPIxtnd* x = extended())
        x->MAPI_setLibraryFileName(m_library, QString());
}

// The flag is kept twice, in the model and in the base class. Documents on the same library share
// the model's copy, so setting one shows up in the other at its next followModel().
void CLibTemplateFile::DSL_setDocumentDirty(bool dirty)
{
    if (IMemAPIxtnd* x = extended())
        x->MAPI_setLibraryModified(m_library, dirty);
    TDocuSaveLoad::DSL_setDocumentDirty(dirty);
}

// The model has to learn the name too: finding none there, the next followModel() would take the
// file for closed and drop it.
void CLibTemplateFile::DSL_setDocumentName(const QString& name)
{
    m_documentName = name;
    DSL_setDocumentSaved(true);
    DSL_setDocumentDirty(false);
    showName();
    if (IMemAPIxtnd* x = extended())
        x->MAPI_setLibraryFileName(m_library, name);
}

QString CLibTemplateFile::DSL_documentTitle() const
{
    return QStringLiteral("Scene Memory");
}

QString CLibTemplateFile::DSL_applicationName() const
{
    return QStringLiteral("ZT4R Editor");
}

// Covers the same libraries as dataKind(); for others the name is a placeholder.
QString CLibTemplateFile::DSL_documentKind() const
{
    switch (m_library) {
    case NSLibrary::kScene:
        return QStringLiteral("Scene Library");
    case NSLibrary::kInputEq:
        return QStringLiteral("Input EQ Library");
    case NSLibrary::kOutputEq:
        return QStringLiteral("Output EQ Library");
    case NSLibrary::kDynamics:
        return QStringLiteral("Dynamics Library");
    case NSLibrary::kGeq:
        return QStringLiteral("GEQ Library");
    case NSLibrary::kEffect:
        return QStringLiteral("Effect Library");
    default:
        return QStringLiteral("??? Library");
    }
}
