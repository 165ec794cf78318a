// Collections: the base class's destructor.
#include "mem_col_base.h"

CCollectionBase::~CCollectionBase() = default;
