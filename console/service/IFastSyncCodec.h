// The fast-sync codec: an add-on's object that shrinks bulk packets on their way to and from a
// console that knows the same codec.
#pragma once

#include "win/unknwn.h"

#include <QUuid>

// Handed over by the first add-on that answers the synchronisation notification, with one
// reference for the synchronisation, which releases it when the run ends.
class IFastSyncCodec : public IUnknown {
public:
    // The largest encoding of size bytes.
    virtual LONG maxEncodedSize(unsigned size, unsigned* out) = 0;
    // The codec's 32-bit identifier; 0 on success.
    virtual LONG codecType(unsigned* type) = 0;
    // outSize holds the room of out on entry and the bytes written on return; 0 on success.
    virtual LONG encode(
        const unsigned char* data, unsigned size, unsigned char* out, unsigned* outSize)
        = 0;
    virtual LONG decode(
        const unsigned char* data, unsigned size, unsigned char* out, unsigned* outSize)
        = 0;

    // The identifier that stands for no codec: the letters 'NONE'.
    static constexpr unsigned kNoCodec = 0x4E4F4E45;
    // The notification the synchronisation sends to the add-ons to ask for a codec.
    static GUID notification()
    {
        return guidFromQUuid(QUuid(QStringLiteral("{A66A9A88-F9E5-4454-8930-CEB67809D75D}")));
    }

protected:
    ~IFastSyncCodec() = default;
};
