// Interlocked operations on 32-bit counters, full barrier like their Windows originals.
#pragma once

#include "win/wintypes.h"

LONG InterlockedIncrement(volatile LONG* target);
LONG InterlockedDecrement(volatile LONG* target);
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);   // returns the old value
LONG InterlockedExchange(volatile LONG* target, LONG value);      // returns the old value
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
