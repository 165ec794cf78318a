// The library information objects: one entry of one library as Qt properties for the windows
// (CPluvoLibInfoBase; CPluvoLibInfo adds the scene attributes), with an undo list of what the
// property writes overwrote.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "win/unknwn.h"

#include <functional>
#include <memory>
#include <vector>

// Declares a Qt object that stands for one entry at a time and owns the accessor it works through,
// while the model is borrowed and must outlive it. Writing lib_index_buffer selects another entry
// for the calls that follow. Some properties are really commands: setting them clears, stores,
// recalls or undoes, and reading them gives a fixed value or the undo status. The base class keeps
// the undo list and offers recordedWrite to the scene class, whose setters go through it and then
// write the date. Many getters are not const because they call the accessor or refresh held
// values.
class ILibAccessor;
class PluvoIMemAPI;
class QRecursiveMutex;

// Property names are also used as strings, as patchTitle does with lib_title, so a renamed
// property fails at run time and not at compile time.
class CPluvoLibInfoBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lib_title READ lib_title WRITE set_lib_title)
    Q_PROPERTY(bool lib_protect READ lib_protect WRITE set_lib_protect)
    Q_PROPERTY(bool lib_read_only READ lib_read_only)
    Q_PROPERTY(int lib_index_buffer READ lib_index_buffer WRITE set_lib_index_buffer)
    Q_PROPERTY(QByteArray lib_buffer READ lib_buffer WRITE set_lib_buffer)
    Q_PROPERTY(bool lib_clear READ lib_clear WRITE set_lib_clear)
    Q_PROPERTY(bool lib_undo READ lib_undo WRITE set_lib_undo)
    Q_PROPERTY(bool lib_clear_undo READ lib_clear_undo WRITE set_lib_clear_undo)
    Q_PROPERTY(bool lib_valid READ lib_valid)
    Q_PROPERTY(bool lib_has_undo READ lib_has_undo)
    Q_PROPERTY(int lib_recall_lib READ lib_recall_lib WRITE set_lib_recall_lib)
    Q_PROPERTY(int lib_store READ lib_store WRITE set_lib_store)
    Q_PROPERTY(QDateTime lib_data_time READ lib_data_time WRITE set_lib_data_time)
    Q_PROPERTY(bool lib_recallorsafe READ lib_recallorsafe)
    Q_PROPERTY(bool lib_recallsafeonoff READ lib_recallsafeonoff WRITE set_lib_recallsafeonoff)
    Q_PROPERTY(QString lib_recallstoreerr READ lib_recallstoreerr)
    Q_PROPERTY(int lib_type READ lib_type)

public:
    // Takes the accessor; locks the model lock around every accessor call.
    CPluvoLibInfoBase(PluvoIMemAPI* model, ILibAccessor* accessor, quint16 entry);
    ~CPluvoLibInfoBase() override;

    QString lib_title();
    bool lib_protect();
    bool lib_read_only();
    int lib_index_buffer() const { return m_entry; }
    QByteArray lib_buffer();
    // The read side of a command property: Qt wants a way to read it, and there is no state to
    // report.
    bool lib_clear() const { return false; }
    bool lib_undo() const { return lib_has_undo(); }
    bool lib_clear_undo() const { return false; }
    bool lib_valid();
    // Stays true after an undo, since a replay swaps the contents of the records but removes none.
    // A record whose recording failed counts as well.
    bool lib_has_undo() const;
    int lib_recall_lib() const { return 0; }
    int lib_store() const { return 0; }
    QDateTime lib_data_time();
    bool lib_recallorsafe();
    bool lib_recallsafeonoff();
    QString lib_recallstoreerr() const;
    int lib_type();

    quint16 entry() const { return m_entry; }
    // Lends the pointer and keeps ownership. Whoever calls through it has to hold the model lock,
    // as the methods of this class do.
    ILibAccessor* accessor() const { return m_accessor.get(); }
    // Empties the undo list; the next replay undoes.
    void clearUndo();

public slots:
    void set_lib_recallsafeonoff(const bool on);
    void set_lib_title(const QString& title);
    void set_lib_protect(const bool& on);
    void set_lib_index_buffer(const int entry);
    void set_lib_buffer(const QByteArray& image);
    void set_lib_recall_lib(const int selector);
    // This slot and the two after it act on the assignment itself: false has the same effect as
    // true.
    void set_lib_clear(const bool);
    void set_lib_undo(const bool);
    void set_lib_clear_undo(const bool);
    void set_lib_store(const int selector);
    void set_lib_data_time(const QDateTime& dateTime);
    // The lock the object takes (the model's, recursive). Take it through the model
    // (IMemAPI::MAPI_lock) so that a wait for the console gives it back.
    QRecursiveMutex* mutex() const;

