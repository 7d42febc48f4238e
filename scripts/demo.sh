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

GORVANE="$BUILD/plugins/Varnek_Gorvane_Maxel_v1_0.so"
echo "== What a host sees of Gorvane"
"$HOST" info "$GORVANE" --parameters

echo "== Rendering the test phrase through Gorvane's clean and lead channels"
# Gorvane's programs carry their cabinet impulses. A preset built from the
# Init record: the generated impulse (recorded at 48 kHz) stored in cabinet
# 1 with its length and rate, so the program change at the host's 44.1 kHz
# resamples and prepares it. Offsets: cabinet 1 name 25, impulse rate 2204
# (float), length 2208 (int), impulse 2216 (doubles).
"$BUILD/bin/tumbra_impulse_gen" "$IR_DIR/demo_cab_48k.wav" 48000 1024
"$HOST" render "$GORVANE" --out "$OUT/gorvane_init.wav" --save-bank-chunk "$OUT/gorvane_init_bank.bin" >/dev/null
GPRESET="$OUT/gorvane_demo_preset.bin"
python3 - "$IR_DIR/demo_cab_48k.wav" "$OUT/gorvane_init_bank.bin" "$GPRESET" <<'PY'
import struct, sys
wav, bank, out = sys.argv[1:4]
data = open(wav, "rb").read()
pos, fmt, samples = 12, None, None
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
    body = data[pos + 8:pos + 8 + size]
    if tag == b"fmt ":
        fmt = struct.unpack_from("<HHIIHH", body)
    elif tag == b"data":
        samples = body
    pos += 8 + size + (size & 1)
code, channels, rate, _, _, bits = fmt
step = channels * bits // 8
if code == 3 and bits == 32:
    h = [struct.unpack_from("<f", samples, i)[0] for i in range(0, len(samples) - step + 1, step)]
elif code == 3 and bits == 64:
    h = [struct.unpack_from("<d", samples, i)[0] for i in range(0, len(samples) - step + 1, step)]
else:
    h = [struct.unpack_from("<h", samples, i)[0] / 32768.0 for i in range(0, len(samples) - step + 1, step)]
h = h[:1024]
record = bytearray(open(bank, "rb").read()[:133584])
name = b"demo_cab"
record[25:25 + 64] = name + bytes(64 - len(name))
struct.pack_into("<fi", record, 2204, float(rate), len(h))
struct.pack_into("<%dd" % len(h), record, 2216, *h)
open(out, "wb").write(bytes(record))
PY
for channel in clean:0 lead:1; do
  out="$OUT/gorvane_${channel%%:*}.wav"
  "$HOST" render "$GORVANE" --preset-chunk "$GPRESET" --set "1=${channel#*:}" --out "$out" >/dev/null
  echo "Wrote $out (cabinet 1 playing $IR_DIR/demo_cab_48k.wav from a preset chunk)"
done

echo "== Gorvane's editor showing that program (the lead channel)"
"$HOST" editor "$GORVANE" --preset-chunk "$GPRESET" --set 1=1 --png "$OUT/gorvane_editor.png"
echo "Wrote $OUT/gorvane_editor.png"

echo "== Sindra's editor (Red channel, Modern mode, stereo, 4x)"
"$HOST" editor "$SINDRA" --set 1=1 --set 2=1 --set 10=1 --set 11=0.5 --png "$OUT/sindra_editor.png"
echo "Wrote $OUT/sindra_editor.png"
