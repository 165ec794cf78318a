// Shared pieces of the synchronisation tests: a progress handler that records what it hears,
// an owner object, a fast-sync codec as an add-on would hand one over, and client services
// that hand both over.
#pragma once

#include "ConsoleTestSupport.h"
#include "IFastSyncCodec.h"
#include "hostapi/IMPClientProgressHandler.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <mutex>
#include <vector>

namespace zt4r::test {

// A library entry's image as its library object gives it: empty for an unused entry.
inline QByteArray entryImage(IMemAPI* api, int library, int entry)
{
    QObject* info = nullptr;
    api->MAPI_libraryInfo(library, entry, &info, nullptr, false, 0);
    return info ? info->property("lib_buffer").toByteArray() : QByteArray();
}

inline IMemAPI::TLibraryDescription describe(IMemAPI* api, int block)
{
    IMemAPI::TLibraryDescription d;
    api->MAPI_libraryInfo(block, 0, nullptr, &d, false, 0);
    return d;
}

class RecordingProgress : public IMPClientProgressHandler {
public:
    struct Report {
        int done;
        int total;
        QString text;
        bool onGuiThread;
    };
    LONG progress(void*, int done, int total, const OLECHAR* text) override
    {
        const int now = ++m_inside;
        if (now > 1)
            ++overlaps;
        {
            std::lock_guard lock(m_lock);
            m_reports.push_back(
                { done, total, QString::fromUtf16(reinterpret_cast<const char16_t*>(text)),
                    QThread::currentThread() == QCoreApplication::instance()->thread() });
        }
        if (delayMs > 0)
            QThread::msleep(delayMs);
        --m_inside;
        return 0;
    }
    LONG status(const void*, LONG code) override
    {
        std::lock_guard lock(m_lock);
        m_statuses.push_back(code);
        return 0;
    }
    std::vector<Report> reports() const
    {
        std::lock_guard lock(m_lock);
        return m_reports;
    }
    std::vector<LONG> statuses() const
    {
        std::lock_guard lock(m_lock);
        return m_statuses;
    }
    QString lastText() const
    {
        std::lock_guard lock(m_lock);
        return m_reports.empty() ? QString() : m_reports.back().text;
    }

    int delayMs = 0; // a slow handler
    std::atomic<int> overlaps { 0 };

private:
    mutable std::mutex m_lock;
    std::vector<Report> m_reports;
    std::vector<LONG> m_statuses;
    std::atomic<int> m_inside { 0 };
};

// A reference-counted object, as the host's owner of the editor is.
class CountedOwner : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count); }
    std::atomic<int> count { 1 };
};

// Run-length coding: pairs of (count 1..255, byte). Shrinks the mostly empty images.
class RunLengthCodec : public IFastSyncCodec {
public:
    static constexpr unsigned kType = 0x524C4531; // 'RLE1'
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count); }
    LONG maxEncodedSize(unsigned size, unsigned* out) override
    {
        *out = 2 * size;
        return 0;
    }
    LONG codecType(unsigned* type) override
    {
        *type = kType;
        return 0;
    }
    LONG encode(
        const unsigned char* data, unsigned size, unsigned char* out, unsigned* outSize) override
    {
        unsigned n = 0;
        for (unsigned i = 0; i < size;) {
            unsigned run = 1;
            while (i + run < size && run < 255 && data[i + run] == data[i])
                ++run;
            if (n + 2 > *outSize)
                return E_FAIL;
            out[n++] = uint8_t(run);
            out[n++] = data[i];
            i += run;
        }
        *outSize = n;
        ++encoded;
        return 0;
    }
    LONG decode(
        const unsigned char* data, unsigned size, unsigned char* out, unsigned* outSize) override
    {
        unsigned n = 0;
        for (unsigned i = 0; i + 1 < size; i += 2) {
            if (data[i] == 0 || n + data[i] > *outSize)
                return E_FAIL;
            for (unsigned k = 0; k < data[i]; ++k)
                out[n++] = data[i + 1];
        }
        *outSize = n;
        ++decoded;
        return size % 2 == 0 ? 0 : E_FAIL;
    }
    std::atomic<int> count { 1 };
    std::atomic<int> encoded { 0 };
    std::atomic<int> decoded { 0 };
};

// Client services with an owner; the synchronisation notification is answered with the codec
// (when one is set), handing over one reference.
class CodecServices : public RecordingServices {
public:
    void* UI_owner() override { return &owner; }
    LONG_PTR UI_notifyAddOns(const GUID* event) override
    {
        if (!codec || !event || *event != IFastSyncCodec::notification())
            return 0;
        codec->AddRef();
        return reinterpret_cast<LONG_PTR>(static_cast<IFastSyncCodec*>(codec));
    }
    CountedOwner owner;
    RunLengthCodec* codec = nullptr;
};

} // namespace zt4r::test
