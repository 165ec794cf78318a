// Fuzzes the record container reader: every record it hands out lies inside the image, and a
// container it reads to the end is written again to the same records.
#include "QktContainer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Decodes a copy of the input, keeping each record as a pointer into that copy, then encodes the
// records anew and decodes the result to compare them in order. Inputs that don't start or don't
// read to completion get only the checks on the first decoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    CQktDataDecoder decoder;
    char name[32];
    const bool started = decoder.Start(name, image.data(), unsigned(size), 0);
    struct Record {
        unsigned short type;
        short id;
        const uint8_t* payload;
        unsigned size;
    };
    std::vector<Record> records;
    unsigned short type = 0;
    short id = 0;
    unsigned length = 0;
    // Runs even after a failed Start, so the check below can catch records handed out by a decoder
    // that never started.
    while (const void* p = decoder.GetData(&type, &id, &length)) {
        const auto* payload = static_cast<const uint8_t*>(p);
        // A record may end exactly at the image's end: in 20 bytes, offset 12 with length 8
        // passes, length 9 traps.
        if (payload < image.data() || payload + length > image.data() + size)
            __builtin_trap();
        records.push_back({ type, id, payload, length });
    }
    if (!started && !records.empty())
        __builtin_trap();
    // The encoder takes image[10], so at least 11 bytes are needed.
    if (!started || !decoder.IsComplete() || image.size() <= 10)
        return 0;

    CQktDataEncoder encoder;
    if (!encoder.Start(name, 32, image[10]))
        return 0;
    for (const Record& r : records)
        encoder.SetData(uint8_t(r.type), r.id, const_cast<uint8_t*>(r.payload), r.size);
    unsigned again = 0;
    auto* rewritten = static_cast<uint8_t*>(encoder.End(&again));
    CQktDataDecoder check;
    // Failing to start is tolerated only when no records were written.
    if (!check.Start(name, rewritten, again, 0) && !records.empty())
        __builtin_trap();
    for (const Record& r : records) {
        const void* p = check.GetData(&type, &id, &length);
        if (!p || type != r.type || id != r.id || length != r.size
            || std::memcmp(p, r.payload, r.size) != 0)
            __builtin_trap();
    }
    return 0;
}
