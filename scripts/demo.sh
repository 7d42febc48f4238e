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
# The project's own synthetic cabinet impulse (damped resonances with a
# roll-off), in its own folder.
IR_DIR="$OUT/impulses"
mkdir -p "$IR_DIR"
"$BUILD/bin/tumbra_impulse_gen" "$IR_DIR/demo_cab.wav"
# A preset that names the impulse in slot 1 and switches the slot on, written
# into the Init record as a DAW stores it: folder at byte 25, file name at
# 6169, "Bypass cab1" (the slot's on switch) at 6700 as the float 1.0.
"$HOST" render "$TUMBRA" --out "$OUT/tumbra_init.wav" --save-bank-chunk "$OUT/tumbra_init_bank.bin" >/dev/null
echo "With the Init program every slot is off: $OUT/tumbra_init.wav is silence."
PRESET="$OUT/tumbra_demo_preset.bin"
head -c 6820 "$OUT/tumbra_init_bank.bin" >"$PRESET"
put_bytes() { dd of="$PRESET" bs=1 seek="$1" conv=notrunc status=none; }
printf '%s' "$IR_DIR/" | put_bytes 25
printf '%s' "demo_cab.wav" | put_bytes 6169
printf '\x00\x00\x80\x3f' | put_bytes 6700
"$HOST" render "$TUMBRA" --preset-chunk "$PRESET" --out "$OUT/tumbra_demo.wav"
echo "Wrote $OUT/tumbra_demo.wav (slot 1 playing $IR_DIR/demo_cab.wav, restored from a preset chunk)"

echo "== Tumbra's editor showing that program"
"$HOST" editor "$TUMBRA" --preset-chunk "$PRESET" --png "$OUT/tumbra_editor.png"
echo "Wrote $OUT/tumbra_editor.png"

SINDRA="$BUILD/plugins/Varnek_Sindra.so"
echo "== What a host sees of Sindra"
"$HOST" info "$SINDRA" --parameters

echo "== Rendering the test phrase through Sindra in each mode of each channel"
# "Orange/Red" is parameter 1, "Vintage/Raw/Modern" parameter 2 (the
# editor's switch values 0, 0.5 and 1); the knobs are the Init values.
for channel in orange:0 red:1; do
  for mode in vintage:0 raw:0.5 modern:1; do
    out="$OUT/sindra_${channel%%:*}_${mode%%:*}.wav"
    "$HOST" render "$SINDRA" --set "1=${channel#*:}" --set "2=${mode#*:}" --out "$out" >/dev/null
    echo "Wrote $out"
  done
done
