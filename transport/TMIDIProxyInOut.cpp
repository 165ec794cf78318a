/*
 * Holds the proxy contract's one out-of-line definition, its virtual destructor.
 */
#include "TMIDIProxyInOut.h"

TMIDIProxyInOut::~TMIDIProxyInOut() = default;
