"""Download throughput of storage-fetch against the curl tool, fetching the same object
from the same local storage emulator in the same run, plus storage-fetch's peak memory.

Usage: download_bench.py --fetch EXE [--wine-fetch EXE --wine-run SCRIPT --wine-dir DIR]
                         --work DIR [--rounds N]
"""
import argparse
import base64
import email.utils
import hashlib
import hmac
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CTL = os.path.join(HERE, "..", "..", "tools", "oss-emulator", "ctl")
BUCKET = "bvpublish"
KEY_ID = "BIPA7hBd9PxJ7iTz4rBq8Zf0"
KEY_SECRET = b"Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u"
MIB = 1024 * 1024
OBJECTS = {"bench/64MiB.bin": 64 * MIB, "bench/1GiB.bin": 1024 * MIB}
BIG = "bench/1GiB.bin"


def make_objects(root):
    for key, size in OBJECTS.items():
        path = os.path.join(root, BUCKET, key)
        if os.path.exists(path) and os.path.getsize(path) == size:
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + ".tmp", "wb") as out:
            left = size
            while left:
                piece = min(left, 16 * MIB)
                out.write(os.urandom(piece))
                left -= piece
        os.replace(path + ".tmp", path)


def run(argv, out_path, expected_size):
    """Runs one download; answers (seconds, peak RSS in KiB). Fails loudly on a bad result."""
    if os.path.exists(out_path):
        os.remove(out_path)
    start = time.monotonic()
    # Errors go to a file, not a pipe, so a talkative child cannot block on a full pipe.
    with open(os.devnull, "wb") as sink, tempfile.TemporaryFile() as errors_file:
        process = subprocess.Popen(argv, stdout=sink, stderr=errors_file)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        errors_file.seek(0)
        errors = errors_file.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed:\n%s" % (argv[0], errors))
    size = os.path.getsize(out_path)
    if size != expected_size:
        sys.exit("%s wrote %d bytes instead of %d" % (argv[0], size, expected_size))
    return seconds, usage.ru_maxrss


def curl_argv(port, key, out_path):
    date = email.utils.formatdate(usegmt=True)
    resource = "/%s/%s" % (BUCKET, key)
    canonical = "GET\n\n\n%s\n%s" % (date, resource)
    signature = base64.b64encode(hmac.new(KEY_SECRET, canonical.encode(), hashlib.sha1).digest()).decode()
    return ["curl", "-s", "-f", "--noproxy", "*", "-o", out_path, "-H", "Date: " + date,
            "-H", "Authorization: OSS %s:%s" % (KEY_ID, signature),
            "http://127.0.0.1:%d%s" % (port, resource)]


def fetch_argv(exe, port, key, out_path, prefix=()):
    return list(prefix) + [exe, "--endpoint", "127.0.0.1:%d" % port, "--quiet", key, out_path]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fetch", required=True)
    parser.add_argument("--wine-fetch")
    parser.add_argument("--wine-run")
    parser.add_argument("--wine-dir")
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    root = os.path.join(args.work, "root")
    state = os.path.join(args.work, "state")
    out_path = os.path.join(args.work, "download.out")
    make_objects(root)
    port = int(subprocess.check_output([CTL, "start", root, state]).decode().strip())
    try:
        size = OBJECTS[BIG]
        peers = {
            "curl (peer)": lambda: curl_argv(port, BIG, out_path),
            "storage-fetch native": lambda: fetch_argv(args.fetch, port, BIG, out_path),
        }
        if args.wine_fetch:
            peers["storage-fetch Wine"] = lambda: fetch_argv(args.wine_fetch, port, BIG, "Z:" + out_path,
                                                             (args.wine_run, args.wine_dir))
        # Warm-up: the emulator hashes each object once, and the page cache takes the files in.
        for argv in peers.values():
            run(argv(), out_path, size)
        rates = {name: [] for name in peers}
        for _ in range(args.rounds):
            for name, argv in peers.items():
                seconds, _ = run(argv(), out_path, size)
                rates[name].append(size / MIB / seconds)

        memory = {}
        for key, object_size in OBJECTS.items():
            run(fetch_argv(args.fetch, port, key, out_path), out_path, object_size)
            memory[key] = min(run(fetch_argv(args.fetch, port, key, out_path), out_path, object_size)[1]
                              for _ in range(2))
    finally:
        subprocess.call([CTL, "stop", state])
        if os.path.exists(out_path):
            os.remove(out_path)

    curl_best = max(rates["curl (peer)"])
    curl_median = statistics.median(rates["curl (peer)"])
    print("download of a 1 GiB object over loopback, HEAD + GET + CRC-64 + file (%d rounds, MiB/s)" % args.rounds)
    print("  %-22s %8s %8s %14s %14s" % ("", "best", "median", "ratio best", "ratio median"))
    for name, values in rates.items():
        best, median = max(values), statistics.median(values)
        print("  %-22s %8.0f %8.0f %14.2f %14.2f" % (name, best, median, best / curl_best, median / curl_median))
    print("  goal: storage-fetch native >= 0.95 x curl")
    small, big = memory["bench/64MiB.bin"], memory[BIG]
    print("peak RSS of storage-fetch native: %.1f MiB for 64 MiB, %.1f MiB for 1 GiB (difference %.1f MiB)"
          % (small / 1024, big / 1024, (big - small) / 1024))


if __name__ == "__main__":
    main()
