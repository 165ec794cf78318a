#!/usr/bin/env bash
# Shared set-up of test.sh, run.sh and tools/stress-tests.sh: install the missing Debian
# packages of deps/debian-packages.txt, configure and build a CMake tree, and the labels and
# sanitizer options a tree's tests run with.
# Source it; it defines zt4r_install_packages, zt4r_build, zt4r_sanitizer and zt4r_test_setup.

ZT4R_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZT4R_JOBS=$(nproc 2>/dev/null || echo 4)
# ccache keys on paths relative to the checkout and leaves the build folder out of the key, so
# another clone of the tree finds its objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ZT4R_ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

zt4r_install_packages() {
    local wanted=() missing=() pkg
    while read -r pkg; do
        pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
        [ -n "$pkg" ] && wanted+=("$pkg")
    done < "$ZT4R_ROOT/deps/debian-packages.txt"
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# zt4r_build <build dir> [cmake options...]: configure when needed, then build with all cores.
# Extra arguments after "--" go to the build step (e.g. -- --target zt4r_tests).
zt4r_build() {
    local dir=$1; shift
    local configure=() build=() seen=0 arg
    for arg in "$@"; do
        if [ "$arg" = "--" ]; then seen=1; continue; fi
        if [ $seen -eq 0 ]; then configure+=("$arg"); else build+=("$arg"); fi
    done
    local gen=()
    command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$ZT4R_ROOT" -B "$dir" "${gen[@]}" "${launcher[@]}" "${configure[@]}" || return 1
    fi
    cmake --build "$dir" -j "$ZT4R_JOBS" "${build[@]}"
}

# zt4r_sanitizer <build dir>: the sanitizer the tree was configured with: address, thread, or
# nothing for a plain build.
zt4r_sanitizer() {
    sed -n 's/^ZT4R_SANITIZE:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null
}

# zt4r_test_setup <sanitizer>: sets ZT4R_TEST_LABELS to the ctest label expression of the
# tests such a tree runs, and ZT4R_TEST_ENV to the sanitizer options they run with (for
# `env "${ZT4R_TEST_ENV[@]}" ctest ...`); "fuzz" gives the options of the libFuzzer targets.
# Every sanitizer stops the program at its first report, so that a report fails the run.
zt4r_test_setup() {
    case "$1" in
    address)
        ZT4R_TEST_LABELS=address
        ZT4R_TEST_ENV=("ASAN_OPTIONS=detect_leaks=1:halt_on_error=1"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "LSAN_OPTIONS=suppressions=$ZT4R_ROOT/tests/lsan.supp:print_suppressions=0") ;;
    fuzz)
        ZT4R_TEST_LABELS=
        ZT4R_TEST_ENV=("ASAN_OPTIONS=halt_on_error=1"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1") ;;
    thread)
        ZT4R_TEST_LABELS=thread
        ZT4R_TEST_ENV=("TSAN_OPTIONS=suppressions=$ZT4R_ROOT/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1") ;;
    *)
        ZT4R_TEST_LABELS="unit|slow"
        ZT4R_TEST_ENV=() ;;
    esac
}
