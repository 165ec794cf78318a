// The library information objects: their properties, the undo records and their replay.
#include "CPluvoLibInfo.h"

#include "ILibAccessor.h"
#include "ModelLock.h"
#include "PluvoIMemAPI.h"

#include <cstring>

namespace {

// Serves one library entry as properties: a getter usually locks the model, asks the accessor and
// returns a default when the accessor is absent or the call fails. A setter that changes the
// contents goes through recordedWrite, which puts an undo record on the list before it writes;
// titles and recalls have record kinds of their own. set_lib_undo replays the list, newest record
// first and then oldest first in turn. The scene setters add a date write once their own write has
// succeeded. Reading MIDI or transport values also refreshes members that the setters send back.
constexpr quint32 kAll = ILibAccessor::kAllClasses;
// Indexed by the link number in patchTitle, so the order must match the cases of patchNumber: link
// 2, the head amp, looks in library 10.
constexpr int kPatchLibraries[] = { 1, 2, 10 };
constexpr int kRemoteTable = 258;
constexpr int kTransportTable = 259;

// Latin-1 bytes of the first n characters of text, zero-filled to n.
QByteArray fixedBytes(const QString& text, int n)
{
    // The cut is made in characters and Latin-1 gives one byte for each, so resize only has to
    // pad. With n = 5, "Abc" becomes three letters and two zero bytes.
    QByteArray bytes = text.left(n).toLatin1();
    bytes.resize(n, '\0');
    return bytes;
}

} // namespace

// One record of what a property write overwrote; applying it swaps that with what the entry
// holds now, so that every second replay redoes what the first undid.
class CPluvoLibInfoBase::CUndoData {
public:
    // What apply has to do next. Saved and WasEmpty can change into each other as contents are
    // swapped, Recalled turns into RecallUndone on the first replay, Title stays as it is, and
    // Invalid leaves the record without effect from then on.
    enum class State { Invalid, Saved, WasEmpty, Recalled, RecallUndone, Title };

    // The entry number is copied, so a later set_lib_index_buffer does not move the replay to
    // another entry. The owner pointer stays good because the owner holds the records.
    CUndoData(CPluvoLibInfoBase* owner, Purpose purpose, quint16 entry)
        : m_owner(owner)
        , m_purpose(purpose)
        , m_entry(entry)
    {
    }

    // Must run before the write it belongs to, since it reads what the entry holds at that moment.
    // The value matters only for a recall, where it is the selector passed to saveUndo.
    void record(int value)
    {
        ILibAccessor* accessor = m_owner->accessor();
        switch (m_purpose) {
        case Purpose::Contents:
            recordContents();
            break;
        case Purpose::Recall: {
            ModelLock lock(m_owner->model());
            // Nothing is copied into this record for a recall: the accessor is asked to keep the
            // old state, and apply relies on its undoRecall.
            m_state = accessor->saveUndo(value) == S_OK ? State::Recalled : State::Invalid;
            break;
        }
        case Purpose::Title:
            m_title = m_owner->titleOf(m_entry);
            // titleOf also returns an empty string for a failed read, so an empty title makes the
            // record inert instead of having a blank title written back later.
            m_state = m_title.isEmpty() ? State::Invalid : State::Title;
            break;
        }
    }

