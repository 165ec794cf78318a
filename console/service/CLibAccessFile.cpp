// CLibAccessFile: one entry image held apart from the console memory, read and written with
// the library's buffer operations.
#include "CLibAccessFile.h"

#include "mem_desc_names.h"
#include "mem_lib_base.h"

#include <QDateTime>

#include <cstring>

namespace {

constexpr quint32 kAll = ILibAccessor::kAllClasses;

std::unique_ptr<quint8[]> copyOf(const quint8* bytes, quint32 size)
{
    auto copy = std::make_unique<quint8[]>(size);
    std::memcpy(copy.get(), bytes, size);
    return copy;
}

} // namespace

CLibAccessFile::CLibAccessFile(PluvoIMemAPI* model, int libraryId)
    : ILibAccessor(model, libraryId)
{
}

CLibAccessFile::~CLibAccessFile() = default;

// Returns the held image, making one of zeros when the entry is empty. The setters go through
// here, so writing a single field to an empty entry creates a full image and makes the entry
// valid. The pointer belongs to this object and lasts only until store, clear or setBuffer
// replaces the image.
quint8* CLibAccessFile::entryImage()
{
    if (!m_image) {
        CLibraryBase* lib = library();
        if (!lib || lib->GetImageSize() == 0)
            return nullptr;
        m_imageSize = lib->GetImageSize();
        m_image = std::make_unique<quint8[]>(m_imageSize); // zeros
    }
    return m_image.get();
}

// The entry number is passed on as the library's part number. Most other methods ignore it, since
// there is just one image.
LONG CLibAccessFile::getEntrySize(quint16 entry, quint32* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out)
        return E_FAIL;
    *out = lib->GetPartSize(entry);
    return S_OK;
}

// Copies the selected target from the console memory into image. The selector has to resolve to a
// part and channel first, and listeners are refreshed only when the library reports success.
LONG CLibAccessFile::readTarget(quint8* image, quint32 size, int selector)
{
    CLibraryBase* lib = library();
    int part = 0;
    int channel = 0;
    if (!lib || !image)
        return E_FAIL;
    if (!selectedTarget(&part, &channel, selector))
        return noTarget();
    const LONG answer
        = report(lib->SaveMemoryToBuffer(uint32_t(part), uint32_t(channel), image, size));
    if (answer == S_OK)
        refresh();
    return answer;
}

// The opposite way to readTarget: loads the image into the console memory for all classes. filter
// goes straight to the library; recall passes 1 and the undo calls pass 0.
LONG CLibAccessFile::writeTarget(const quint8* image, quint32 size, int selector, int filter)
{
    CLibraryBase* lib = library();
    int part = 0;
    int channel = 0;
    if (!lib || !image || size == 0)
        return E_FAIL;
    if (!selectedTarget(&part, &channel, selector))
        return noTarget();
    const LONG answer = report(lib->LoadBufferIntoMemory(
        uint32_t(part), uint32_t(channel), kAll, image, size, uint32_t(filter), kKeyByLibrary));
    if (answer == S_OK)
        alert();
    return answer;
}

LONG CLibAccessFile::store(quint16 entry, int selector, quint32)
{
    CLibraryBase* lib = library();
    if (!lib || !model())
        return E_FAIL;
    // Has to be noted before entryImage runs, because that call makes an image for an empty entry.
    // A failed store then knows to remove the blank image again, so the entry is once more
    // reported as empty.
    const bool held = m_image != nullptr;
    if (!entryImage())
        return E_FAIL;
    // Stored into a copy, so that a refused store leaves an image with data as it was.
    auto stored = copyOf(m_image.get(), m_imageSize);
    // An error text counts as a refusal even when the answer itself was S_OK.
    if (readTarget(stored.get(), m_imageSize, selector) != S_OK || !errorText().isNull()) {
        if (!held)
            clear(entry);
        return E_FAIL;
    }
    // The new image has to be in place before the time is set, since setDateTime writes into the
    // held image. Its answer does not change the outcome of the store.
    m_image = std::move(stored);
    const QDateTime now = QDateTime::currentDateTime();
    setDateTime(entry, &now, 0);
    return S_OK;
}

// Fails on an empty entry instead of making an image, which would load zeros into the console.
LONG CLibAccessFile::recall(quint16, int selector, quint32)
{
    if (!library() || !m_image || !model())
        return E_FAIL;
    return writeTarget(m_image.get(), m_imageSize, selector, 1);
}

