#!/usr/bin/env python3
"""Writes a damaged copy of a game log: lines dropped, repeated, swapped, moved,
re-cased, cut, joined, or out-of-place lines and odd bytes inserted.

Usage: mutate_log.py IN OUT SEED [MUTATIONS]
The same SEED gives the same damage, so a difference found with it can be replayed.
"""

import random
import sys

TRICKY = [
    b"", b"   ", b"Isoin kala:", b"ISOIN KALA:", b"Omat kalat:", b"Competition finished. Results:",
    b"Competition aborted (5 min)", b"Competition accelerated... (7 min)", b"Practice ended (3 min)",
    b"New teamplay started [Kisa] [17.02.2010 21:40:00]", b"Teamplay ended [Kisa] [17.02.2010 23:00:00]",
    b"---------- NEW GAME STARTS (v1.0) [17.02.2010 21:31] ----------",
    b"GAME EXIT. Play time: 100 min. Total competitions: 1 [17.02.2010 23:11]",
    b"New LAN CLIENT competition started: Pielinen (28.12. 14:05/15/MEDIUM/ALLSPECIES/NORMAL ICE) [05.04.2010 21:04]",
    b"New CUP competition started: Lammi. (2.2. 11:30/120/MEDIUM/ONLYPIKE/SLIPPERY ICE) [06.04.2010 22:03]",
    b"New SINGLE PLAYER competition started: Lammi (30/WINTER/AFTERNOON/QUANTITY/NORMAL ICE) [17.02.2010 21:40]",
    b"New PRACTICE competition started: Lammi (x/SPRING/NIGHT/x/NORMAL ICE) [17.02.2010 21:40]",
    b"*1. Me [FI] 10 g", b"1. Someone 5 g (disq)", b"<-Someone:", b"Nobody:",
    b"ahven Lukum\xe4\xe4r\xe4: 1 Yhteispaino: 10 (Suurin: 10 g)", b"Someone kuha 10 g",
    b"<-- Someone joined the game (ip: 10.1.2.3). [17.02.2010 21:39]", b"Medium cup is open!",
]
ODD_BYTES = [b"\x00", b"\xa0", b"\x81", b"\t", b"\x0b", b"\r", b"\n", b"\xe4", b"\xc4", b"[", b"]", b":", b"<-"]


def split_lines(data):
    """Lines with their own line ends, so that the end style survives."""
    out = []
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] not in (10, 13):
            j += 1
        k = j
        if k < len(data) and data[k] == 13:
            k += 1
        if k < len(data) and data[k] == 10:
            k += 1
        elif k == j and k < len(data):
            k += 1
        out.append([data[i:j], data[j:k]])
        i = k
    return out


def mutate(data, rng, count):
    lines = split_lines(data)
    eol = lines[0][1] if lines and lines[0][1] else b"\r\n"
    for _ in range(count):
        if not lines:
            lines.append([rng.choice(TRICKY), eol])
            continue
        i = rng.randrange(len(lines))
        op = rng.randrange(12)
        if op == 0:
            del lines[i]
        elif op == 1:
            lines.insert(i, list(lines[i]))
        elif op == 2 and i + 1 < len(lines):
            lines[i], lines[i + 1] = lines[i + 1], lines[i]
        elif op == 3:
            lines.insert(rng.randrange(len(lines) + 1), lines.pop(i))
        elif op == 4:
            lines[i][0] = lines[i][0].upper() if rng.random() < 0.5 else lines[i][0].lower()
        elif op in (5, 6):
            lines.insert(i, [rng.choice(TRICKY), eol])
        elif op == 7:
            text = lines[i][0]
            k = rng.randrange(len(text) + 1)
            lines[i][0] = text[:k] + rng.choice(ODD_BYTES) + text[k:]
        elif op == 8:
            text = lines[i][0]
            lines[i][0] = text[:rng.randrange(len(text) + 1)]
        elif op == 9:
            lines[i][1] = rng.choice([b"", b"\n", b"\r", b"\r\n", b"\n\r"])
        elif op == 10:
            text = bytearray(lines[i][0])
            digits = [k for k, c in enumerate(text) if 48 <= c <= 57]
            if digits:
                text[rng.choice(digits)] = rng.choice(b"0123456789")
                lines[i][0] = bytes(text)
        else:
            text = lines[i][0]
            k = rng.randrange(len(text) + 1)
            lines[i][0] = text[:k] + b" " * rng.randrange(1, 3) + text[k:]
    out = b"".join(t + e for t, e in lines)
    if rng.random() < 0.2:
        out = out[:rng.randrange(len(out) + 1)]
    return out


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    src, dst, seed = argv[0], argv[1], int(argv[2])
    count = int(argv[3]) if len(argv) == 4 else 6
    with open(src, "rb") as f:
        data = f.read()
    rng = random.Random(seed)
    with open(dst, "wb") as f:
        f.write(mutate(data, rng, count))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
