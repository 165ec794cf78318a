// PluvoIMemAPI: the console model object, the one IMemAPI through which the host component
// and every editor window reach the console memory, and its factory.
#pragma once

#include "IMemAPI.h"
#include "MemAPITask.h"
#include "TComObject.h"
#include "TLinkPacer.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>

class CAppServer;
class CCollectionBase;
class CLibraryBase;
class CPluvoLibInfoBase;
class CElement;
class CSimpleNotifier;
class IConsoleLibraries;
class QBuffer;
class QEvent;
class QThread;
class QTimer;
class QDataStream;
class TMeterObserverProxy;
class TTotalRecallTask;
class PluvoCMixerMemory;
class PluvoIMemAPIQObject;
class PluvoMemAPITask;
struct TMemDescSet;
struct TMemEventRecord;

namespace ConsoleSysEx {
struct TFunctionMessage;
struct TMessage;
}

// Exported: the process-wide factory, created on first call, AddRef'ed on later ones.
extern "C" IUnknown* MemAPI_Factory();

// The factory: every query for IMemAPI makes a new, independent model with count 1.
class PluvoMemAPIFactory final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    static PluvoMemAPIFactory* instance();

private:
    friend IUnknown* MemAPI_Factory();
    PluvoMemAPIFactory() = default;
    ~PluvoMemAPIFactory();

    LONG m_refCount = 1; // under the factory lock
};

class PluvoIMemAPI final : public TComObject<IMemAPIxtnd> {
public:
    // One row of a request list; a negative element ends the list. Parameter or channel
    // kAllOfThem stands for every parameter or channel of the element.
    struct TRequestRow {
        short element;
        short parameter;
        short channel;
    };
    static constexpr short kAllOfThem = 127;

    // Constructed with count 1 by the factory; set up at once.
    PluvoIMemAPI();

    // IUnknown comes from TComObject: IUnknown and IMemAPI give the model itself; the last
    // release shuts it down.
    static constexpr char kClassName[] = "PluvoIMemAPI";

    // ---- Values, ranges and change marks ----------------------------------------------
    LONG MAPI_pairChannels(short element, int a, int b, int reset) override;
    LONG MAPI_unpairChannels(short element, int a, int b) override;
    // The head amp of an input channel's patch source: a local input's own (kInputHA) or the
    // input of an external unit (element, unit, first input + parameter).
    int MAPI_getHX530FromInpatch(short element, short parameter, short channel, bool* noHeadAmp,
        TSingleBaseAddress* address, LONG* err) override;
    LONG MAPI_setHX530FromInpatch(
        short element, short parameter, short channel, int value) override;
    short MAPI_elementCount(LONG* err) override;
    int MAPI_parameterCount(short element, LONG* err) override;
    short MAPI_channelCount(short element, LONG* err) override;
    int MAPI_getDefaultValue(
        short element, short parameter, short channel, bool alternative, LONG* err) override;
    int MAPI_getMinValue(short element, short parameter, short channel, LONG* err) override;
    int MAPI_getMaxValue(short element, short parameter, short channel, LONG* err) override;
    int MAPI_getValue(
        short element, short parameter, short channel, int reserved, LONG* err) override;
    LONG MAPI_setValue(short element, short parameter, short channel, int value,
        unsigned int changeMarks, int transmit) override;
    unsigned int MAPI_allChangeMarks(LONG* err) override;
    unsigned int MAPI_observerChangeMark(LONG* err) override;
    unsigned int MAPI_consoleChangeMark(LONG* err) override;
    MemAPITask* MAPI_memAPITask(LONG* err) override;
    LONG MAPI_readValue(int* value, short element, short parameter, short channel) override;
    LONG MAPI_elementChanged(short element, unsigned int marks) override;
    LONG MAPI_testChangeMark(
        short element, short parameter, short channel, unsigned int marks, bool clear) override;
    int MAPI_fixedCount(LONG* err) override;
    bool MAPI_isPasteCompatible(
        unsigned short element, short parameter, short otherParameter, LONG* err) override;
    LONG MAPI_setValueAndAlert(
        short element, short parameter, short channel, int value, int changeMarks) override;

    // ---- Parameter traffic and message dispatch -----------------------------------------
    LONG MAPI_writeMIDI(const void* data, int length) override;
    LONG MAPI_readMIDI(const void* data, int length, bool startStripped, bool ignore) override;
    LONG MAPI_sendParameterChange(
        short element, short parameter, short channel, int value) override;
    LONG MAPI_setResponseHandler(TResponseHandler* handler) override;
    LONG MAPI_forceRecursiveUpdate(QWidget* root) override;

