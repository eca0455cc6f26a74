#!/usr/bin/env python3
"""Tells where the demo installed the terminal and what its install log says."""
import argparse
import glob
import sys
from pathlib import Path


def installation(prefix, company):
    name = f"NOrvantis{company}v9.5"
    found = glob.glob(str(Path(prefix) / "drive_c" / "users" / "*" / "AppData" / "Local" / name))
    return Path(found[0]) if found else None


def report(prefix, company):
    folder = installation(prefix, company)
    if folder is None:
        print("The terminal was not installed (no installation folder).")
        return 1
    windows = "C:\\" + str(folder.relative_to(Path(prefix) / "drive_c")).replace("/", "\\")
    print(f"Installed into {windows}")
    print(f"  (on this machine: {folder})")
    for item in sorted(folder.iterdir()):
        print(f"    {item.name}{'/' if item.is_dir() else ''}")
    record = folder / "stand-in.txt"
    if record.exists():
        print("The stand-in terminal was started:")
        for line in record.read_text().splitlines():
            print(f"    {line}")
    log = folder / "log" / "install.log"
    if log.exists():
        print("install.log:")
        for line in log.read_bytes().decode("gbk", errors="replace").splitlines():
            print(f"    {line}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--company", required=True)
    args = parser.parse_args()
    return report(args.prefix, args.company)


if __name__ == "__main__":
    sys.exit(main())
