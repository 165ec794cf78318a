/*
 * Answers the request for property pages with E_NOTIMPL, ignoring its argument.
 */
#include "CompISpecifyPropertyPages.h"

HRESULT CompISpecifyPropertyPages::GetPages(CAUUID*)
{
    return E_NOTIMPL;
}
