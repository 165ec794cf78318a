// The console's reply waiters: each recognises the one reply its request gets and ignores
// every other message.
#pragma once

#include "TResponseHandler.h"

// A received parameter change of the waiter's address.
class TParmResponseHandler : public TResponseHandler {
    Q_OBJECT
public:
    TParmResponseHandler(IMemAPI& model, short element, short parameter, short channel);
    void match(short element, short parameter, short channel) override;

private:
    short m_element, m_parameter, m_channel;
};

// The console's acknowledgement of one sent bulk packet ("RBulkPkt", or "RBulkRcv" with a
// status for the last packet of a block), matched by its name, the block's name and index.
// The two bytes after the index of "RBulkPkt" may be anything.
class TBulkResponseHandler : public TResponseHandler {
    Q_OBJECT
public:
    TBulkResponseHandler(IMemAPI& model, const char* blockName, short index, bool lastPacket);
    void match(const quint8* data, int length) override;

private:
    const char* m_blockName; // 8 characters, not owned
    short m_index;
    bool m_lastPacket;
};

// The console's "LibExist" answer: whether entries are used from an index on, and which.
class TLibExistsResponseHandler : public TResponseHandler {
    Q_OBJECT
public:
    TLibExistsResponseHandler(
        IMemAPI& model, const char* blockName, bool* found, short* first, short* last);
    void match(const quint8* data, int length) override;

private:
    const char* m_blockName;
    bool* m_found;
    short* m_first;
    short* m_last;
};

// A library edit's reply: reply name, block name, index, two more numbers and the status.
class TLibEditResponseHandler : public TResponseHandler {
    Q_OBJECT
public:
    // replyName counts only when it has exactly 8 characters; otherwise nothing matches.
    TLibEditResponseHandler(
        IMemAPI& model, const char* blockName, short index, const char* replyName);
    void match(const quint8* data, int length) override;

protected:
    // How many numbers follow the index before the status.
    virtual int skippedNumbers() const { return 2; }
    const char* m_blockName;
    short m_index;
    char m_replyName[9] = {};
};

// The reply to a protection attribute: "RLibAtrb", the block name and the status.
class TLibAttrResponseHandler : public TLibEditResponseHandler {
    Q_OBJECT
public:
    TLibAttrResponseHandler(IMemAPI& model, const char* blockName, short index, short element = 0,
        short parameter = 0, short channel = 0);
    void match(const quint8* data, int length) override;

private:
    short m_element, m_parameter, m_channel; // recorded, not compared
};

// The reply to a store: "RLibStr_", the block name, the entry, one number and the status.
class TLibStoreRecallResponseHandler : public TLibEditResponseHandler {
    Q_OBJECT
public:
    TLibStoreRecallResponseHandler(IMemAPI& model, const char* blockName, short index);

protected:
    int skippedNumbers() const override { return 1; }
};
