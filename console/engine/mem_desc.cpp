// The description parsers: indexed access to the element, collection and library tables.
#include "mem_desc.h"

#include <cstdlib>

// Finds records in tables whose records may differ in length. Each subclass constructor passes
// IndexRecords its length rule, and one walk saves the offsets GetDesc uses. Records are read in
// place, so the table must outlive the parser.
CDescParser::CDescParser(const uint32_t* table)
    : m_table(table)
    , m_count(table ? table[0] : 0)
    , m_offsets(nullptr)
{
}

CDescParser::~CDescParser()
{
    std::free(m_offsets);
}

void CDescParser::IndexRecords(uint32_t (*recordWords)(const uint32_t* record))
{
    if (m_count == 0)
        return;
    m_offsets = static_cast<uint32_t*>(std::malloc(m_count * sizeof(uint32_t)));
    if (!m_offsets) {
        // A zero count makes GetDesc return null before it touches the missing offsets.
        m_count = 0;
        return;
    }
    // Offsets are in 32-bit words, past the count word: element records with 4 and 2 parameters
    // start at 1 and 8.
    uint32_t offset = 1;
    for (uint32_t i = 0; i < m_count; ++i) {
        m_offsets[i] = offset;
        offset += recordWords(m_table + offset);
    }
}

uint32_t CDescParser::Count() const
{
    return m_count;
}

const uint16_t* CDescParser::GetDesc(uint32_t index) const
{
    if (m_count == 0)
        return nullptr;
    if (index >= m_count)
        index = 0;
    return reinterpret_cast<const uint16_t*>(m_table + m_offsets[index]);
}

CElementDescParser::CElementDescParser(const uint32_t* table)
    : CDescParser(table)
{
    IndexRecords([](const uint32_t* record) { return 3 + ElementParamCount(record); });
}

CCollectionDescParser::CCollectionDescParser(const uint32_t* table)
    : CDescParser(table)
{
    IndexRecords([](const uint32_t*) { return uint32_t(kCollectionRecordWords); });
}

CLibraryDescParser::CLibraryDescParser(const uint32_t* table)
    : CDescParser(table)
    , m_partCount(0)
{
    IndexRecords([](const uint32_t* head) {
        // A library with 3 parts takes 2 + 7 * 3 = 23 words.
        return kLibraryHeadWords + kCollectionRecordWords * (head[1] & 0xFFFFu);
    });
    // Needs the offsets, so it follows IndexRecords.
    for (uint32_t i = 0; i < m_count; ++i)
        m_partCount += GetRecord(i)[1] & 0xFFFFu;
}

uint32_t CLibraryDescParser::PartCount() const
{
    return m_partCount;
}
