// The parameter record's stream form.
#include "TParamInfo.h"

#include "IMemAPI.h"
#include "TMemProxy.h"

#include <QDataStream>

TParamInfoReader::TParamInfoReader(QDataStream* stream)
{
    if (stream)
        read(*stream);
}

void TParamInfoReader::read(QDataStream& stream)
{
    stream >> channel >> element >> parameter >> value;
    // The stream keeps its first error status, so this one check covers all four reads. A stream
    // already in error on entry gives an invalid record too.
    m_valid = stream.status() == QDataStream::Ok;
}

TParamInfoWriter::TParamInfoWriter(
    TMemProxy& proxy, int value, QDataStream* stream, short parameter)
{
    element = proxy.element;
    channel = proxy.channel;
    // Zero counts as a given parameter; just a negative one, such as the default -1, falls back to
    // the proxy's.
    this->parameter = parameter < 0 ? proxy.parameter : parameter;
    this->value = value;
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(const TParamInfo& info, QDataStream* stream)
    : TParamInfo(info)
{
    if (stream)
        write(*stream);
}

void TParamInfoWriter::write(QDataStream& stream) const
{
    // The order must stay that of read(), since the stream carries no field names: 2 + 2 + 2 + 4
    // bytes.
    stream << channel << element << parameter << value;
}

void TParamInfoReader::takePastedValue(
    IMemAPI* model, short element, short parameter, QDataStream* stream, int& value)
{
    if (!stream || !model)
        return;
    const TParamInfoReader record(stream);
    // A refused record has still been consumed, so the stream then stands at the next one and
    // value keeps what the caller put in.
    if (record.isValid()
        && model->MAPI_isPasteCompatible(element, parameter, record.parameter, nullptr))
        value = record.value;
}

bool takeProxyOperation(TMemProxy& proxy, IMemAPI* model, int operation, const quint8* rawData,
    int& value, bool takesAlternativeReset)
{
    // Copy and paste pass their stream in place of the raw data.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData));
    switch (operation) {
    case kProxyResetAlt:
        // Leaves value untouched but still returns true, as an unknown operation does.
        if (!takesAlternativeReset)
            break;
        [[fallthrough]];
    case kProxyReset:
        value = model->MAPI_getDefaultValue(
            proxy.element, proxy.parameter, proxy.channel, operation == kProxyResetAlt, nullptr);
        break;
    case kProxyPaste:
        TParamInfoReader::takePastedValue(model, proxy.element, proxy.parameter, stream, value);
        break;
    case kProxyCopy:
        // The temporary's constructor does the writing; the object itself is not needed
        // afterwards.
        if (stream)
            TParamInfoWriter(proxy, value, stream);
        return false;
    default:
        break;
    }
    return true;
}
