// The state the component's file keeps once per process: its module handle, the count of live
// objects and server locks that decides whether it may be unloaded, and its reference to the
// host's application server.
#pragma once

#include "win/wintypes.h"

#include <QString>

class CAppServer;

namespace ComponentModule {

// The handle stored when the file was attached to the process, and the file's full path.
HMODULE handle();
QString filePath();
// The folder the plug-ins are loaded from: "Plugins/" beside the component's file.
QString addOnFolder();

// One per component object and per property page. The count is given back only when the Qt
// application object is destroyed: giveBackLiveObjectAtExit registers the routine that does it.
void addLiveObject();
void giveBackLiveObjectAtExit();
LONG liveObjects();

// IClassFactory::LockServer.
void lockServer(bool lock);
LONG serverLocks();

// True when no live object and no server lock remain.
bool canUnload();

// The component and every property page take a reference at creation and give it back when
// they are gone; the module keeps the server pointer.
CAppServer* obtainAppServer();
void releaseAppServer();

} // namespace ComponentModule
