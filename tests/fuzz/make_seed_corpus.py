#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus under corpus/ (run from anywhere).

wav_preparation/ WAV files of every accepted format and of the damaged kinds
                a loader meets (NaN samples, sizes that claim more than the
                file holds, no channels).
chunk_<family>/ inputs of chunk_fuzz.cpp: a mode byte, an optional
                embedded WAV file, then patches over the plug-in's own
                chunk (see that file for the layout).
The files are committed; rerun this only to change them.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def chunk(cid, payload, pad=True):
    data = cid + struct.pack("<I", len(payload)) + payload
    if pad and len(payload) % 2:
        data += b"\0"
    return data


def fmt(tag, channels, rate, bits, extra=b""):
    align = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra
    return chunk(b"fmt ", body)


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def decay(n, step=0.02):
    return [math.exp(-step * i) * (1.0 if i % 2 == 0 else -0.6) for i in range(n)]


def pcm(values, bits):
    out = bytearray()
    for v in values:
        if bits == 8:
            out += struct.pack("<B", max(0, min(255, int(round(v * 127)) + 128)))
        elif bits == 16:
            out += struct.pack("<h", max(-32768, min(32767, int(round(v * 32767)))))
        elif bits == 24:
            x = max(-(1 << 23), min((1 << 23) - 1, int(round(v * ((1 << 23) - 1)))))
            out += struct.pack("<i", x)[:3]
        else:
            out += struct.pack("<i", max(-(1 << 31), min((1 << 31) - 1, int(round(v * ((1 << 31) - 1))))))
    return bytes(out)


def floats(values):
    return b"".join(struct.pack("<f", v) for v in values)


KSDATAFORMAT_FLOAT = bytes.fromhex("0300000000001000800000aa00389b71")


def wav_files():
    h = decay(300)
    stereo = [x for v in h for x in (v, -v)]
    nan_one = list(h)
    nan_one[40] = float("nan")
    inf_one = list(h)
    inf_one[3] = float("inf")
    return {
        "pcm8_mono.wav": riff(fmt(1, 1, 44100, 8), chunk(b"data", pcm(h, 8))),
        "pcm16_stereo.wav": riff(fmt(1, 2, 48000, 16), chunk(b"data", pcm(stereo, 16))),
        "pcm24_mono_96k.wav": riff(fmt(1, 1, 96000, 24), chunk(b"data", pcm(h, 24))),
        "pcm32_mono.wav": riff(fmt(1, 1, 44100, 32), chunk(b"data", pcm(h, 32))),
        "float32_mono.wav": riff(fmt(3, 1, 44100, 32), chunk(b"data", floats(h))),
        # An 18-byte format chunk, and the extensible one of 40 bytes.
        "float32_fmt18.wav": riff(fmt(3, 1, 22050, 32, struct.pack("<H", 0)), chunk(b"data", floats(h))),
        "float32_extensible.wav": riff(
            fmt(0xFFFE, 1, 44100, 32, struct.pack("<HHI", 22, 32, 4) + KSDATAFORMAT_FLOAT),
            chunk(b"data", floats(h))),
        # Chunks before the data, one of odd size with its pad byte, one without.
        "list_before_data.wav": riff(fmt(1, 1, 44100, 16), chunk(b"LIST", b"INFOabc"),
                                     chunk(b"fact", struct.pack("<I", 300)), chunk(b"data", pcm(h, 16))),
        "odd_chunk_no_pad.wav": riff(fmt(1, 1, 44100, 16), chunk(b"junk", b"xyz", pad=False),
                                     chunk(b"data", pcm(h, 16))),
        "no_data.wav": riff(fmt(1, 1, 44100, 16), chunk(b"LIST", b"INFO")),
        "zero_channels.wav": riff(fmt(1, 0, 44100, 16), chunk(b"data", pcm(h, 16))),
        # One NaN in a float file: it must not reach a slot's transformed impulse.
        "float32_one_nan.wav": riff(fmt(3, 1, 44100, 32), chunk(b"data", floats(nan_one))),
        "float32_one_inf.wav": riff(fmt(3, 1, 44100, 32), chunk(b"data", floats(inf_one))),
        # A data chunk that claims almost 2 GiB in a file of a few hundred
        # bytes: nothing may be allocated or read by the claim.
        "large_header.wav": riff(fmt(3, 1, 44100, 32)) + b"data" + struct.pack("<I", 0x7FFFFFF0) + floats(h[:64]),
        "large_fmt_size.wav": b"RIFF" + struct.pack("<I", 100) + b"WAVEfmt " + struct.pack("<I", 0xFFFFFFF0)
                              + struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16),
    }


RATES = [44100, 48000, 8000, 22050, 88200, 96000, 192000, 1]


def mode(bank=False, rate=44100, program=0):
    return bytes([(1 if bank else 0) | (RATES.index(rate) << 1) | (program << 4)])


def fuzz_input(m, wav=b"", patches=()):
    out = m + struct.pack("<H", len(wav)) + wav
    for offset, data in patches:
        for at in range(0, len(data), 255):
            piece = data[at:at + 255]
            out += struct.pack("<IB", offset + at, len(piece)) + piece
    return out


def f32s(*values):
    return floats(values)


