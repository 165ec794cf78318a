// The virtual console's memory: an engine memory of its own on the built-in description set,
// holding its parameter values, block images and library entries. Thread-safe.
#pragma once

#include <QByteArray>
#include <QMutex>

#include <cstdint>
#include <memory>

class PluvoCMixerMemory;
struct TMemDescSet;

namespace zt4r::consolesim {

class ConsoleMemory {
public:
    ConsoleMemory();
    ~ConsoleMemory();
    ConsoleMemory(const ConsoleMemory&) = delete;
    ConsoleMemory& operator=(const ConsoleMemory&) = delete;

    // False when the engine memory could not be set up (then it holds nothing).
    bool ready() const;

    // Values as the console stores them: in the element's layout (a value too wide for its
    // parameter keeps its low bytes), no rules applied. An address the memory lacks reads 0
    // and takes nothing.
    bool hasAddress(int element, int parameter, int channel) const;
    bool setValue(int element, int parameter, int channel, int32_t value);
    int32_t value(int element, int parameter, int channel) const;

    // Block images by block id (a library id or a negative memory block id) and index (library
    // entries from 0, current data from 512): the image, or empty for an unused entry, a block
    // or index the memory lacks.
    QByteArray image(int block, int index) const;
    // The image size of a block (a library's slot size); 0 for a block the memory lacks.
    int imageSize(int block) const;
    // Checks an image as a received dump is checked, then writes it; an empty image clears a
    // library entry. 0 or the engine's refusal (negative); nothing changes on a refusal.
    int setImage(int block, int index, const QByteArray& image);

    // Library entries.
    bool entryUsed(int library, int entry) const;
    // The library's last entry; -1 without the library.
    int lastEntry(int library) const;
    // Stores the current data of a part and channel into an entry, as the console's store key
    // does. 0 or the engine's refusal.
    int storeEntry(int library, int entry, int part = 0, int channel = 0);
    // Clears an entry; clearing an empty one succeeds. 0 or the engine's refusal.
    int clearEntry(int library, int entry);
    // The first run of used entries at or after an index: true with its first and last entry,
    // false when no used entry follows.
    bool usedRun(int library, int from, int* first, int* last) const;

private:
    mutable QMutex m_lock;
    std::unique_ptr<TMemDescSet> m_descSet;
    std::unique_ptr<PluvoCMixerMemory> m_memory;
};

} // namespace zt4r::consolesim
