#!/usr/bin/env bash
# Builds the libFuzzer targets (clang; coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer on everything they load), runs each over its
# seed corpus, then fuzzes all of them at once for FUZZ_SECONDS each
# (default 600). Each target starts from tests/fuzz/corpus/<name> and keeps
# what it finds new in the build folder, never in the tree; an input that
# fails is left in <build>/findings/<target>/. Exits non-zero on a finding.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-600}"
JOBS="$(nproc)"

"$ROOT/scripts/install_deps.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARNEK_FUZZ=ON -DVARNEK_BENCH=OFF -DVARNEK_WERROR=OFF
cmake --build "$BUILD" --parallel "$JOBS" --target fuzz_targets

echo "== Seed corpora (every reproducer once)"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -R '^fuzz_seeds\.'

echo "== Fuzzing each target for ${FUZZ_SECONDS} s"
names=()
pids=()
for exe in "$BUILD"/fuzz/fuzz_*; do
  name="$(basename "$exe")"
  seeds="$ROOT/tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$BUILD/corpus/$name" "$BUILD/findings/$name"
  # -timeout: one input that runs this long is a finding (a hang);
  # -rss_limit_mb: the sanitizers' quarantine needs room beside the plug-in.
  "$exe" "$BUILD/corpus/$name" "$seeds" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -timeout=60 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name/" \
    >"$BUILD/findings/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/findings/${names[$i]}.log" | grep -o '[0-9]*$' || true)"
    echo "${names[$i]}: no finding in ${runs:-?} inputs"
  else
    failed=1
    echo "${names[$i]}: FINDING (input in $BUILD/findings/${names[$i]}/)"
    tail -n 60 "$BUILD/findings/${names[$i]}.log"
  fi
done
exit "$failed"