// Drops the entry's image only. The undo image is separate and can still be written back
// afterwards.
LONG CLibAccessFile::clear(quint16)
{
    m_image.reset();
    m_imageSize = 0;
    return S_OK;
}

// Writes the console memory saved by saveUndo back to the selector it was taken from; the entry's
// own image is not touched. The undo image is kept, so the call can be repeated. undoRecall and
// undoClear do exactly the same.
LONG CLibAccessFile::undoStore(quint32)
{
    if (!m_undoImage)
        return E_FAIL;
    return writeTarget(m_undoImage.get(), m_undoImageSize, m_undoSelector, 0);
}

LONG CLibAccessFile::undoRecall(quint32 mask, int)
{
    return undoStore(mask);
}

LONG CLibAccessFile::undoClear(quint32 mask)
{
    return undoStore(mask);
}

// Must run before the change it is meant to undo. The old undo image goes first, so a failed read
// cannot leave one that belongs to an earlier action. The answer is S_OK even then, and the
// failure shows only later, when undoStore finds nothing to write.
LONG CLibAccessFile::saveUndo(int selector)
{
    m_undoImage.reset();
    m_undoImageSize = 0;
    m_undoSelector = selector;
    CLibraryBase* lib = library();
    if (!lib || lib->GetImageSize() == 0)
        return S_OK;
    auto undo = std::make_unique<quint8[]>(lib->GetImageSize());
    if (readTarget(undo.get(), lib->GetImageSize(), selector) == S_OK) {
        m_undoImage = std::move(undo);
        m_undoImageSize = lib->GetImageSize();
    }
    return S_OK;
}

// Hands out a copy that the caller owns and must release with delete[]. Both outputs are cleared
// before the entry is looked at, so an empty entry leaves a null pointer and size 0.
LONG CLibAccessFile::getBuffer(quint16, quint8** bytes, quint32* size)
{
    if (!bytes || !size)
        return E_FAIL;
    *bytes = nullptr;
    *size = 0;
    if (!m_image || m_imageSize == 0)
        return E_FAIL;
    *bytes = copyOf(m_image.get(), m_imageSize).release();
    *size = m_imageSize;
    return S_OK;
}

LONG CLibAccessFile::setBuffer(quint16, const quint8* bytes, quint32 size, quint32, int)
{
    CLibraryBase* lib = library();
    if (!lib || !bytes || size == 0)
        return E_FAIL;
    // The buffer operations take the checksum over the part the variant byte names: an image
    // must hold all of that part, and no more than a slot.
    if (size <= kImageVariantOffset || size > lib->GetImageSize())
        return E_FAIL;
    // Read only after the size check above, which makes sure that the variant byte lies within the
    // buffer. The part number is in turn checked before its size is asked for.
    const quint32 part = lib->GetBufferVariant(bytes);
    if (part >= lib->GetPartCount() || size < lib->GetPartSize(part))
        return E_FAIL;
    // The bytes are copied, so the caller keeps its buffer. m_imageSize takes the size given,
    // which may be less than the library's full image size.
    m_image = copyOf(bytes, size);
    m_imageSize = size;
    return S_OK;
}

// Valid means only that an image is held; its contents are not examined.
LONG CLibAccessFile::isValid(quint16, bool* valid)
{
    if (!valid)
        return E_FAIL;
    *valid = m_image != nullptr;
    return S_OK;
}

LONG CLibAccessFile::setTitle(quint16, const char* title, quint32)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image ? report(lib->SetBufferTitle(image, title)) : E_FAIL;
}

// An empty entry gives a title of kTitleBytes spaces and S_OK, where most getters here fail. No
// closing zero is written in that case, so the caller must go by the length.
LONG CLibAccessFile::getTitle(quint16, char* out)
{
    CLibraryBase* lib = library();
    if (!lib || !out)
        return E_FAIL;
    if (!m_image) {
        std::memset(out, ' ', kTitleBytes);
        return S_OK;
    }
    return report(lib->GetBufferTitle(m_image.get(), out));
}

LONG CLibAccessFile::setProtect(quint16, bool on, quint32)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image ? report(lib->SetBufferProtect(image, on)) : E_FAIL;
}

// Leaves out unchanged when the entry is empty, so the answer has to be checked before the value
// is used.
LONG CLibAccessFile::getProtect(quint16, quint16* out)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !out)
        return E_FAIL;
    *out = lib->GetBufferProtect(m_image.get()) ? 1 : 0;
    return S_OK;
}

