// CCollectionBase: a named part of the console memory taken out as one packed image and put
// back. The mixer memory creates the 36 collections through its factory and destroys them.
#pragma once

#include "mem_types.h"

class CCollectionBase {
public:
    virtual ~CCollectionBase();
};
