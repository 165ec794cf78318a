#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   build/        the editor, its libraries, tests and benchmarks
#   build-asan/   tests that ask for AddressSanitizer + UndefinedBehaviorSanitizer
#   build-tsan/   tests that ask for ThreadSanitizer
#   build-fuzz/   libFuzzer targets (clang), each run for a few seconds
# Exits non-zero on any failure. Re-running rebuilds incrementally.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
cd "$ZT4R_ROOT"
export QT_QPA_PLATFORM=offscreen

zt4r_install_packages

status=0
run_ctest() { # <build dir>: the tests of the tree, with its sanitizer's options
    local dir=$1
    zt4r_test_setup "$(zt4r_sanitizer "$dir")"
    env "${ZT4R_TEST_ENV[@]}" ctest --test-dir "$dir" -j "$ZT4R_JOBS" --output-on-failure \
        --no-tests=ignore -L "$ZT4R_TEST_LABELS" || status=1
}

echo "== build"
zt4r_build build
run_ctest build

echo "== AddressSanitizer build"
zt4r_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZT4R_SANITIZE=address -- --target zt4r_tests
run_ctest build-asan

echo "== ThreadSanitizer build"
zt4r_build build-tsan -DCMAKE_BUILD_TYPE=Debug -DZT4R_SANITIZE=thread -- --target zt4r_tests
run_ctest build-tsan

echo "== fuzz build"
CC=clang CXX=clang++ zt4r_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT4R_FUZZ=ON -- --target zt4r_fuzzers
zt4r_test_setup fuzz
while read -r fuzzer; do
    [ -n "$fuzzer" ] || continue
    corpus="$ZT4R_ROOT/fuzz/corpus/$fuzzer"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
    echo "-- $fuzzer"
    # A finding ends the target's run with a failure; its input is kept in build-fuzz/.
    if ! env "${ZT4R_TEST_ENV[@]}" "build-fuzz/fuzz/$fuzzer" -max_total_time="${ZT4R_FUZZ_SECONDS:-5}" \
            -print_final_stats=1 -artifact_prefix="build-fuzz/$fuzzer-" \
            "$work" > "build-fuzz/$fuzzer.log" 2>&1; then
        tail -n 60 "build-fuzz/$fuzzer.log"
        status=1
    fi
    rm -rf "$work"
done < build-fuzz/fuzz-targets.txt

if [ $status -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit $status
