// CUserKeyFile: writing, checking and reading user key files.
#include "CUserKeyFile.h"

#include "BulkBlockDirectory.h"
#include "ConsoleLog.h"
#include "ModelLock.h"
#include "PluvoIMemAPI.h"
#include "QktContainer.h"
#include "TBlockFile.h"
#include "mem_desc_names.h"

#include <QDataStream>
#include <QIODevice>

namespace {
// Moves user key data between the console model and a document stream, with TBlockFile doing the
// work on the blocks. Writing builds an image from the model, or a container without blocks when
// there is no model. Loading has a test that only checks the data and a read that brings it into
// the model. The administrator password belongs to the document, so it is held in m_password and
// put into the model just while an image is built.
constexpr uint8_t kUserKeyType = 4;
const char kDefaultName[] = "ZT4R [WIN, 3.0.2.44]";
const QString kTitle = QStringLiteral("ZT4R Editor");

} // namespace

CUserKeyFile::CUserKeyFile(PluvoIMemAPI* model)
    : m_model(model)
{
    DSL_registerExtension(QStringLiteral(".ZK4"), QStringLiteral("UserKey File"));
}

QString CUserKeyFile::DSL_documentTitle() const
{
    return kTitle;
}

QString CUserKeyFile::DSL_applicationName() const
{
    return kTitle;
}

void CUserKeyFile::DSL_newDocument() { }

void CUserKeyFile::DSL_beforeLoad(int)
{
    DSL_setDocumentDirty(false);
}

void CUserKeyFile::DSL_setDocumentName(const QString& name)
{
    m_documentName = name;
    DSL_setDocumentSaved(true);
    DSL_setDocumentDirty(false);
}

LONG CUserKeyFile::DSL_writeDocument(QDataStream& stream, int)
{
    QByteArray image;
    if (!m_model) {
        CQktDataEncoder encoder;
        QByteArray name(kDefaultName);
        encoder.Start(name.data(), unsigned(name.size()), kUserKeyType);
        unsigned size = 0;
        const void* bytes = encoder.End(&size);
        // The bytes are copied while the encoder still exists, so the image does not depend on the
        // encoder's memory after this block.
        image = QByteArray(static_cast<const char*>(bytes), qsizetype(size));
    } else {
        // Held until the password is back in place, so that code taking the same lock does not
        // meet the swapped one.
        ModelLock lock(m_model);
        LONG err = S_OK;
        const QByteArray name
            = m_model->MAPI_getStringParameters(kUK_Comment_Create, kComment1, kComment8, 0, &err)
                  .toLatin1()
                  .left(Qkt::kNameBytes);
        // The console's administrator password is replaced by the key's own while writing.
        const QString kept = m_model->MAPI_getPassword(kUK_Password_Admin, 0, &err);
        const bool swap = err == S_OK;
        if (swap)
            m_model->MAPI_setPassword(kUK_Password_Admin, m_password, 0);
        QString reason;
        const LONG result
            = TBlockFile(*m_model, BulkBlocks::kUserKey, kUserKeyType).build(name, &image, &reason);
        // Done before the result is looked at, so a failed build also leaves the console with its
        // own password.
        if (swap)
            m_model->MAPI_setPassword(kUK_Password_Admin, kept, 0);
        if (result != S_OK) {
            qCWarning(lcConsole) << "user key file not written:" << reason;
            return result;
        }
    }
    // A short write counts as a failure, since the file would then lack its end.
    return stream.writeRawData(image.constData(), int(image.size())) == image.size() ? S_OK
                                                                                     : E_FAIL;
}

LONG CUserKeyFile::DSL_loadTest(QDataStream& stream, int)
{
    if (!m_model)
        return E_FAIL;
    QString reason;
    const LONG result = TBlockFile(*m_model, BulkBlocks::kUserKey, kUserKeyType)
                            .check(TBlockFile::readAll(stream), &reason);
    if (result != S_OK)
        qCWarning(lcConsole) << "user key file refused:" << reason;
    // The exact failure goes no further than the log reason; the caller sees a plain E_FAIL.
    return result == S_OK ? S_OK : E_FAIL;
}

LONG CUserKeyFile::DSL_readDocument(QDataStream& stream, int)
{
    if (!m_model)
        return E_FAIL;
    const QByteArray image = TBlockFile::readAll(stream);
    if (image.isEmpty())
        return E_FAIL;
    ModelLock lock(m_model);
    LONG err = S_OK;
    // Fetched before the read, which replaces it in the model. With P on the console and Q in the
    // file, the model holds Q after the read; Q then moves to m_password and P is set again.
    const QString kept = m_model->MAPI_getPassword(kUK_Password_Admin, 0, &err);
    const bool keep = err == S_OK;
    QString reason;
    const LONG result
        = TBlockFile(*m_model, BulkBlocks::kUserKey, kUserKeyType).read(image, &reason);
    if (result != S_OK) {
        qCWarning(lcConsole) << "user key file refused:" << reason;
        return result;
    }
    // The key's administrator password stays with the document; the console keeps its own.
    if (keep) {
        m_password = m_model->MAPI_getPassword(kUK_Password_Admin, 0, &err);
        m_model->MAPI_setPassword(kUK_Password_Admin, kept, 0);
    }
    return result;
}
