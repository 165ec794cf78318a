// Shared pieces of the patch list tests: the model's names and patches as the CSV files carry
// them, a snapshot of them and of a folder's bytes, and writes of distinctive values.
#pragma once

#include "IMemAPI.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <tuple>
#include <vector>

namespace zt4r::test {

struct CsvAddress {
    short element;
    short parameter;
    short channel;
    bool operator==(const CsvAddress& o) const
    {
        return element == o.element && parameter == o.parameter && channel == o.channel;
    }
    bool operator<(const CsvAddress& o) const
    {
        return std::tie(element, parameter, channel) < std::tie(o.element, o.parameter, o.channel);
    }
};

// Every address the five files carry on the model's frame: names of channels 0-63 (two words),
// input and insert input patches, the 82 output ports; the 32-channel frame has no channels
// 32-47 (inputs 33 to 48).
inline std::vector<CsvAddress> csvAddresses(IMemAPI& api)
{
    std::vector<CsvAddress> out;
    const bool is48 = is48ChannelFrame(&api);
    auto add = [&](short element, int parameters) {
        const int channels = api.MAPI_channelCount(element, nullptr);
        const bool inputs = element == 147 || element == 138 || element == 139;
        for (int c = 0; c < channels; ++c) {
            if (inputs && !is48 && c >= 32 && c < 48)
                continue;
            for (int p = 0; p < parameters; ++p)
                out.push_back({ element, short(p), short(c) });
        }
    };
    add(147, 2);
    add(138, 1);
    add(139, 1);
    add(149, 1);
    add(150, 16);
    add(151, 2);
    add(152, 1);
    return out;
}

inline QMap<CsvAddress, int> csvSnapshot(IMemAPI& api)
{
    QMap<CsvAddress, int> out;
    for (const CsvAddress& a : csvAddresses(api))
        out.insert(a, api.MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr));
    return out;
}

// The addresses whose values differ, as "element/parameter/channel: a != b".
inline QStringList csvDifferences(const QMap<CsvAddress, int>& a, const QMap<CsvAddress, int>& b)
{
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key(), -1) != it.value())
            out << QStringLiteral("%1/%2/%3: %4 != %5")
                       .arg(it.key().element)
                       .arg(it.key().parameter)
                       .arg(it.key().channel)
                       .arg(it.value())
                       .arg(b.value(it.key(), -1));
    return out;
}

inline void setValue(IMemAPI& api, short element, short parameter, short channel, int value)
{
    api.MAPI_setValue(element, parameter, channel, value, 2047, 1);
}

// An 8-character name into a channel's two name words, most significant byte first.
inline void setName(IMemAPI& api, short channel, const QByteArray& name)
{
    const QByteArray padded = name.leftJustified(8, ' ', true);
    for (int w = 0; w < 2; ++w) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | uchar(padded.at(w * 4 + i));
        setValue(api, 147, short(w), channel, int(word));
    }
}

// The files of a folder and their bytes.
inline QMap<QString, QByteArray> folderBytes(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out.insert(name, file.readAll());
    }
    return out;
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace zt4r::test
