// The patch routing model: CPatcher turns the console's patch parameters into a graph of named
// ports, each destination connected to at most one source and each source keeping its
// destinations sorted by index. The mixer memory owns an input and an output patcher.
#pragma once

#include "mem_utility.h"

// One value of the console memory: element, parameter, channel. Valid when all three words are
// below 0x8000; in a port row, bit 0x4000 of the parameter or the channel word marks the word
// that counts up with the port's number.
struct PortAddress {
    uint16_t element;
    uint16_t parameter;
    uint16_t channel;

    bool IsValid() const { return element < 0x8000 && parameter < 0x8000 && channel < 0x8000; }
};

// The null port address {0x8000, 0x8000, 0x8000}.
extern const PortAddress kNullPortAddress;
constexpr uint16_t kPortRelative = 0x4000;

// One row of a port table: ports of one name.
struct TPortRow {
    const char* name;
    uint32_t count;
    PortAddress nameAddress; // where the user name of the port (or its channel) is stored
    PortAddress patchAddress; // destinations: the patch parameter that selects the source
};

struct TPortTables {
    const TPortRow* sources;
    uint32_t sourceRows;
    const TPortRow* destinations;
    uint32_t destinationRows;
};

// The port tables of the two patchers.
const TPortTables& GetInputPortTables();
const TPortTables& GetOutputPortTables();

// The address of port `number` of a row: the relative word counts up with the number.
PortAddress ResolvePortAddress(const PortAddress& address, uint32_t number);

class CPatchPortBase;
typedef ZUtility::CListNodeRepository<CPatchPortBase*> CPatchNodeRepository;

class CPatchPortBase {
public:
    CPatchPortBase(
        const char* name, uint32_t number, const PortAddress& nameAddress, uint16_t index);
    virtual ~CPatchPortBase();
    CPatchPortBase(const CPatchPortBase&) = delete;
    CPatchPortBase& operator=(const CPatchPortBase&) = delete;

    virtual const char* GetName() const;
    virtual uint32_t GetNumber() const;
    virtual const PortAddress* GetNameAddress() const;
    virtual uint8_t GetPriority() const;
    virtual void SetPriority(uint8_t priority);
    // This port when its name equals `name` and its number `number`; else null.
    virtual CPatchPortBase* Match(const char* name, uint32_t number);
    virtual bool Connect(CPatchPortBase* port) = 0;
    virtual bool Disconnect(CPatchPortBase* port) = 0;
    virtual bool IsConnectedTo(const CPatchPortBase* port) const = 0;
    virtual bool CanConnect(const CPatchPortBase* port) const = 0;
    virtual CPatchPortBase* GetConnection(uint32_t i) const = 0;
    virtual uint32_t GetNumConnections() const = 0;
    virtual uint16_t GetIndex() const;
    virtual const PortAddress* GetPatchAddress() const;

private:
    const char* m_name;
    uint32_t m_number;
    PortAddress m_nameAddress;
    uint8_t m_priority;
    uint16_t m_index;
};

// A source: the destinations it feeds, sorted by index, in a list whose nodes come from the
// patcher's repository.
class CPatchPortSrc : public CPatchPortBase {
public:
    CPatchPortSrc(const char* name, uint32_t number, const PortAddress& nameAddress, uint16_t index,
        CPatchNodeRepository* repository);
    ~CPatchPortSrc() override;

    bool Connect(CPatchPortBase* port) override;
    bool Disconnect(CPatchPortBase* port) override;
    bool IsConnectedTo(const CPatchPortBase* port) const override;
    bool CanConnect(const CPatchPortBase* port) const override;
    CPatchPortBase* GetConnection(uint32_t i) const override;
    uint32_t GetNumConnections() const override;

private:
    ZUtility::list<CPatchPortBase*>* m_destinations;
};

// A destination: at most one source, selected by its patch parameter.
class CPatchPortDst : public CPatchPortBase {
public:
    CPatchPortDst(const char* name, uint32_t number, const PortAddress& nameAddress, uint16_t index,
        const PortAddress& patchAddress);

    bool Connect(CPatchPortBase* port) override;
    bool Disconnect(CPatchPortBase* port) override;
    bool IsConnectedTo(const CPatchPortBase* port) const override;
    bool CanConnect(const CPatchPortBase* port) const override;
    CPatchPortBase* GetConnection(uint32_t i) const override;
    uint32_t GetNumConnections() const override;
    const PortAddress* GetPatchAddress() const override;

private:
    CPatchPortBase* m_source;
    PortAddress m_patchAddress;
};

class CPatcher {
public:
    // All the ports of one side of a patcher, numbered one after the other in table order.
    class CCompositePort {
    public:
        struct TNameCacheEntry {
            uint32_t firstIndex;
            uint32_t lastIndex;
            const char* name;
        };

        CCompositePort(const TPortRow* rows, uint32_t rowCount, bool sources,
            CPatchNodeRepository* repository);
        virtual ~CCompositePort();
        CCompositePort(const CCompositePort&) = delete;
        CCompositePort& operator=(const CCompositePort&) = delete;

        static uint32_t CountPorts(const TPortRow* rows, uint32_t rowCount);
        CPatchPortBase* FindByIndex(uint32_t index) const;
        CPatchPortBase* GetPort(uint32_t i) const { return i < m_portCount ? m_ports[i] : nullptr; }
        uint32_t GetPortCount() const { return m_portCount; }
        // The port of a row name and number, or null.
        CPatchPortBase* Find(const char* name, uint32_t number) const;
        const TNameCacheEntry* GetNameCache() const { return m_nameCache; }
        uint32_t GetNameCacheCount() const { return mNumCacheEntry; }

    private:
        void BuildNameCache();

        CPatchPortBase** m_ports;
        uint32_t m_portCount;
        TNameCacheEntry* m_nameCache;
        uint32_t mNumCacheEntry;
    };

    explicit CPatcher(const TPortTables& tables);
    virtual ~CPatcher();
    CPatcher(const CPatcher&) = delete;
    CPatcher& operator=(const CPatcher&) = delete;

    // Reconnects every destination from the values of its patch parameter.
    void Rebuild(CElement** elements);
    // Makes `source` the destination's only source (null: unconnected).
    bool Connect(CPatchPortBase* source, CPatchPortBase* destination);

    CCompositePort* GetSources() const { return mCompositeSrcPort; }
    CCompositePort* GetDestinations() const { return mCompositeDstPort; }
    // Free nodes of the repository: every connection holds one.
    uint32_t GetFreeNodes() const { return m_repository ? m_repository->size() : 0; }
    uint32_t GetNodeCount() const { return m_repository ? m_repository->capacity() : 0; }

private:
    CElement** m_elements;
    CCompositePort* mCompositeSrcPort;
    CCompositePort* mCompositeDstPort;
    CPatchNodeRepository* m_repository;
};
