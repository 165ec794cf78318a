// The memory description set: the sixteen table addresses from which the engine builds the
// console memory, the layouts of its tables, the procedure signatures and the three parsers
// that index the variable-length tables.
#pragma once

#include "mem_types.h"

#include <cstddef>

// Words of the description set.
enum EDescWord : uint32_t {
    kDescElements = 0, // element description table
    kDescRanges = 1, // parameter range table
    kDescCollections = 2, // collection description table
    kDescLibraries = 3, // library description table
    kDescRangeProcs = 4, // range procedures
    kDescDefaultProcs = 5, // default procedures
    kDescRelatedProcs = 6, // related procedures
    kDescCheckProcs = 7, // check (1..51) and initialise (52..66) procedures
    kDescValidateProcs = 8, // validate procedures
    kDescFilters = 9, // collection filters
    kDescInitialData = 10, // initial data images
    kDescContents = 11, // collection content entries
    kDescPreStoreProcs = 12, // first pre-recall table: before a store
    kDescPostStoreProcs = 13, // second pre-recall table: after a library store
    kDescPreRecallProcs = 14, // third pre-recall table: entry k is entry k + 2 of word 13's table
    kDescPostRecallProcs = 15, // fourth pre-recall table: after a recall
    kDescWordCount = 16,
};

// The set: sixteen table addresses. A first word of null selects the built-in set.
struct TMemDescSet {
    const void* word[kDescWordCount];
};

// Table sizes of the built-in set and the index limits of the procedure families: only indexes
// from 1 up to the limit are called, 0 and anything above mean "no procedure".
enum : uint32_t {
    kRangeProcCount = 26,
    kRangeProcLimit = 25,
    kDefaultProcCount = 15,
    kDefaultProcLimit = 14,
    kRelatedProcCount = 132,
    kRelatedProcLimit = 131,
    kCheckProcCount = 67,
    kCheckProcLimit = 51,
    kInitialiseProcFirst = 52,
    kInitialiseProcLast = 66,
    kValidateProcCount = 11,
    kValidateProcLimit = 10,
    kFilterCount = 6,
    kFilterLimit = 5,
    kInitialDataCount = 24,
    kContentEntryCount = 56,
    kPreStoreProcCount = 9,
    kPostStoreProcCount = 11,
    kPreRecallProcCount = 9,
    kPostRecallProcCount = 23,
};

// One parameter range: 20 bytes.
struct TParamRange {
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
    uint8_t kind; // value kind
    uint8_t check; // check procedure index (table 7)
    uint8_t rangeProc; // range procedure index (table 4)
    uint8_t defaultProc; // default procedure index (table 5)
    uint8_t validate; // validate procedure index (table 8)
    uint8_t pairGroup; // 1 input, 2 mix, 3 matrix, 4 stereo; 5..12 the pair flag kinds
    uint8_t pairRole; // 1..24: how the parameter is set when channels are paired with reset
    uint8_t startFill; // 0 none, 1 minimum, 2 maximum, 3 default
};
static_assert(sizeof(TParamRange) == 20, "a range entry is 20 bytes");

enum : uint8_t { kFillNone = 0, kFillMinimum = 1, kFillMaximum = 2, kFillDefault = 3 };

// One content item: 12 bytes; a content list is a 32-bit item count followed by its items.
struct TContentItem {
    uint16_t channels;
    uint16_t element;
    uint16_t lastParameter;
    uint16_t firstParameter;
    uint16_t flags;
    uint16_t reserved;
};
static_assert(sizeof(TContentItem) == 12, "a content item is 12 bytes");

// Content item flags.
enum : uint16_t {
    kItemChannelSelection = 0x3800, // which channels the item covers
    kItemFromCaller = 0x1000, // from the channel the caller names
    kItemFromDataType = 0x1800, // from the channel equal to the collection's data type number
    kItemSlice = 0x2000, // channels / divisor channels per slice
    kItemRecalled = 0x4000, // written by a recall and marked by MarkContentChanged
    kItemValues = 0x8000, // stores the current values
};

// A content list in memory: its item count, then the items.
template <size_t N> struct TContentListN {
    uint32_t count;
    TContentItem items[N];
};
inline uint32_t ContentItemCount(const uint32_t* list)
{
    return list ? list[0] : 0;
}
inline const TContentItem* ContentItems(const uint32_t* list)
{
    return reinterpret_cast<const TContentItem*>(list + 1);
}

