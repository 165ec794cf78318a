// The virtual console's memory: an engine memory of its own on the built-in description set,
// holding its parameter values, block images and library entries. Thread-safe.
#pragma once

#include <QByteArray>
#include <QMutex>

#include <cstdint>
#include <memory>
#include <vector>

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
    // Whether the parameter's range takes the value (as its kind reads it).
    bool inRange(int element, int parameter, int channel, int64_t value) const;
    // A write as the console's own controls make it: the range and the console's rules apply
    // (the values the rules move with it included). 0, or the engine's refusal.
    int setValueByRule(int element, int parameter, int channel, int32_t value);

    // One value of the memory, and every stored value at one moment (the meters, which store
    // nothing, left out): what an operation changed is the difference of two of them.
    struct Value {
        int element;
        int parameter;
        int channel;
        int32_t value;
    };
    using Values = std::vector<Value>;
    Values values() const;
    // The values of `after` that differ from `before` (both taken from this memory).
    static Values changed(const Values& before, const Values& after);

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
    // Recalls an entry into the current data of a part and channel, as the console's recall
    // key does. 0 or the engine's refusal.
    int recallEntry(int library, int entry, int part = 0, int channel = 0);
    // Clears an entry as the console's clear key does: a preset or protected entry is refused;
    // clearing an empty one succeeds. 0 or the engine's refusal.
    int clearEntry(int library, int entry);
    // Writes one value of an entry (its title, protection or another attribute, a value of a
    // stored scene). A protected entry takes only a change of its protection. 0 or the
    // engine's refusal.
    int setEntryValue(
        int library, int entry, int element, int parameter, int channel, int32_t value);
    bool entryProtected(int library, int entry) const;
    // The first run of used entries at or after an index: true with its first and last entry,
    // false when no used entry follows.
    bool usedRun(int library, int from, int* first, int* last) const;

private:
    mutable QMutex m_lock;
    std::unique_ptr<TMemDescSet> m_descSet;
    std::unique_ptr<PluvoCMixerMemory> m_memory;
};

} // namespace zt4r::consolesim
