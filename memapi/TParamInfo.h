// The parameter record of copy, paste and undo: ten bytes on a stream, with its reader and writer.
#pragma once

#include <QtGlobal>

class IMemAPI;
class QDataStream;
class TMemProxy;

// One parameter and its value. On a stream it is channel, element, parameter (16-bit each) and
// value (32-bit) in the stream's byte order: big-endian by default, ten bytes.
struct TParamInfo {
    qint16 element = -1;
    qint16 channel = -1;
    qint16 parameter = -1;
    qint32 value = 0;
};

// A record read from a stream.
class TParamInfoReader : public TParamInfo {
public:
    // Reads one record when stream is not null.
    explicit TParamInfoReader(QDataStream* stream);

    void read(QDataStream& stream);
    // False when no record was read or the stream ended inside it: the fields are then not a
    // record, and a paste must not take them.
    bool isValid() const { return m_valid; }
    // A paste onto (element, parameter): reads one record from stream and, when it is whole and
    // the model lets its parameter be pasted there, puts its value into value. The record's
    // element is not compared: a paste onto another element of the same kind is the model's to
    // allow, by parameter.
    static void takePastedValue(
        IMemAPI* model, short element, short parameter, QDataStream* stream, int& value);

private:
    bool m_valid = false;
};

// A record written to a stream.
class TParamInfoWriter : public TParamInfo {
public:
    // Element and channel of the proxy; the given parameter, or the proxy's own when it is
    // negative. Writes the record when stream is not null.
    TParamInfoWriter(TMemProxy& proxy, int value, QDataStream* stream, short parameter = -1);
    TParamInfoWriter(const TParamInfo& info, QDataStream* stream);

    void write(QDataStream& stream) const;
};

// A reset, paste or copy sent to a proxy (an operation of TMemProxyBasic::process) applied to
// the value the proxy holds: a reset gives the model's default (kProxyResetAlt the alternative
// one, where the proxy takes alternative resets), a paste the record's value where the model
// allows it, a copy writes a record of value to the stream. Returns false for a copy, which
// leaves nothing to take, and true otherwise (other operations leave value as it is).
bool takeProxyOperation(TMemProxy& proxy, IMemAPI* model, int operation, const quint8* rawData,
    int& value, bool takesAlternativeReset = true);