    void apply()
    {
        ILibAccessor* accessor = m_owner->accessor();
        switch (m_state) {
        case State::Invalid:
            return;
        case State::Saved: {
            // Moved out first, because recordContents clears m_image and refills it with the
            // present contents. If the entry held A and now holds B, this call writes A and leaves
            // B in the record for the next replay.
            std::vector<quint8> saved = std::move(m_image);
            recordContents();
            ModelLock lock(m_owner->model());
            accessor->setBuffer(m_entry, saved.data(), quint32(saved.size()), kAll, 1);
            return;
        }
        case State::WasEmpty: {
            // Takes the present contents before the entry is cleared. If there are any, the record
            // turns to Saved and the next replay writes them back.
            recordContents();
            ModelLock lock(m_owner->model());
            accessor->clear(m_entry);
            return;
        }
        case State::Recalled:
        case State::RecallUndone: {
            ModelLock lock(m_owner->model());
            // The same call serves undo and redo, so the accessor has to do the swapping. One
            // failure ends the use of this record.
            m_state = accessor->undoRecall(kAll, 1) == S_OK ? State::RecallUndone : State::Invalid;
            return;
        }
        case State::Title: {
            // Read before the old title is written, so that the two change places. writeTitle goes
            // straight to the accessor and adds no record.
            const QString present = m_owner->titleOf(m_entry);
            m_owner->writeTitle(m_entry, m_title);
            m_title = present;
            return;
        }
        }
    }

private:
    // Sets m_image and m_state from the entry. It runs for the first recording and again inside
    // apply, where the new state decides what the next replay does.
    void recordContents()
    {
        ILibAccessor* accessor = m_owner->accessor();
        ModelLock lock(m_owner->model());
        m_image.clear();
        bool valid = false;
        if (accessor->isValid(m_entry, &valid) != S_OK) {
            // A failed check must not pass for an empty entry, as replaying WasEmpty clears the
            // entry.
            m_state = State::Invalid;
            return;
        }
        if (!valid) {
            m_state = State::WasEmpty;
            return;
        }
        quint8* bytes = nullptr;
        quint32 size = 0;
        if (accessor->getBuffer(m_entry, &bytes, &size) != S_OK || !bytes) {
            m_state = State::Invalid;
            return;
        }
        // The array from getBuffer belongs to the caller, so it is copied into the record and then
        // freed with delete[].
        m_image.assign(bytes, bytes + size);
        delete[] bytes;
        m_state = State::Saved;
    }

    CPluvoLibInfoBase* m_owner;
    Purpose m_purpose;
    quint16 m_entry;
    State m_state = State::Invalid;
    std::vector<quint8> m_image;
    QString m_title;
};

// ---- CPluvoLibInfoBase ---------------------------------------------------------------------

CPluvoLibInfoBase::CPluvoLibInfoBase(PluvoIMemAPI* model, ILibAccessor* accessor, quint16 entry)
    : m_model(model)
    , m_accessor(accessor)
    , m_entry(entry)
{
}

// Defined here because destroying the unique_ptr members needs the full types of CUndoData and
// ILibAccessor, which the header only declares.
CPluvoLibInfoBase::~CPluvoLibInfoBase() = default;

QRecursiveMutex* CPluvoLibInfoBase::mutex() const
{
    // Without a model there is no lock to hand out, so a caller has to be ready for null.
    return m_model ? m_model->mutex() : nullptr;
}

// Nothing may be added during a replay: set_lib_undo is then walking m_undoList, and a push_back
// could invalidate its iterators.
void CPluvoLibInfoBase::addUndo(Purpose purpose, int value)
{
    if (m_replaying || !m_accessor)
        return;
    auto record = std::make_unique<CUndoData>(this, purpose, m_entry);
    record->record(value);
    m_undoList.push_back(std::move(record)); // kept even when the recording failed
}

// The record stays on the list even if the write fails; the setters look at the result only to
// decide whether to write the date. Without an accessor nothing is recorded and the result is
// E_FAIL.
LONG CPluvoLibInfoBase::recordedWrite(const std::function<LONG(ILibAccessor&)>& write)
{
    if (!m_accessor)
        return E_FAIL;
    addUndo(Purpose::Contents);
    ModelLock lock(m_model);
    return write(*m_accessor);
}

void CPluvoLibInfoBase::clearUndo()
{
    // With the list gone there is nothing left to redo, so the direction has to go back to undo
    // for the records to come.
    m_undoDirection = true;
    m_undoList.clear();
}

bool CPluvoLibInfoBase::lib_has_undo() const
{
    return !m_undoList.empty();
}

QString CPluvoLibInfoBase::titleOf(quint16 entry)
{
    if (!m_accessor)
        return QString();
    // One byte longer than a title and all zero, so that a title filling kTitleBytes still ends in
    // a zero for strlen.
    char title[ILibAccessor::kTitleBytes + 1] = {};
    ModelLock lock(m_model);
    if (m_accessor->getTitle(entry, title) != S_OK)
        return QString();
    return QString::fromLatin1(title, qsizetype(std::strlen(title)));
}

