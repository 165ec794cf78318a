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
    m_valid = stream.status() == QDataStream::Ok;
}

TParamInfoWriter::TParamInfoWriter(
    TMemProxy& proxy, int value, QDataStream* stream, short parameter)
{
    element = proxy.element;
    channel = proxy.channel;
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
    stream << channel << element << parameter << value;
}

void TParamInfoReader::takePastedValue(
    IMemAPI* model, short element, short parameter, QDataStream* stream, int& value)
{
    if (!stream || !model)
        return;
    const TParamInfoReader record(stream);
    if (record.isValid()
        && model->MAPI_isPasteCompatible(element, parameter, record.parameter, nullptr))
        value = record.value;
}
