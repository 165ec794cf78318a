// Shared pieces of the document fuzz targets: one model for the whole run, with the editor's
// own preferences and a window-layout double so that a document is read to its end, and a
// snapshot of what a refused file must leave as it was.
#pragma once

#include "BulkBlockDirectory.h"
#include "EditorIPrefsQuery.h"
#include "IClientServices.h"
#include "LayoutStream.h"
#include "PluvoIMemAPI.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>

#include <functional>

namespace zt4r::fuzz {

// Client services that read and write the window layout with the editor's layout codec, as the
// component does, and have no windows.
class LayoutServices final : public IClientServices {
public:
    LONG UI_workspace(QWidget**) override { return E_FAIL; }
    LONG UI_addOnPath(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    LONG UI_addOn(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    LONG UI_findEditor(const QUuid&, int, QWidget**) override { return E_FAIL; }
    LONG UI_reparentEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    LONG UI_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return E_FAIL; }
    LONG UI_closeEditor(QWidget*) override { return S_OK; }
    LONG UI_restoreEditors(bool) override { return S_OK; }
    LONG UI_menu(const QString&, QMenu**) override { return E_FAIL; }
    LONG UI_menuById(int, QMenu**) override { return E_FAIL; }
    LONG UI_activeEditor(QWidget**) override { return E_FAIL; }
    LONG UI_refreshMIDIPorts() override { return S_OK; }
    LONG UI_closeMainWindow() override { return S_OK; }
    LONG UI_showHelp(const QString&) override { return S_OK; }
    LONG UI_saveLayout(QDataStream& stream) override
    {
        LayoutStream::writeEnd(stream);
        return S_OK;
    }
    // Like the component's: the complete records before a foreign or cut layout are kept.
    LONG UI_restoreLayout(QDataStream& stream) override
    {
        records = LayoutStream::readRecords(stream);
        return S_OK;
    }
    void* UI_owner() override { return nullptr; }
    LONG_PTR UI_notifyAddOns(const GUID*) override { return 0; }

    QList<LayoutRecord> records;
};

// The model of the run, made by LLVMFuzzerInitialize below, and the preferences and layout
// double it is associated with there.
inline PluvoIMemAPI*& documentModel()
{
    static PluvoIMemAPI* model = nullptr;
    return model;
}
inline EditorIPrefsQuery& documentPrefs()
{
    static EditorIPrefsQuery prefs(nullptr);
    return prefs;
}
inline LayoutServices& documentServices()
{
    static LayoutServices services;
    return services;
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

// What a document's tail sets, in the editor's own stream forms: every preference a document
// carries (the session stream's scope holds the editor file's too) and the restored layout.
inline QByteArray tailSnapshot()
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_3_3);
    documentPrefs().writeTo(stream, 1);
    for (const LayoutRecord& record : documentServices().records)
        LayoutStream::writeRecord(stream, record);
    return out;
}

// The blocks of a table of the bulk block directory and the document's tail.
inline QByteArray documentSnapshot(PluvoIMemAPI* model, int table)
{
    return blockSnapshot(model, table) + tailSnapshot();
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
// it was; a read that fails although the test passed must leave it as it was too (blocks,
// preferences and layout alike). Anything
// else stops the run.
inline void expectRefusalChangesNothing(const QByteArray& file, const Reader& test,
    const Reader& read, const std::function<QByteArray()>& snapshot)
{
    const QByteArray before = snapshot();
    const LONG tested = withStream(file, test);
    const LONG result = withStream(file, read);
    if (tested != 0 && (result == 0 || snapshot() != before))
        __builtin_trap();
    if (tested == 0 && result != 0 && snapshot() != before)
        __builtin_trap();
    // The model tells its companion of changes through posted events; without an event loop
    // they are delivered here, so that none piles up from input to input.
    QCoreApplication::sendPostedEvents();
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
    model->MAPI_associate(
        nullptr, &zt4r::fuzz::documentPrefs(), 0, &zt4r::fuzz::documentServices());
    return 0;
}