void CPluvoLibInfoBase::writeTitle(quint16 entry, const QString& title)
{
    if (!m_accessor)
        return;
    // setTitle gets a pointer without a length, so the buffer is made the full title width and a
    // read up to that width stays inside it.
    const QByteArray bytes = fixedBytes(title, ILibAccessor::kTitleBytes);
    ModelLock lock(m_model);
    m_accessor->setTitle(entry, bytes.constData(), kAll);
}

QString CPluvoLibInfoBase::lib_title()
{
    return titleOf(m_entry);
}

void CPluvoLibInfoBase::set_lib_title(const QString& title)
{
    // Keeps only the title and not the whole entry, so undoing a rename leaves the other contents
    // alone.
    addUndo(Purpose::Title);
    writeTitle(m_entry, title);
}

bool CPluvoLibInfoBase::lib_protect()
{
    quint16 on = 0;
    ModelLock lock(m_model);
    // The terms are tested from left to right, so a missing accessor or a failed read gives false
    // without looking at the value.
    return m_accessor && m_accessor->getProtect(m_entry, &on) == S_OK && on != 0;
}

void CPluvoLibInfoBase::set_lib_protect(const bool& on)
{
    recordedWrite([&](ILibAccessor& a) { return a.setProtect(m_entry, on, kAll); });
}

bool CPluvoLibInfoBase::lib_read_only()
{
    bool readOnly = false;
    ModelLock lock(m_model);
    return m_accessor && m_accessor->isReadOnly(m_entry, &readOnly) == S_OK && readOnly;
}

void CPluvoLibInfoBase::set_lib_index_buffer(const int entry)
{
    // Only the selection changes: nothing is read, and the undo list stays. The number is cut to
    // 16 bits, so 65536 would select entry 0.
    m_entry = quint16(entry);
}

QByteArray CPluvoLibInfoBase::lib_buffer()
{
    // Under the model lock, so that the console link cannot change the entry mid-copy.
    ModelLock lock(m_model);
    bool valid = false;
    // An empty entry gives an empty image, and set_lib_buffer turns an empty image into a clear,
    // so copying between entries carries emptiness across as well.
    if (!m_accessor || m_accessor->isValid(m_entry, &valid) != S_OK || !valid)
        return QByteArray();
    quint8* bytes = nullptr;
    quint32 size = 0;
    if (m_accessor->getBuffer(m_entry, &bytes, &size) != S_OK || !bytes)
        return QByteArray();
    QByteArray image(reinterpret_cast<const char*>(bytes), qsizetype(size));
    delete[] bytes;
    return image;
}

void CPluvoLibInfoBase::set_lib_buffer(const QByteArray& image)
{
    recordedWrite([&](ILibAccessor& a) {
        return image.isEmpty()
            ? a.clear(m_entry)
            : a.setBuffer(m_entry, reinterpret_cast<const quint8*>(image.constData()),
                quint32(image.size()), kAll, 1);
    });
}

void CPluvoLibInfoBase::set_lib_clear(const bool)
{
    recordedWrite([&](ILibAccessor& a) { return a.clear(m_entry); });
}

// The order matters when several records touch one entry. Say writes took it from A to B to C, so
// the records hold A and B. Undo starts at the newest: it writes B and keeps C, then the older
// record writes A and keeps B. Redo has to start at the oldest: it writes B and keeps A, then the
// newer record writes C and keeps B. The argument is not used.
void CPluvoLibInfoBase::set_lib_undo(const bool)
{
    if (!m_accessor)
        return;
    m_replaying = true;
    if (m_undoDirection) {
        for (auto it = m_undoList.rbegin(); it != m_undoList.rend(); ++it)
            (*it)->apply();
    } else {
        for (auto& record : m_undoList)
            record->apply();
    }
    m_undoDirection = !m_undoDirection;
    m_replaying = false;
}

void CPluvoLibInfoBase::set_lib_clear_undo(const bool)
{
    clearUndo();
}