LONG CLibAccessFile::isReadOnly(quint16, bool* out)
{
    if (out)
        *out = false;
    return E_FAIL;
}

// The three patch links of a scene image: set and read alike.
#define ZT4R_FILE_LINK(Set, Get, SetBuffer, GetBuffer)                                             \
    LONG CLibAccessFile::Set(quint16, quint16 number, bool on, int)                                \
    {                                                                                              \
        CLibraryBase* lib = library();                                                             \
        quint8* image = entryImage();                                                              \
        return lib && image ? report(lib->SetBuffer(image, number, on)) : E_FAIL;                  \
    }                                                                                              \
    LONG CLibAccessFile::Get(quint16, quint16* number, bool* on)                                   \
    {                                                                                              \
        CLibraryBase* lib = library();                                                             \
        if (!lib || !m_image || !number)                                                           \
            return E_FAIL;                                                                         \
        bool linked = false;                                                                       \
        const LONG answer = report(lib->GetBuffer(m_image.get(), number, &linked));                \
        if (on)                                                                                    \
            *on = linked;                                                                          \
        return answer;                                                                             \
    }

// Each line defines a setter that makes an image when there is none and a getter that fails on an
// empty entry. The getter reads the link state into a local first, because the caller may pass
// null for it.
ZT4R_FILE_LINK(setInPatchNum, getInPatchNum, SetBufferInPatchNum, GetBufferInPatchNum)
ZT4R_FILE_LINK(setOutPatchNum, getOutPatchNum, SetBufferOutPatchNum, GetBufferOutPatchNum)
ZT4R_FILE_LINK(setHAPatchNum, getHAPatchNum, SetBufferHAPatchNum, GetBufferHAPatchNum)
#undef ZT4R_FILE_LINK

LONG CLibAccessFile::setComment(quint16, const char* text, quint32 length, int)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image ? report(lib->SetBufferComment(image, text, length)) : E_FAIL;
}

LONG CLibAccessFile::getComment(quint16, char* out)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !out)
        return E_FAIL;
    return report(lib->GetBufferComment(m_image.get(), out));
}

// The mask is passed to the library along with the message. message is required, while the
// transmit pointer in the getter is optional.
LONG CLibAccessFile::setMidiMessage(quint16, const quint16* message, bool transmit, quint32 mask)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image && message
        ? report(lib->SetBufferMidiMessage(image, message, transmit, mask))
        : E_FAIL;
}

LONG CLibAccessFile::getMidiMessage(quint16, quint16* message, bool* transmit)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !message)
        return E_FAIL;
    bool on = false;
    const LONG answer = report(lib->GetBufferMidiMessage(m_image.get(), message, &on));
    if (transmit)
        *transmit = on;
    return answer;
}

// Other libraries carry no date, and for them this succeeds without doing anything. The test comes
// before entryImage, so such a call does not make an image, and store can call this for every
// library.
LONG CLibAccessFile::setDateTime(quint16, const QDateTime* dateTime, int)
{
    if (!isSceneLibrary())
        return S_OK;
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    if (!lib || !image || !dateTime)
        return E_FAIL;
    quint8 bytes[kDateTimeBytes];
    packDateTime(*dateTime, bytes);
    return report(lib->SetBufferDateTime(image, bytes));
}

LONG CLibAccessFile::getDateTime(quint16, QDateTime* out)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !out)
        return E_FAIL;
    // Starts as zeros so that no undefined bytes are ever unpacked. out changes only when the
    // library answers S_OK.
    quint8 bytes[kDateTimeBytes] = {};
    const LONG answer = report(lib->GetBufferDateTime(m_image.get(), bytes));
    if (answer == S_OK)
        *out = unpackDateTime(bytes);
    return answer;
}

LONG CLibAccessFile::setGpi(quint16, int gpi, int value, int)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image ? report(lib->SetBufferGpi(image, uint32_t(gpi), uint32_t(value))) : E_FAIL;
}

LONG CLibAccessFile::getGpi(quint16, int gpi, quint8* out)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !out)
        return E_FAIL;
    return report(lib->GetBufferGpi(m_image.get(), uint32_t(gpi), out));
}

LONG CLibAccessFile::setTransport(quint16, int remote, int transport, int)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image
        ? report(lib->SetBufferTransport(image, uint32_t(remote), uint32_t(transport)))
        : E_FAIL;
}

