// PluvoIMemAPI: the console model object, the one IMemAPI through which the host component
// and every editor window reach the console memory, and its factory.
#pragma once

#include "IMemAPI.h"
#include "MemAPITask.h"
#include "TLinkPacer.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <atomic>

class CAppServer;
class CElement;
class PluvoCMixerMemory;
class PluvoIMemAPIQObject;
class PluvoMemAPITask;
struct TMemDescSet;
struct TMemEventRecord;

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

class PluvoIMemAPI final : public IMemAPIxtnd {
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

    // IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object);

    // ---- Values, ranges and change marks ----------------------------------------------
    LONG MAPI_pairChannels(short element, int a, int b, int reset) override;
    LONG MAPI_unpairChannels(short element, int a, int b) override;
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

    // ---- Identity and meters ---------------------------------------------------------------
    IUnknown* MAPI_xtnd(LONG* err) override;
    const unsigned short* MAPI_meterTable(int table, int& count, LONG* err) const override;
    bool MAPI_is48ChannelModel(LONG* err) override;

    // ---- Named addresses and window binding ----------------------------------------------
    LONG MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress) override;
    LONG MAPI_resolveAddressTable(TSymbolicAddress* table) override;
    LONG MAPI_connectProxy(TMemProxy* proxy, int index) override;
    LONG MAPI_connectWidgets(QObject* root, int index) override;

    // ---- Slots whose work comes with later parts of the model (stand-by answers) --------
    LONG MAPI_getBlockData(int mode, int block, int index, int reserved, unsigned char* buffer,
        unsigned int size, unsigned int* blockSize) override;
    LONG MAPI_setBlockData(int block, int index, int reserved, unsigned char* data,
        unsigned int size, bool fromFile) override;
    LONG MAPI_libraryInfo(
        int library, int entry, QObject** out, void* context, bool flag, int extra) override;
    int MAPI_valueFromFloat(int curve, float x, int extra) override;
    LONG MAPI_valueToText(short channel, int kind, QString* text, QPixmap* image, int value,
        int variant, short element, short parameter) override;
    LONG MAPI_positionToFaderValue(
        unsigned int* io, short element, short parameter, int position) override;
    LONG MAPI_faderValueToPosition(
        unsigned int* io, short element, short parameter, int value) override;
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
    LONG MAPI_setMetersActive(bool active) override;
    LONG MAPI_setModelVariant(bool is48) override;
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
    static constexpr unsigned libraryUploadMark = 2048;

    // The engine's memory-event callback for every class but the console class.
    static void memoryEvent(TMemEventRecord* record);

    PluvoCMixerMemory* mixerMemory() const { return m_memory; }
    PluvoIMemAPIQObject* companion() const;
    // The pacing of messages to the console (tests give it a clock of their own).
    TLinkPacer& linkPacer() { return m_pacer; }

private:
    ~PluvoIMemAPI();
    // One pass of a window's binding over the object tree under object, children first.
    void walkProxies(int pass, QObject* object, int index);
    void setUp();
    void shutDown();
    void buildMeterTables();
    void destroyMixerMemory();
    // Takes the change sweep from the model and ends it; no new one starts until a rebuilt
    // console memory is in place. Called without the model lock.
    void stopSweepTask();
    // The element of a valid number, null otherwise (element 0 counts as invalid).
    CElement* element(int element) const;
    bool validAddress(int element, int parameter, int channel) const;
    // The effect path of element 127; false while the address maps to no effect position.
    bool effectInfo(int* out, int element, int parameter, int channel, int mode);
    bool setEffectValue(int element, int parameter, int channel, int value, unsigned marks);
    bool rangeShortcut(
        int* out, short element, short parameter, short* channel, int mode, LONG* err);
    void markDocumentDirty();
    bool prefBool(int id) const;

    std::atomic<LONG> m_refCount { 1 };
    IUnknown* m_outer = nullptr;
    HRESULT(PluvoIMemAPI::*m_nonDelegatingQuery)
    (REFIID, void**) = &PluvoIMemAPI::NonDelegatingQueryInterface;
    CAppServer* m_appServer = nullptr;
    PluvoCMixerMemory* m_memory = nullptr;
    TMemDescSet* m_descSet = nullptr; // the model's own copy of the description set
    QHash<int, QList<unsigned short>> m_meterTables;
    TResponseHandler* m_pendingReply = nullptr; // under the model mutex
    TObserverProxy* m_meterObserver = nullptr; // cached, not owned
    TObserverProxy* m_timeCodeObserver = nullptr; // cached, not owned
    TLinkPacer m_pacer;
    bool m_sweepHeld = false; // under the model mutex: no change sweep is started while set
    std::atomic<LONG> m_forcedUpdates { 0 };
    QPointer<QWidget> m_refreshRoot;
    bool m_refreshAll = true;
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
