#!/usr/bin/env bash
# Builds everything and runs the demo: the host loads each plug-in library
# through its exported entry, prints what it sees and renders the built-in
# test phrase through it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
OUT="$BUILD/out"

"$ROOT/scripts/install_deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --parallel
mkdir -p "$OUT"

HOST="$BUILD/bin/vsthost"
TUMBRA="$BUILD/plugins/Varnek_Tumbra_Plena.so"

echo "== What a host sees of Tumbra"
"$HOST" info "$TUMBRA"

echo "== Rendering the test phrase through Tumbra"
"$HOST" render "$TUMBRA" --out "$OUT/tumbra_demo.wav"
echo "Wrote $OUT/tumbra_demo.wav"
echo "Note: the Init program switches every slot off and no impulse is loaded, so this output is silence."
