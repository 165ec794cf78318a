// The console model as the component tests need it: MemAPI_Factory with a factory whose models
// have a session document, and a log of what the tests watch (releases and on which thread).
#pragma once

#include "ModelDouble.h"

#include "TDocuSaveLoad.h"

#include <QStringList>

#include <mutex>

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

private:
    std::atomic<ULONG> m_count { 1 };
};

// How MemAPI_Factory behaves for the next component.
struct ConsoleFactorySettings {
    static inline std::atomic<bool> available { true }; // false: MemAPI_Factory gives null
    static inline std::atomic<HRESULT> refusal { S_OK }; // non-zero: the factory's answer
};
