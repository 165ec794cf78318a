// The virtual console's engine memory: values, block images and library entries, and what each
// operation changed.
#include "ConsoleMemory.h"

#include "ConsoleLibraries.h"
#include "PluvoCMixerMemory.h"
#include "TEngineBlocks.h"
#include "mem_element.h"
#include "mem_lib_base.h"

#include <QMutexLocker>

#include <cstring>

namespace zt4r::consolesim {

namespace {

// What the console changes carries every change class but the one that sends a change to the
// console, as the editor marks what it receives: the rules that listen to the marks (the effect
// rack's recall rules among them) run, and nothing is marked to be sent back.
constexpr unsigned kConsoleMarks = kMaskNotConsole;
// The mode of a write made through the rules: the user-level lock applies, as in the editor.
constexpr uint32_t kRuleMode = 2;

// Gives null for an address the memory lacks, so callers need to test only the pointer. Negative
// numbers are refused before the casts, which would turn them into large unsigned ones. A null
// memory is accepted as well, so a console that isn't ready answers as if it had no addresses.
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

// Every stored value in the engine's own layout: the buffers of every parameter of every element
// that stores values (the meters do not), one after the other. Two of them taken around an
// operation tell what it changed, at the price of a copy.
using RawValues = std::vector<uint8_t>;

// Visits the buffers by element, then by parameter. rawValues() and changedSince() both depend on
// this one order, since the copied bytes carry no index of their own.
template <typename F> void forEachBuffer(PluvoCMixerMemory* memory, F f)
{
    for (uint32_t element = 0; element < memory->GetElementCount(); ++element) {
        const CElement* e = memory->GetElement(element);
        if (!e || e->IsVoid())
            continue;
        for (uint32_t p = 0; p < e->GetParamCount(); ++p)
            f(*e, element, p, e->GetParamBufferSize(p));
    }
}

RawValues rawValues(PluvoCMixerMemory* memory)
{
    RawValues out;
    forEachBuffer(memory, [&](const CElement& e, uint32_t, uint32_t p, uint32_t bytes) {
        const size_t at = out.size();
        out.resize(at + bytes);
        e.CopyParamBuffer(p, out.data() + at, bytes);
    });
    return out;
}

// The values that differ now from `before` (taken from the same memory).
ConsoleMemory::Values changedSince(PluvoCMixerMemory* memory, const RawValues& before)
{
    ConsoleMemory::Values out;
    std::vector<uint8_t> now;
    size_t at = 0;
    forEachBuffer(memory, [&](const CElement& e, uint32_t element, uint32_t p, uint32_t bytes) {
        now.resize(bytes);
        e.CopyParamBuffer(p, now.data(), bytes);
        const uint8_t* was = before.data() + at;
        // The position moves on before the early return below; otherwise each buffer after an
        // unchanged one would be compared with the wrong bytes.
        at += bytes;
        // Equal bytes mean that no channel changed, so only the buffers that differ are decoded.
        if (std::memcmp(now.data(), was, bytes) == 0)
            return;
        const uint8_t kind = e.GetParamRange(p)->kind;
        for (uint32_t c = 0; c < e.GetChannelCount(); ++c) {
            // A bit parameter packs eight channels to a byte; for the other kinds the low seven
            // bits of the kind are the width in bytes. Channel 10 of a bit parameter is in byte 1,
            // while channel 10 of a two-byte kind starts at byte 20. Decode gets the channel too,
            // as a bit has to be found within its byte.
            const size_t offset = kind == kBit ? c >> 3 : size_t(c) * (kind & 0x7F);
            const int32_t value = CElement::Decode(kind, now.data() + offset, c);
            if (value != CElement::Decode(kind, was + offset, c))
                out.push_back({ int(element), int(p), int(c), value });
        }
    });
    return out;
}

} // namespace

// The members are built in the order the class declares them, so the description set exists before
// the memory made from it. A memory that isn't ready is dropped and the libraries stay null;
// changing() then returns before any operation could use them.
ConsoleMemory::ConsoleMemory()
    : m_descSet(std::make_unique<TMemDescSet>(GetBuiltInDescSet()))
    , m_memory(std::make_unique<PluvoCMixerMemory>(*m_descSet))
{
    if (!m_memory->ready())
        m_memory.reset();
    else
        m_libraries.reset(createEngineLibraries(m_memory.get()));
}

// Defined here rather than in the header, where the held types are only declared and unique_ptr
// could not delete them. The members go in reverse order: the libraries before the memory they
// were created from, and the memory before its description set.
ConsoleMemory::~ConsoleMemory() = default;

// Needs no lock, as m_memory is settled in the constructor and not replaced afterwards.
bool ConsoleMemory::ready() const
{
    return m_memory != nullptr;
}

// The frame shared by the changing operations other than setValue(): lock, copy the values if a
// list is wanted, run, compare, clear the marks. The lock is held throughout and QMutex is not
// recursive by default, so an operation passed in must work on m_memory directly; calling a public
// method that locks would deadlock.
template <typename Operation> int ConsoleMemory::changing(Values* changed, Operation operation)
{
    QMutexLocker lock(&m_lock);
    // Emptied before the ready test, so that a caller who reuses a list doesn't find the values of
    // an earlier operation in it after a failure.
    if (changed)
        changed->clear();
    if (!m_memory)
        return kMemNotAvailable;
    // The copy covers the whole memory, because the rules may move values far from the address
    // that was written. It is skipped when nobody asks for the list.
    RawValues before;
    if (changed)
        before = rawValues(m_memory.get());
    const int result = operation();
    // Compared whatever the result was, so a value that moved before the engine refused is still
    // reported.
    if (changed)
        *changed = changedSince(m_memory.get(), before);
    // Goes over all elements, not just the one addressed, since the rules can mark others. It also
    // runs after a refusal, so the next operation starts without old marks.
    for (uint32_t element = 0; element < m_memory->GetElementCount(); ++element) {
        CElement* e = m_memory->GetElement(element);
        if (e && e->HasChanged(kMaskAllClasses))
            e->ClearAllChanged(kMaskAllClasses);
    }
    return result;
}

bool ConsoleMemory::hasAddress(int element, int parameter, int channel) const
{
    QMutexLocker lock(&m_lock);
    return elementAt(m_memory.get(), element, parameter, channel) != nullptr;
}

// Doesn't go through changing(): there is no list of changes, and change marks are not cleared
// here.
bool ConsoleMemory::setValue(int element, int parameter, int channel, int32_t value)
{
    QMutexLocker lock(&m_lock);
    CElement* e = elementAt(m_memory.get(), element, parameter, channel);
    return e && e->WriteValueDirect(uint32_t(channel), uint32_t(parameter), value) == kMemOK;
}

// A missing address and a stored 0 both read as 0; hasAddress() tells them apart.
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
    // The limits arrive as int32_t, so those of an unsigned 32-bit parameter are turned back
    // first. A maximum of 0xFFFFFFFF arrives as -1, and with a minimum of 0 a signed comparison
    // would refuse every value.
    if (e->GetIndParamKind(p) == kUInt32)
        return value >= int64_t(uint32_t(minimum)) && value <= int64_t(uint32_t(maximum));
    return value >= minimum && value <= maximum;
}