bool CPluvoLibInfoBase::lib_valid()
{
    bool valid = false;
    ModelLock lock(m_model);
    return m_accessor && m_accessor->isValid(m_entry, &valid) == S_OK && valid;
}

void CPluvoLibInfoBase::set_lib_recall_lib(const int selector)
{
    if (!m_accessor)
        return;
    // Only a recall from library 0 through an accessor that is not a file accessor is recorded.
    // The record comes before the recall, since saveUndo needs the state that the recall is about
    // to replace.
    if (m_accessor->libraryId() == 0 && !m_accessor->isFileAccessor())
        addUndo(Purpose::Recall, selector);
    ModelLock lock(m_model);
    m_accessor->recall(m_entry, selector, kAll);
}

void CPluvoLibInfoBase::set_lib_store(const int selector)
{
    // A store overwrites the entry, so the entry's former contents are what undo needs, not the
    // state of the console memory.
    recordedWrite([&](ILibAccessor& a) { return a.store(m_entry, selector, kAll); });
}

QDateTime CPluvoLibInfoBase::lib_data_time()
{
    QDateTime dateTime;
    ModelLock lock(m_model);
    if (!m_accessor || m_accessor->getDateTime(m_entry, &dateTime) != S_OK)
        return QDateTime();
    return dateTime;
}

void CPluvoLibInfoBase::set_lib_data_time(const QDateTime& dateTime)
{
    recordedWrite([&](ILibAccessor& a) { return a.setDateTime(m_entry, &dateTime, 0); });
}

// One accessor call yields both flags, so both getters come through here. An empty entry resets
// them, so that flags read from an entry selected earlier do not remain.
void CPluvoLibInfoBase::refreshRecallSafe()
{
    ModelLock lock(m_model);
    bool valid = false;
    if (m_accessor && m_accessor->isValid(m_entry, &valid) == S_OK && valid) {
        m_accessor->getRecallSafe(m_entry, &m_recallSafeOn, &m_recallOrSafe);
    } else {
        m_recallSafeOn = false;
        m_recallOrSafe = false;
    }
}

bool CPluvoLibInfoBase::lib_recallorsafe()
{
    refreshRecallSafe();
    return m_recallOrSafe;
}

bool CPluvoLibInfoBase::lib_recallsafeonoff()
{
    refreshRecallSafe();
    return m_recallSafeOn;
}

void CPluvoLibInfoBase::set_lib_recallsafeonoff(const bool on)
{
    if (!m_accessor)
        return;
    // Goes straight to the accessor: this setter adds no undo record.
    ModelLock lock(m_model);
    m_accessor->setRecallSafe(m_entry, on, kAll);
}

QString CPluvoLibInfoBase::lib_recallstoreerr() const
{
    return m_accessor ? m_accessor->errorText() : QString();
}

int CPluvoLibInfoBase::lib_type()
{
    quint16 type = 0;
    ModelLock lock(m_model);
    // A result of 0 also stands for a missing accessor or a failed read.
    return m_accessor && m_accessor->getType(m_entry, &type) == S_OK ? type : 0;
}

// Uses the accessor unchecked, so call it only after recordedWrite has returned S_OK, which cannot
// happen without an accessor. It adds no record of its own; the one from recordedWrite was taken
// before the date changed.
void CPluvoLibInfoBase::dateNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    ModelLock lock(m_model);
    m_accessor->setDateTime(m_entry, &now, 0);
}

// Has the same precondition as dateNow. The comment, focus recall and fade time setters use it and
// so keep the entry's date, while edits of links, MIDI, GPI and transport take the present time.
void CPluvoLibInfoBase::dateAgain()
{
    const QDateTime dateTime = lib_data_time();
    ModelLock lock(m_model);
    m_accessor->setDateTime(m_entry, &dateTime, 0);
}

// ---- CPluvoLibInfo ---------------------------------------------------------------------------

CPluvoLibInfo::CPluvoLibInfo(PluvoIMemAPI* model, ILibAccessor* accessor, quint16 entry)
    : CPluvoLibInfoBase(model, accessor, entry)
{
}

