#!/usr/bin/env bash
# Runs every test of one build tree on a busy machine, to find the tests that depend on
# timing: ctest at twice the cores, each test repeated until it fails (at most 3 times),
# beside a CPU load on every core. The tree's labels and sanitizer options are test.sh's.
#   tools/stress-tests.sh [--no-slow] BUILD_DIR [ctest args...]
# --no-slow leaves out the tests labelled "slow" (minutes each, run three times over).
# Exits non-zero when a test failed.
set -euo pipefail
source "$(dirname "$0")/setup.sh"

slow=1
if [ "${1:-}" = "--no-slow" ]; then slow=0; shift; fi
if [ $# -lt 1 ] || [ ! -f "$1/CTestTestfile.cmake" ]; then
    echo "usage: $0 [--no-slow] BUILD_DIR [ctest args...]   (a built tree with tests)" >&2
    exit 2
fi
dir=$1; shift
command -v stress-ng >/dev/null || { echo "stress-ng is missing (Debian package stress-ng)" >&2; exit 2; }

cores=$(nproc)
zt4r_test_setup "$(zt4r_sanitizer "$dir")"
labels=$ZT4R_TEST_LABELS
[ $slow -eq 1 ] || labels=${labels//|slow/}

stress-ng --cpu "$cores" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

echo "stress: $dir, labels \"$labels\", ctest -j $((2 * cores)) beside $cores busy cores"
start=$SECONDS
status=0
env QT_QPA_PLATFORM=offscreen "${ZT4R_TEST_ENV[@]}" \
    ctest --test-dir "$dir" -j $((2 * cores)) --repeat until-fail:3 --output-on-failure \
        --no-tests=ignore -L "$labels" "$@" || status=1
echo "stress: $dir $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s"
exit $status
