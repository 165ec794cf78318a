// Fuzzes the patch list CSV reader: the first byte picks the file and the console frame, the rest
// is its content. A refused file carries no rows and its import changes no value of the model;
// an accepted one is applied, and what the model then holds is written within the file's size
// and read again.
#include "IMemAPI.h"
#include "PatchCsvFiles.h"
#include "PatchCsvFormat.h"
#include "PluvoIMemAPI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace NSPatchCsv;

namespace {

IMemAPI*& model()
{
    static IMemAPI* api = nullptr;
    return api;
}

// Every value the five files carry.
QList<int> snapshot(IMemAPI& api)
{
    QList<int> out;
    for (const short element : { 147, 138, 139, 149, 150, 151, 152 }) {
        const int channels = api.MAPI_channelCount(element, nullptr);
        const int parameters = api.MAPI_parameterCount(element, nullptr);
        for (int c = 0; c < channels; ++c)
            for (int p = 0; p < parameters; ++p)
                out << api.MAPI_getValue(element, short(p), short(c), 0, nullptr);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.*=false"));
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&model()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    IMemAPI& api = *model();
    const int file = data[0] % kFileCount;
    const bool is48 = (data[0] / kFileCount) % 2 == 0;
    if (is48ChannelFrame(&api) != is48)
        dynamic_cast<IMemAPIxtnd*>(api.MAPI_xtnd(nullptr))->MAPI_setModelVariant(is48);
    const TFileFormat& format = fileFormat(file);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const TChannelCount channels
        = [&api](short element) { return int(api.MAPI_channelCount(element, nullptr)); };

    const TCsvParse parse = parseFile(file, bytes.left(bytesToRead(file)), channels, is48);
    if (!parse.accepted) {
        if (!parse.rows.isEmpty() || parse.reason.isEmpty())
            __builtin_trap();
        static QTemporaryDir folder;
        QFile out(QDir(folder.path()).filePath(QString::fromLatin1(format.fileName)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(bytes) != bytes.size())
            return 0;
        out.close();
        const QList<int> before = snapshot(api);
        const TTransferReport report = importFiles(api, folder.path());
        out.remove();
        if (!report.done.isEmpty() || snapshot(api) != before)
            __builtin_trap();
        return 0;
    }
    for (const TCsvRow& row : parse.rows)
        if (row.field.size() != (format.names ? kNameLength : kCodeLength))
            __builtin_trap();
    applyRows(api, file, parse.rows);
    const QByteArray written = writeFile(file, api);
    if (written.size() > format.bufferSize)
        __builtin_trap();
    const TCsvParse again = parseFile(file, written, channels, is48);
    if (!again.accepted || (format.groups && again.rows.size() != parse.rows.size()))
        __builtin_trap();
    // The model tells its companion of changes through posted events; without an event loop
    // they are delivered here, so that none piles up from input to input.
    QCoreApplication::sendPostedEvents();
    return 0;
}