# Tumbra's record: Phase 6580, Volume 6604, Pan 6628, Freq HP 6652,
# Freq LP 6676, Bypass 6700, Delay 6724, Channel 6748, Solo 6772, Output
# 6796, Latency 6800, On/Off 6804, links 6808; folders 25, names 6169.
def tumbra_inputs(wavs):
    big = [1e25, 1e26, 1e27, 3e25, 5e26, 1e25]
    return {
        "preset_44100": fuzz_input(mode()),
        "bank_96000_program_7": fuzz_input(mode(True, 96000, 7)),
        "bank_192000_latency_512": fuzz_input(mode(True, 192000), patches=[(6800, f32s(1.0))]),
        # A 12 kHz low-pass above half of 22050 Hz, and 6.5 kHz at 8000 Hz.
        "freq_lp_095_at_22050": fuzz_input(mode(rate=22050), patches=[(6676, f32s(*[0.95] * 6))]),
        "freq_lp_05_at_8000": fuzz_input(mode(rate=8000), patches=[(6676, f32s(*[0.5] * 6))]),
        "freq_lp_1_at_1hz": fuzz_input(mode(rate=1), patches=[(6676, f32s(*[0.9] * 6))]),
        # A float impulse with one NaN, the slots' filters off.
        "impulse_with_nan": fuzz_input(mode(), wavs["float32_one_nan.wav"],
                                       [(6652, f32s(*[0.0] * 6)), (6676, f32s(*[1.0] * 6))]),
        # Volumes far outside 0..1 that overflow an unlimited mix.
        "volumes_1e25_to_1e27": fuzz_input(mode(), patches=[(6604, f32s(*big)), (6796, f32s(1.0))]),
        "every_float_huge": fuzz_input(mode(True), patches=[(6580, f32s(*([3e38, -3e38] * 30)))]),
        "every_float_nan": fuzz_input(mode(), patches=[(6580, f32s(*([float("nan")] * 60)))]),
        "every_float_negative": fuzz_input(mode(rate=48000), patches=[(6580, f32s(*([-7.5] * 60)))]),
        "delays_and_pans_out_of_range": fuzz_input(mode(), patches=[(6724, f32s(*[1e9] * 6)),
                                                                    (6628, f32s(*[-1e9] * 6))]),
        # A file whose data chunk claims almost 2 GiB.
        "impulse_large_header": fuzz_input(mode(), wavs["large_header.wav"]),
        "impulse_96k_at_8000": fuzz_input(mode(rate=8000), wavs["pcm24_mono_96k.wav"]),
        # Texts with no terminator in their fields, links set, slot 2 off.
        "texts_unterminated": fuzz_input(mode(), patches=[(0, b"N" * 25), (25, b"/" * 1024),
                                                          (6169, b"f" * 384)]),
        "links_with_slot_off": fuzz_input(mode(), patches=[(6700, f32s(1.0, 0.0)), (6808, f32s(1.0, 1.0, 1.0))]),
        "menu_indices_wild": fuzz_input(mode(), patches=[(6556, struct.pack("<6i", -1, 1 << 30, -(1 << 31), 7, 0, 99))]),
    }


# Gorvane's record: names 25/89, paths 153/1177, impulse rate 2204,
# lengths 2208, impulses 2216/34984, transformed impulses 67752/100520,
# cabinet floats from 133288, amp floats from 133400, channel memories
# 133456/133520.
def gorvane_inputs():
    nan = float("nan")
    return {
        "preset_44100": fuzz_input(mode()),
        "bank_96000_program_4": fuzz_input(mode(True, 96000, 4)),
        "preset_8000": fuzz_input(mode(rate=8000)),
        "cabinet_lp_at_22050": fuzz_input(mode(rate=22050), patches=[(133328, f32s(0.95, 0.95))]),
        "volumes_1e25_to_1e27": fuzz_input(mode(), patches=[(133296, f32s(1e25, 1e27)), (133432, f32s(1e26)),
                                                            (133400, f32s(1e25))]),
        "impulse_lengths_wild": fuzz_input(mode(rate=48000), patches=[(2208, struct.pack("<ii", 0x7FFFFFFF, -5))]),
        "impulse_rate_zero": fuzz_input(mode(rate=48000), patches=[(2204, f32s(0.0))]),
        "impulse_rate_nan": fuzz_input(mode(rate=96000), patches=[(2204, f32s(nan))]),
        "impulse_with_nan": fuzz_input(mode(rate=44100), patches=[(2204, f32s(44100.0)), (2216 + 8 * 5, struct.pack("<d", nan))]),
        "stored_transform_huge": fuzz_input(mode(), patches=[(2204, f32s(44100.0)), (67752, struct.pack("<4d", 1e300, -1e300, nan, 1e308))]),
        "channel_memory_nan": fuzz_input(mode(), patches=[(133456, struct.pack("<8d", *([nan] * 8)))]),
        "amp_floats_huge": fuzz_input(mode(True), patches=[(133400, f32s(*([3e38] * 13)))]),
        "texts_unterminated": fuzz_input(mode(), patches=[(25, b"c" * 128), (153, b"/" * 2048)]),
    }


# Sindra's record: a 24-byte name, then its floats.
def sindra_inputs():
    n = (292 - 24) // 4
    return {
        "preset_44100": fuzz_input(mode()),
        "bank_192000_program_9": fuzz_input(mode(True, 192000, 9)),
        "preset_8000": fuzz_input(mode(rate=8000)),
        "every_float_huge": fuzz_input(mode(), patches=[(24, f32s(*([1e25, -1e27] * (n // 2))))]),
        "every_float_nan": fuzz_input(mode(rate=48000), patches=[(24, f32s(*([float("nan")] * n)))]),
        "every_float_one": fuzz_input(mode(rate=22050), patches=[(24, f32s(*([1.0] * n)))]),
        "name_unterminated": fuzz_input(mode(), patches=[(0, b"S" * 24)]),
    }


def write(folder, files):
    path = os.path.join(CORPUS, folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def main():
    wavs = wav_files()
    write("wav_preparation", wavs)
    write("chunk_tumbra", tumbra_inputs(wavs))
    write("chunk_gorvane", gorvane_inputs())
    write("chunk_sindra", sindra_inputs())


if __name__ == "__main__":
    main()
