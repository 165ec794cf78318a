// The parameter address directory (element names to their parameter lists, shared by every
// console model of the process) and the resolution of named addresses over it.
#pragma once

#include "IMemAPI.h"

#include <QString>

// Counts the users of the process-wide directory: the first acquire builds it from the name
// directory, the last release destroys it. Each returns the new count.
LONG acquireParameterDirectory();
LONG releaseParameterDirectory();

// An element and one of its parameters, found by name.
struct TNamedParameter {
    quint16 element = 0;
    quint8 parameter = 0;
};

// Finds the element by name and, in its list, the parameter by name; a null parameter name
// gives the element's first parameter. Names are case-sensitive. False, and out untouched, when
// either is unknown or the directory is not built.
bool lookupNamedParameter(TNamedParameter& out, const char* elementName, const char* parameterName);

// Parses a named address into its entries: the first "CC NAME", each further "NN CC NAME", NAME
// being "element[/[@|#]parameter]" and entries ending at ";". out is set to {0, null} first; the
// entries array is then the caller's (delete[]). An unknown name gives a placeholder entry
// (element 0, parameter 0). Answers S_OK; E_INVALIDARG when a name is unknown (the entries are
// stored all the same), when a two-digit field is not hexadecimal or the text ends inside one
// (nothing is stored), or for more than 16 entries (the first 16 are stored). The model supplies
// the channel counts and the maxima that the first entry's index count comes from.
LONG resolveNamedAddress(IMemAPI& model, IMemAPI::TAddressList* out, const QString& namedAddress);

// Resolves an address table in place, from the first record until a record with a null text or
// one already resolved (element not 0xFFFF); an unknown name stores element 0, parameter 0.
// E_FAIL for a null table, else S_OK.
LONG resolveAddressTable(IMemAPI::TSymbolicAddress* table);