protected:
    // Contents keeps an image of the whole entry, Recall relies on state saved by the accessor,
    // and Title keeps just the title string.
    enum class Purpose { Contents, Recall, Title };
    // Records what the coming write overwrites; nothing while the list is replayed.
    void addUndo(Purpose purpose, int value = 0);
    // A write that changes the entry's contents: recorded first, then made under the lock.
    LONG recordedWrite(const std::function<LONG(ILibAccessor&)>& write);
    // Dates the entry now (scene attributes).
    void dateNow();
    // Reads the entry's date and writes it back unchanged.
    void dateAgain();
    PluvoIMemAPI* model() const { return m_model; }

private:
    // Only declared here, so its layout can change without touching the header. As a nested class
    // it may use private members of its owner, such as titleOf.
    class CUndoData;
    // Takes the entry as an argument instead of using m_entry, because an undo record may belong
    // to an entry that is no longer selected.
    QString titleOf(quint16 entry);
    void writeTitle(quint16 entry, const QString& title);
    void refreshRecallSafe();

    PluvoIMemAPI* m_model;
    std::unique_ptr<ILibAccessor> m_accessor;
    quint16 m_entry;
    std::vector<std::unique_ptr<CUndoData>> m_undoList; // oldest first
    // These two flags hold what refreshRecallSafe read last. Both getters refresh before they
    // return one, so read them through the getters.
    bool m_recallOrSafe = false;
    bool m_recallSafeOn = false;
    bool m_replaying = false;
    bool m_undoDirection = true; // true: the next replay runs from the newest record
};

// The scene library's object: the scene attributes.
class CPluvoLibInfo final : public CPluvoLibInfoBase {
    Q_OBJECT
    Q_PROPERTY(int lib_in_patch_num READ lib_in_patch_num WRITE set_lib_in_patch_num)
    Q_PROPERTY(QString lib_in_patch_string READ lib_in_patch_string)
    Q_PROPERTY(int lib_out_patch_num READ lib_out_patch_num WRITE set_lib_out_patch_num)
    Q_PROPERTY(QString lib_out_patch_string READ lib_out_patch_string)
    Q_PROPERTY(int lib_ha_patch_num READ lib_ha_patch_num WRITE set_lib_ha_patch_num)
    Q_PROPERTY(QString lib_ha_patch_string READ lib_ha_patch_string)
    Q_PROPERTY(QString lib_comment READ lib_comment WRITE set_lib_comment)
    Q_PROPERTY(QByteArray lib_midi_msg READ lib_midi_msg WRITE set_lib_midi_msg)
    Q_PROPERTY(bool lib_tx_on READ lib_tx_on WRITE set_lib_tx_on)
    Q_PROPERTY(int lib_gpi_0 READ lib_gpi_0 WRITE set_lib_gpi_0)
    Q_PROPERTY(int lib_gpi_1 READ lib_gpi_1 WRITE set_lib_gpi_1)
    Q_PROPERTY(int lib_gpi_2 READ lib_gpi_2 WRITE set_lib_gpi_2)
    Q_PROPERTY(int lib_gpi_3 READ lib_gpi_3 WRITE set_lib_gpi_3)
    Q_PROPERTY(int lib_gpi_4 READ lib_gpi_4 WRITE set_lib_gpi_4)
    Q_PROPERTY(int lib_gpi_5 READ lib_gpi_5 WRITE set_lib_gpi_5)
    Q_PROPERTY(int lib_gpi_6 READ lib_gpi_6 WRITE set_lib_gpi_6)
    Q_PROPERTY(int lib_gpi_7 READ lib_gpi_7 WRITE set_lib_gpi_7)
    Q_PROPERTY(int lib_gpi_8 READ lib_gpi_8 WRITE set_lib_gpi_8)
    Q_PROPERTY(int lib_gpi_9 READ lib_gpi_9 WRITE set_lib_gpi_9)
    Q_PROPERTY(int lib_gpi_10 READ lib_gpi_10 WRITE set_lib_gpi_10)
    Q_PROPERTY(int lib_gpi_11 READ lib_gpi_11 WRITE set_lib_gpi_11)
    Q_PROPERTY(int lib_transport READ lib_transport WRITE set_lib_transport)
    Q_PROPERTY(QString lib_transport_string READ lib_transport_string)
    Q_PROPERTY(int lib_remote READ lib_remote WRITE set_lib_remote)
    Q_PROPERTY(QString lib_remote_string READ lib_remote_string)
    Q_PROPERTY(int lib_focusrecall READ lib_focusrecall WRITE set_lib_focusrecall)
    Q_PROPERTY(
        bool lib_fadetime_level_on READ lib_fadetime_level_on WRITE set_lib_fadetime_level_on)

public:
    // The GPI properties run from 0 to kGpiCount - 1. They are written out by hand, so changing
    // the count means changing the properties, getters and slots too.
    static constexpr int kGpiCount = 12;
    // This is 20 values of 16 bits. It must not exceed the size of an array of kMidiValues values,
    // as refreshMidi copies this many bytes out of one.
    static constexpr int kMidiBytes = 40;