    // ---- Online state (the parts the link needs) -----------------------------------------
    LONG MAPI_setOnline(unsigned int online) override;
    LONG MAPI_serviceFrequentTasks() override;
    int MAPI_sampleRate(LONG* err) override;
    LONG MAPI_totalRecall(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* err) override;
    // Stops a running synchronisation: nothing of it leaves for the console once this has
    // returned, and it ends soon after.
    void MAPI_cancelRecall() override;

    // ---- Identity and meters ---------------------------------------------------------------
    IUnknown* MAPI_xtnd(LONG* err) override;
    const unsigned short* MAPI_meterTable(int table, int& count, LONG* err) const override;
    bool MAPI_is48ChannelModel(LONG* err) override;
    LONG MAPI_reqMeterData(bool on, TMemProxyBasic* proxy, short element, short parameter,
        short channel) const override;
    // The counter's memory proxies receive the bytes after 2B unread, with their count as the
    // extra argument of process().
    LONG MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic* proxy) const override;
    LONG MAPI_setMetersActive(bool active) override;
    // The meter observer; null before the first meter is asked for.
    TMeterObserverProxy* meterProxy() const;
    // Stops the meter stream for a while (a synchronisation); counted. A meter observer made
    // meanwhile starts paused, so each resume undoes exactly one pause, and a resume without
    // a pause changes nothing.
    void pauseMeters();
    void resumeMeters();

    // ---- Named addresses and window binding ----------------------------------------------
    LONG MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress) override;
    LONG MAPI_resolveAddressTable(TSymbolicAddress* table) override;
    LONG MAPI_connectProxy(TMemProxy* proxy, int index) override;
    LONG MAPI_connectWidgets(QObject* root, int index) override;

    // ---- The model lock's levels ---------------------------------------------------------
    // Gives back every level this thread holds (0 when it holds none) and takes them again.
    int releaseHeldLocks() const;
    void retakeLocks(int levels) const;

    // ---- Library functions to the console and their replies ----------------------------------
    LONG MAPI_translateErrorCode(LONG code, QString* text) override;
    struct TStoreRecallRecord {
        int library;
        int entry;
        int part;
        int channel;
    };
    struct TEntryAttributeRecord {
        int library;
        int entry;
        int value;
        int element;
        int parameter;
        int channel;
    };
    struct TEntryEventRecord {
        int library;
        int entry;
        int count; // a channel count or a channel, by sender
    };
    // Each answers the console's reply or the send's result; E_FAIL for an argument that
    // cannot be carried or a library without a block row.
    LONG sendLibraryStoreRecall(const TStoreRecallRecord& record, const char* name);
    LONG sendLibraryEdit(int kind, int a, int b, int c, const char* blockName);
    LONG sendLibraryUndo(int library, int which);
    LONG sendChannelPair(int a, int b, const char* operation);
    LONG sendLibraryAttribute(const TEntryAttributeRecord& record);
    LONG sendEntryValue(int library, int entry, int element, int parameter, int channel);
    LONG sendEntryTitle(const TEntryEventRecord& record);
    LONG sendEntryProtect(const TEntryEventRecord& record);
    LONG sendEntryInPatchLink(const TEntryEventRecord& record);
    LONG sendEntryOutPatchLink(const TEntryEventRecord& record);
    LONG sendEntryHALink(const TEntryEventRecord& record);
    LONG sendEntryComment(const TEntryEventRecord& record);
    LONG sendEntryMidiMessage(const TEntryEventRecord& record);
    LONG sendEntryDateTime(const TEntryEventRecord& record);
    LONG sendEntryGpi(const TEntryEventRecord& record);
    LONG sendEntryTransport(const TEntryEventRecord& record);
    LONG sendEntryFocusRecall(const TEntryEventRecord& record);
    // Registers the waiter makeWaiter makes, sends the message and waits for its reply:
    // without any level of the model lock, and one waiter at a time.
    LONG awaitReply(const std::function<TResponseHandler*()>& makeWaiter, const uint8_t* message,
        int length, int timeoutMs);
    // The console's last answer to a library function of the editor for one entry (S_OK when
    // none failed), with its status text; for the library objects to report.
    LONG libraryResult(int library, int entry, QString* text);
    // The library functions of the editor whose answer the console gives.
    enum class TAnsweredFunction { Store, Clear, Protect };
    // The console's answer to one of them. A refusal (a status of the console's, not a
    // time-out or an abort) takes the editor's entry back: it is fetched again from the
    // console, and the user is told which entry and why once the operation has ended.
    void takeConsolesAnswer(TAnsweredFunction function, int library, int entry, LONG answer);
    // Shows the refusals told since the last time, in one message (GUI thread).
    void showRefusals();

    // The library operations of the console memory (null without one).
    IConsoleLibraries* libraries();
    // Tests put operations of their own in place of the engine's until the next rebuild.
    void useLibraries(std::unique_ptr<IConsoleLibraries> libraries);

    // ---- Memory events and selective reception ----------------------------------------------
    // Per library, the entries of a selective transfer.
    using TSelection = QMap<int, QBitArray>;
    void handleMemoryEvent(const TMemEventRecord& record);
    // Marks an entry to fetch from the console (upload false) or to send to it; the selective
    // transfer follows the last mark after a pause.
    void markLibraryEntryToFetch(int library, short entry, bool upload);
    // The pending map; with take the caller owns it and the model forgets it.
    TSelection* takePendingEntries(bool take, bool upload);
    // GUI thread: (re)starts the countdown to the selective transfer.
    void scheduleSelectiveBulkReception();
    // GUI thread: runs the synchronisation dialog for the pending entries.
    void startSelectiveBulkReception();
    CSimpleNotifier* MAPI_fsNotifier(LONG* err) const override;
    // The synchronisation task registers its thread while it runs: a missing keep-alive then
    // does not count as a lost console, and selective transfers wait for it.
    void attachTotalRecallTask(QThread* task);
    bool totalRecallRunning() const;
    // The requests of the link's first exchange with a console, ended by a negative element.
    static const TRequestRow* initialPrologue();

    // ---- Incoming console functions -----------------------------------------------------------
    // The function table all models share: built with its first user, freed with its last.
    static void acquireConsoleFunctionMap();
    static void releaseConsoleFunctionMap();
    static int consoleFunctionMapUsers();
    // A received function message: the console's operation repeated here, nothing sent back.
    // Only a message with exactly its function's arguments is carried out.
    void receiveFunctionMessage(const ConsoleSysEx::TMessage& message);
    void handleConsoleFunction(const ConsoleSysEx::TFunctionMessage& message, int number);

    // ---- Undo and redo -------------------------------------------------------------------------
    LONG MAPI_performUndoRedo(bool undo) override;
    LONG MAPI_save4undo(TMemProxy* proxy) override;
    // Keeps the record's whole records of addresses the model has; E_FAIL for null or none.
    LONG MAPI_pushUndoObject(QBuffer* record) override;
    LONG MAPI_flushUndoBuffers() override;
    // A snapshot of the proxies' parameters, up to the first null one; the caller owns it.
    static QBuffer* makeUndoRecord(TMemProxy* const* proxies, int count);
    // Pushes a record the stack then owns; false when it replaced an equal top record. A new
    // edit (not the inverse of an undo or redo) clears the redo stack.
    bool pushUndoRecord(QBuffer* record, bool toUndo, bool newEdit);
    // The companion's filter on every bound widget: the snapshots taken as the user begins to
    // change a control, and Control-click to the default.
    bool modelEventFilter(QObject* object, QEvent* event);

    // ---- Console window requests, channel functions and the model variant ------------------
    LONG MAPI_registerWindowControl(
        const char* tag, const QUuid& classId, int kind, unsigned short number) override;
    LONG MAPI_sendWindowControl(const char* tag, unsigned short number) override;
    LONG MAPI_setModelVariant(bool is48) override;
    // "WindCtrl" from the console: opens the registered window on the GUI thread. False for a
    // malformed message.
    bool windowControlFromConsole(const ConsoleSysEx::TFunctionMessage& message);
    // Opens, or closes when it is the active one, an editor window; GUI thread only.
    void openEditorFromConsole(const QUuid& classId, int kind);
    // "ChCPMvCl" from the console: copy, paste, move or clear channels. True when done.
    bool channelFunction(const ConsoleSysEx::TFunctionMessage& message);
    // Sets the variant from preference 514 and watches the model name; E_FAIL without
    // preferences.
    LONG applyModelVariant();
    // The model name was written (by any path): the selection follows; the windows are rebuilt
    // only when the variant differs from the one they were built for.
    void modelNameChanged();
    // Closes and reopens every editor window for the model variant; later under a dialog.
    void updateWindowsForModel();
    struct TConsoleAddress {
        quint16 element;
        quint8 parameter;
    };
    static bool consoleAddress(int element, int parameter, TConsoleAddress* out);
    // Whether the library holds the entry (library 1965 stands for the scenes).
    bool libraryEntryValid(int library, int entry);
    // Four bytes, most significant first, whatever the host's byte order; both answer 0.
    static LONG writeBigEndian(QDataStream& stream, quint32 value);
    static LONG readBigEndian(QDataStream& stream, quint32* value);

    // ---- Value texts, curves and the fader law -------------------------------------------
    LONG MAPI_stringList(int listId, QStringList* out) const override;
    int MAPI_valueFromFloat(int curve, float x, int variant) override;
    LONG MAPI_valueToText(short channel, int kind, QString* text, QPixmap* image, int value,
        int variant, short element, short parameter) override;
    LONG MAPI_positionToFaderValue(
        unsigned int* io, short element, short parameter, int position) override;
    LONG MAPI_faderValueToPosition(
        unsigned int* io, short element, short parameter, int value) override;
    // The variant of a text table: the sampling frequency, the frame size or the one asked.
    int stringListVariant(int listId, int variant);

    // ---- Block images, documents and passwords -------------------------------------------
    LONG MAPI_saveViaStream(QDataStream& stream) override;
    LONG MAPI_loadViaStream(QDataStream& stream) override;
    // Checks what MAPI_setBlockData would write, without writing it: 0, or the engine's
    // refusal and, when given, its reason in words.
    LONG checkBlockData(int block, int index, const unsigned char* data, unsigned int size,
        QString* reason = nullptr);
    // Asked before the session ends while a library file has unsaved changes; yes forgets
    // those changes.
    bool MAPI_confirmDiscardLibraryFiles(QWidget* parent) override;
    // The same question before a new or loaded session, which forgets the changes only once
    // it replaces the memory (libraryChangesDiscarded()).
    bool mayDiscardLibraryChanges(QWidget* parent);
    // No library file counts as modified any more.
    void libraryChangesDiscarded();
    // The user key document, created on first use.
    class CUserKeyFile* userKeyDocument();

    // ---- Block copies, effects, passwords, texts, libraries and total recall --------------
    LONG MAPI_getBlockData(int mode, int block, int index, int reserved, unsigned char* buffer,
        unsigned int size, unsigned int* blockSize) override;
    LONG MAPI_setBlockData(int block, int index, int reserved, unsigned char* data,
        unsigned int size, bool fromFile) override;
    LONG MAPI_libraryInfo(
        int library, int entry, QObject** out, void* context, bool flag, int extra) override;
    int MAPI_effectTypeFromName(const char* name, int* type, LONG* err) override;
    LONG MAPI_effectTypeName(QString* out, int type) override;
    LONG MAPI_rackEffectName(int rack, QString* out) override;
    LONG MAPI_effectIOText(QString* out, int type) override;
    int MAPI_selectedEffectRack(LONG* err) override;
    LONG MAPI_setSelectedEffectRack(int rack) override;
    LONG MAPI_recallEffect(int entry, int rack) override;
    LONG MAPI_rackEffectInfo(int* half, unsigned int* position, QString* name,
        unsigned short* element, unsigned short* parameter, int rack,
        unsigned char* disabled) override;
    LONG MAPI_saveUserKeyFile(QWidget* parent) override;
    LONG MAPI_setPassword(short element, const QString& text, short field) override;
    QString MAPI_getPassword(short element, short field, LONG* err) override;
    bool MAPI_passwordsMatch(LONG* err) override;
    LONG MAPI_setStringParameters(short element, short firstParameter, short lastParameter,
        short channel, const QString& text, int a, int b) override;
    QString MAPI_getStringParameters(short element, short firstParameter, short lastParameter,
        short channel, LONG* err) override;
    LONG MAPI_recallLibraryEntry(int library, int entry, short a, short b) override;
    LONG MAPI_recallDynamicsLibrary(int type, int channel, int processor) override;
    LONG MAPI_setLibraryModified(int libraryKind, bool modified) override;
    bool MAPI_libraryModified(int libraryKind, LONG* err) override;
    LONG MAPI_setLibraryFileName(int libraryKind, const QString& name) override;
    QString MAPI_libraryFileName(int libraryKind, LONG* err) override;
    LONG MAPI_totalRecallEx(void* selection, bool send, unsigned int flags,
        IMPClientProgressHandler* handler, LONG* status, QProgressDialog* dialog) override;

    // ---- Internal operations of the model ---------------------------------------------------
    // Rebuilds the console memory (create) or only disposes of it. The change sweep is
    // stopped first, without the model lock, so the caller must not hold that lock.
    void rebuildModel(bool create);
    // Sends the marked changes of an element and alerts the observers of one address.
    void notifyLocalChange(int element, int parameter, int channel);
    void sweepElement(int element, bool direct);
    void deferredSweep(int element);

    // Stores one received parameter change; body points at its 01 byte, bodyLength counts
    // it through F7. False only when the first byte is not 01.
    bool receiveParameterChange(const quint8* body, int bodyLength);
    LONG requestParameter(short element, short parameter, short channel);
    LONG requestParameterList(const TRequestRow* list);
    LONG requestInitialPrologue();
    void abortPendingReply();
    // Re-reads every bound memory proxy under root (every editor window for null).
    void refreshWidgets(QWidget* root);
    // Runs the pending forced refresh on the GUI thread.
    void runForcedRefresh();
    void notifyEffectChange(bool flag, int rack);
    void notifyLibAttrChanged(int libKind, int libIndex, int channel);
    void notifyLibRecalled(int libKind, int libIndex, int channel);

    static bool isSelectionParameter(int element, int parameter);
    static bool isTriggerParameter(int element, int parameter);
    bool transmitPreferenceOn() const;
    bool receivePreferenceOn() const;
    bool functionPreferenceOn() const;
    int clampSelectedChannel(int element, int parameter, int value);
    void flushUndoOnEqFlat(int element, int parameter);
    static int alternativeDefault(int element, int parameter, bool* found);
    static int dynamicsTypeEntry(int type);
    // The part and index of the console memory that a recall of the library into a channel
    // (0-55 inputs, 56-71 mix buses, 72-79 matrices, 80-82 stereo) writes; false for none.
    static bool recallTarget(int library, int channel, int selector, int* part, int* index);
    // The output section of a console channel: 0 mix buses (56-71), 1 matrices (72-79),
    // 2 stereo outputs (80-82), -1 any other channel.
    static int outputSection(int channel);
    // ---- Library information objects --------------------------------------------------------
    // The engine collection of a memory block (-1 to -36; null for any other block).
    CCollectionBase* memoryBlock(int block) const;
    // The console memory's library of an id (null without one).
    CLibraryBase* consoleLibrary(int library) const;
    // Every library information object empties its undo list.
    void clearLibraryUndoLists();
    static constexpr unsigned libraryUploadMark = 2048;

    // The engine's memory-event callback for every class but the console class.
    static void memoryEvent(TMemEventRecord* record);

    PluvoCMixerMemory* mixerMemory() const { return m_memory; }
    PluvoIMemAPIQObject* companion() const;
    // The pacing of messages to the console (tests give it a clock of their own).
    TLinkPacer& linkPacer() { return m_pacer; }

