// The virtual console's memory: an engine memory of its own on the built-in description set,
// holding its parameter values, block images and library entries, changed through the engine's
// rules as the console changes them. Thread-safe.
#pragma once

#include <QByteArray>
#include <QMutex>

#include <cstdint>
#include <memory>
#include <vector>

class IConsoleLibraries;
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

    // One value of the memory.
    struct Value {
        int element;
        int parameter;
        int channel;
        int32_t value;
    };
    using Values = std::vector<Value>;

    // Every operation below that changes the memory takes `changed`: when given, it receives
    // every value that differs after the operation (the meters, which store nothing, left out),
    // in element, parameter and channel order. That is what a console reports of an operation.

    // Values as they stand: in the element's layout (a value too wide for its parameter keeps
    // its low bytes), no rules applied. An address the memory lacks reads 0 and takes nothing.
    bool hasAddress(int element, int parameter, int channel) const;
    bool setValue(int element, int parameter, int channel, int32_t value);
    int32_t value(int element, int parameter, int channel) const;
    // Whether the parameter's range takes the value (as its kind reads it).
    bool inRange(int element, int parameter, int channel, int64_t value) const;
    // A change as the console applies it, whether the editor sent it or the console's own
    // controls made it: the range and the console's rules run (the values the rules move with
    // it included). 0, or the engine's refusal (a value the rules keep as it was is no refusal).
    int applyValue(
        int element, int parameter, int channel, int32_t value, Values* changed = nullptr);
    // The same for one value per channel of a parameter, channels 0 up.
    void applyValues(
        int element, int parameter, const std::vector<int32_t>& values, Values* changed = nullptr);
    // Pairs two channels of a pair element (the second follows the first, or with reset both
    // take their paired defaults), or breaks the pair. 0 or the engine's refusal.
    int pairChannels(int pairElement, int a, int b, bool on, bool reset, Values* changed = nullptr);

    // Block images by block id (a library id or a negative memory block id) and index (library
    // entries from 0, current data from 512): the image, or empty for an unused entry, a block
    // or index the memory lacks.
    QByteArray image(int block, int index) const;
    // The image size of a block (a library's slot size); 0 for a block the memory lacks.
    int imageSize(int block) const;
    // Checks an image as a received dump is checked, then writes it as it stands; an empty
    // image clears a library entry. 0 or the engine's refusal (negative); nothing changes on a
    // refusal.
    int setImage(int block, int index, const QByteArray& image);

    // Library entries, worked as the console's keys work them (the library's own rules, its
    // undo and recall procedures included). Each answers 0 or the engine's refusal.
    bool entryUsed(int library, int entry) const;
    // The library's last entry; -1 without the library.
    int lastEntry(int library) const;
    // Stores the current data of a part and channel into an entry.
    int storeEntry(int library, int entry, int part = 0, int channel = 0, Values* changed = nullptr);
    // Recalls an entry into the current data of a part and channel.
    int recallEntry(
        int library, int entry, int part = 0, int channel = 0, Values* changed = nullptr);
    // Clears an entry: a preset or protected entry is refused; clearing an empty one succeeds.
    int clearEntry(int library, int entry, Values* changed = nullptr);
    // Writes one value of an entry (its title, protection or another attribute, a value of a
    // stored scene). A protected entry takes only a change of its protection.
    int setEntryValue(int library, int entry, int element, int parameter, int channel,
        int32_t value, Values* changed = nullptr);
    // The undo of the library's last store and of its last recall (each a swap: again redoes).
    int undoStore(int library, Values* changed = nullptr);
    int undoRecall(int library, Values* changed = nullptr);
    // The edits of a library's list (the scene list): copy an entry, paste the copy over an
    // entry, cut an entry out of the list, insert the copy at an entry, undo the last paste,
    // cut or insert (the entry is not used).
    enum class ListEdit { Copy, Paste, Cut, Insert, Undo };
    int editList(int library, ListEdit edit, int entry, Values* changed = nullptr);
    bool entryProtected(int library, int entry) const;
    // The first run of used entries at or after an index: true with its first and last entry,
    // false when no used entry follows.
    bool usedRun(int library, int from, int* first, int* last) const;

private:
    // Runs an operation on the memory (locked), with `changed` as described above; the change
    // marks the operation left are cleared, as the console has reported it.
    template <typename Operation> int changing(Values* changed, Operation operation);

    mutable QMutex m_lock;
    std::unique_ptr<TMemDescSet> m_descSet;
    std::unique_ptr<PluvoCMixerMemory> m_memory;
    std::unique_ptr<IConsoleLibraries> m_libraries;
};

} // namespace zt4r::consolesim
