/*
 * Keeps the process-wide state behind the unload decision. Live objects and server locks are
 * counted separately with interlocked operations, and canUnload needs both at zero. The server
 * pointer stored by obtainAppServer is the one releaseAppServer later releases, so each release
 * needs an earlier obtain.
 */
#include "ComponentModule.h"

#include "FileUtilities.h"
#include "win/interlocked.h"
#include "win/module.h"

#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

// Stored by static initialisation when the file is attached.
const HMODULE s_module = ZT4R_THIS_MODULE();
volatile LONG s_liveObjects = 0;
volatile LONG s_serverLocks = 0;
std::atomic<CAppServer*> s_appServer { nullptr };

void giveBackLiveObject()
{
    InterlockedDecrement(&s_liveObjects);
}

} // namespace

namespace ComponentModule {

HMODULE handle()
{
    return s_module;
}

QString filePath()
{
    return NS_Utilities::moduleLocation(s_module);
}

QString addOnFolder()
{
    // For a component file C:/Host/x.dll this gives C:/Host/Plugins/, with the closing slash.
    return QFileInfo(filePath()).absoluteDir().absolutePath() + QStringLiteral("/Plugins/");
}

void addLiveObject()
{
    InterlockedIncrement(&s_liveObjects);
}

void giveBackLiveObjectAtExit()
{
    qAddPostRoutine(giveBackLiveObject);
}

LONG liveObjects()
{
    // Adding zero changes nothing and returns the present count as one atomic read.
    return InterlockedExchangeAdd(&s_liveObjects, 0);
}

void lockServer(bool lock)
{
    if (lock)
        InterlockedIncrement(&s_serverLocks);
    else
        InterlockedDecrement(&s_serverLocks);
}

LONG serverLocks()
{
    return InterlockedExchangeAdd(&s_serverLocks, 0);
}

bool canUnload()
{
    return liveObjects() == 0 && serverLocks() == 0;
}

CAppServer* obtainAppServer()
{
    CAppServer* server = CAppServer::Instance();
    s_appServer.store(server);
    return server;
}

void releaseAppServer()
{
    if (CAppServer* server = s_appServer.load())
        server->release();
}

} // namespace ComponentModule