private:
    ~PluvoIMemAPI() override;
    static HRESULT nonDelegatingQuery(TComObjectBlock* object, REFIID iid, void** out);
    void deleteSelf() override { shutDown(); }
    // One pass of a window's binding over the object tree under object, children first.
    void walkProxies(int pass, QObject* object, int index);
    // Cancels a synchronisation and waits until its thread has ended, so that the memory can
    // go; the task is deleted unless a synchronisation call still uses it.
    void endTotalRecall();
    // The cancel with the code that becomes the run's result.
    void cancelRecall(LONG code);
    void setUp();
    void shutDown();
    void buildMeterTables();
    void destroyMeterProxy();
    void destroyMixerMemory();
    // Takes the change sweep from the model and ends it; no new one starts until a rebuilt
    // console memory is in place. Called without the model lock.
    void stopSweepTask();
    // The element of a valid number, null otherwise (element 0 counts as invalid).
    CElement* element(int element) const;
    // Where the head-amp parameter of an input channel lives; false without a head amp.
    bool headAmpAddress(int element, int parameter, int channel, TSingleBaseAddress* out);
    bool validAddress(int element, int parameter, int channel) const;
    // The effect path of element 127; false while the address maps to no effect position.
    bool effectInfo(int* out, int element, int parameter, int channel, int mode);
    void effectText(short channel, int kind, QString* text, QPixmap* image, short parameter);
    bool setEffectValue(
        int element, int parameter, int channel, int value, unsigned marks, bool* paired = nullptr);
    bool rangeShortcut(
        int* out, short element, short parameter, short* channel, int mode, LONG* err);
    void markDocumentDirty();
    bool prefBool(int id) const;
    void rewriteSelectedChannel();
    void watchModelName();
    void wakeChangeSweep();
    bool validUndoAddress(int element, int parameter, int channel);
    LONG sendEntryAttributes(uint32_t event, const TEntryEventRecord& record);
    // Puts entries that could not travel back among the pending ones.
    void keepPendingEntries(TSelection* entries, bool upload);
    int buildLibraryFunction(
        uint8_t* out, const char* first, const char* second, std::initializer_list<int32_t> args);
    LONG sendEntryValues(const TEntryEventRecord& record, int element, int firstParameter,
        int lastParameter, int firstChannel, int lastChannel);
    void noteLibraryResult(int library, int entry, LONG result);
    static quint32 libraryResultKey(int library, int entry)
    {
        return (quint32(quint16(library)) << 16) | quint16(entry);
    }

    CAppServer* m_appServer = nullptr;
    PluvoCMixerMemory* m_memory = nullptr;
    TMemDescSet* m_descSet = nullptr; // the model's own copy of the description set
    QHash<int, QList<unsigned short>> m_meterTables;
    TResponseHandler* m_pendingReply = nullptr; // under the model mutex
    TMeterObserverProxy* m_meterProxy = nullptr; // owned; under the model mutex
    int m_meterPauses = 0; // under the model mutex
    TLinkPacer m_pacer;
    bool m_sweepHeld = false; // under the model mutex: no change sweep is started while set
    std::atomic<LONG> m_forcedUpdates { 0 };
    QPointer<QWidget> m_refreshRoot;
    bool m_refreshAll = true;

    struct TWindowControl {
        QUuid classId;
        int kind = 0;
    };
    QHash<QString, TWindowControl> m_windowControls; // tag;number, under the model mutex
    CSimpleNotifier* m_modelNameNotifier = nullptr; // child of the companion
    // The variant the open windows were built for (1: 48 channels); -1 before the first watch.
    int m_windowsVariant = -1;

    std::mutex m_replyGate; // held for one wait for a reply, never with the model lock
    QHash<quint32, LONG> m_libraryResults; // under the model mutex
    QStringList m_refusals; // told and not shown yet, under the model mutex
    std::unique_ptr<IConsoleLibraries> m_libraries;
    const PluvoCMixerMemory* m_librariesFor = nullptr;

    std::unique_ptr<TSelection> m_pendingDownload; // under the model mutex
    std::unique_ptr<TSelection> m_pendingUpload;
    QTimer* m_selectiveTimer = nullptr; // child of the companion, GUI thread
    CSimpleNotifier* m_fsNotifier = nullptr; // child of the companion
    QPointer<QThread> m_totalRecallTask;
    std::recursive_mutex m_recallMutex; // starts and cancels; guards m_recallTask
    TTotalRecallTask* m_recallTask = nullptr; // owned; kept after its run until the next
    std::mutex m_recallCallGate; // held by a synchronisation call for its whole length
    std::atomic<QThread*> m_recallCaller { nullptr }; // the thread inside that call
    QThread* m_silencedThread = nullptr; // under the model mutex: a cancelled run, held quiet
    std::unique_ptr<class CUserKeyFile> m_userKey;

    void destroyLibraryInfos();
    // The library information objects by (library, entry, kind), under the model mutex; every
    // object ever handed out is owned by the list and lives as long as the model.
    QHash<qint64, CPluvoLibInfoBase*> m_libraryInfos;
    QList<CPluvoLibInfoBase*> m_libraryInfoObjects;
    // Per library kind: the library windows' modified flags and file names.
    mutable std::mutex m_libraryKindLock;
    QMap<int, bool> m_libraryModified;
    QMap<int, QString> m_libraryFileNames;

    QList<QBuffer*> m_undoStack; // owned, under the model mutex; the newest last
    QList<QBuffer*> m_redoStack;
    QPointer<QWidget> m_lastKeyWidget; // GUI thread
};

// The change sweep as the console model drives it: one element swept on request, its marked
// addresses found through the engine's summary of marks.
class PluvoMemAPITask final : public MemAPITask {
    Q_OBJECT
public:
    explicit PluvoMemAPITask(PluvoIMemAPI* model)
        : MemAPITask(model)
    {
    }
    void sweepElement(int element) { processSingleElement(element); }

protected:
    void findMarked(
        int element, unsigned obs, unsigned con, std::vector<TMarkedEntry>& marked) override;
};
