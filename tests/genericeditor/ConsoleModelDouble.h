// The console model as the component tests need it: MemAPI_Factory with a factory whose models
// have a session document, and a log of what the tests watch (releases and on which thread).
#pragma once

#include "ModelDouble.h"

#include "TDocuSaveLoad.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <mutex>
#include <vector>

// What happened, in order, across the model double and the test plug-ins.
class EventLog {
public:
    static void add(const QString& event);
    static QStringList take();
    static QStringList events();
};

// The companion object that is also the session document; only the dirty flag matters here.
class DocumentDouble : public QObject, public NS_Utilities::TDocuSaveLoad {
    Q_OBJECT
public:
    QString DSL_documentTitle() const override { return QStringLiteral("ZT4R"); }
    void DSL_newDocument() override { }
    LONG DSL_writeDocument(QDataStream&, int) override { return S_OK; }
    LONG DSL_readDocument(QDataStream&, int) override { return S_OK; }
    void DSL_beforeLoad(int) override { }
    void DSL_setDocumentName(const QString&) override { }
    QString DSL_applicationName() const override { return QStringLiteral("ZT4R"); }
};

// A model that ends with its last release, logging "model released" (with " off the GUI
// thread" when released elsewhere).
class ConsoleModelDouble : public ModelDouble {
public:
    ConsoleModelDouble();
    // The model double's QueryInterface counts through these.
    ULONG AddRef() override;
    ULONG Release() override;

    // Logs "window control <tag> <kind> <index>"; every tag is taken.
    LONG MAPI_registerWindowControl(
        const char* tag, const QUuid& classId, int kind, unsigned short index) override;

    DocumentDouble* document() const { return static_cast<DocumentDouble*>(m_qself); }

    // The session document as the model writes it for the host's stream: kDocumentTag, the
    // body's byte count (4 bytes, most significant first) and the body. A load accepts only
    // that form; it makes the body it read the model's own and the document clean. Any thread.
    static constexpr char kDocumentTag[] = "ZT4RDOC1";
    void setDocument(const QByteArray& body, LONG saveResult = S_OK);
    QByteArray documentBody() const;
    // The bodies of the accepted loads, in order.
    QList<QByteArray> loadedDocuments() const;
    // With true the document ends with the window layout, as the console document does: a
    // save writes it through the client services, a load closes every window, forces a
    // reopen and reads it last. GUI thread then.
    std::atomic<bool> documentWithLayout { false };
    LONG MAPI_saveViaStream(QDataStream& stream) override;
    LONG MAPI_loadViaStream(QDataStream& stream) override;

    // Total recalls as the host services forward them.
    struct RecallCall {
        void* selection;
        bool send;
        unsigned flags;
        IMPClientProgressHandler* handler;
    };
    std::vector<RecallCall> recalls() const;
    int cancels() const;
    LONG recallResult = S_OK;
    LONG MAPI_totalRecall(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* err) override;
    void MAPI_cancelRecall() override;

private:
    std::atomic<ULONG> m_count { 1 };
    mutable std::mutex m_sessionLock;
    QByteArray m_body;
    LONG m_saveResult = S_OK;
    QList<QByteArray> m_loaded;
    std::vector<RecallCall> m_recalls;
    int m_cancels = 0;
};

// How MemAPI_Factory behaves for the next component.
struct ConsoleFactorySettings {
    static inline std::atomic<bool> available { true }; // false: MemAPI_Factory gives null
    static inline std::atomic<HRESULT> refusal { S_OK }; // non-zero: the factory's answer
};
