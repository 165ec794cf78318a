#!/usr/bin/env bash
# Takes the Selected Channel window's screenshots at 1x and 2x from a built tree into a folder,
# for tools/compare_screenshots.py: selectedChannel_shots.sh <build dir> <output folder>.
set -euo pipefail
build=$1
out=$2
mkdir -p "$out"
for scale in 1 2; do
    rm -f "$build"/screenshots/selectedChannel_*_"${scale}"x.png
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale \
        "$build"/tests/test_selectedChannel --gtest_filter='*Screens*' >"$out/run_${scale}x.log" 2>&1 \
        || { echo "the screenshot tests failed at ${scale}x, see $out/run_${scale}x.log" >&2; exit 1; }
    cp "$build"/screenshots/selectedChannel_*_"${scale}"x.png "$out"/
done
ls "$out"/*.png | wc -l
