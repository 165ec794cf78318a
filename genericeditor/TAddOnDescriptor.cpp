#include "TAddOnDescriptor.h"

#include "GenericEditorLog.h"
#include "IGenericEditorPluginInterface.h"

#include "ThreadUtilities.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"
#include "win/module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace {

bool hasModuleSuffix(const QString& path)
{
    const QLatin1String suffix(ZT4R_MODULE_SUFFIX);
    return path.right(suffix.size()).toLower() == suffix;
}

// The load order: each folder's entries by name without regard to case, a sub-folder's files
// at the sub-folder's place in that order, depth first, symbolic links left out.
void listAddOnFolder(const QString& folder, QStringList& out)
{
    const QDir dir(folder, QString(), QDir::Name | QDir::IgnoreCase,
                   QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : dir.entryInfoList()) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (entry.isDir())
            listAddOnFolder(path, out);
        else
            out.append(path);
    }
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
        // Calls the plug-in posted to the GUI thread run while its code is still loaded (their
        // windows are gone: they see a null target).
        if (CAppServer::s_marshallDispatcher && NS_Utilities::mainThreadRunning())
            QCoreApplication::sendPostedEvents(
                CAppServer::s_marshallDispatcher, TMarshallEvent::eventType());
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
    QStringList files;
    listAddOnFolder(QDir(folder).absolutePath(), files);
    for (const QString& path : std::as_const(files)) {
        if (!hasModuleSuffix(path))
            continue;
        QString problem;
        if (!zt4rModuleFileLoadable(path, &problem)) {
            qCWarning(lcComponent) << "plug-in file skipped:" << path << problem;
            continue;
        }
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
