/*
 * Puts the IStream interface over a QIODevice, so that one class serves both a buffer in memory
 * and a file. The create functions open the device first and then hand it to a new stream, which
 * maps reads, writes and seeks onto it and turns Qt's results into HRESULTs. Reading and writing
 * share the device's single position. ByteArrayOfStream goes the other way, from a stream back to
 * its buffer. The last Release destroys the stream and the device with it.
 */
#include "win/streams.h"

#include <QBuffer>
#include <QFile>

#include <atomic>
#include <memory>

const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE,
                                   {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistStream = {0x00000109, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// One stream over an open QIODevice that it owns; used by one thread at a time.
class DeviceStream final : public IStream {
public:
    explicit DeviceStream(std::unique_ptr<QIODevice> device)
        : m_device(std::move(device))
    {
    }

    QIODevice* device() const { return m_device.get(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // One pointer answers all three ids, and the caller gets a reference of its own that it
        // must release.
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because no member may be touched after delete this.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG cb, ULONG* read) override
    {
        if (read)
            *read = 0;
        if (!data && cb > 0)
            return STG_E_INVALIDPOINTER;
        if (!m_device->isReadable())
            return STG_E_ACCESSDENIED;
        const qint64 n = cb ? m_device->read(static_cast<char*>(data), cb) : 0;
        if (n < 0)
            return STG_E_READFAULT;
        if (read)
            *read = static_cast<ULONG>(n);
        // A short read is no error: with 10 bytes left and 16 asked for, *read is 10 and the
        // result S_FALSE. Asking for 0 bytes gives S_OK without touching the device.
        return n == cb ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG cb, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (!data && cb > 0)
            return STG_E_INVALIDPOINTER;
        if (!m_device->isWritable())
            return STG_E_ACCESSDENIED;
        const qint64 n = cb ? m_device->write(static_cast<const char*>(data), cb) : 0;
        if (n > 0 && written)
            *written = static_cast<ULONG>(n);
        // Unlike a short read, a short write is an error, though *written still tells how many
        // bytes the device took.
        return n == cb ? S_OK : STG_E_WRITEFAULT;
    }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* newPosition) override
    {
        qint64 base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            break;
        case STREAM_SEEK_CUR:
            base = m_device->pos();
            break;
        case STREAM_SEEK_END:
            base = m_device->size();
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // The move is signed: from the end of a 100-byte stream, -10 leads to 90, while -101 gives
        // a negative target and is refused.
        const qint64 target = base + move.QuadPart;
        if (target < 0 || !m_device->seek(target))
            return STG_E_INVALIDFUNCTION;
        if (newPosition)
            newPosition->QuadPart = static_cast<uint64_t>(target);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        // No name is given whatever the flags ask for, so the caller has none to free.
        stat->pwcsName = nullptr;
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = static_cast<uint64_t>(m_device->size());
        return S_OK;
    }

private:
    // Private, so that a stream can only live on the heap and end through Release.
    ~DeviceStream() = default;

    std::unique_ptr<QIODevice> m_device;
    std::atomic<ULONG> m_references{1};
};

} // namespace

IStream* CreateStreamOnByteArray(const QByteArray& initial)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(initial);
    // The data is set before the open because QBuffer ignores setData once it is open.
    buffer->open(QIODevice::ReadWrite);
    return new DeviceStream(std::move(buffer));
}

QByteArray ByteArrayOfStream(IStream* stream)
{
    // Both casts give null on a mismatch, so a null stream, a foreign one or one over a file ends
    // as a null array.
    auto* own = dynamic_cast<DeviceStream*>(stream);
    auto* buffer = own ? qobject_cast<QBuffer*>(own->device()) : nullptr;
    return buffer ? buffer->data() : QByteArray();
}

IStream* CreateStreamOnFile(const QString& path, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(mode))
        return nullptr;
    return new DeviceStream(std::move(file));
}
