// Engine containers and byte utilities: the intrusive circular list over preallocated nodes,
// its node repository, the memory-event callback list, the image checksum, a buffer swap, two
// fills and a clear.
#pragma once

#include "mem_types.h"

#include <cstdlib>
#include <new>

namespace ZUtility {

template <class T> struct list_node {
    list_node* next;
    list_node* previous;
    T value;
};

template <class T> class CListNodeRepository;

// A doubly linked list, circular through a sentinel node. Nodes come from a repository when the
// list has one (so that inserting and erasing never touch the heap), else from the heap.
template <class T> class list {
public:
    typedef list_node<T> node;

    explicit list(CListNodeRepository<T>* repository = nullptr)
        : m_head(static_cast<node*>(std::calloc(1, sizeof(node))))
        , m_size(0)
        , m_repository(repository)
    {
        MEM_ASSERT("mem_utility", m_head != nullptr);
        m_head->next = m_head->previous = m_head;
    }
    virtual ~list()
    {
        Clear();
        std::free(m_head);
    }
    list(const list&) = delete;
    list& operator=(const list&) = delete;

    node* begin() const { return m_head->next; }
    node* end() const { return m_head; }
    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Links `n` before `position`, counts it and returns it as the new position; a null node
    // leaves the list unchanged and returns the sentinel.
    node* InsertBefore(node* position, node* n)
    {
        if (!n)
            return m_head;
        n->next = position;
        n->previous = position->previous;
        position->previous->next = n;
        position->previous = n;
        ++m_size;
        return n;
    }

    // A node carrying `value`: the last free node of the repository, or a heap node when the
    // list has no repository or the repository is empty (a programming error).
    node* GetNode(const T& value);

    // Unlinks and uncounts the node at `position`, releases it and returns the node after it.
    node* Erase(node* position)
    {
        if (position == m_head)
            return m_head;
        node* next = position->next;
        Unlink(position);
        ReleaseNode(position);
        return next;
    }

    // Releases every node; the sentinel stays.
    void Clear()
    {
        while (m_head->next != m_head)
            Erase(m_head->next);
    }

    void PushBack(const T& value) { InsertBefore(m_head, GetNode(value)); }

protected:
    void Unlink(node* n)
    {
        n->previous->next = n->next;
        n->next->previous = n->previous;
        n->next = n->previous = nullptr;
        --m_size;
    }
    void ReleaseNode(node* n);

    node* m_head;
    uint32_t m_size;
    CListNodeRepository<T>* m_repository;
};

// The free nodes of the lists that share it, allocated in one block and linked into the
// repository's own list; it works as a stack: the node freed last is reused first.
template <class T> class CListNodeRepository : public list<T> {
public:
    typedef typename list<T>::node node;

    explicit CListNodeRepository(uint32_t count)
        : list<T>(nullptr)
        , m_nodes(static_cast<node*>(std::calloc(count, sizeof(node))))
        , m_capacity(m_nodes ? count : 0)
    {
        for (uint32_t i = 0; i < m_capacity; ++i)
            this->InsertBefore(this->m_head, &m_nodes[i]);
    }
    ~CListNodeRepository() override
    {
        // The nodes belong to the array: unlink them without releasing them one by one.
        this->m_head->next = this->m_head->previous = this->m_head;
        this->m_size = 0;
        std::free(m_nodes);
    }

    uint32_t capacity() const { return m_capacity; }
    bool Owns(const node* n) const { return n >= m_nodes && n < m_nodes + m_capacity; }

    node* Take()
    {
        if (this->m_size == 0)
            return nullptr;
        node* n = this->m_head->previous;
        this->Unlink(n);
        return n;
    }
    void Give(node* n) { this->InsertBefore(this->m_head, n); }

private:
    node* m_nodes;
    uint32_t m_capacity;
};

template <class T> typename list<T>::node* list<T>::GetNode(const T& value)
{
    node* n = nullptr;
    if (m_repository) {
        n = m_repository->Take();
        MEM_ASSERT("mem_utility", n != nullptr);
    }
    if (!n)
        n = static_cast<node*>(std::calloc(1, sizeof(node)));
    if (n) {
        n->next = n->previous = nullptr;
        n->value = value;
    }
    return n;
}

template <class T> void list<T>::ReleaseNode(node* n)
{
    // A node taken from the heap because the repository was empty goes back to the heap, so
    // that the repository never holds more than its own nodes.
    if (m_repository && m_repository->Owns(n))
        m_repository->Give(n);
    else
        std::free(n);
}

} // namespace ZUtility

// The holder of one memory event's callback list.
class CMemCallbackList {
public:
    explicit CMemCallbackList(ZUtility::CListNodeRepository<MemAPICallbackRec>* repository);
    ~CMemCallbackList();
    CMemCallbackList(const CMemCallbackList&) = delete;
    CMemCallbackList& operator=(const CMemCallbackList&) = delete;

    // Appends {classMask, function}; false without a list or for a mask of 0.
    bool Add(uint32_t classMask, MemAPICallback function);
    // Removes the first callback with this function (the mask is not compared).
    bool Remove(uint32_t classMask, MemAPICallback function);
    // Writes the mask into the record and calls, in list order, every callback whose class mask
    // shares a bit with it; nothing for a mask of 0.
    void Notify(uint32_t notificationMask, TMemEventRecord* record) const;

    uint32_t size() const { return m_list ? m_list->size() : 0; }

private:
    ZUtility::list<MemAPICallbackRec>* m_list;
};

// The complement of the sum of the first byteCount / 4 - 1 big-endian words, returned so that
// storing it as a native word puts the complement's bytes in big-endian order.
uint32_t ComputeImageChecksum(const void* words, uint32_t byteCount);

// Exchanges n bytes between two buffers.
void SwapBytes(void* a, void* b, uint32_t n);

// Write the value into every 16-bit (32-bit) unit of the first byteCount bytes, rounded down
// to whole units, in the value's native byte order.
void Fill16(void* destination, uint32_t byteCount, uint16_t value);
void Fill32(void* destination, uint32_t byteCount, uint32_t value);

// Sets byteCount bytes to zero, writing only the pages that hold a set byte: memory that is
// zero already, as a pool is when it comes from the system, is only read, so that its pages
// are not taken from the system before a value is stored there.
void ClearBytes(void* destination, uint32_t byteCount);
