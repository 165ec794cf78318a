// Class ids of the component object and of its property page.
#pragma once

#include "Z_GUID.h"

// {06E607E7-36A2-4BD2-9AD7-91A19E485AC3}
extern const Z_GUID CLSID_CompIMPInitialise;
// {E8894B33-B3A2-49F0-B143-FCD2B45ECF57}
extern const Z_GUID CLSID_CompIPropertyPage;
