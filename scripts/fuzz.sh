#!/usr/bin/env bash
# Runs one libFuzzer target for SECONDS, starting from its seed corpus in fuzz/corpus/TARGET.
# Builds with clang 14 into build-fuzz/ (or $LANTHORN_FUZZ_BUILD_DIR). New inputs go to
# build-fuzz/fuzz-work/TARGET/corpus, a crashing input to .../artifacts: copy it into
# fuzz/corpus/TARGET once the fault is fixed.
#
#   scripts/fuzz.sh config_datagram|stored_settings|boardsim_scenario|wifi_announcement SECONDS [LIBFUZZER_ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$#" -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [LIBFUZZER_ARG...]" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
if [ ! -d "fuzz/corpus/$target" ]; then
  echo "fuzz: no target $target (see fuzz/corpus/)" >&2
  exit 2
fi

scripts/install-fuzz-deps.sh
build="${LANTHORN_FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLANTHORN_FUZZ=ON -DLANTHORN_BUILD_BENCH=OFF
fi
cmake --build "$build" -j2 --target "fuzz_$target"

work="$build/fuzz-work/$target"
mkdir -p "$work/corpus" "$work/artifacts"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" "$@" \
  "$work/corpus" "fuzz/corpus/$target"
