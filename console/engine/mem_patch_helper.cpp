// The patch routing model: the port tables of the input and output patchers, the ports and
// their connections, and rebuilding the graph from the patch parameters.
#include "mem_patch_helper.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

#include <cstring>
#include <new>

namespace {

// Turns stored patch values into two-way links between port objects. Fixed tables list the ports
// of each side by row; a composite port expands the rows into port objects whose running index is
// their identity. A rebuild walks the destinations, reads the patch value of each, takes value
// minus one as a source index and links the two ports. Both ends record the link, so changes go
// through CPatcher::Connect, which keeps them in step. The sources of one patcher share a node
// pool sized by its destination count, so old links must be released before new ones are made.
constexpr const char* kSource = "mem_patch_helper";
constexpr uint16_t R = kPortRelative;
// Fails IsValid in all three words, so ResolvePortAddress returns it unchanged and a row without
// an address gives ports without one.
constexpr PortAddress kNone = { 0x8000, 0x8000, 0x8000 };

// With R alone, port n of the row uses channel n. With an offset such as R | 16 the count starts
// there, so ports 0 to 15 use channels 16 to 31.
constexpr PortAddress Name(uint16_t element, uint16_t channel)
{
    return { element, kNameShort1, channel };
}
constexpr PortAddress PatchIn(uint16_t element)
{
    return { element, kPatchIn, R };
}

// Input patcher: AD inputs, slot inputs and rack outputs feed input channels, insert inputs,
// cascade inputs and the talkback.
constexpr TPortRow kInputSources[] = {
    { "ADIN", 56, Name(kSetupPortNameAD, R), kNone },
    { "SLOT1 IN", 16, Name(kSetupPortNameSlotIn, R), kNone },
    { "SLOT2 IN", 16, Name(kSetupPortNameSlotIn, R | 16), kNone },
    { "SLOT3 IN", 16, Name(kSetupPortNameSlotIn, R | 32), kNone },
    { "RACK1 OUT", 2, kNone, kNone },
    { "RACK2 OUT", 2, kNone, kNone },
    { "RACK3 OUT", 2, kNone, kNone },
    { "RACK4 OUT", 2, kNone, kNone },
    { "RACK5 OUT", 2, kNone, kNone },
    { "RACK6 OUT", 2, kNone, kNone },
    { "RACK7 OUT", 2, kNone, kNone },
    { "RACK8 OUT", 2, kNone, kNone },
};

// Row order and counts fix the destination indexes, and those decide how a source sorts its list.
// In the source tables they also fix the meaning of stored patch values: in kInputSources, ADIN
// takes indexes 0 to 55 and SLOT1 IN starts at 56, so value 57 selects its first port. Inserting
// or resizing a source row shifts the values of all rows after it.
constexpr TPortRow kInputDestinations[] = {
    { "INPUT", 56, Name(kNameInputChannel, R), PatchIn(kPatchInInput) },
    { "INS IN IN", 48, kNone, PatchIn(kPatchInInsertInput) },
    { "INS IN MIX", 16, kNone, PatchIn(kPatchInInsertMix) },
    { "INS IN MTX", 8, kNone, PatchIn(kPatchInInsertMatrix) },
    { "INS IN ST", 3, kNone, PatchIn(kPatchInInsertStereo) },
    { "CAS IN MIX", 16, kNone, PatchIn(kPatchInCascadeMix) },
    { "CAS IN MTX", 8, kNone, PatchIn(kPatchInCascadeMatrix) },
    { "CAS IN ST", 3, kNone, PatchIn(kPatchInCascadeStereo) },
    { "CAS IN CUE", 2, kNone, PatchIn(kPatchInCascadeCue) },
    { "TALKBACK", 1, kNone, { kSetupTalkback, kTalkbackADCh, 0 } },
};

// Output patcher: buses, monitor, direct outputs, insert and cascade outputs feed the omni
// outputs, slot outputs, rack inputs and the digital two-track output.
constexpr TPortRow kOutputSources[] = {
    { "MIX", 16, Name(kNameMixModule, R), kNone },
    { "MTX", 8, Name(kNameMatrixModule, R), kNone },
    { "ST", 3, Name(kNameStereoOutModule, R), kNone },
    { "MONI", 3, kNone, kNone },
    { "DIRECT", 48, kNone, kNone },
    { "INS OUT IN", 48, kNone, kNone },
    { "INS OUT MIX", 16, kNone, kNone },
    { "INS OUT MTX", 8, kNone, kNone },
    { "INS OUT ST", 3, kNone, kNone },
    { "CAS OUT MIX", 16, kNone, kNone },
    { "CAS OUT MTX", 8, kNone, kNone },
    { "CAS OUT ST", 3, kNone, kNone },
    { "CAS OUT CUE", 2, kNone, kNone },
};

// Here the parameter word counts up with the port and the channel word holds the rack: port 1 of
// RACK3 IN resolves to parameter kRackIn1 + 1, channel 2.
constexpr PortAddress RackIn(uint16_t rack)
{
    return { kPatchOutRackSrc, R | kRackIn1, rack };
}

constexpr TPortRow kOutputDestinations[] = {
    { "OMNI OUT", 16, kNone, { kPatchOutOmniOutSrc, kOmniOut, R } },
    { "SLOT1 OUT", 16, Name(kSetupPortNameSlotOut, R), { kPatchOutSlotOutSrc, R | kSlotOut1, 0 } },
    { "SLOT2 OUT", 16, Name(kSetupPortNameSlotOut, R | 16),
        { kPatchOutSlotOutSrc, R | kSlotOut1, 1 } },
    { "SLOT3 OUT", 16, Name(kSetupPortNameSlotOut, R | 32),
        { kPatchOutSlotOutSrc, R | kSlotOut1, 2 } },
    { "RACK1 IN", 2, kNone, RackIn(0) },
    { "RACK2 IN", 2, kNone, RackIn(1) },
    { "RACK3 IN", 2, kNone, RackIn(2) },
    { "RACK4 IN", 2, kNone, RackIn(3) },
    { "RACK5 IN", 2, kNone, RackIn(4) },
    { "RACK6 IN", 2, kNone, RackIn(5) },
    { "RACK7 IN", 2, kNone, RackIn(6) },
    { "RACK8 IN", 2, kNone, RackIn(7) },
    { "D2TR OUT", 2, Name(kSetupPortNameD2TrOut, R), { kPatchOutD2trSrc, kD2trOut, R } },
};

// Takes the row count from the array type, so a table and its count can't drift apart when rows
// are added.
template <class T, uint32_t N> constexpr uint32_t Rows(const T (&)[N])
{
    return N;
}

const TPortTables kInputTables
    = { kInputSources, Rows(kInputSources), kInputDestinations, Rows(kInputDestinations) };
const TPortTables kOutputTables
    = { kOutputSources, Rows(kOutputSources), kOutputDestinations, Rows(kOutputDestinations) };

// Null matches nothing, not even another null. BuildNameCache relies on this: it starts with a
// null current name, so the first port opens a run.
bool SameName(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this source file.
const PortAddress kNullPortAddress = kNone;

const TPortTables& GetInputPortTables()
{
    return kInputTables;
}

const TPortTables& GetOutputPortTables()
{
    return kOutputTables;
}

PortAddress ResolvePortAddress(const PortAddress& address, uint32_t number)
{
    if (!address.IsValid())
        return address;
    // Only one word counts up, and the parameter is tested first. The XOR clears the marker bit
    // and leaves the base: channel 0x4010 with number 3 becomes 0x10 + 3 = 19. An address with no
    // marker, such as that of TALKBACK, comes back as it is.
    PortAddress resolved = address;
    if (address.parameter & kPortRelative)
        resolved.parameter = uint16_t((address.parameter ^ kPortRelative) + number);
    else if (address.channel & kPortRelative)
        resolved.channel = uint16_t((address.channel ^ kPortRelative) + number);
    return resolved;
}

// ---------------------------------------------------------------------------------------------
// Ports

CPatchPortBase::CPatchPortBase(
    const char* name, uint32_t number, const PortAddress& nameAddress, uint16_t index)
    : m_name(name)
    , m_number(number)
    , m_nameAddress(nameAddress)
    , m_priority(0)
    , m_index(index)
{
}

CPatchPortBase::~CPatchPortBase() = default;

const char* CPatchPortBase::GetName() const
{
    return m_name;
}

uint32_t CPatchPortBase::GetNumber() const
{
    return m_number;
}

const PortAddress* CPatchPortBase::GetNameAddress() const
{
    return &m_nameAddress;
}

uint8_t CPatchPortBase::GetPriority() const
{
    return m_priority;
}

void CPatchPortBase::SetPriority(uint8_t priority)
{
    m_priority = priority;
}

CPatchPortBase* CPatchPortBase::Match(const char* name, uint32_t number)
{
    return SameName(m_name, name) && m_number == number ? this : nullptr;
}

uint16_t CPatchPortBase::GetIndex() const
{
    return m_index;
}

// Default for ports that no patch parameter selects: the address is invalid, so a caller testing
// IsValid skips them. CPatchPortDst overrides it.
const PortAddress* CPatchPortBase::GetPatchAddress() const
{
    return &kNullPortAddress;
}

// The list draws its nodes from the patcher's repository, which must therefore outlive this port.
// If the list can't be allocated, the port stays usable but refuses connections and reports none.
CPatchPortSrc::CPatchPortSrc(const char* name, uint32_t number, const PortAddress& nameAddress,
    uint16_t index, CPatchNodeRepository* repository)
    : CPatchPortBase(name, number, nameAddress, index)
    , m_destinations(new (std::nothrow) ZUtility::list<CPatchPortBase*>(repository))
{
}

CPatchPortSrc::~CPatchPortSrc()
{
    delete m_destinations;
}

// Adds the port without looking for a duplicate, so the caller must rule out an existing link.
// Returns false when the list is missing or no node could be had or inserted.
bool CPatchPortSrc::Connect(CPatchPortBase* port)
{
    if (!m_destinations || !port)
        return false;
    typedef ZUtility::list<CPatchPortBase*>::node node;
    node* position = m_destinations->end();
    // Appending is the quick case, taken when the list is empty or its last index is lower, as
    // when destinations are linked in ascending order. Otherwise a scan finds the place: adding 7
    // to 2, 5, 9 stops at 9 and gives 2, 5, 7, 9.
    if (!m_destinations->empty() && position->previous->value->GetIndex() >= port->GetIndex()) {
        // Before the first entry whose index is not lower.
        for (position = m_destinations->begin(); position != m_destinations->end();
             position = position->next) {
            if (position->value->GetIndex() >= port->GetIndex())
                break;
        }
    }
    node* n = m_destinations->GetNode(port);
    return n && m_destinations->InsertBefore(position, n) == n;
}

bool CPatchPortSrc::Disconnect(CPatchPortBase* port)
{
    if (!m_destinations)
        return false;
    for (auto* n = m_destinations->begin(); n != m_destinations->end(); n = n->next) {
        if (n->value == port) {
            // The loop must end here, because stepping on would read the erased node.
            m_destinations->Erase(n);
            return true;
        }
    }
    return false;
}

bool CPatchPortSrc::IsConnectedTo(const CPatchPortBase* port) const
{
    if (!m_destinations)
        return false;
    for (auto* n = m_destinations->begin(); n != m_destinations->end(); n = n->next) {
        if (n->value == port)
            return true;
    }
    return false;
}

bool CPatchPortSrc::CanConnect(const CPatchPortBase*) const
{
    return true;
}

// Walks the list from the start, so the cost grows with i. The size check comes first because the
// walk itself doesn't test for the end.
CPatchPortBase* CPatchPortSrc::GetConnection(uint32_t i) const
{
    if (!m_destinations || i >= m_destinations->size())
        return nullptr;
    auto* n = m_destinations->begin();
    while (i-- > 0)
        n = n->next;
    return n->value;
}

uint32_t CPatchPortSrc::GetNumConnections() const
{
    return m_destinations ? m_destinations->size() : 0;
}

CPatchPortDst::CPatchPortDst(const char* name, uint32_t number, const PortAddress& nameAddress,
    uint16_t index, const PortAddress& patchAddress)
    : CPatchPortBase(name, number, nameAddress, index)
    , m_source(nullptr)
    , m_patchAddress(patchAddress)
{
}

// Overwrites the current source without telling it. The old source must be disconnected on both
// sides first, or it would go on listing this port.
bool CPatchPortDst::Connect(CPatchPortBase* port)
{
    m_source = port;
    return true;
}

bool CPatchPortDst::Disconnect(CPatchPortBase* port)
{
    // The first test keeps a null argument on an unconnected port from counting as a successful
    // disconnect.
    if (!m_source || m_source != port)
        return false;
    m_source = nullptr;
    return true;
}

// A null argument gives true when the port is unconnected.
bool CPatchPortDst::IsConnectedTo(const CPatchPortBase* port) const
{
    return m_source == port;
}

// A free destination accepts anything, even null. A taken one accepts a port whose priority is
// equal or higher; ports start at priority 0, so they can replace one another until priorities are
// set.
bool CPatchPortDst::CanConnect(const CPatchPortBase* port) const
{
    return !m_source || (port && port->GetPriority() >= m_source->GetPriority());
}

CPatchPortBase* CPatchPortDst::GetConnection(uint32_t) const
{
    return m_source;
}

uint32_t CPatchPortDst::GetNumConnections() const
{
    return m_source ? 1 : 0;
}

const PortAddress* CPatchPortDst::GetPatchAddress() const
{
    return &m_patchAddress;
}

// ---------------------------------------------------------------------------------------------
// Composite ports

uint32_t CPatcher::CCompositePort::CountPorts(const TPortRow* rows, uint32_t rowCount)
{
    uint32_t count = 0;
    for (uint32_t r = 0; r < rowCount; ++r)
        count += rows[r].count;
    return count;
}

CPatcher::CCompositePort::CCompositePort(
    const TPortRow* rows, uint32_t rowCount, bool sources, CPatchNodeRepository* repository)
    : m_ports(nullptr)
    , m_portCount(CountPorts(rows, rowCount))
    , m_nameCache(nullptr)
    , mNumCacheEntry(0)
{
    // At least one slot is requested even for empty tables, and the braces null all of them, so a
    // port that fails to allocate leaves a hole that later code can test for.
    m_ports = new (std::nothrow) CPatchPortBase* [m_portCount ? m_portCount : 1] {};
    if (!m_ports) {
        m_portCount = 0;
        return;
    }
    uint32_t index = 0;
    for (uint32_t r = 0; r < rowCount; ++r) {
        const TPortRow& row = rows[r];
        // The number restarts at 0 in each row while the index runs on across rows, also past a
        // failed allocation. This keeps the index of a port equal to its slot in m_ports.
        for (uint32_t n = 0; n < row.count; ++n, ++index) {
            const PortAddress name = ResolvePortAddress(row.nameAddress, n);
            if (sources) {
                m_ports[index] = new (std::nothrow)
                    CPatchPortSrc(row.name, n, name, uint16_t(index), repository);
            } else {
                m_ports[index] = new (std::nothrow) CPatchPortDst(
                    row.name, n, name, uint16_t(index), ResolvePortAddress(row.patchAddress, n));
            }
        }
    }
    BuildNameCache();
}

CPatcher::CCompositePort::~CCompositePort()
{
    for (uint32_t i = 0; i < m_portCount; ++i)
        delete m_ports[i];
    delete[] m_ports;
    delete[] m_nameCache;
}

// Counts the runs first to size the array, then fills it. Both passes must skip null ports and
// compare names in the same way, or the counts would differ.
void CPatcher::CCompositePort::BuildNameCache()
{
    // 1. One entry per run of consecutive ports of one name.
    const char* current = nullptr;
    uint32_t runs = 0;
    for (uint32_t i = 0; i < m_portCount; ++i) {
        if (m_ports[i] && !SameName(m_ports[i]->GetName(), current)) {
            current = m_ports[i]->GetName();
            ++runs;
        }
    }
    mNumCacheEntry = runs;
    if (runs == 0)
        return;
    // 2.
    m_nameCache = new (std::nothrow) TNameCacheEntry[runs] {};
    if (!m_nameCache) {
        mNumCacheEntry = 0;
        return;
    }
    uint32_t entry = 0;
    current = nullptr;
    for (uint32_t i = 0; i < m_portCount; ++i) {
        if (!m_ports[i])
            continue;
        if (!SameName(m_ports[i]->GetName(), current)) {
            current = m_ports[i]->GetName();
            // A new run starts with first and last index equal; the step below moves the last
            // index on with each further port. For the input sources this gives ADIN 0 to 55, then
            // SLOT1 IN 56 to 71.
            if (entry < runs)
                m_nameCache[entry] = { m_ports[i]->GetIndex(), m_ports[i]->GetIndex(), current };
            ++entry;
        }
        if (entry > 0 && entry <= runs)
            m_nameCache[entry - 1].lastIndex = m_ports[i]->GetIndex();
    }
    // 3.
    MEM_ASSERT(kSource, entry == mNumCacheEntry);
}

CPatchPortBase* CPatcher::CCompositePort::FindByIndex(uint32_t index) const
{
    // Ports lie in index order, so the port at `index` is the one unless an allocation failed.
    if (index < m_portCount && m_ports[index] && m_ports[index]->GetIndex() == index)
        return m_ports[index];
    // An index past the end also lands here, matches nothing and gives null, which Rebuild treats
    // as unconnected.
    for (uint32_t i = 0; i < m_portCount; ++i) {
        if (m_ports[i] && m_ports[i]->GetIndex() == index)
            return m_ports[i];
    }
    return nullptr;
}

// Skips whole runs by name, then compares numbers within the matching one: SLOT2 IN number 3 is
// found at index 72 + 3 = 75. The cached indexes serve directly as slots of m_ports, and holes
// inside a run are passed over.
CPatchPortBase* CPatcher::CCompositePort::Find(const char* name, uint32_t number) const
{
    for (uint32_t e = 0; e < mNumCacheEntry; ++e) {
        const TNameCacheEntry& entry = m_nameCache[e];
        if (!SameName(entry.name, name))
            continue;
        for (uint32_t i = entry.firstIndex; i <= entry.lastIndex; ++i) {
            if (CPatchPortBase* port = m_ports[i] ? m_ports[i]->Match(name, number) : nullptr)
                return port;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Patcher

CPatcher::CPatcher(const TPortTables& tables)
    : m_elements(nullptr)
    , mCompositeSrcPort(nullptr)
    , mCompositeDstPort(nullptr)
    , m_repository(nullptr)
{
    // Destinations come first because their count sizes the repository, which in turn must exist
    // before the sources whose lists use it.
    mCompositeDstPort = new (std::nothrow)
        CCompositePort(tables.destinations, tables.destinationRows, false, nullptr);
    if (!mCompositeDstPort)
        return;
    // A destination has at most one source: one node per destination covers every graph.
    m_repository = new (std::nothrow) CPatchNodeRepository(mCompositeDstPort->GetPortCount());
    mCompositeSrcPort
        = new (std::nothrow) CCompositePort(tables.sources, tables.sourceRows, true, m_repository);
}

CPatcher::~CPatcher()
{
    // Sources go before the repository because their lists hold its nodes.
    delete mCompositeSrcPort;
    delete mCompositeDstPort;
    delete m_repository;
}

bool CPatcher::Connect(CPatchPortBase* source, CPatchPortBase* destination)
{
    // 1-2.
    if (!destination)
        return false;
    if (CPatchPortBase* current = destination->GetConnection(0)) {
        // Leaving an unchanged link alone avoids a second entry in the source's list and makes a
        // rebuild with few changes cheap.
        if (current == source)
            return true;
        destination->Disconnect(current);
        // Gives the list node back before the new source asks for one. With all destinations
        // connected the pool is empty, so moving one of them works only in this order.
        current->Disconnect(destination);
    }
    // 3-4.
    if (!source)
        return true;
    // The source goes first because its side can fail for lack of a node. The destination then
    // stays unconnected, and both ends still agree.
    if (!source->Connect(destination))
        return false;
    return destination->Connect(source);
}

void CPatcher::Rebuild(CElement** elements)
{
    // 1.
    m_elements = elements;
    MEM_ASSERT(kSource, mCompositeSrcPort);
    MEM_ASSERT(kSource, mCompositeDstPort);
    // Repeats the asserted conditions as a real test, so a patcher whose construction failed
    // halfway is left untouched. The first element is needed to reach the mixer memory.
    if (!mCompositeSrcPort || !mCompositeDstPort || !elements || !elements[0])
        return;
    const CMixerMemory* memory = elements[0]->GetMixerMemory();
    // 2.
    for (uint32_t i = 0; i < mCompositeDstPort->GetPortCount(); ++i) {
        CPatchPortBase* destination = mCompositeDstPort->GetPort(i);
        if (!destination)
            continue;
        const PortAddress& a = *destination->GetPatchAddress();
        if (!a.IsValid())
            continue;
        const CElement* patch = memory->GetElement(a.element);
        // GetValue takes the channel before the parameter, the reverse of their order in
        // PortAddress. A missing element reads as 0, which means unconnected.
        const int32_t value = patch ? patch->GetValue(a.channel, a.parameter) : 0;
        // Stored values count from 1: value 1 selects source index 0, while 0 and negative values
        // give a null source, so Connect clears the link.
        CPatchPortBase* source
            = value >= 1 ? mCompositeSrcPort->FindByIndex(uint32_t(value - 1)) : nullptr;
        Connect(source, destination);
    }
}
