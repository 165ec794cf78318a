#!/usr/bin/env bash
# Shared set-up of test.sh and run.sh: install the missing Debian packages of
# deps/debian-packages.txt, then configure and build a CMake tree.
# Source it; it defines zt4r_install_packages and zt4r_build.

ZT4R_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZT4R_JOBS=$(nproc 2>/dev/null || echo 4)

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
