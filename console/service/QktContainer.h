// The QKT record container: a named, typed list of opaque data records with an index, all
// numbers big-endian. The body of console files, user key files and library files.
#pragma once

#include <cstdint>

namespace Qkt {
constexpr uint8_t kFileRecord = 1;
constexpr uint8_t kIndexRecord = 2;
constexpr uint8_t kDataRecord = 3;
constexpr uint8_t kContainerFlag = 0x80;
constexpr uint8_t kNamedFlag = 0x40;
constexpr unsigned kNameBytes = 32;
constexpr unsigned kHeaderBytes = 8;
constexpr unsigned kNamedBodyBytes = 8 + kNameBytes;
constexpr unsigned kIndexEntryBytes = 8;
// The byte of an image that holds the top-level file's record type.
constexpr unsigned kRecordTypeOffset = 10;

// The size of a named leaf container of `records` data records of `payload` bytes each: its
// file record and index, and each record with its index entry and pad byte. No such container
// of at most that many records of at most that size is larger.
constexpr uint64_t namedLeafImageSize(uint64_t records, uint64_t payload)
{
    return kHeaderBytes + kNamedBodyBytes + kHeaderBytes
        + records * (kIndexEntryBytes + kHeaderBytes + payload + (payload & 1));
}

// The record type table: whether a type is known, of class container, and its version.
bool isKnownType(unsigned type);
bool isContainerType(unsigned type);
uint16_t typeVersion(unsigned type);
} // namespace Qkt

// Base of every record: its index entry, its record header and the following sibling (owned).
class CQktRecHdr {
public:
    CQktRecHdr() = default;
    virtual ~CQktRecHdr();
    CQktRecHdr(const CQktRecHdr&) = delete;
    CQktRecHdr& operator=(const CQktRecHdr&) = delete;

    virtual unsigned int GetSize();
    // Writes the record at position and its index entry at indexPosition; returns the
    // position behind the last byte written.
    virtual unsigned int Assemble(
        unsigned char* buffer, unsigned int position, unsigned int indexPosition);
    virtual void AddData(short id, void* data, unsigned int size);

    // Index entry.
    uint16_t m_id = 0;
    uint16_t m_indexReserved = 0;
    uint32_t m_offset = 0;
    // Record header.
    uint8_t m_kind = 0;
    uint8_t m_padFlag = 0;
    uint16_t m_reserved = 0;
    uint32_t m_bodySize = 0;
    CQktRecHdr* m_next = nullptr;

protected:
    unsigned int SiblingSize();
    // Appends record at the end of the sibling chain that starts here.
    void AppendSibling(CQktRecHdr* record);
};

// A data record with its own copy of the payload.
class CQktMemRec : public CQktRecHdr {
public:
    CQktMemRec();
    CQktMemRec(short id, void* data, unsigned int size);
    ~CQktMemRec() override;

    unsigned int GetSize() override;
    unsigned int Assemble(
        unsigned char* buffer, unsigned int position, unsigned int indexPosition) override;
    void AddData(short id, void* data, unsigned int size) override;

    unsigned char* m_data = nullptr;
};

// A file record: its body, its index and its children (data records or sub-files).
class CQktFile : public CQktRecHdr {
public:
    CQktFile();
    CQktFile(unsigned short userWord, unsigned char type);
    CQktFile(char* name, unsigned int nameLength, unsigned char type);
    ~CQktFile() override;

    unsigned int GetSize() override;
    unsigned int Assemble(
        unsigned char* buffer, unsigned int position, unsigned int indexPosition) override;
    void AddData(short id, void* data, unsigned int size) override;
    // Adds a data record of type; returns its size, or 0 when nothing was stored.
    unsigned int AddRecord(unsigned char type, short id, void* data, unsigned int size);

    uint16_t m_version = 0;
    uint8_t m_recordType = 0;
    uint8_t m_classFlags = 0;
    uint16_t m_entryCount = 0;
    uint16_t m_userWord = 0;
    CQktRecHdr* m_firstChild = nullptr;
    CQktRecHdr* m_lastChild = nullptr;
    uint8_t m_runType = 0;
    char m_name[Qkt::kNameBytes] = {};

private:
    void AppendChild(CQktRecHdr* child);
};

// The writer: Start, SetData once per record, End for the finished image.
class CQktDataEncoder {
public:
    CQktDataEncoder();
    ~CQktDataEncoder();
    CQktDataEncoder(const CQktDataEncoder&) = delete;
    CQktDataEncoder& operator=(const CQktDataEncoder&) = delete;

    bool Start(unsigned short userWord, unsigned char type);
    bool Start(char* name, unsigned int nameLength, unsigned char type);
    unsigned int SetData(unsigned char type, short id, void* data, unsigned int size);
    // The image, owned by the encoder until the next Start; null without a root.
    void* End(unsigned int* size);

private:
    void Reset();

    unsigned char* m_image = nullptr;
    CQktFile* m_root = nullptr;
};

// The reader: Start on an image, then GetData until it returns null. It never reads past the
// length it is given.
class CQktDataDecoder {
public:
    CQktDataDecoder();
    ~CQktDataDecoder();
    CQktDataDecoder(const CQktDataDecoder&) = delete;
    CQktDataDecoder& operator=(const CQktDataDecoder&) = delete;

    bool Start(unsigned short userWord, void* buffer, unsigned int length, unsigned int position);
    // nameOut receives the 32 name bytes of a named container; it must hold 32 bytes.
    bool Start(char* const nameOut, void* buffer, unsigned int length, unsigned int position);
    // The next data record (a pointer into the image), or null at the end or on a record
    // that is not a data record.
    void* GetData(unsigned short* type, short* id, unsigned int* size);
    // True once GetData has returned null because every record was read, false when it
    // stopped at a missing or malformed record (or Start failed).
    bool IsComplete() const;
    // The offset behind the last byte of the headers, indexes and records read so far: once
    // complete, where the container ends in the image.
    unsigned int EndOfData() const;

private:
    bool Start(unsigned short userWord, char* const nameOut, void* buffer, unsigned int length,
        unsigned int position);
    // Starts the nested reader on a sub-file, which must be a leaf of type.
    bool StartNested(unsigned int offset, unsigned int type);
    bool NextEntry(uint16_t* id, uint32_t* offset);

    const unsigned char* m_image = nullptr;
    unsigned int m_length = 0;
    unsigned int m_position = 0;
    unsigned int m_indexCursor = 0; // entries taken
    unsigned int m_indexPosition = 0; // offset of the first index entry
    unsigned int m_end = 0; // see EndOfData
    unsigned short m_userWord = 0;
    uint16_t m_version = 0;
    uint8_t m_recordType = 0;
    uint8_t m_classFlags = 0;
    uint16_t m_entryCount = 0;
    uint16_t m_fileUserWord = 0;
    bool m_started = false;
    bool m_complete = false;
    bool m_leafOnly = false;
    CQktDataDecoder* m_nested = nullptr;
};