    CPluvoLibInfo(PluvoIMemAPI* model, ILibAccessor* accessor, quint16 entry);

    int lib_in_patch_num() { return patchNumber(0); }
    QString lib_in_patch_string() { return patchTitle(0); }
    int lib_out_patch_num() { return patchNumber(1); }
    QString lib_out_patch_string() { return patchTitle(1); }
    int lib_ha_patch_num() { return patchNumber(2); }
    QString lib_ha_patch_string() { return patchTitle(2); }
    QString lib_comment();
    QByteArray lib_midi_msg();
    bool lib_tx_on();
    // Q_PROPERTY names a getter that takes no argument, so each GPI number needs a small function
    // that passes it on to gpi.
    int lib_gpi_0() { return gpi(0); }
    int lib_gpi_1() { return gpi(1); }
    int lib_gpi_2() { return gpi(2); }
    int lib_gpi_3() { return gpi(3); }
    int lib_gpi_4() { return gpi(4); }
    int lib_gpi_5() { return gpi(5); }
    int lib_gpi_6() { return gpi(6); }
    int lib_gpi_7() { return gpi(7); }
    int lib_gpi_8() { return gpi(8); }
    int lib_gpi_9() { return gpi(9); }
    int lib_gpi_10() { return gpi(10); }
    int lib_gpi_11() { return gpi(11); }
    int lib_transport();
    QString lib_transport_string();
    int lib_remote();
    QString lib_remote_string();
    int lib_focusrecall();
    bool lib_fadetime_level_on();

    // Counts n from 0, so the properties pass 0 to 11. A result of 0 is also what a missing
    // accessor or a failed read gives.
    int gpi(int n);
    void setGpi(int n, int value);

public slots:
    // Pass -1 to take the link away; 0 is a real patch number and is stored as 1.
    void set_lib_in_patch_num(const int number) { setPatchNumber(0, number); }
    void set_lib_out_patch_num(const int number) { setPatchNumber(1, number); }
    void set_lib_ha_patch_num(const int number) { setPatchNumber(2, number); }
    void set_lib_comment(const QString& comment);
    void set_lib_midi_msg(const QByteArray& message);
    void set_lib_tx_on(const bool on);
    void set_lib_gpi_0(const int v) { setGpi(0, v); }
    void set_lib_gpi_1(const int v) { setGpi(1, v); }
    void set_lib_gpi_2(const int v) { setGpi(2, v); }
    void set_lib_gpi_3(const int v) { setGpi(3, v); }
    void set_lib_gpi_4(const int v) { setGpi(4, v); }
    void set_lib_gpi_5(const int v) { setGpi(5, v); }
    void set_lib_gpi_6(const int v) { setGpi(6, v); }
    void set_lib_gpi_7(const int v) { setGpi(7, v); }
    void set_lib_gpi_8(const int v) { setGpi(8, v); }
    void set_lib_gpi_9(const int v) { setGpi(9, v); }
    void set_lib_gpi_10(const int v) { setGpi(10, v); }
    void set_lib_gpi_11(const int v) { setGpi(11, v); }
    void set_lib_remote(const int remote);
    void set_lib_transport(const int transport);
    void set_lib_focusrecall(const int value);
    void set_lib_fadetime_level_on(const bool on);

private:
    // Link 0 input patch, 1 output patch, 2 head amp: the stored number - 1 (-1 no link, -2
    // when the read fails).
    int patchNumber(int link);
    void setPatchNumber(int link, int number);
    // The link must be 0, 1 or 2, because it also serves as an array index. The text is empty when
    // there is no link or the title cannot be reached.
    QString patchTitle(int link);
    // Brings the held message and flag up to date with the selected entry; both are cleared when
    // that entry is empty.
    void refreshMidi();
    // Sends the held message and flag together, so a setter has to change its member before
    // calling this.
    void writeMidi();
    // The remote value the refresh read (0 when it failed).
    int refreshTransport();
    // Has the model turn a value into its display text; the result is empty without a model or
    // when the conversion fails.
    QString tableText(int table, int value);

    // The accessor writes message and flag as a pair, so the setter of one sends the other from
    // here. Reading either property first makes the pair match the selected entry.
    bool m_transmit = false;
    QByteArray m_midiMessage;
    // Filled by refreshTransport alone: the setters hand the new value to the accessor and leave
    // this pair for the next read to update.
    int m_transport = 0;
    int m_remote = 0;
};