// A stored 5 comes back as 4 and a stored 0 as -1. The on flag is not asked for, as setPatchNumber
// keeps it in step with the number.
int CPluvoLibInfo::patchNumber(int link)
{
    ILibAccessor* a = accessor();
    if (!a)
        return -2;
    quint16 number = 0;
    ModelLock lock(model());
    LONG result = E_FAIL;
    switch (link) {
    case 0:
        result = a->getInPatchNum(entry(), &number, nullptr);
        break;
    case 1:
        result = a->getOutPatchNum(entry(), &number, nullptr);
        break;
    default:
        result = a->getHAPatchNum(entry(), &number, nullptr);
        break;
    }
    return result == S_OK ? int(number) - 1 : -2;
}

void CPluvoLibInfo::setPatchNumber(int link, int number)
{
    const quint16 stored = quint16(number + 1);
    // The link is on for a number; -1 (stored 0) is no link.
    const bool on = number >= 0;
    const LONG result = recordedWrite([&](ILibAccessor& a) {
        switch (link) {
        case 0:
            return a.setInPatchNum(entry(), stored, on, 0);
        case 1:
            return a.setOutPatchNum(entry(), stored, on, 0);
        default:
            return a.setHAPatchNum(entry(), stored, on, 0);
        }
    });
    if (result == S_OK)
        dateNow();
}

QString CPluvoLibInfo::patchTitle(int link)
{
    const int number = patchNumber(link);
    // Both -1 (no link) and -2 (failed read) give an empty text; only a real patch number reaches
    // the library lookup.
    if (number < 0 || !model())
        return QString();
    QObject* object = nullptr;
    if (model()->MAPI_libraryInfo(kPatchLibraries[link], number, &object, nullptr, false, 0) != S_OK
        || !object)
        return QString();
    // The title is read through the property system, so only a QObject is needed here. The object
    // is not deleted by this method.
    return object->property("lib_title").toString();
}

QString CPluvoLibInfo::lib_comment()
{
    ILibAccessor* a = accessor();
    char comment[ILibAccessor::kCommentBytes + 1] = {};
    ModelLock lock(model());
    if (!a || a->getComment(entry(), comment) != S_OK)
        return QString();
    comment[ILibAccessor::kCommentBytes] = 0;
    return QString::fromLatin1(comment, qsizetype(std::strlen(comment)));
}

void CPluvoLibInfo::set_lib_comment(const QString& comment)
{
    // The comment is passed with the full width as its length, so the zeros after a short text are
    // part of what is handed over.
    const QByteArray bytes = fixedBytes(comment, ILibAccessor::kCommentBytes);
    if (recordedWrite([&](ILibAccessor& a) {
            return a.setComment(entry(), bytes.constData(), ILibAccessor::kCommentBytes, 0);
        })
        == S_OK)
        dateAgain();
}

void CPluvoLibInfo::refreshMidi()
{
    // lib_valid is also false without an accessor, so the unchecked use further down is reached
    // only when there is one.
    if (!lib_valid()) {
        m_transmit = false;
        m_midiMessage.clear();
        return;
    }
    quint16 values[ILibAccessor::kMidiValues] = {};
    bool transmit = false;
    ModelLock lock(model());
    // If this read fails, the message and flag held before stay as they were.
    if (accessor()->getMidiMessage(entry(), values, &transmit) == S_OK) {
        // Copies the raw bytes of the 16-bit values in the machine's own byte order; writeMidi
        // copies them back the same way.
        m_midiMessage = QByteArray(reinterpret_cast<const char*>(values), kMidiBytes);
        m_transmit = transmit;
    }
}

void CPluvoLibInfo::writeMidi()
{
    quint16 values[ILibAccessor::kMidiValues] = {};
    // A message of 10 bytes fills the first five values and leaves the others 0; one longer than
    // 40 bytes is cut.
    std::memcpy(values, m_midiMessage.constData(), size_t(qMin(m_midiMessage.size(), kMidiBytes)));
    if (recordedWrite(
            [&](ILibAccessor& a) { return a.setMidiMessage(entry(), values, m_transmit, kAll); })
        == S_OK)
        dateNow();
}

QByteArray CPluvoLibInfo::lib_midi_msg()
{
    refreshMidi();
    return m_midiMessage;
}

