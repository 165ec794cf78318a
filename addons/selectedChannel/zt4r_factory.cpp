// The export of the Selected Channel plug-in file.
#include "selectedChannelAddOn.h"

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* zt4r_factory()
{
    return TComObjectBlock::create<selectedChannelAddOn>(nullptr);
}
