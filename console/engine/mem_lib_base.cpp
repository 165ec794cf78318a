// Libraries: the base class's destructor.
#include "mem_lib_base.h"

CLibraryBase::~CLibraryBase() = default;
