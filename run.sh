#!/usr/bin/env bash
# Starts the editor host on the built component, after the same set-up as test.sh: the
# missing Debian packages are installed and build/ is built. Arguments go to the host
# (build/bin/zt4r_host --help lists them).
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
cd "$ZT4R_ROOT"

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    echo "Run the editor headless with   QT_QPA_PLATFORM=offscreen ./run.sh" >&2
    echo "or on a virtual display with   xvfb-run ./run.sh" >&2
    exit 1
fi

zt4r_install_packages
zt4r_build build
exec build/bin/zt4r_host --component build/bin/zt4r_genericeditor.so "$@"
