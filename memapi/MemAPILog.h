// The log category of the memory API library ("zt4r.memapi", off by default).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMemAPI)
