// CLibAccessFile: library access to one entry image that the accessor owns (an entry of a
// library file); the console memory is touched only to store into the image or recall it.
#pragma once

#include "ILibAccessor.h"

#include <memory>

class CLibAccessFile final : public ILibAccessor {
public:
    CLibAccessFile(PluvoIMemAPI* model, int libraryId);
    ~CLibAccessFile() override;

    LONG store(quint16 entry, int selector, quint32 mask) override;
    LONG recall(quint16 entry, int selector, quint32 mask) override;
    LONG clear(quint16 entry) override;
    LONG undoStore(quint32 mask) override;
    LONG undoRecall(quint32 mask, int flag) override;
    LONG undoClear(quint32 mask) override;
    LONG saveUndo(int selector) override;
    LONG getBuffer(quint16 entry, quint8** bytes, quint32* size) override;
    // Takes an image only when it holds at least the part its variant byte names and no more
    // than the library's slot; otherwise E_FAIL and the image stays as it was.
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
    bool isFileAccessor() const override { return true; }
    LONG getEntrySize(quint16 entry, quint32* out) override;

    // The image, created empty (zeros, the library's slot size) when there is none; null
    // without library.
    quint8* entryImage();
    quint32 entryImageSize() const { return m_imageSize; }

private:
    // Copies the memory at the selected place into image; reports the result.
    LONG readTarget(quint8* image, quint32 size, int selector);
    // Loads image into the memory at the selected place.
    LONG writeTarget(const quint8* image, quint32 size, int selector, int filter);
    // The scene value (element, parameter) of the image, which is ensured first.
    LONG imageValue(quint32 element, quint32 parameter, qint32* out);
    LONG setImageValue(quint32 element, quint32 parameter, qint32 value);

    std::unique_ptr<quint8[]> m_image;
    quint32 m_imageSize = 0;
    std::unique_ptr<quint8[]> m_undoImage;
    quint32 m_undoImageSize = 0;
    int m_undoSelector = 0;
};
