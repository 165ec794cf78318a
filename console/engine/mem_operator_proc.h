// The operator-state rules other parts of the engine call: the cue state machine of a memory.
#pragma once

#include "mem_types.h"
