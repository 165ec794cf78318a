// TTotalRecallTask: one synchronisation of the model with the console (receiving or sending,
// whole or for a selection), run on a thread of its own, with its progress and cancellation.
#pragma once

#include "PluvoIMemAPI.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cstdint>
#include <mutex>

class IFastSyncCodec;
class IMPClientProgressHandler;
class IUnknown;
struct TBulkBlockRow;

class TTotalRecallTask : public QThread {
    Q_OBJECT
public:
    using TRequestRow = PluvoIMemAPI::TRequestRow;
    using TSelection = PluvoIMemAPI::TSelection;

    enum Flags : unsigned {
        kLeaveEntriesOut = 0x1, // library entries stay where they are
        kAllowFastSync = 0x1000, // the fast transfer may be used when a codec matches
    };
    // What a run ends with when the console is not ready to be synchronised.
    static constexpr LONG kPowerUp = -666;
    static constexpr LONG kExternalLoad = -665;
    static constexpr LONG kAdminPassword = -664;
    static constexpr int kTries = 5;

    // The request lists of a run (each ended by a negative element).
    static const TRequestRow kConsoleInformation[];
    static const TRequestRow kPrologue[];
    static const TRequestRow kEpilogue[];

    // Takes a reference to owner for the run; asks the add-ons for a fast-sync codec when
    // there is an owner and the model has client services. selection (not owned) makes the
    // run selective.
    TTotalRecallTask(const TSelection* selection, PluvoIMemAPI* model, bool send, unsigned flags,
        IMPClientProgressHandler* handler, quint8 channel, IUnknown* owner);
    ~TTotalRecallTask() override;

    // Any thread: stops the run; its result becomes code. Each later call replaces the code.
    void cancel(LONG code);
    bool isCancelled() const;
    // The run's result: 0 only when every phase and every block succeeded.
    LONG result() const;
    bool selective() const { return m_selection != nullptr; }
    unsigned flags() const { return m_flags; }

    // ---- Progress (any thread) ------------------------------------------------------------
    QString progressText() const;
    void setProgressText(const QString& text);
    // Counts n steps (while the run has not failed) with text as the new progress text, and
    // reports: at once, or with post through one pending report on the GUI thread.
    void step(int n, const QString* text, bool post);
    // As step, with done = total on success; reports after a failure too.
    void finishProgress(const QString* text, bool post);
    // A request or block tried again (attempt 1 and up): its text with the retry's number,
    // reported (posted) without counting a step, so that a console that does not answer shows
    // each try.
    void reportRetry(const QString& text, int attempt);
    static QString retryText(const QString& text, int attempt);
    // The posted report, on the GUI thread.
    static void reportProgress(QObject* task);
    // Delivers a report still pending on the calling thread, then forgets the handler: the
    // caller's handler hears nothing after its call has returned.
    void detachHandler();

    // ---- Parameter lists (the run's thread) ------------------------------------------------
    // The number of requests of the list; unless countOnly, asks the console for each of them.
    int receiveParameterList(
        int timeoutMs, const QString& text, const TRequestRow* list, LONG* result, bool countOnly);
    // The number of requests; unless countOnly, sends the model's values.
    int sendParameterList(
        const QString& text, const TRequestRow* list, LONG* result, bool countOnly);
    int countRequests(const TRequestRow* list) const;

    // ---- Bulk transfer (the run's thread) --------------------------------------------------
    // Fetches the block the console calls index and stores it at the model's modelIndex.
    LONG requestBlock(int index, int modelIndex, const TBulkBlockRow* row);
    // Sends one block; buffer holds at least 4096 bytes for the messages.
    LONG sendBlock(uint8_t* buffer, int index, int ackIndex, const TBulkBlockRow* row,
        const unsigned char* data, int size);
    bool isDeselected(int id, int index) const;
    // The bulk phase; returns the progress steps it covers (countOnly: nothing travels).
    int transferBlocks(LONG* bulkResult, bool send, LONG* result, bool countOnly);

    PluvoIMemAPI* model() const { return m_model; }
    IFastSyncCodec* codec() const { return m_codec; }
    // The model's kCodecActive is not 0: bulk packets carry the codec's form.
    bool fastModeOn() const;

protected:
    void run() override;

private:
    // Sets kCodecActive in the model and sends it to the console.
    void setCodecActive(int value);
    // Switches the fast transfer off for the rest of a block after its first failure.
    void dropFastMode(bool* dropped);
    // Whether a phase goes on after a transfer answered code: a time-out or an abort ends
    // it (in *result), any other failure is kept in *bulkResult.
    static bool passOver(LONG code, LONG* bulkResult, LONG* result);
    void storeResult(LONG code);
    void runPhases(LONG* result, bool* fastOK);
    void receivePrologue(LONG* result);
    using TBlockDescription = IMemAPI::TLibraryDescription;
    int currentDataPass(const TBulkBlockRow* row, const TBlockDescription& description,
        LONG* bulkResult, bool send, LONG* result, bool countOnly);
    int entryPass(const TBulkBlockRow* row, const TBlockDescription& description, LONG* bulkResult,
        bool send, LONG* result, bool countOnly);
    // The LibExist scan: marks in empty the entries the console does not use.
    void scanUsage(const TBulkBlockRow* row, int lastEntry, QBitArray* empty);
    LONG clearConsoleEntry(const TBulkBlockRow* row, int entry);
    void reportNow();
    void advance(int n, bool finish, const QString* text, bool post);
    // A copy of a field under the task's lock.
    template <typename T> T locked(const T& field) const
    {
        std::lock_guard lock(m_mutex);
        return field;
    }
    // Deletes the finished waiters of this thread, which has no event loop to do it.
    void releaseWaiters();

    PluvoIMemAPI* m_model;
    const bool m_send;
    const unsigned m_flags;
    IMPClientProgressHandler* m_handler; // under m_mutex
    const quint8 m_channel;
    IUnknown* m_owner; // one reference while set; under m_mutex once the run has begun
    const TSelection* m_selection;
    IFastSyncCodec* m_codec = nullptr; // one reference while set

    std::mutex m_delivery; // held while the handler is called
    mutable std::recursive_mutex m_mutex; // the fields below
    LONG m_result = 0;
    LONG m_bulkResult = 0;
    bool m_cancelled = false;
    bool m_finished = false; // the run's result is fixed
    int m_total = 0;
    int m_done = 0;
    QString m_progressText;
    int m_pendingReports = 0;
    QString m_reportText;

    QElapsedTimer m_started;
};
