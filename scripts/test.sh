#!/usr/bin/env bash
# Builds and runs every test with CTest: a normal build (warnings as errors
# under CI), then the suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# then the threaded tests under ThreadSanitizer, a clang build, and the
# fuzz targets for a minute each.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc)"
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi

"$ROOT/scripts/install_deps.sh"

# Tests that open windows need a display; start a virtual one when none exists.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
      export DISPLAY=":$n"
      sleep 1
      break
    fi
  done
fi

run_suite() {
  local dir="$1"; shift
  local compiler_flags=("$@")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DVARNEK_WERROR="$WERROR" -DVARNEK_BENCH=ON "${compiler_flags[@]}"
  cmake --build "$dir" --parallel "$JOBS"
}

echo "== Release build and tests"
run_suite "$BUILD" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# Instrumented code makes g++'s flow warnings report false overflows, so the
# sanitizer builds keep warnings but do not fail on them; the plain and clang
# builds are the warning gate.
run_suite "$BUILD-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEK_SANITIZE=address,undefined -DVARNEK_BENCH=OFF -DVARNEK_WERROR=OFF
# The leak checker's thread scan trips over the dynamic TLS that X11 and font
# libraries leave behind in a process that opened a window, so TLS is not
# scanned; fontconfig's lifetime cache is not ours to free.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="use_tls=0:suppressions=$ROOT/tests/lsan.supp" \
  ctest --test-dir "$BUILD-asan" --output-on-failure -j "$JOBS"

echo "== ThreadSanitizer (threaded tests)"
run_suite "$BUILD-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEK_SANITIZE=thread -DVARNEK_BENCH=OFF -DVARNEK_WERROR=OFF
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD-tsan" --output-on-failure -j "$JOBS" -R "Threaded|Concurren"

echo "== clang build"
run_suite "$BUILD-clang" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARNEK_BENCH=OFF -DVARNEK_TESTS=ON
ctest --test-dir "$BUILD-clang" --output-on-failure -j "$JOBS"

echo "== Fuzz targets (the seed corpora, then a minute of fuzzing each, all at once)"
FUZZ_BUILD_DIR="$BUILD-fuzz" FUZZ_SECONDS="${FUZZ_SECONDS:-60}" "$ROOT/scripts/fuzz.sh"
