// TCacheServer: named objects a strip window keeps for its strips, owned and guarded by a lock.
#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <map>

#include <memory>

// Objects are handed over by name and deleted with the server (or when replaced). The lock is
// recursive, so a holder may look up again while it holds it.
class TCacheServer {
public:
    // What the cache holds: anything with a virtual destructor.
    class Entry {
    public:
        virtual ~Entry() = default;
    };

    TCacheServer() = default;
    virtual ~TCacheServer() { clearCache(); }
    TCacheServer(const TCacheServer&) = delete;
    TCacheServer& operator=(const TCacheServer&) = delete;

    // Takes entry under name; an entry held before under that name is deleted.
    void putCached(const QString& name, std::unique_ptr<Entry> entry)
    {
        QMutexLocker lock(&m_lock);
        m_cache[name] = std::move(entry);
    }
    // The entry held under name; null when there is none. It lives until replaced or cleared.
    Entry* cached(const QString& name) const
    {
        QMutexLocker lock(&m_lock);
        const auto found = m_cache.find(name);
        return found == m_cache.end() ? nullptr : found->second.get();
    }
    int cacheSize() const
    {
        QMutexLocker lock(&m_lock);
        return int(m_cache.size());
    }
    // Deletes every entry.
    void clearCache()
    {
        QMutexLocker lock(&m_lock);
        m_cache.clear();
    }

private:
    mutable QRecursiveMutex m_lock;
    std::map<QString, std::unique_ptr<Entry>> m_cache;
};
