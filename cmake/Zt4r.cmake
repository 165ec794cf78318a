# Build helpers shared by every deliverable, test, benchmark and fuzz target.
include(GoogleTest)

set(ZT4R_WARNINGS -Wall -Wextra)

# Compile flags of the chosen sanitizer; applied to every target of the build so that
# libraries and tests agree. A report never lets the program go on (-fno-sanitize-recover=all):
# a finding ends the test or the fuzz run that met it, and the run fails.
if(ZT4R_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
elseif(ZT4R_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ZT4R_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZT4R_SANITIZE must be empty, address or thread")
endif()
if(ZT4R_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZT4R_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# Assertions stay on in every build type: the engine reports programming errors through them.
string(REPLACE "-DNDEBUG" "" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
string(REPLACE "-DNDEBUG" "" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")

# zt4r_library(<name> SHARED|STATIC|MODULE|OBJECT|INTERFACE
#              [SOURCES ...] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...] [INCLUDE_DIR <dir>]
#              [EXPORTS <symbol>...])
# The include directory defaults to the library's source folder, so that headers are included
# by their folder-relative name. EXPORTS (a module) names the only symbols the file exports.
function(zt4r_library name kind)
    cmake_parse_arguments(A "" "INCLUDE_DIR" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS;EXPORTS" ${ARGN})
    if(NOT A_INCLUDE_DIR)
        set(A_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(kind STREQUAL "INTERFACE")
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${A_INCLUDE_DIR})
        target_link_libraries(${name} INTERFACE ${A_PUBLIC_LINKS})
        return()
    endif()
    add_library(${name} ${kind} ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${A_INCLUDE_DIR})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LINKS} PRIVATE ${A_PRIVATE_LINKS})
    target_compile_options(${name} PRIVATE ${ZT4R_WARNINGS})
    # No library of ours has its functions replaced at load time, so a call to a function of
    # the same file may go there directly and small members inline (position-independent
    # code otherwise calls each through the symbol table).
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    if(kind STREQUAL "SHARED" OR kind STREQUAL "MODULE")
        if(NOT ZT4R_SANITIZE AND NOT ZT4R_FUZZ)
            target_link_options(${name} PRIVATE -Wl,--no-undefined)
        endif()
        # For the same reason the file's references to its own functions are bound when it is
        # linked, not looked up when it is loaded (every program here is position-independent,
        # so a function's address is the same from inside and outside the file).
        target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
        set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_RPATH "$ORIGIN")
    endif()
    if(kind STREQUAL "MODULE")
        set_target_properties(${name} PROPERTIES PREFIX "")
        # A module must unload again: GCC's unique binding of inline variables and of static
        # locals in inline functions would pin the first module that defines one.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    endif()
    if(A_EXPORTS)
        # Every other symbol stays inside the file: its references to its own code and data are
        # bound when it is linked, not looked up in every loaded library each time it is loaded.
        list(JOIN A_EXPORTS "; " globals)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports.map)
        file(CONFIGURE OUTPUT ${script} CONTENT "{\n    global: ${globals};\n    local: *;\n};\n")
        target_link_options(${name} PRIVATE "LINKER:--version-script=${script}")
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    endif()
endfunction()

# zt4r_test(<name> SOURCES ... [LINKS ...] [SANITIZERS address thread] [NO_QT] [LABEL label])
# One GoogleTest executable per deliverable. The shared main creates one QApplication and
# redirects settings and registry into a temporary directory; NO_QT tests use a plain main.
# A sanitizer build only builds the tests that list its sanitizer. LABEL replaces the label
# "unit" (e.g. "slow" for tests that run for minutes, which only the plain build runs).
function(zt4r_test name)
    cmake_parse_arguments(A "NO_QT" "LABEL" "SOURCES;LINKS;SANITIZERS" ${ARGN})
    if(ZT4R_FUZZ)
        return()
    endif()
    if(ZT4R_SANITIZE AND NOT ZT4R_SANITIZE IN_LIST A_SANITIZERS)
        return()
    endif()
    add_executable(${name} ${A_SOURCES})
    if(A_NO_QT)
        target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main ${A_LINKS})
    else()
        target_link_libraries(${name} PRIVATE zt4r_testsupport ${A_LINKS})
    endif()
    target_compile_options(${name} PRIVATE ${ZT4R_WARNINGS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(label unit)
    if(A_LABEL)
        set(label ${A_LABEL})
    endif()
    if(ZT4R_SANITIZE)
        set(label ${ZT4R_SANITIZE})
    endif()
    # A discovered test's ENVIRONMENT holds one variable: gtest_discover_tests splits a list
    # into separate properties. The runs at 200 % set QT_SCALE_FACTOR alone; the test main
    # chooses the offscreen platform when none is set.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
    set_property(GLOBAL APPEND PROPERTY ZT4R_TEST_TARGETS ${name})
endfunction()

# zt4r_tests_at_twice_the_scale(<target> FILTER <pattern> PREFIX <prefix> [LABEL <label>])
# The tests of <target> (when built) that match the GoogleTest filter once more at 200 %, one
# ctest test each, named <prefix>.<test>. The label is the sanitizer's in a sanitizer build,
# else "unit"; LABEL fixes it. The environment holds QT_SCALE_FACTOR alone (see zt4r_test).
function(zt4r_tests_at_twice_the_scale target)
    cmake_parse_arguments(A "" "FILTER;PREFIX;LABEL" "" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    zt4r_twice_the_scale_label(label "${A_LABEL}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        TEST_FILTER "${A_FILTER}" TEST_PREFIX ${A_PREFIX}.
        PROPERTIES LABELS ${label} TIMEOUT 300 ENVIRONMENT QT_SCALE_FACTOR=2)
endfunction()

# zt4r_test_at_twice_the_scale(<name> COMMAND <target> [<args>...] [LABEL <label>])
# One ctest test <name> that runs a test program (e.g. with a --gtest_filter) at 200 %; the
# label as in zt4r_tests_at_twice_the_scale.
function(zt4r_test_at_twice_the_scale name)
    cmake_parse_arguments(A "" "LABEL" "COMMAND" ${ARGN})
    list(GET A_COMMAND 0 target)
    if(NOT TARGET ${target})
        return()
    endif()
    zt4r_twice_the_scale_label(label "${A_LABEL}")
    add_test(NAME ${name} COMMAND ${A_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 300
        ENVIRONMENT QT_SCALE_FACTOR=2)
endfunction()

# The label of a run at 200 %: the given one, else the sanitizer's or "unit".
function(zt4r_twice_the_scale_label out label)
    if(NOT label)
        set(label unit)
        if(ZT4R_SANITIZE)
            set(label ${ZT4R_SANITIZE})
        endif()
    endif()
    set(${out} ${label} PARENT_SCOPE)
endfunction()

# zt4r_host_runtime(<name> PLUGINS <targets>... [TESTS <tests>...] [DEFINE <macro>])
# A runtime tree of the component for tests in the editor host: the built files linked into
# tests/runtime_<name> and copies of the plug-ins in its "Plugins/" (the loader leaves
# symbolic links out), made by the target zt4r_test_runtime_<name>. Each of the TESTS that is
# built depends on the tree and finds its component in <macro> (ZT4R_RUNTIME_COMPONENT unless
# DEFINE names another).
function(zt4r_host_runtime name)
    cmake_parse_arguments(A "" "DEFINE" "PLUGINS;TESTS" ${ARGN})
    if(NOT A_DEFINE)
        set(A_DEFINE ZT4R_RUNTIME_COMPONENT)
    endif()
    set(dir ${CMAKE_BINARY_DIR}/tests/runtime_${name})
    set(files)
    foreach(plugin ${A_PLUGINS})
        list(APPEND files $<TARGET_FILE:${plugin}>)
    endforeach()
    add_custom_target(zt4r_test_runtime_${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/Plugins
        COMMAND sh -c "ln -sf ${CMAKE_BINARY_DIR}/bin/*.so* ${dir}/"
        COMMAND ${CMAKE_COMMAND} -E copy ${files} ${dir}/Plugins/
        DEPENDS zt4r_genericeditor ${A_PLUGINS}
        VERBATIM)
    foreach(test ${A_TESTS})
        if(TARGET ${test})
            add_dependencies(${test} zt4r_test_runtime_${name})
            target_compile_definitions(${test} PRIVATE
                ${A_DEFINE}="${dir}/zt4r_genericeditor.so")
        endif()
    endforeach()
endfunction()

# zt4r_test_library(<name> SOURCES ... [LINKS ...]): test doubles and fixtures that several test
# programs share, as a static library with its folder as include directory; built only for
# the tests that link it.
function(zt4r_test_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
    if(ZT4R_FUZZ)
        return()
    endif()
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC zt4r_testsupport ${A_LINKS})
    target_compile_options(${name} PRIVATE ${ZT4R_WARNINGS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# zt4r_bench(<name> SOURCES ... [LINKS ...]): a Google Benchmark program under bench/.
function(zt4r_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${A_LINKS})
    # The helpers the benchmarks share lie in bench/ itself.
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
    target_compile_options(${name} PRIVATE ${ZT4R_WARNINGS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zt4r_fuzzer(<name> SOURCES ... [LINKS ...]): a libFuzzer target, built only with ZT4R_FUZZ.
# test.sh runs each one for a few seconds over its seed corpus fuzz/corpus/<name>.
function(zt4r_fuzzer name)
    cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LINKS})
    # The fuzz targets share the header-only test doubles (e.g. MapPrefs).
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY ZT4R_FUZZ_TARGETS ${name})
endfunction()

# Writes the lists of test and fuzz targets, so that test.sh builds exactly what a
# sanitizer or fuzz build needs.
function(zt4r_finish)
    get_property(tests GLOBAL PROPERTY ZT4R_TEST_TARGETS)
    get_property(fuzzers GLOBAL PROPERTY ZT4R_FUZZ_TARGETS)
    add_custom_target(zt4r_tests)
    if(tests)
        add_dependencies(zt4r_tests ${tests})
    endif()
    add_custom_target(zt4r_fuzzers)
    if(fuzzers)
        add_dependencies(zt4r_fuzzers ${fuzzers})
    endif()
    string(REPLACE ";" "\n" fuzz_lines "${fuzzers}")
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${fuzz_lines}\n")
endfunction()
