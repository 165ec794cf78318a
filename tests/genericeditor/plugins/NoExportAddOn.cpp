// A loadable file without the plug-in export.
extern "C" int zt4r_not_a_factory()
{
    return 0;
}