int ConsoleMemory::applyValue(
    int element, int parameter, int channel, int32_t value, Values* changed)
{
    return changing(changed, [&]() -> int {
        CElement* e = elementAt(m_memory.get(), element, parameter, channel);
        if (!e)
            return kMemOutOfRange;
        const MemResult result = e->SetValue(
            uint32_t(channel), uint32_t(parameter), value, kConsoleMarks, kRuleMode);
        return result == kMemSameParameter ? MemResult(kMemOK) : result;
    });
}

void ConsoleMemory::applyValues(
    int element, int parameter, const std::vector<int32_t>& values, Values* changed)
{
    changing(changed, [&] {
        // All channels go through one changing() call, so the values are copied once and the list
        // shows where they ended up, even if a later channel's rules moved an earlier one.
        // Channels the element lacks are skipped, and a refusal of one channel doesn't stop the
        // rest.
        for (size_t ch = 0; ch < values.size(); ++ch) {
            if (CElement* e = elementAt(m_memory.get(), element, parameter, int(ch)))
                e->SetValue(
                    uint32_t(ch), uint32_t(parameter), values[ch], kConsoleMarks, kRuleMode);
        }
        return 0;
    });
}

int ConsoleMemory::pairChannels(int pairElement, int a, int b, bool on, bool reset, Values* changed)
{
    return changing(changed, [&]() -> int {
        // Parameter 0 and channel 0 serve only to find out whether the element exists. The two
        // channels are tested for their sign before the casts to unsigned.
        CElement* e = elementAt(m_memory.get(), pairElement, 0, 0);
        if (!e || a < 0 || b < 0)
            return kMemOutOfRange;
        return on ? e->MakePair(uint32_t(pairElement), uint32_t(a), uint32_t(b), reset, kConsoleMarks)
                  : e->BreakPair(uint32_t(pairElement), uint32_t(a), uint32_t(b), kConsoleMarks);
    });
}

