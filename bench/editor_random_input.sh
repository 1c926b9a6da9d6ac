#!/bin/sh
# The long run of the editor's seeded random-input test: many seeds, many steps each.
#   bench/editor_random_input.sh [build folder] [first seed] [seeds] [steps]
set -eu
build=${1:-build}
first=${2:-1}
count=${3:-20}
steps=${4:-3000}
seed=$first
while [ "$seed" -lt $((first + count)) ]; do
    echo "seed $seed, $steps steps"
    TAVREL_EDITOR_SEED=$seed TAVREL_EDITOR_STEPS=$steps QT_QPA_PLATFORM=offscreen \
        "$build/tests/app/screens/tavrel_app_tests" \
        --gtest_filter='SlideEditorRandomInputTest.*' --gtest_brief=1
    seed=$((seed + 1))
done
