// CLibAccessMapi: library access to an entry of the console memory's library, through the
// library's own operations and the console model.
#pragma once

#include "ILibAccessor.h"

class CLibAccessMapi final : public ILibAccessor {
public:
    CLibAccessMapi(PluvoIMemAPI* model, int libraryId);

    LONG store(quint16 entry, int selector, quint32 mask) override;
    LONG recall(quint16 entry, int selector, quint32 mask) override;
    LONG clear(quint16 entry) override;
    LONG undoStore(quint32 mask) override;
    LONG undoRecall(quint32 mask, int flag) override;
    LONG undoClear(quint32 mask) override;
    LONG saveUndo(int selector) override;
    LONG getBuffer(quint16 entry, quint8** bytes, quint32* size) override;
    LONG setBuffer(
        quint16 entry, const quint8* bytes, quint32 size, quint32 mask, int force) override;
    LONG isValid(quint16 entry, bool* valid) override;
    LONG setTitle(quint16 entry, const char* title, quint32 mask) override;
    LONG getTitle(quint16 entry, char* out) override;
    LONG setProtect(quint16 entry, bool on, quint32 mask) override;
    LONG getProtect(quint16 entry, quint16* out) override;
    LONG isReadOnly(quint16 entry, bool* out) override;
    LONG setInPatchNum(quint16 entry, quint16 number, bool on, int) override;
    LONG getInPatchNum(quint16 entry, quint16* number, bool* on) override;
    LONG setOutPatchNum(quint16 entry, quint16 number, bool on, int) override;
    LONG getOutPatchNum(quint16 entry, quint16* number, bool* on) override;
    LONG setHAPatchNum(quint16 entry, quint16 number, bool on, int) override;
    LONG getHAPatchNum(quint16 entry, quint16* number, bool* on) override;
    LONG setComment(quint16 entry, const char* text, quint32 length, int) override;
    LONG getComment(quint16 entry, char* out) override;
    LONG setMidiMessage(
        quint16 entry, const quint16* message, bool transmit, quint32 mask) override;
    LONG getMidiMessage(quint16 entry, quint16* message, bool* transmit) override;
    LONG setDateTime(quint16 entry, const QDateTime* dateTime, int) override;
    LONG getDateTime(quint16 entry, QDateTime* out) override;
    LONG setGpi(quint16 entry, int gpi, int value, int) override;
    LONG getGpi(quint16 entry, int gpi, quint8* out) override;
    LONG setTransport(quint16 entry, int remote, int transport, int) override;
    LONG getTransport(quint16 entry, quint8* remote, quint8* transport) override;
    LONG setRecallSafe(quint16 entry, bool on, quint32 mask) override;
    LONG getRecallSafe(quint16 entry, bool* onOff, bool* recallOrSafe) override;
    LONG getType(quint16 entry, quint16* out) override;
    LONG setFocusRecall(quint16 entry, quint16 value, int mask) override;
    LONG getFocusRecall(quint16 entry, quint16* out) override;
    LONG setFadeTimeLevelOn(quint16 entry, bool on, int mask) override;
    LONG getFadeTimeLevelOn(quint16 entry, bool* out) override;
    bool isFileAccessor() const override { return false; }
    LONG getEntrySize(quint16 entry, quint32* out) override;

    // The patch library entry a scene store links to: the last entry while the patch memory
    // is unedited, else the first free entry (the last entry when the library is full).
    int linkEntryNumber(int patchLibrary) const;
    // Stores an edited patch memory (or one whose linked entry is empty) and links the current
    // scene to the entry. A refused store keeps the old link; its result is returned.
    MemResult updatePatchLink(int patchLibrary, int linkElement, quint32 mask);

private:
    LONG reportAndRefresh(int result, bool alsoAlert);
    LONG sceneValue(quint16 entry, quint32 element, quint32 parameter, qint32* out);
};
