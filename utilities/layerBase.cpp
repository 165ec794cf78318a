// layerBase: the layered window interface (its destructor anchors the type in this library).
#include "layerBase.h"

layerBase::~layerBase() = default;
