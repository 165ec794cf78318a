// The QKT record container: record tree, encoder and the bounded decoder.
#include "QktContainer.h"

#include <algorithm>
#include <cstring>

namespace {

// One row of the type table. The type is the byte stored in a file record and the id that an index
// entry gives a sub-file; container separates files holding sub-files from leaves holding data
// records.
struct TQktType {
    uint8_t type;
    uint16_t version;
    bool container;
};

// Searched in order, ended by type 255.
constexpr TQktType kTypes[] = {
    { 0, 0x0100, true },
    { 2, 0x0100, true },
    { 3, 0x0100, true },
    { 4, 0x0100, true },
    { 5, 0x0110, true },
    { 16, 0x0100, false }, // Scene
    { 18, 0x0100, false }, // Library Number
    { 32, 0x0100, false }, // Event List
    { 49, 0x0100, false }, // Input EQ Library
    { 50, 0x0100, false },
    { 51, 0x0100, false },
    { 52, 0x0100, false }, // Effects Library
    { 53, 0x0100, false },
    { 54, 0x0100, false }, // GEQ Library
    { 55, 0x0100, false },
    { 56, 0x0100, false },
    { 57, 0x0100, false },
    { 58, 0x0100, false },
    { 59, 0x0100, false },
    { 60, 0x0100, false }, // Output EQ Library
    { 61, 0x0100, false },
    { 62, 0x0100, false }, // Dynamics Library
    { 64, 0x0100, false }, // User Level
    { 65, 0x0100, false }, // MIDI Remote
    { 66, 0x0100, false },
    { 67, 0x0100, false }, // User Setup Memory
    { 68, 0x0100, false },
    { 69, 0x0100, false }, // Preference
    { 70, 0x0100, false }, // Admin UDEF Keys
    { 71, 0x0100, false }, // Admin Preferences
    { 72, 0x0100, false }, // Guest UDEF Keys
    { 73, 0x0100, false }, // Guest Preferences
    { 74, 0x0100, false }, // Guest User Levels
    { 80, 0x0100, false },
    { 81, 0x0100, false }, // Mixer Setting
    { 82, 0x0100, false }, // Output Port
    { 83, 0x0100, false }, // Monitor
    { 84, 0x0100, false }, // MIDI Setting
    { 96, 0x0100, false }, // Program Change
    { 112, 0x0100, false }, // Control Change
    { 240, 0x0100, false },
    { 241, 0x0100, false },
    { 242, 0x0100, false },
    { 243, 0x0100, false },
    { 244, 0x0100, false },
    { 255, 0, false },
};

// Takes an unsigned rather than a byte so that a 16-bit index id such as 258 is not cut down to 2
// and matched by mistake. The end marker 255 is never returned as a row, so it counts as unknown.
const TQktType* findType(unsigned type)
{
    for (const TQktType* row = kTypes; row->type != 255; ++row) {
        if (row->type == type)
            return row;
    }
    return nullptr;
}

// Writes the high byte first whatever the host's byte order: 0x0110 becomes the bytes 01 10.
void put16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void put32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint16_t get16(const unsigned char* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 as a
// plain int would run into the sign bit.
uint32_t get32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// An index entry is 8 bytes: id, two zero bytes, then the record's offset counted from the start
// of the image, not from the file that holds the index.
void putEntry(unsigned char* p, uint16_t id, uint32_t offset)
{
    put16(p, id);
    put16(p + 2, 0);
    put32(p + 4, offset);
}

// A record header is 8 bytes: kind, pad flag, two zero bytes, body size. The body size leaves out
// the header itself but includes a pad byte.
void putHeader(unsigned char* p, uint8_t kind, uint8_t pad, uint32_t bodySize)
{
    p[0] = kind;
    p[1] = pad;
    put16(p + 2, 0);
    put32(p + 4, bodySize);
}

// Version (2), type (1), flags (1), entry count (2) and user word (2) make 8 bytes; a named body
// adds 32 name bytes for 40. The decoder accepts only these two sizes.
constexpr unsigned kUnnamedBody = 8;
constexpr unsigned kNamedBody = Qkt::kNamedBodyBytes;
constexpr unsigned kEntryBytes = Qkt::kIndexEntryBytes;

} // namespace

namespace Qkt {
bool isKnownType(unsigned type)
{
    return findType(type) != nullptr;
}
// An unknown type gives false, so callers handle it like a leaf; use isKnownType to tell the two
// apart.
bool isContainerType(unsigned type)
{
    const TQktType* row = findType(type);
    return row && row->container;
}
// Gives 0 for an unknown type, a version that no row before the end marker has.
uint16_t typeVersion(unsigned type)
{
    const TQktType* row = findType(type);
    return row ? row->version : 0;
}
} // namespace Qkt

// ---- Record tree -------------------------------------------------------------------------

CQktRecHdr::~CQktRecHdr()
{
    // Iteratively, so that a long sibling chain cannot exhaust the stack.
    CQktRecHdr* next = m_next;
    // Every record is cut from its chain before it is deleted, so the destructor that runs for it
    // finds no sibling and does not recurse.
    m_next = nullptr;
    while (next) {
        CQktRecHdr* after = next->m_next;
        next->m_next = nullptr;
        delete next;
        next = after;
    }
}

unsigned int CQktRecHdr::GetSize()
{
    return 8;
}

unsigned int CQktRecHdr::Assemble(unsigned char*, unsigned int position, unsigned int)
{
    return position;
}

void CQktRecHdr::AddData(short, void*, unsigned int) { }

// Sums the records after this one and leaves this one out. With three records of 14 bytes each,
// the first gives 28; if the chains stayed attached, the second would report 28 and the third 14
// again, 42 in all.
unsigned int CQktRecHdr::SiblingSize()
{
    unsigned int size = 0;
    for (CQktRecHdr* r = m_next; r; r = r->m_next) {
        // Each sibling's own size without its chain: take the chain off while asking.
        CQktRecHdr* after = r->m_next;
        r->m_next = nullptr;
        size += r->GetSize();
        // The link has to be back before the loop steps on, since the step reads it.
        r->m_next = after;
    }
    return size;
}

// Walks to the end of the chain, so the cost grows with its length. The chain takes ownership: the
// destructor deletes the record.
void CQktRecHdr::AppendSibling(CQktRecHdr* record)
{
    CQktRecHdr* last = this;
    while (last->m_next)
        last = last->m_next;
    last->m_next = record;
}

CQktMemRec::CQktMemRec() = default;

// Copies the payload, so the caller's buffer may go away afterwards. Bodies are kept at an even
// length: 5 bytes give pad flag 1 and a body of 6 whose last byte is zero. Null data with a size
// gives a zero-filled record, and size 0 allocates nothing.
CQktMemRec::CQktMemRec(short id, void* data, unsigned int size)
{
    // A negative id keeps its bits: -1 is stored as 0xFFFF and the decoder's cast back to short
    // gives -1 again.
    m_id = uint16_t(id);
    m_kind = Qkt::kDataRecord;
    m_padFlag = uint8_t(size & 1);
    m_bodySize = size + (size & 1);
    if (m_bodySize) {
        m_data = new unsigned char[m_bodySize];
        if (data)
            std::memcpy(m_data, data, size);
        else
            std::memset(m_data, 0, size);
        if (m_padFlag)
            m_data[size] = 0;
    }
}

CQktMemRec::~CQktMemRec()
{
    delete[] m_data;
}

unsigned int CQktMemRec::GetSize()
{
    // A default-constructed record has kind 0 and counts as nothing here, which matches Assemble
    // skipping it. The two must agree, as the image buffer is allocated from this sum.
    const unsigned int own = m_kind == Qkt::kDataRecord ? 8 + m_bodySize : 0;
    return own + SiblingSize();
}

// Writes this record and its whole sibling chain, moving one index entry on for each record
// written. The buffer must already have the size given by GetSize, because nothing is checked
// against its end.
unsigned int CQktMemRec::Assemble(
    unsigned char* buffer, unsigned int position, unsigned int indexPosition)
{
    for (CQktRecHdr* r = this; r; r = r->m_next) {
        // The cast is unchecked, so a chain headed by a data record may hold only CQktMemRec
        // objects.
        auto* rec = static_cast<CQktMemRec*>(r);
        if (rec->m_kind != Qkt::kDataRecord)
            continue;
        rec->m_offset = position;
        putEntry(buffer + indexPosition, rec->m_id, position);
        putHeader(buffer + position, Qkt::kDataRecord, rec->m_padFlag, rec->m_bodySize);
        if (rec->m_bodySize)
            std::memcpy(buffer + position + 8, rec->m_data, rec->m_bodySize);
        position += 8 + rec->m_bodySize;
        indexPosition += kEntryBytes;
    }
    return position;
}

void CQktMemRec::AddData(short id, void* data, unsigned int size)
{
    AppendSibling(new CQktMemRec(id, data, size));
}

CQktFile::CQktFile()
{
    m_kind = Qkt::kFileRecord;
}

// An unnamed file, used for roots and also for the sub-files that AddRecord opens. Its version is
// 0x0100 for every type.
CQktFile::CQktFile(unsigned short userWord, unsigned char type)
{
    m_kind = Qkt::kFileRecord;
    m_bodySize = kUnnamedBody;
    m_version = 0x0100;
    m_recordType = type;
    m_classFlags = Qkt::isContainerType(type) ? Qkt::kContainerFlag : 0;
    m_userWord = userWord;
    m_id = type;
    m_runType = type;
}

// Only a container takes its version from the table, so type 5 gets 0x0110 while a leaf gets
// 0x0100.
CQktFile::CQktFile(char* name, unsigned int nameLength, unsigned char type)
{
    m_kind = Qkt::kFileRecord;
    m_bodySize = kNamedBody;
    m_recordType = type;
    if (Qkt::isContainerType(type)) {
        m_classFlags = Qkt::kContainerFlag | Qkt::kNamedFlag;
        m_version = Qkt::typeVersion(type);
    } else {
        m_classFlags = Qkt::kNamedFlag;
        m_version = 0x0100;
    }
    // Copies nameLength bytes without looking for a terminator, cut to 32. A shorter name is
    // followed by zeros, because m_name starts out cleared; a name of 32 bytes or more has no
    // terminating zero.
    if (name)
        std::memcpy(m_name, name, nameLength < Qkt::kNameBytes ? nameLength : Qkt::kNameBytes);
    m_id = type;
    m_runType = type;
}

CQktFile::~CQktFile()
{
    // Deleting the first child is enough, because each record's destructor also deletes the
    // siblings chained behind it.
    delete m_firstChild;
}

// Takes ownership of a single record without a chain of its own. m_lastChild spares the walk to
// the end, and the entry count must keep step with the children because it sets the size of the
// index.
void CQktFile::AppendChild(CQktRecHdr* child)
{
    if (m_lastChild)
        m_lastChild->m_next = child;
    else
        m_firstChild = child;
    m_lastChild = child;
    ++m_entryCount;
}

// Meant for leaves. Called directly on a container it would put a data record among the sub-files,
// where AddRecord may then cast it to CQktFile.
void CQktFile::AddData(short id, void* data, unsigned int size)
{
    AppendChild(new CQktMemRec(id, data, size));
}

// A leaf takes records of its own type only. A container groups each run of equal types into one
// sub-file: types 49, 49, 50, 49 give three sub-files, holding two, one and one records. A record
// of size 0 is stored and also returns 0.
unsigned int CQktFile::AddRecord(unsigned char type, short id, void* data, unsigned int size)
{
    if (!(m_classFlags & Qkt::kContainerFlag)) {
        if (type != m_recordType)
            return 0;
        AddData(id, data, size);
        return size;
    }
    // m_runType starts as the container's own type, so the first leaf type always opens a
    // sub-file. The test for a last child keeps the cast below from working on null.
    if (type != m_runType || !m_lastChild) {
        AppendChild(new CQktFile(m_userWord, type));
        m_runType = type;
    }
    static_cast<CQktFile*>(m_lastChild)->AddData(id, data, size);
    return size;
}

unsigned int CQktFile::GetSize()
{
    // The 16 bytes are the headers of the file record and of its index. An unnamed leaf with one
    // 5-byte record takes 8 + 8 + 16 = 32 bytes, plus 14 for the record, 46 in all.
    unsigned int size = m_bodySize + kEntryBytes * m_entryCount + 16;
    for (CQktRecHdr* child = m_firstChild; child; child = child->m_next) {
        CQktRecHdr* after = child->m_next;
        // The child is cut off while it is asked because its GetSize would add the siblings that
        // this loop visits itself. The tree is therefore briefly altered, and no other thread may
        // walk it meanwhile.
        child->m_next = nullptr;
        size += child->GetSize();
        child->m_next = after;
    }
    return size + SiblingSize();
}

// Lays out file header, body, index header, index entries, then the children in order. For an
// unnamed leaf at 0 with one 5-byte record, the index header is at 16, its entry at 24 and the
// record at 32, and the result is 46, the same as GetSize.
unsigned int CQktFile::Assemble(
    unsigned char* buffer, unsigned int position, unsigned int indexPosition)
{
    m_offset = position;
    // Index position 0 means a root with no entry of its own. No real entry can be there, as the
    // image starts with the root's header.
    if (indexPosition != 0)
        putEntry(buffer + indexPosition, m_recordType, position);
    putHeader(buffer + position, Qkt::kFileRecord, 0, m_bodySize);
    unsigned char* body = buffer + position + 8;
    put16(body, m_version);
    body[2] = m_recordType;
    body[3] = m_classFlags;
    put16(body + 4, m_entryCount);
    put16(body + 6, m_userWord);
    if (m_bodySize == kNamedBody)
        std::memcpy(body + 8, m_name, Qkt::kNameBytes);
    const unsigned int indexHeader = position + 8 + m_bodySize;
    putHeader(buffer + indexHeader, Qkt::kIndexRecord, 0, kEntryBytes * m_entryCount);
    unsigned int childIndex = indexHeader + 8;
    unsigned int next = childIndex + kEntryBytes * m_entryCount;
    for (CQktRecHdr* child = m_firstChild; child; child = child->m_next) {
        CQktRecHdr* after = child->m_next;
        // A data record's Assemble writes its whole chain, so with the link left in place the
        // later children would be written once here and again by the following rounds.
        child->m_next = nullptr;
        next = child->Assemble(buffer, next, childIndex);
        child->m_next = after;
        childIndex += kEntryBytes;
    }
    // Siblings of a file record follow it with the next index entry.
    unsigned int siblingIndex = indexPosition;
    for (CQktRecHdr* sibling = m_next; sibling; sibling = sibling->m_next) {
        siblingIndex += kEntryBytes;
        CQktRecHdr* after = sibling->m_next;
        sibling->m_next = nullptr;
        next = sibling->Assemble(buffer, next, siblingIndex);
        sibling->m_next = after;
    }
    return next;
}

// ---- Encoder -----------------------------------------------------------------------------

CQktDataEncoder::CQktDataEncoder() = default;

CQktDataEncoder::~CQktDataEncoder()
{
    Reset();
}

// Drops both the image and the tree, so a pointer returned earlier by End is no longer valid after
// this.
void CQktDataEncoder::Reset()
{
    delete[] m_image;
    m_image = nullptr;
    delete m_root;
    m_root = nullptr;
}

// The old contents are dropped before the type is checked. After an unknown type there is no root,
// so SetData returns 0 and End returns null.
bool CQktDataEncoder::Start(unsigned short userWord, unsigned char type)
{
    Reset();
    if (!Qkt::isKnownType(type))
        return false;
    m_root = new CQktFile(userWord, type);
    return true;
}

bool CQktDataEncoder::Start(char* name, unsigned int nameLength, unsigned char type)
{
    Reset();
    if (!Qkt::isKnownType(type))
        return false;
    m_root = new CQktFile(name, nameLength, type);
    return true;
}

unsigned int CQktDataEncoder::SetData(unsigned char type, short id, void* data, unsigned int size)
{
    // Once End has built the image, further records are refused: the image is kept, and a larger
    // tree would make the reported size exceed it. Container types are refused because sub-files
    // are opened by AddRecord.
    if (!m_root || m_image || Qkt::isContainerType(type))
        return 0;
    return m_root->AddRecord(type, id, data, size);
}

void* CQktDataEncoder::End(unsigned int* size)
{
    if (!m_root) {
        if (size)
            *size = 0;
        return nullptr;
    }
    // The tree is written without being changed, so a second End gives the same image.
    const unsigned int total = m_root->GetSize();
    if (!m_image) {
        m_image = new unsigned char[total];
        m_root->Assemble(m_image, 0, 0);
    }
    if (size)
        *size = total;
    return m_image;
}

// ---- Decoder -----------------------------------------------------------------------------

CQktDataDecoder::CQktDataDecoder() = default;

CQktDataDecoder::~CQktDataDecoder()
{
    delete m_nested;
}

bool CQktDataDecoder::Start(
    unsigned short userWord, void* buffer, unsigned int length, unsigned int position)
{
    return Start(userWord, nullptr, buffer, length, position);
}

bool CQktDataDecoder::Start(
    char* const nameOut, void* buffer, unsigned int length, unsigned int position)
{
    return Start(0, nameOut, buffer, length, position);
}

// Checks file header, body, index header and index in that order, each for room before it is read,
// then opens the first sub-file if this is a container. A reader can be started again on another
// image.
bool CQktDataDecoder::Start(unsigned short userWord, char* const nameOut, void* buffer,
    unsigned int length, unsigned int position)
{
    m_started = false;
    m_complete = false;
    m_image = static_cast<const unsigned char*>(buffer);
    // A null buffer gets length 0, so the first room check fails before anything is read.
    m_length = buffer ? length : 0;
    m_userWord = userWord;
    m_indexCursor = 0;
    m_entryCount = 0;

    // Every read below is of bytes known to lie inside [0, length).
    auto fits = [this](uint64_t at, uint64_t count) { return at + count <= m_length; };
    if (!fits(position, 8))
        return false;
    const unsigned char* header = m_image + position;
    const uint32_t bodySize = get32(header + 4);
    if (header[0] != Qkt::kFileRecord || (bodySize != kUnnamedBody && bodySize != kNamedBody))
        return false;
    if (!fits(uint64_t(position) + 8, bodySize))
        return false;
    const unsigned char* body = header + 8;
    m_version = get16(body);
    m_recordType = body[2];
    m_classFlags = body[3];
    m_entryCount = get16(body + 4);
    m_fileUserWord = get16(body + 6);
    // 0x0110 is the highest version in the type table.
    if (m_version > 0x0110)
        return false;
    // With the container bit masked off, an unnamed body must have no flag left and a named one
    // exactly 0x40. A named container's 0xC0 passes as 0x40, and any other bit is refused.
    const uint8_t named = m_classFlags & ~Qkt::kContainerFlag;
    if (bodySize == kUnnamedBody ? named != 0 : named != Qkt::kNamedFlag)
        return false;
    // The name is copied before the index is checked, so nameOut may be filled even though Start
    // then fails. An unnamed file leaves it untouched, and no terminator is added.
    if (nameOut && bodySize == kNamedBody)
        std::memcpy(nameOut, body + 8, Qkt::kNameBytes);

    const uint64_t indexHeader = uint64_t(position) + 8 + bodySize;
    if (!fits(indexHeader, 8))
        return false;
    const unsigned char* index = m_image + indexHeader;
    // The index size must agree with the entry count in the body: 3 entries need exactly 24 bytes.
    // NextEntry relies on this and on the room check that follows, and does no checks of its own
    // on the image.
    if (index[0] != Qkt::kIndexRecord || get32(index + 4) != kEntryBytes * uint32_t(m_entryCount))
        return false;
    if (!fits(indexHeader + 8, uint64_t(kEntryBytes) * m_entryCount))
        return false;
    m_indexPosition = unsigned(indexHeader + 8);
    m_position = m_indexPosition + kEntryBytes * m_entryCount;
    m_end = m_position;

    // The flag and the type table must agree, both here and for containers below. A leaf may have
    // no entries at all; its first GetData then returns null and sets complete.
    if (!(m_classFlags & Qkt::kContainerFlag)) {
        if (Qkt::isContainerType(m_recordType))
            return false;
        m_started = true;
        return true;
    }
    // A container of sub-files: it must have one, and the first must start. A nested reader
    // takes leaves only.
    if (m_leafOnly)
        return false;
    if (!Qkt::isContainerType(m_recordType) || m_entryCount == 0)
        return false;
    uint16_t id = 0;
    uint32_t offset = 0;
    // Opening the first sub-file here takes index entry 0 and makes sure m_nested exists before
    // GetData uses it.
    if (!NextEntry(&id, &offset) || Qkt::isContainerType(id) || !StartNested(offset, id))
        return false;
    m_started = true;
    return true;
}

// Moves the cursor even if the caller then rejects the entry, so an entry is handed out once per
// Start.
bool CQktDataDecoder::NextEntry(uint16_t* id, uint32_t* offset)
{
    if (m_indexCursor >= m_entryCount)
        return false;
    const unsigned char* entry = m_image + m_indexPosition + kEntryBytes * m_indexCursor;
    ++m_indexCursor;
    *id = get16(entry);
    *offset = get32(entry + 4);
    return true;
}

bool CQktDataDecoder::StartNested(unsigned int offset, unsigned int type)
{
    if (!m_nested) {
        m_nested = new CQktDataDecoder;
        // Lets the nested reader refuse any container, so a sub-file entry that points back at its
        // parent cannot cause endless nesting.
        m_nested->m_leafOnly = true;
    }
    // A sub-file is a leaf of the type its entry names; anything else (a pointer back at a
    // container, say) is refused, so nesting never goes deeper than one level.
    if (!m_nested->Start(m_userWord, nullptr, const_cast<unsigned char*>(m_image), m_length, offset)
        || m_nested->m_recordType != type) {
        // On a type mismatch the nested Start itself has succeeded, so without this the next
        // GetData would hand out records from the refused sub-file.
        m_nested->m_started = false;
        return false;
    }
    return true;
}

// A leaf walks its own index; a container passes the call to the nested reader and moves to the
// next sub-file when that one is complete. The output values are written only when a record is
// returned, and each may be null.
void* CQktDataDecoder::GetData(unsigned short* type, short* id, unsigned int* size)
{
    if (!m_started)
        return nullptr;
    if (m_classFlags & Qkt::kContainerFlag) {
        // Loops rather than returning after one step, so that sub-files without records are passed
        // over and do not look like the end.
        for (;;) {
            if (void* data = m_nested->GetData(type, id, size))
                return data;
            if (!m_nested->IsComplete())
                return nullptr;
            // Has to be saved before StartNested, which resets the nested reader's own end for the
            // next sub-file.
            m_end = std::max(m_end, m_nested->EndOfData());
            uint16_t entryId = 0;
            uint32_t offset = 0;
            if (!NextEntry(&entryId, &offset)) {
                m_complete = true;
                return nullptr;
            }
            if (Qkt::isContainerType(entryId) || !StartNested(offset, entryId))
                return nullptr;
        }
    }
    uint16_t entryId = 0;
    uint32_t offset = 0;
    if (!NextEntry(&entryId, &offset)) {
        m_complete = true;
        return nullptr;
    }
    if (uint64_t(offset) + 8 > m_length)
        return nullptr;
    const unsigned char* header = m_image + offset;
    const uint32_t bodySize = get32(header + 4);
    const uint8_t pad = header[1];
    // A pad flag is valid only on a non-empty body of even length, which is what CQktMemRec
    // produces. An odd body without the flag is still accepted.
    if (header[0] != Qkt::kDataRecord || pad > 1 || (pad && (bodySize == 0 || bodySize & 1))
        || uint64_t(offset) + 8 + bodySize > m_length) {
        // Reading stops here for good.
        m_indexCursor = m_entryCount;
        m_started = false;
        return nullptr;
    }
    if (type)
        *type = m_recordType;
    if (id)
        *id = short(entryId);
    // Takes the pad byte off again: a body of 6 with pad flag 1 is reported as 5 bytes.
    if (size)
        *size = bodySize - pad;
    // Takes the maximum because index entries may point to records in any order. The sum cannot
    // wrap, as it was checked against m_length above.
    m_end = std::max(m_end, offset + 8 + bodySize);
    // A record of size 0 still gives a non-null pointer, so callers can tell it from the end; its
    // bytes must not be read.
    return const_cast<unsigned char*>(header + 8);
}

bool CQktDataDecoder::IsComplete() const
{
    return m_complete;
}

unsigned int CQktDataDecoder::EndOfData() const
{
    // Includes the sub-file still being read, whose end has not yet been taken over by GetData.
    // The flag is tested too, because m_nested stays allocated when the reader is started again on
    // a leaf.
    return m_nested && (m_classFlags & Qkt::kContainerFlag) ? std::max(m_end, m_nested->m_end)
                                                            : m_end;
}
