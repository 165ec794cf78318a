// ILibAccessor: the one interface through which a library information object reads and changes
// a library entry, wherever the entry lies (the console memory or an image held apart).
#pragma once

#include "mem_types.h"
#include "win/unknwn.h"

#include <QString>
#include <QtGlobal>

class CLibraryBase;
class PluvoIMemAPI;
class QDateTime;

class ILibAccessor {
public:
    // An entry number that stands for the library's current memory.
    static constexpr quint16 kCurrentMemory = 0xFFFF;
    static constexpr quint32 kAllClasses = kMaskAllClasses;
    static constexpr int kTitleBytes = 16;
    static constexpr int kCommentBytes = 32;
    static constexpr int kMidiValues = 20; // 40 bytes
    static constexpr int kDateTimeBytes = 6;

    virtual ~ILibAccessor();

    virtual LONG store(quint16 entry, int selector, quint32 mask) = 0;
    virtual LONG recall(quint16 entry, int selector, quint32 mask) = 0;
    virtual LONG clear(quint16 entry) = 0;
    virtual LONG undoStore(quint32 mask) = 0;
    virtual LONG undoRecall(quint32 mask, int flag) = 0;
    virtual LONG undoClear(quint32 mask) = 0;
    virtual LONG saveUndo(int selector) = 0;
    // Hands out a new copy of the entry's image, which the caller deletes (delete[]).
    virtual LONG getBuffer(quint16 entry, quint8** bytes, quint32* size) = 0;
    virtual LONG setBuffer(
        quint16 entry, const quint8* bytes, quint32 size, quint32 mask, int force)
        = 0;
    virtual LONG isValid(quint16 entry, bool* valid) = 0;
    virtual LONG setTitle(quint16 entry, const char* title, quint32 mask) = 0;
    // 16 characters (and a terminating zero where the library gives one).
    virtual LONG getTitle(quint16 entry, char* out) = 0;
    virtual LONG setProtect(quint16 entry, bool on, quint32 mask) = 0;
    virtual LONG getProtect(quint16 entry, quint16* out) = 0;
    virtual LONG isReadOnly(quint16 entry, bool* out) = 0;
    virtual LONG setInPatchNum(quint16 entry, quint16 number, bool on, int) = 0;
    virtual LONG getInPatchNum(quint16 entry, quint16* number, bool* on) = 0;
    virtual LONG setOutPatchNum(quint16 entry, quint16 number, bool on, int) = 0;
    virtual LONG getOutPatchNum(quint16 entry, quint16* number, bool* on) = 0;
    virtual LONG setHAPatchNum(quint16 entry, quint16 number, bool on, int) = 0;
    virtual LONG getHAPatchNum(quint16 entry, quint16* number, bool* on) = 0;
    virtual LONG setComment(quint16 entry, const char* text, quint32 length, int) = 0;
    // 32 characters and a terminating zero.
    virtual LONG getComment(quint16 entry, char* out) = 0;
    // The message is 20 values (40 bytes).
    virtual LONG setMidiMessage(quint16 entry, const quint16* message, bool transmit, quint32 mask)
        = 0;
    virtual LONG getMidiMessage(quint16 entry, quint16* message, bool* transmit) = 0;
    virtual LONG setDateTime(quint16 entry, const QDateTime* dateTime, int) = 0;
    virtual LONG getDateTime(quint16 entry, QDateTime* out) = 0;
    virtual LONG setGpi(quint16 entry, int gpi, int value, int) = 0;
    virtual LONG getGpi(quint16 entry, int gpi, quint8* out) = 0;
    virtual LONG setTransport(quint16 entry, int remote, int transport, int) = 0;
    virtual LONG getTransport(quint16 entry, quint8* remote, quint8* transport) = 0;
    virtual LONG setRecallSafe(quint16 entry, bool on, quint32 mask) = 0;
    virtual LONG getRecallSafe(quint16 entry, bool* onOff, bool* recallOrSafe) = 0;
    // Two reserved operations: E_FAIL in both accessors.
    virtual LONG reserved1(int, int, int);
    virtual LONG reserved2(int, int, int);
    virtual LONG getType(quint16 entry, quint16* out) = 0;
    virtual LONG setFocusRecall(quint16 entry, quint16 value, int mask) = 0;
    virtual LONG getFocusRecall(quint16 entry, quint16* out) = 0;
    virtual LONG setFadeTimeLevelOn(quint16 entry, bool on, int mask) = 0;
    virtual LONG getFadeTimeLevelOn(quint16 entry, bool* out) = 0;
    virtual bool isFileAccessor() const = 0;
    virtual LONG getEntrySize(quint16 entry, quint32* out) = 0;

    // The text of the last reported library result; null after a success.
    QString errorText() const { return m_errorText; }
    // Sets the error text of a library result.
    void setErrorText(int result);
    // The error text's words for a library result (null for 0).
    static QString resultText(int result);
    int libraryId() const { return m_libraryId; }
    PluvoIMemAPI* model() const { return m_model; }
    // The console memory's library of this id, looked up on every call: the console memory is
    // rebuilt when a session is reset or loaded, and the library with it.
    CLibraryBase* library() const;

    // Where a store reads and a recall writes, from the console's selection keys; false when
    // the selected channel (or unit) has no place of this library.
    bool selectedTarget(int* part, int* channel, int selector) const;

    // An entry's date and time: year - 2000, month - 1, day - 1, hour, minute, second.
    static void packDateTime(const QDateTime& dateTime, quint8* out);
    static QDateTime unpackDateTime(const quint8* bytes);

protected:
    ILibAccessor(PluvoIMemAPI* model, int libraryId);

    // Reports a library result: sets the error text; S_OK for 0, E_FAIL otherwise.
    LONG report(int result);
    // A text of this accessor's own in place of a library result's.
    void setErrorMessage(const QString& text) { m_errorText = text; }
    // A store or recall without a place to work on.
    LONG noTarget();
    // Every bound widget reads again.
    void refresh() const;
    // Wakes the change sweep.
    void alert() const;
    bool isSceneLibrary() const { return m_libraryId == 0; }
    // The address that getType reads for this library; false for libraries without a type.
    bool typeAddress(quint32* element, quint32* parameter) const;

    static constexpr int kSceneLibrary = 0;

private:
    PluvoIMemAPI* m_model;
    int m_libraryId;
    QString m_errorText;
};
