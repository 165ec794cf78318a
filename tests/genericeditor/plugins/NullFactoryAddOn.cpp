// A plug-in file whose factory offers no plug-in.
class IGenericEditorPluginInterface;

extern "C" IGenericEditorPluginInterface* zt4r_factory()
{
    return nullptr;
}
