#!/usr/bin/env python3
"""Writes a zip package shaped like a terminal release: nested folders, many small files and a few
large ones, some incompressible (already packed resources), some text, some structured binary.
The same arguments always give the same archive."""
import argparse
import random
import zipfile

POOL = 8 << 20
WORDS = ("quote tick order fill cancel symbol market depth level price volume bid ask spread "
         "futures option strike expiry margin account position profit loss config layout panel "
         "window chart indicator formula script strategy backtest report").split()
FOLDERS = ["bin", "bin/plugins", "lib", "lib/runtime", "lib/quant/python", "res", "res/skin/dark",
           "res/skin/light", "res/icons", "data", "data/market/sh", "data/market/sz", "config",
           "config/layout", "docs", "docs/help/zh", "docs/help/en"]


def pools(rng):
    noise = rng.randbytes(POOL)
    text = bytearray()
    while len(text) < POOL:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
        text += f"{rng.randint(0, 99999):05d} {line}\r\n".encode()
    structured = bytearray()
    value = 0
    while len(structured) < POOL:
        value = (value + rng.randint(-3, 7)) & 0xFFFFFFFF
        structured += value.to_bytes(4, "little") + bytes(rng.randint(0, 3) * 4)
    return [noise, bytes(text[:POOL]), bytes(structured[:POOL])]


def content(rng, pool, size):
    parts = []
    while size > 0:
        take = min(size, POOL // 2)
        start = rng.randrange(0, POOL - take + 1)
        parts.append(pool[start:start + take])
        size -= take
    return b"".join(parts)


def sizes(rng, files, total):
    # Mostly small files with a long tail of large ones, scaled to the requested total.
    raw = [rng.lognormvariate(9.5, 1.8) for _ in range(files)]
    scale = total / sum(raw)
    return [max(1, int(s * scale)) for s in raw]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output")
    parser.add_argument("--files", type=int, default=5000)
    parser.add_argument("--megabytes", type=int, default=300)
    parser.add_argument("--seed", type=int, default=95)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    kinds = pools(rng)
    with zipfile.ZipFile(args.output, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        for folder in FOLDERS:
            entry = zipfile.ZipInfo(folder + "/", date_time=(2026, 12, 1, 8, 30, 0))
            entry.external_attr = 0x10
            archive.writestr(entry, b"")
        for index, size in enumerate(sizes(rng, args.files, args.megabytes << 20)):
            kind = rng.choices(range(3), weights=(35, 35, 30))[0]
            folder = rng.choice(FOLDERS)
            name = f"{folder}/{['pack', 'text', 'table'][kind]}{index:05d}.{['dat', 'txt', 'bin'][kind]}"
            entry = zipfile.ZipInfo(name, date_time=(2026, 12, 1, 8, 30, index % 60 // 2 * 2))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0x20
            archive.writestr(entry, content(rng, kinds[kind], size), compresslevel=6)


if __name__ == "__main__":
    main()
