// CLibraryBase: one library of the console, a numbered store of images of a part of the
// memory. The mixer memory creates the 11 libraries through its factory and destroys them.
#pragma once

#include "mem_col_base.h"

class CLibraryBase : public CCollectionBase {
public:
    ~CLibraryBase() override;
};
