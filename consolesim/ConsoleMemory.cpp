// The virtual console's engine memory: values, block images and library entries.
#include "ConsoleMemory.h"

#include "PluvoCMixerMemory.h"
#include "TEngineBlocks.h"
#include "mem_element.h"
#include "mem_lib_base.h"

#include <QMutexLocker>

namespace zt4r::consolesim {

namespace {
// Console-side writes mark nothing: the virtual console has no observers and no link back.
constexpr unsigned kNoMarks = 0;
} // namespace

ConsoleMemory::ConsoleMemory()
    : m_descSet(std::make_unique<TMemDescSet>(GetBuiltInDescSet()))
    , m_memory(std::make_unique<PluvoCMixerMemory>(*m_descSet))
{
    if (!m_memory->ready())
        m_memory.reset();
}

ConsoleMemory::~ConsoleMemory() = default;

bool ConsoleMemory::ready() const
{
    return m_memory != nullptr;
}

namespace {

CElement* elementAt(PluvoCMixerMemory* memory, int element, int parameter, int channel)
{
    if (!memory || element < 0 || parameter < 0 || channel < 0)
        return nullptr;
    CElement* e = memory->GetElement(uint32_t(element));
    if (!e || uint32_t(parameter) >= e->GetParamCount()
        || uint32_t(channel) >= e->GetChannelCount())
        return nullptr;
    return e;
}

} // namespace

bool ConsoleMemory::hasAddress(int element, int parameter, int channel) const
{
    QMutexLocker lock(&m_lock);
    return elementAt(m_memory.get(), element, parameter, channel) != nullptr;
}

bool ConsoleMemory::setValue(int element, int parameter, int channel, int32_t value)
{
    QMutexLocker lock(&m_lock);
    CElement* e = elementAt(m_memory.get(), element, parameter, channel);
    return e && e->WriteValueDirect(uint32_t(channel), uint32_t(parameter), value) == kMemOK;
}

int32_t ConsoleMemory::value(int element, int parameter, int channel) const
{
    QMutexLocker lock(&m_lock);
    CElement* e = elementAt(m_memory.get(), element, parameter, channel);
    return e ? e->GetValue(uint32_t(channel), uint32_t(parameter)) : 0;
}

bool ConsoleMemory::inRange(int element, int parameter, int channel, int64_t value) const
{
    QMutexLocker lock(&m_lock);
    CElement* e = elementAt(m_memory.get(), element, parameter, channel);
    if (!e)
        return false;
    const auto p = uint32_t(parameter);
    const auto c = uint32_t(channel);
    const int32_t minimum = e->GetIndParamMin(p, c);
    const int32_t maximum = e->GetIndParamMax(p, c);
    if (e->GetIndParamKind(p) == kUInt32)
        return value >= int64_t(uint32_t(minimum)) && value <= int64_t(uint32_t(maximum));
    return value >= minimum && value <= maximum;
}

int ConsoleMemory::setValueByRule(int element, int parameter, int channel, int32_t value)
{
    QMutexLocker lock(&m_lock);
    CElement* e = elementAt(m_memory.get(), element, parameter, channel);
    if (!e)
        return kMemOutOfRange;
    const MemResult result
        = e->SetValue(uint32_t(channel), uint32_t(parameter), value, kNoMarks, 0);
    return result == kMemSameParameter ? MemResult(kMemOK) : result;
}

ConsoleMemory::Values ConsoleMemory::values() const
{
    QMutexLocker lock(&m_lock);
    Values out;
    if (!m_memory)
        return out;
    for (uint32_t element = 0; element < m_memory->GetElementCount(); ++element) {
        const CElement* e = m_memory->GetElement(element);
        if (!e || e->IsVoid())
            continue;
        for (uint32_t p = 0; p < e->GetParamCount(); ++p)
            for (uint32_t c = 0; c < e->GetChannelCount(); ++c)
                out.push_back({ int(element), int(p), int(c), e->GetValue(c, p) });
    }
    return out;
}

ConsoleMemory::Values ConsoleMemory::changed(const Values& before, const Values& after)
{
    Values out;
    // Both lists come from the same memory, so they hold the same addresses in the same order.
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (after[i].value != before[i].value)
            out.push_back(after[i]);
    }
    return out;
}

