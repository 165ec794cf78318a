// The patch list CSV files: their names, header lines, sizes, row kinds and the code tables of
// destinations and sources. The one place that knows the format; the reader and the writer
// take everything from here.
#pragma once

#include <QByteArray>
#include <QList>

namespace NSPatchCsv {

enum TFileIndex { kInName, kStName, kFxName, kInPatch, kOutPatch, kFileCount };

// A run of channels of a name element, one name row per channel.
struct TNameRows {
    short element;
    short firstParameter; // the first of the two 4-character words of a name
    short firstChannel;
    short channelCount;
    short channelsOn32; // the first channels of the run that the 32-channel frame has
    int codeTable; // the codes that name the run's channels (codeTable), from the first
};

// A patch group: one element, its parameters first to last for every channel the model has,
// in channel order, then parameter order; one destination code per (channel, parameter).
struct TPatchGroup {
    short element;
    short firstParameter;
    short lastParameter;
    int destinationTable; // the table of the group's destination codes (codeTable)
    int firstDestination; // the position of the group's first code in that table
    int sourceTable; // the table of the codes of the values the group's parameters hold
};

// The rows a group has with channelCount channels: one per (channel, parameter), as far as its
// destination codes reach.
int groupRowCount(const TPatchGroup& group, int channelCount);

struct TFileFormat {
    const char* fileName;
    const char* header;
    int bufferSize; // the largest file written or read
    const TNameRows* names; // null for a patch file
    const TPatchGroup* groups; // null for a name file
    int groupCount;
};

constexpr int kCodeLength = 4;
constexpr int kNameLength = 8;
// A source field (or name) of this many characters or more refuses its file.
constexpr int kLongestField = 32;
// Written at the end of every line.
constexpr char kLineEnd[] = "\r\n";

const TFileFormat& fileFormat(int index);

// The codes of a table, each kCodeLength bytes, indexed by position (destination tables) or
// by value (source tables).
const QList<QByteArray>& codeTable(int table);
// The value a source code stands for in a source table (the position of a destination code in
// its table), -1 for none.
int valueOfCode(int table, const QByteArray& code);
// Whether the 32-channel frame lacks what the code at index of a table stands for: the inputs
// 33 to 48 as channels, as input sources and through their direct and insert outputs.
bool lackedOn32(int table, int index);

} // namespace NSPatchCsv