bool CPluvoLibInfo::lib_tx_on()
{
    refreshMidi();
    return m_transmit;
}

void CPluvoLibInfo::set_lib_midi_msg(const QByteArray& message)
{
    m_midiMessage = message;
    writeMidi();
}

void CPluvoLibInfo::set_lib_tx_on(const bool on)
{
    // The accessor takes message and flag in one call, so the held message goes out with the new
    // flag.
    m_transmit = on;
    writeMidi();
}

int CPluvoLibInfo::gpi(int n)
{
    ILibAccessor* a = accessor();
    quint8 value = 0;
    ModelLock lock(model());
    return a && a->getGpi(entry(), n, &value) == S_OK ? value : 0;
}

void CPluvoLibInfo::setGpi(int n, int value)
{
    if (recordedWrite([&](ILibAccessor& a) { return a.setGpi(entry(), n, value, 0); }) == S_OK)
        dateNow();
}

int CPluvoLibInfo::refreshTransport()
{
    ILibAccessor* a = accessor();
    ModelLock lock(model());
    bool valid = false;
    if (!a || a->isValid(entry(), &valid) != S_OK || !valid) {
        m_remote = 0;
        m_transport = 0;
        return 0;
    }
    quint8 remote = 0;
    quint8 transport = 0;
    // A failed read returns 0 but leaves the held pair alone, whereas an empty entry sets both
    // values to 0.
    if (a->getTransport(entry(), &remote, &transport) != S_OK)
        return 0;
    m_remote = remote;
    m_transport = transport;
    return remote;
}

QString CPluvoLibInfo::tableText(int table, int value)
{
    QString text;
    if (!model() || model()->MAPI_valueToText(0, table, &text, nullptr, value, 0, 0, 0) != S_OK)
        return QString();
    return text;
}

int CPluvoLibInfo::lib_transport()
{
    refreshTransport();
    return m_transport;
}

QString CPluvoLibInfo::lib_transport_string()
{
    refreshTransport();
    // Remote 0 skips the table lookup, which also covers an empty entry.
    return m_remote != 0 ? tableText(kTransportTable, m_transport) : QString();
}

int CPluvoLibInfo::lib_remote()
{
    return refreshTransport();
}

QString CPluvoLibInfo::lib_remote_string()
{
    refreshTransport();
    return m_remote != 0 ? tableText(kRemoteTable, m_remote) : QString();
}

void CPluvoLibInfo::set_lib_transport(const int transport)
{
    // The accessor sets both values in one call, so the held remote value goes along with the new
    // transport value.
    if (recordedWrite(
            [&](ILibAccessor& a) { return a.setTransport(entry(), m_remote, transport, 0); })
        == S_OK)
        dateNow();
}

void CPluvoLibInfo::set_lib_remote(const int remote)
{
    if (recordedWrite(
            [&](ILibAccessor& a) { return a.setTransport(entry(), remote, m_transport, 0); })
        == S_OK)
        dateNow();
}

int CPluvoLibInfo::lib_focusrecall()
{
    ILibAccessor* a = accessor();
    quint16 value = 0;
    ModelLock lock(model());
    return a && a->getFocusRecall(entry(), &value) == S_OK ? value : 0;
}

// The mask of setFocusRecall is an int and not a quint32 as in setProtect, hence the cast of kAll.
void CPluvoLibInfo::set_lib_focusrecall(const int value)
{
    if (recordedWrite(
            [&](ILibAccessor& a) { return a.setFocusRecall(entry(), quint16(value), int(kAll)); })
        == S_OK)
        dateAgain();
}

bool CPluvoLibInfo::lib_fadetime_level_on()
{
    ILibAccessor* a = accessor();
    bool on = false;
    ModelLock lock(model());
    return a && a->getFadeTimeLevelOn(entry(), &on) == S_OK && on;
}

void CPluvoLibInfo::set_lib_fadetime_level_on(const bool on)
{
    if (recordedWrite([&](ILibAccessor& a) { return a.setFadeTimeLevelOn(entry(), on, int(kAll)); })
        == S_OK)
        dateAgain();
}
