#!/usr/bin/env python3
"""Writes the game's small sound effects as 16-bit mono WAV files.

Usage: tools/make_sounds.py [output folder]   (default: assets/sounds)

The sounds are synthesised from a fixed recipe, so running this again gives
byte-identical files.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def envelope(i, n, attack=0.005, release=0.03):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / (release * RATE)) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freqs, seconds, volume=0.5, decay=0.0):
    """A sequence of (frequency, share of the length) notes."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    bounds = []
    start = 0
    for freq, share in freqs:
        length = int(share * n)
        bounds.append((start, start + length, freq))
        start += length
    for i in range(n):
        freq = next((f for s, e, f in bounds if s <= i < e), bounds[-1][2])
        phase += 2 * math.pi * freq / RATE
        amp = volume * envelope(i, n) * (math.exp(-decay * i / RATE) if decay else 1.0)
        out.append(amp * math.sin(phase))
    return out


def sweep(f0, f1, seconds, volume=0.5):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        freq = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * freq / RATE
        out.append(volume * envelope(i, n) * math.sin(phase))
    return out


def click():
    n = int(0.03 * RATE)
    return [0.6 * math.exp(-i / (0.004 * RATE)) * math.sin(2 * math.pi * 1800 * i / RATE) for i in range(n)]


def loop():
    # One second of a soft arpeggio. Each note fades in and out, so the file
    # starts and ends in silence and loops without a click.
    notes = [220.0, 277.18, 329.63, 440.0]
    per = RATE // len(notes)
    out = []
    for freq in notes:
        for i in range(per):
            amp = 0.3 * envelope(i, per, attack=0.01, release=0.02)
            out.append(amp * math.sin(2 * math.pi * freq * i / RATE))
    return out


def write(path, samples):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    sounds = {
        "click.wav": click(),
        "coin.wav": tone([(987.77, 0.35), (1318.51, 0.65)], 0.25, volume=0.45, decay=6.0),
        "jump.wav": sweep(300.0, 750.0, 0.22, volume=0.45),
        "loop.wav": loop(),
    }
    for name, samples in sounds.items():
        write(os.path.join(folder, name), samples)
        print(f"{name}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
