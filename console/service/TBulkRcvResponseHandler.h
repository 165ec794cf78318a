// TBulkRcvResponseHandler: receives the packets of one requested block and stores the block
// once it is whole.
#pragma once

#include "TResponseHandler.h"

#include <QByteArray>
#include <QString>

class TTotalRecallTask;

// Lives for one request try. Packets must come in order from 0; a repeated, skipped or
// foreign packet is ignored. The block goes into the model only when its last packet has
// arrived and every packet passed its checks.
class TBulkRcvResponseHandler : public TResponseHandler {
    Q_OBJECT
public:
    // Answers of a try that the receiver itself ends.
    static constexpr LONG kBadLength = 9;
    static constexpr LONG kBadChecksum = 23;

    // index and code name the block on the wire; the block is stored at modelIndex of block
    // id. text is the progress text, %3 to %5 still to fill with the index, the packets
    // received and the packets of the block.
    TBulkRcvResponseHandler(const QString& text, TTotalRecallTask* task, IMemAPI& model,
        short index, short modelIndex, char code, short id);
    // data points at the second byte of the packet's length field (the three bytes before it
    // are read too); length counts from there through F7.
    void match(const quint8* data, int length) override;

private:
    // Appends one packet's data, unpacked and, in fast mode, decoded; false on a failed decode.
    bool collect(const quint8* packed, int length);
    void answer(LONG result);

    QString m_text;
    TTotalRecallTask* m_task; // not owned; may be null
    short m_index;
    short m_modelIndex;
    char m_code;
    int m_nextPacket = 0;
    int m_lastPacket = -1; // K of the block, from its first packet
    short m_id;
    QByteArray m_bytes;
    bool m_answered = false; // under the model lock, like every match
};