QByteArray ConsoleMemory::image(int block, int index) const
{
    QMutexLocker lock(&m_lock);
    const TEngineBlocks blocks(m_memory.get());
    // An unused library entry gives an empty image without being read. An index past the last
    // entry, such as current data from 512, skips this test and goes on to the read.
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
    // No list is asked for, so no values are copied; changing() still provides the lock and the
    // clearing of marks.
    return changing(nullptr, [&]() -> int {
        const TEngineBlocks blocks(m_memory.get());
        QByteArray data = image;
        auto* bytes = reinterpret_cast<uint8_t*>(data.data());
        // The check comes before the write so that a refused image leaves the memory as it was.
        // Both get the local copy, since they need a writable pointer and the caller's image must
        // not change.
        const MemResult checked = blocks.check(block, index, bytes, unsigned(data.size()));
        if (checked != kMemOK)
            return checked;
        // A dump is data as the editor holds it: nothing to mark, no rules to run.
        return blocks.write(block, index, bytes, unsigned(data.size()), 0, 1);
    });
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

int ConsoleMemory::storeEntry(int library, int entry, int part, int channel, Values* changed)
{
    return changing(changed, [&]() -> int {
        // Negative numbers are answered with kMemNotAvailable here, whereas the other entry
        // operations answer kMemOutOfRange.
        if (entry < 0 || part < 0 || channel < 0)
            return kMemNotAvailable;
        // The libraries take part and channel before the entry, unlike this method's own
        // parameters. All are plain integers, so the compiler would not notice a swap;
        // recallEntry() has the same order.
        return m_libraries->store(library, part, channel, entry, kConsoleMarks, kKeyByLibrary);
    });
}

int ConsoleMemory::recallEntry(int library, int entry, int part, int channel, Values* changed)
{
    return changing(changed, [&]() -> int {
        CLibraryBase* l = TEngineBlocks(m_memory.get()).library(library);
        if (!l || entry < 0 || entry > l->GetLastEntry() || part < 0 || channel < 0)
            return kMemOutOfRange;
        return m_libraries->recall(library, part, channel, entry, kConsoleMarks, kKeyByLibrary);
    });
}

int ConsoleMemory::clearEntry(int library, int entry, Values* changed)
{
    return changing(changed, [&]() -> int {
        const TEngineBlocks blocks(m_memory.get());
        CLibraryBase* l = blocks.library(library);
        if (!l || entry < 0 || entry > l->GetLastEntry())
            return kMemOutOfRange;
        // A dump that empties an entry may replace a protected one (a synchronisation does);
        // the clear key may not.
        if (l->IsValid(uint32_t(entry), false) && !l->IsReadOnly(uint32_t(entry))
            && l->GetProtect(uint32_t(entry)))
            return kMemProtected;
        // A null image of length 0 stands for clearing. Unlike setImage(), the write below carries
        // kConsoleMarks, so the rules that listen to the marks can run.
        const MemResult checked = blocks.check(library, entry, nullptr, 0);
        if (checked != kMemOK)
            return checked;
        return blocks.write(library, entry, nullptr, 0, kConsoleMarks, 1);
    });
}

int ConsoleMemory::setEntryValue(int library, int entry, int element, int parameter, int channel,
    int32_t value, Values* changed)
{
    return changing(changed, [&]() -> int {
        if (entry < 0 || element < 0 || parameter < 0 || channel < 0)
            return kMemOutOfRange;
        // The channel goes before the parameter here, the reverse of this method's own order.
        return m_libraries->setEntryValue(library, entry, element, channel, parameter, value,
            kConsoleMarks, false, kKeyByLibrary);
    });
}

int ConsoleMemory::undoStore(int library, Values* changed)
{
    return changing(
        changed, [&] { return m_libraries->undoStore(library, kConsoleMarks, kKeyByLibrary); });
}

int ConsoleMemory::undoRecall(int library, Values* changed)
{
    return changing(
        changed, [&] { return m_libraries->undoRecall(library, kConsoleMarks, kKeyByLibrary); });
}

int ConsoleMemory::editList(int library, ListEdit edit, int entry, Values* changed)
{
    return changing(changed, [&]() -> int {
        // Applies to Undo as well, although that edit ignores the entry, so its caller must still
        // pass 0 or more.
        if (entry < 0)
            return kMemOutOfRange;
        IConsoleLibraries& l = *m_libraries;
        switch (edit) {
        case ListEdit::Copy:
            return l.editCopy(library, entry, kConsoleMarks, kKeyByLibrary);
        case ListEdit::Paste:
            return l.editPaste(library, entry, kConsoleMarks, kKeyByLibrary);
        case ListEdit::Cut:
            return l.editCut(library, entry, kConsoleMarks, kKeyByLibrary);
        case ListEdit::Insert:
            return l.editInsert(library, entry, kConsoleMarks, kKeyByLibrary);
        case ListEdit::Undo:
            return l.editUndo(library, kConsoleMarks, kKeyByLibrary);
        }
        // Reached only with a value that is none of the enumerators. The switch has no default,
        // which lets the compiler warn when an edit is added without a case.
        return kMemOutOfRange;
    });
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
    // With entries 0, 1, 4, 5 and 6 used, a start at 2 gives 4 to 6. A start at 5 gives 5 to 6, as
    // the run is not followed backwards. Going on from the last entry plus 1 finds the next run.
    int e = from < 0 ? 0 : from;
    while (e <= end && !l->IsValid(uint32_t(e), false))
        ++e;
    // The two outputs are left as they were when no run is found.
    if (e > end)
        return false;
    *first = e;
    // Looks at the next entry before stepping, so e stays on a used entry and doesn't pass the
    // end.
    while (e + 1 <= end && l->IsValid(uint32_t(e + 1), false))
        ++e;
    *last = e;
    return true;
}

} // namespace zt4r::consolesim
