// Where a console meter lives: the meter groups the console sends levels for, the slot of
// each meter in the model's meter index space and the key of the request that asks for it.
#pragma once

#include <QtGlobal>

namespace MeterAddress {

inline constexpr int kGroupCount = 17; // groups 0 to 15 carry levels, 16 the indicators
inline constexpr int kIndicatorGroup = 16;
inline constexpr int kSlotCount = 1116;
inline constexpr int kAllBlocks = 127; // in a key or in meter data: every block of the group
inline constexpr int kFromStart = 127; // as the first position of meter data: position 0
inline constexpr int kIndicatorBits = 24; // indicators in one block of group 16

struct TGroup {
    int element; // the group's element (the first of the four for group 16)
    int positions; // per block
    int blocks;
    int firstIndex;
};
// The group of number g (0 to 16).
const TGroup& group(int g);

// Which meter point a meter follows.
enum class Point { None, Input, Output };

// One meter of the console. Valid only for an address of a meter the group holds.
struct TMeter {
    bool valid = false;
    int group = 0;
    int block = 0;
    int position = 0;
    int index = 0; // the slot, below kSlotCount
    quint32 key = 0; // the request that carries the meter
    bool inverted = false; // shows a reduction: the smallest level counts
    Point point = Point::None;
};

// The meter of (element, parameter, channel). For groups 0 to 15 the parameter is the block
// and the channel the position; any element that names no group counts as group 0. A
// negative part, or a block or position outside its group, gives an invalid meter.
TMeter meter(int element, int parameter, int channel);

// The slot of (group, block, position) of a group 0 to 15, or -1 outside the group.
int slotOf(int group, int block, int position);

// The request key of a group and block: (group << 24) | (block << 16) | positions.
constexpr quint32 key(int group, int block, int positions)
{
    return (quint32(group) << 24) | (quint32(block) << 16) | quint32(positions);
}
constexpr int keyGroup(quint32 key)
{
    return int(key >> 24);
}
constexpr int keyBlock(quint32 key)
{
    return int((key >> 16) & 0xFF);
}
constexpr int keyPositions(quint32 key)
{
    return int(key & 0xFF);
}

} // namespace MeterAddress