// A content entry: one {content list, conversion procedure} pair per content version.
typedef MemResult (*TContentConversionProc)(
    const uint8_t* image, uint32_t size, uint8_t* destination, uint32_t destinationSize);
struct TContentVersion {
    const uint32_t* list;
    TContentConversionProc conversion;
};

// The record handed to the store and recall procedures: part, channel, entry (65535: the
// library's undo data), the variant of the recalled entry or image, and the undo buffer (or
// the image) in use.
struct TRecallRecord {
    uint16_t part;
    uint16_t channel;
    uint16_t entry;
    uint16_t variant;
    uint8_t* buffer;
};

// Procedure signatures of the tables, by description set word.
typedef int32_t (*TRangeProc)(CElement** elements, TProcRecord* record, int32_t selector);
typedef int32_t (*TDefaultProc)(CElement** elements, CLibraryBase** libraries, uint32_t element,
    uint32_t parameter, uint32_t channel);
typedef bool (*TRelatedProc)(CElement** elements, TProcRecord* record, uint32_t mask);
typedef MemResult (*TCheckProc)(CElement** elements, TProcRecord* record, uint32_t mask);
typedef void (*TInitialiseProc)(CElement** elements);
typedef MemResult (*TValidateProc)(CElement** elements, TProcRecord* record);
typedef bool (*TFilterProc)(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
typedef void (*TPreRecallProc)(CElement** elements, const TRecallRecord* record, uint32_t mask,
    uint32_t zero, uint32_t recallFlag);

// Table 7 holds two families: check procedures (1 to 51) and initialise procedures (52 to 66).
union TCheckTableEntry {
    TCheckProc check;
    TInitialiseProc initialise;
};

// The element description record, read as 32-bit words.
inline uint32_t ElementArea(const uint32_t* record)
{
    return record[0] & kAreaMask;
}
inline uint32_t ElementClassMask(const uint32_t* record)
{
    return record[0] & 0x00FFFFFFu;
}
inline uint32_t ElementChannels(const uint32_t* record)
{
    return record[1] & 0xFFFFu;
}
inline uint32_t ElementRuleKind(const uint32_t* record)
{
    return record[1] >> 16;
}
inline uint32_t ElementParamCount(const uint32_t* record)
{
    return record[2] & 0xFFFFu;
}
inline uint32_t ElementGroupCount(const uint32_t* record)
{
    return record[2] >> 16;
}
inline uint32_t ParamRangeIndex(const uint32_t* record, uint32_t p)
{
    return record[3 + p] & 0xFFFFu;
}
inline uint32_t ParamGroup(const uint32_t* record, uint32_t p)
{
    return record[3 + p] >> 16;
}

// Collection (and library part) record words.
enum : uint32_t { kCollectionRecordWords = 7, kLibraryHeadWords = 2 };

// Shared interface of the three description parsers. On construction a parser reads the count
// from word 0 of its table and keeps the word offset of every record.
class CDescParser {
public:
    virtual ~CDescParser();
    virtual uint32_t Count() const;
    // Record `index` as 16-bit halves; an index at or beyond the count yields record 0.
    virtual const uint16_t* GetDesc(uint32_t index) const;

    const uint32_t* GetRecord(uint32_t index) const
    {
        return reinterpret_cast<const uint32_t*>(GetDesc(index));
    }

protected:
    explicit CDescParser(const uint32_t* table);
    void IndexRecords(uint32_t (*recordWords)(const uint32_t* record));

    const uint32_t* m_table;
    uint32_t m_count;
    uint32_t* m_offsets;
};

class CElementDescParser : public CDescParser {
public:
    explicit CElementDescParser(const uint32_t* table);
};

class CCollectionDescParser : public CDescParser {
public:
    explicit CCollectionDescParser(const uint32_t* table);
};

class CLibraryDescParser : public CDescParser {
public:
    explicit CLibraryDescParser(const uint32_t* table);
    // The number of parts of all libraries together.
    virtual uint32_t PartCount() const;

private:
    uint32_t m_partCount;
};

// The console library's built-in description set (generated from desc/).
const TMemDescSet& GetBuiltInDescSet();
