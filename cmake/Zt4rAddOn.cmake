# zt4r_addon(<name> SOURCES ... [FORMS ...] [IMAGES <images.tsv>] [LINKS ...])
# One editor window plug-in: the object library zt4r_<name>_core (its sources, its Designer
# forms compiled by uic, its pictures painted from images.tsv into the table NS_<name>), which
# the tests link, and the plug-in file build/bin/Plugins/zt4r_<name>_addon.so made from it.
# One source of the plug-in holds ZT4R_ADDON (addons/common/TAddOn.h).
function(zt4r_addon name)
    cmake_parse_arguments(A "" "IMAGES" "SOURCES;FORMS;LINKS" ${ARGN})
    set(core zt4r_${name}_core)
    set(addon zt4r_${name}_addon)
    zt4r_library(${core} OBJECT
        SOURCES ${A_SOURCES} ${A_FORMS}
        PUBLIC_LINKS zt4r_addoncommon zt4r_widgets zt4r_memapi zt4r_utilities zt4r_editorapi
            ${A_LINKS})
    # A plug-in must unload again (see zt4r_library's MODULE).
    target_compile_options(${core} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    if(A_FORMS)
        set_target_properties(${core} PROPERTIES AUTOUIC ON)
        # The windows include their generated ui_*.h; the tests include the windows.
        target_include_directories(${core} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${core}_autogen/include)
    endif()
    if(A_IMAGES)
        zt4r_embed_images(${core} ${CMAKE_CURRENT_SOURCE_DIR}/${A_IMAGES} NS_${name})
    endif()
    # The plug-in file takes every object of the core; its own source is empty.
    set(module_source ${CMAKE_CURRENT_BINARY_DIR}/${addon}.cpp)
    file(GENERATE OUTPUT ${module_source}
        CONTENT "// The plug-in file ${addon}: its objects come from ${core}.\n")
    # The host's loader looks up the factory (kAddOnFactoryName) and nothing else.
    zt4r_library(${addon} MODULE
        SOURCES ${module_source}
        PRIVATE_LINKS ${core}
        EXPORTS zt4r_factory)
    set_target_properties(${addon} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/Plugins
        INSTALL_RPATH "$ORIGIN/.." BUILD_RPATH "$ORIGIN/..")
    # Tests that run the whole build tree depend on every plug-in.
    set_property(GLOBAL APPEND PROPERTY ZT4R_ADDONS ${addon})
endfunction()
