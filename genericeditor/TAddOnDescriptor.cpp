#include "TAddOnDescriptor.h"

#include "GenericEditorLog.h"
#include "IGenericEditorPluginInterface.h"

#include "FileUtilities.h"
#include "win/module.h"

#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace {

bool hasModuleSuffix(const QString& path)
{
    const QLatin1String suffix(ZT4R_MODULE_SUFFIX);
    return path.right(suffix.size()).toLower() == suffix;
}

} // namespace

TAddOnDescriptor::TAddOnDescriptor(
    const QUuid& id, QLibrary* library, IGenericEditorPluginInterface* addOn, const QDir& dir)
    : id(id)
    , library(library)
    , addOn(addOn)
    , dir(dir)
{
}

TAddOnDescriptor::~TAddOnDescriptor()
{
    if (IGenericEditorPluginInterface* object = addOn) {
        addOn = nullptr;
        object->Release();
    }
    // Deleting a QLibrary leaves the file loaded in Qt 6; unload says so.
    if (library) {
        library->unload();
        delete library;
        library = nullptr;
    }
}

TAddOnList::~TAddOnList()
{
    for (TAddOnDescriptor* descriptor : std::as_const(m_descriptors))
        delete descriptor;
}

void TAddOnList::load(const QString& folder)
{
    QDir dir(
        QDir(folder).absolutePath(), QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
    QStringList files;
    NS_Utilities::enumDirectory(dir, files, true);
    for (const QString& path : std::as_const(files)) {
        if (!hasModuleSuffix(path))
            continue;
        auto library = std::make_unique<QLibrary>(path);
        auto factory = reinterpret_cast<TAddOnFactory>(library->resolve(kAddOnFactoryName));
        IGenericEditorPluginInterface* addOn = factory ? factory() : nullptr;
        if (!addOn) {
            qCDebug(lcComponent) << "no plug-in in" << path << library->errorString();
            library->unload();
            continue;
        }
        qCDebug(lcComponent) << "plug-in loaded:" << path;
        m_descriptors.append(
            new TAddOnDescriptor(QUuid(), library.release(), addOn, QFileInfo(path).dir()));
    }
}
