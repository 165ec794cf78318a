// Shared pieces of the document fuzz targets: one model for the whole run and a snapshot of
// what a refused file must leave as it was.
#pragma once

#include "BulkBlockDirectory.h"
#include "PluvoIMemAPI.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>

#include <functional>

namespace zt4r::fuzz {

// The model of the run, made by LLVMFuzzerInitialize below.
inline PluvoIMemAPI*& documentModel()
{
    static PluvoIMemAPI* model = nullptr;
    return model;
}

// The images of every memory block of a table of the bulk block directory.
inline QByteArray blockSnapshot(PluvoIMemAPI* model, int table)
{
    QByteArray out;
    for (const TBulkBlockRow* row = bulkBlockDirectory(table); row->kind != BulkBlocks::kEndKind;
         ++row) {
        for (int k = 0; k < row->count; ++k) {
            unsigned size = 0;
            model->MAPI_getBlockData(1, row->id, row->first + k, 0, nullptr, 0, &size);
            QByteArray image(qsizetype(size), '\0');
            model->MAPI_getBlockData(1, row->id, row->first + k, 0,
                reinterpret_cast<unsigned char*>(image.data()), size, nullptr);
            out += image;
        }
    }
    return out;
}

inline LONG withStream(QByteArray bytes, const std::function<LONG(QDataStream&)>& use)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_3_3);
    return use(stream);
}

using Reader = std::function<LONG(QDataStream&)>;

// A file the load test refuses must be refused by the read as well, leaving the snapshot as
// it was; anything else stops the run.
inline void expectRefusalChangesNothing(const QByteArray& file, const Reader& test,
    const Reader& read, const std::function<QByteArray()>& snapshot)
{
    const QByteArray before = snapshot();
    const LONG tested = withStream(file, test);
    const LONG result = withStream(file, read);
    if (tested != 0 && (result == 0 || snapshot() != before))
        __builtin_trap();
}

} // namespace zt4r::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.*=false"));
    IUnknown* factory = MemAPI_Factory();
    IMemAPI* model = nullptr;
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&model));
    zt4r::fuzz::documentModel() = static_cast<PluvoIMemAPI*>(model);
    return 0;
}