// Both outputs are required, because they are handed to the library without a local in between.
LONG CLibAccessFile::getTransport(quint16, quint8* remote, quint8* transport)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !remote || !transport)
        return E_FAIL;
    return report(lib->GetBufferTransport(m_image.get(), remote, transport));
}

LONG CLibAccessFile::setRecallSafe(quint16, bool on, quint32)
{
    CLibraryBase* lib = library();
    quint8* image = entryImage();
    return lib && image ? report(lib->SetBufferRecallSafe(image, on ? 1 : 0)) : E_FAIL;
}

// The byte carries two flags: bit 0 is the on state and bit 1 the recall or safe choice, so 3 sets
// both and 2 only the second. After a failed read both outputs are false.
LONG CLibAccessFile::getRecallSafe(quint16, bool* onOff, bool* recallOrSafe)
{
    CLibraryBase* lib = library();
    if (!lib || !m_image || !onOff || !recallOrSafe)
        return E_FAIL;
    quint8 value = 0;
    const LONG answer = report(lib->GetBufferRecallSafe(m_image.get(), &value));
    *onOff = answer == S_OK && (value & 1) != 0;
    *recallOrSafe = answer == S_OK && (value & 2) != 0;
    return answer;
}

// out is 0 on every failure. typeAddress supplies the element and parameter that hold the type,
// and a library without such an address fails before any image is needed. The value is narrowed to
// 16 bits.
LONG CLibAccessFile::getType(quint16, quint16* out)
{
    if (!out)
        return E_FAIL;
    *out = 0;
    CLibraryBase* lib = library();
    quint32 element = 0;
    quint32 parameter = 0;
    if (!lib || !typeAddress(&element, &parameter))
        return E_FAIL;
    quint8* image = entryImage();
    if (!image)
        return E_FAIL;
    qint32 value = 0;
    const LONG answer = report(lib->GetImageValue(element, parameter, 0, &value, image));
    if (answer == S_OK)
        *out = quint16(value);
    return answer;
}

// Shared by the focus recall and fade time getters, for scene libraries only. out must not be
// null, as it is cleared before anything else; the callers pass a local variable. It is cleared
// again after a failed read, in case the library has written to it.
LONG CLibAccessFile::imageValue(quint32 element, quint32 parameter, qint32* out)
{
    *out = 0;
    CLibraryBase* lib = library();
    if (!lib || !isSceneLibrary())
        return E_FAIL;
    // A read never makes an image: an empty entry stays empty (and not valid).
    quint8* image = m_image.get();
    if (!image)
        return E_FAIL;
    const LONG answer = report(lib->GetImageValue(element, parameter, 0, out, image));
    if (answer != S_OK)
        *out = 0;
    return answer;
}

// The scene test comes before entryImage, so a call on another library fails without leaving a
// blank image behind.
LONG CLibAccessFile::setImageValue(quint32 element, quint32 parameter, qint32 value)
{
    CLibraryBase* lib = library();
    if (!lib || !isSceneLibrary())
        return E_FAIL;
    quint8* image = entryImage();
    return image ? report(lib->SetImageValue(element, parameter, 0, value, image)) : E_FAIL;
}

LONG CLibAccessFile::setFocusRecall(quint16, quint16 value, int)
{
    return setImageValue(kSceneFocusRecallMaster, kFocusRecallMode, value);
}

// out is written even when the read fails, and is then 0; only the answer tells a failure from a
// stored 0.
LONG CLibAccessFile::getFocusRecall(quint16, quint16* out)
{
    if (!out)
        return E_FAIL;
    qint32 value = 0;
    const LONG answer = imageValue(kSceneFocusRecallMaster, kFocusRecallMode, &value);
    *out = quint16(value);
    return answer;
}

LONG CLibAccessFile::setFadeTimeLevelOn(quint16, bool on, int)
{
    return setImageValue(kSceneFadeTimeEnable, kFadeLevelOn, on ? 1 : 0);
}

// Follows the same rule as getFocusRecall: a failed read gives false, and any stored value other
// than 0 counts as on.
LONG CLibAccessFile::getFadeTimeLevelOn(quint16, bool* out)
{
    if (!out)
        return E_FAIL;
    qint32 value = 0;
    const LONG answer = imageValue(kSceneFadeTimeEnable, kFadeLevelOn, &value);
    *out = value != 0;
    return answer;
}
