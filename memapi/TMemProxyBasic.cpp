/*
 * Gives the proxy base its defaults, with automatic undo not disabled.
 */
#include "TMemProxyBasic.h"

TMemProxyBasic::TMemProxyBasic() = default;

TMemProxyBasic::~TMemProxyBasic() = default;

bool TMemProxyBasic::autoUndoDisabled()
{
    return false;
}