QByteArray ConsoleMemory::image(int block, int index) const
{
    QMutexLocker lock(&m_lock);
    const TEngineBlocks blocks(m_memory.get());
    if (CLibraryBase* library = blocks.library(block)) {
        if (index >= 0 && index <= library->GetLastEntry()
            && !library->IsValid(uint32_t(index), false))
            return {};
    }
    QByteArray out(qsizetype(blocks.imageSize(block)), '\0');
    if (out.isEmpty()
        || blocks.read(block, index, reinterpret_cast<uint8_t*>(out.data()), unsigned(out.size()))
            != kMemOK)
        return {};
    return out;
}

int ConsoleMemory::imageSize(int block) const
{
    QMutexLocker lock(&m_lock);
    return int(TEngineBlocks(m_memory.get()).imageSize(block));
}

int ConsoleMemory::setImage(int block, int index, const QByteArray& image)
{
    QMutexLocker lock(&m_lock);
    const TEngineBlocks blocks(m_memory.get());
    QByteArray data = image;
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    const MemResult checked = blocks.check(block, index, bytes, unsigned(data.size()));
    if (checked != kMemOK)
        return checked;
    return blocks.write(block, index, bytes, unsigned(data.size()), kNoMarks, 1);
}

bool ConsoleMemory::entryUsed(int library, int entry) const
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    return l && entry >= 0 && entry <= l->GetLastEntry() && l->IsValid(uint32_t(entry), false);
}

int ConsoleMemory::lastEntry(int library) const
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    return l ? l->GetLastEntry() : -1;
}

int ConsoleMemory::storeEntry(int library, int entry, int part, int channel)
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    if (!l || entry < 0 || part < 0 || channel < 0)
        return kMemNotAvailable;
    return l->Store(uint32_t(part), uint32_t(channel), uint32_t(entry), kNoMarks, kKeyByLibrary);
}

int ConsoleMemory::recallEntry(int library, int entry, int part, int channel)
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    if (!l || entry < 0 || entry > l->GetLastEntry() || part < 0 || channel < 0)
        return kMemOutOfRange;
    return l->Recall(
        uint32_t(part), uint32_t(channel), uint32_t(entry), kNoMarks, 0, kKeyByLibrary);
}

int ConsoleMemory::clearEntry(int library, int entry)
{
    QMutexLocker lock(&m_lock);
    const TEngineBlocks blocks(m_memory.get());
    CLibraryBase* l = blocks.library(library);
    if (!l || entry < 0 || entry > l->GetLastEntry())
        return kMemOutOfRange;
    // A dump that empties an entry may replace a protected one (a synchronisation does);
    // the clear key may not.
    if (l->IsValid(uint32_t(entry), false) && !l->IsReadOnly(uint32_t(entry))
        && l->GetProtect(uint32_t(entry)))
        return kMemProtected;
    const MemResult checked = blocks.check(library, entry, nullptr, 0);
    if (checked != kMemOK)
        return checked;
    return blocks.write(library, entry, nullptr, 0, kNoMarks, 1);
}

int ConsoleMemory::setEntryValue(
    int library, int entry, int element, int parameter, int channel, int32_t value)
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    if (!l || entry < 0 || element < 0 || parameter < 0 || channel < 0)
        return kMemOutOfRange;
    return l->SetEntryValue(uint32_t(entry), uint32_t(element), uint32_t(channel),
        uint32_t(parameter), value, kNoMarks, false, 1);
}

bool ConsoleMemory::entryProtected(int library, int entry) const
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    return l && entry >= 0 && entry <= l->GetLastEntry() && l->GetProtect(uint32_t(entry));
}

bool ConsoleMemory::usedRun(int library, int from, int* first, int* last) const
{
    QMutexLocker lock(&m_lock);
    CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
    if (!l)
        return false;
    const int end = l->GetLastEntry();
    int e = from < 0 ? 0 : from;
    while (e <= end && !l->IsValid(uint32_t(e), false))
        ++e;
    if (e > end)
        return false;
    *first = e;
    while (e + 1 <= end && l->IsValid(uint32_t(e + 1), false))
        ++e;
    *last = e;
    return true;
}

} // namespace zt4r::consolesim
