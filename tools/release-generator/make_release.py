#!/usr/bin/python3
"""Writes a release of the terminal as the installer fetches it from the bucket.

Into ROOT/<bucket>/<folder>/ (the layout of the storage emulator's root) it writes summary.ini,
base.zip, config.zip, fix/<cur>.zip and, with --quant, quant/<quant>.zip. The packages' files come from
a tree description (see README.md) or, without one, from a small built-in tree in which every package
carries the same settings file, so that the package unpacked last is visible in the result.
"""

import argparse
import os
import random
import shlex
import shutil
import sys
import tempfile
import zipfile

PACKAGES = ("base", "config", "runtime", "quant")
TERMINAL_NAME = "norvantis v9.5.exe"
# Fixed so that two runs give the same archives and tests can check the unpacked file times.
ENTRY_TIME = (2026, 1, 2, 3, 4, 6)
CHUNK = 1 << 20

DEFAULT_TREE = """
base     bin/base.dll                 random:64K
base     config/norvantis.ini         text:written-by=base\\r\\n
base     config/base.ini              text:[base]\\r\\nlevel=1\\r\\n
base     layout/default.xml           'text:<layout source="base"/>'
runtime  bin/runtime.dll              random:256K
runtime  config/norvantis.ini         text:written-by=runtime\\r\\n
runtime  layout/default.xml           'text:<layout source="runtime"/>'
config   config/norvantis.ini         text:written-by=config\\r\\n
config   config/servers.ini           text:[servers]\\r\\nmain=127.0.0.1\\r\\n
quant    quant/strategy.dll           random:32K
quant    config/norvantis.ini         text:written-by=quant\\r\\n
"""


class DescriptionError(Exception):
    pass


def parse_size(text):
    units = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    number, unit = text, ""
    if text and text[-1].upper() in units:
        number, unit = text[:-1], text[-1].upper()
    if not number.isdigit():
        raise DescriptionError("not a size: %r" % text)
    return int(number) * units[unit]


def unescape(text):
    out, i = [], 0
    table = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", "s": " "}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in table:
            out.append(table[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def check_entry_path(path):
    parts = path.split("/")
    if path.startswith("/") or "\\" in path or any(p in ("", ".", "..") for p in parts[:-1]) \
            or parts[-1] in (".", ".."):
        raise DescriptionError("entry path must be relative with '/' separators: %r" % path)


def split_line(line):
    """Splits at blanks, keeping quoted parts together; a backslash is left for unescape()."""
    lexer = shlex.shlex(line, posix=True)
    lexer.whitespace_split = True
    lexer.commenters = "#"
    lexer.escape = ""
    return list(lexer)


def parse_description(text, origin="<tree>"):
    """Returns {package: [(path, kind, argument)]} in the order the lines name them."""
    tree = {name: [] for name in PACKAGES}
    for number, line in enumerate(text.splitlines(), 1):
        try:
            fields = split_line(line)
        except ValueError as error:
            raise DescriptionError("%s:%d: %s" % (origin, number, error))
        if not fields:
            continue
        if len(fields) != 3:
            raise DescriptionError("%s:%d: expected PACKAGE PATH CONTENT, got %d fields"
                                   % (origin, number, len(fields)))
        package, path, content = fields
        if package not in PACKAGES:
            raise DescriptionError("%s:%d: unknown package %r (one of %s)"
                                   % (origin, number, package, ", ".join(PACKAGES)))
        kind, _, argument = content.partition(":")
        try:
            if kind == "dir":
                path = path.rstrip("/") + "/"
                check_entry_path(path)
            else:
                check_entry_path(path)
                if path.endswith("/"):
                    raise DescriptionError("a file path must not end in '/': %r" % path)
            if kind == "text":
                argument = unescape(argument).encode("utf-8")
            elif kind in ("random", "zeros"):
                argument = parse_size(argument)
            elif kind == "copy":
                if not os.path.isfile(argument):
                    raise DescriptionError("no such file to copy: %r" % argument)
            elif kind != "dir":
                raise DescriptionError("unknown content %r (text:, random:, zeros:, copy:, dir)" % kind)
        except DescriptionError as error:
            raise DescriptionError("%s:%d: %s" % (origin, number, error))
        tree[package].append((path, kind, argument))
    return tree


def zip_info(path, size=None):
    info = zipfile.ZipInfo(path, ENTRY_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = (0o40755 << 16) | 0x10 if path.endswith("/") else 0o644 << 16
    if size is not None:
        info.file_size = size  # lets zipfile pick Zip64 up front for large streamed entries
    return info


def write_stream(archive, info, chunks):
    with archive.open(info, "w") as entry:
        for chunk in chunks:
            entry.write(chunk)


def random_chunks(path, size):
    generator = random.Random(path)  # deterministic per entry, different between entries
    left = size
    while left > 0:
        n = min(CHUNK, left)
        yield generator.randbytes(n)
        left -= n


def zero_chunks(size):
    block = bytes(CHUNK)
    left = size
    while left > 0:
        n = min(CHUNK, left)
        yield block[:n]
        left -= n


def file_chunks(path):
    with open(path, "rb") as source:
        while True:
            chunk = source.read(CHUNK)
            if not chunk:
                return
            yield chunk


def write_package(target, entries, terminal=None):
    """Writes one zip next to `target` and renames it into place, so a running emulator never
    serves half an archive."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=os.path.dirname(target), suffix=".part")
    os.close(handle)
    try:
        with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as archive:
            written = set()
            # Every package brings the folder that the terminal's settings files go into.
            archive.writestr(zip_info("config/"), b"")
            written.add("config/")
            for path, kind, argument in entries:
                if path in written:
                    raise DescriptionError("%s named twice in %s" % (path, os.path.basename(target)))
                written.add(path)
                if kind == "dir":
                    archive.writestr(zip_info(path), b"")
                elif kind == "text":
                    archive.writestr(zip_info(path), argument)
                elif kind == "random":
                    write_stream(archive, zip_info(path, argument), random_chunks(path, argument))
                elif kind == "zeros":
                    write_stream(archive, zip_info(path, argument), zero_chunks(argument))
                elif kind == "copy":
                    write_stream(archive, zip_info(path, os.path.getsize(argument)), file_chunks(argument))
            if terminal is not None and TERMINAL_NAME not in written:
                write_stream(archive, zip_info(TERMINAL_NAME, os.path.getsize(terminal)),
                             file_chunks(terminal))
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise
    return os.path.getsize(target)


def check_stem(stem, option):
    bad = set('\\/:*?"<>|')
    if not stem or len(stem) > 20 or any(c in bad or ord(c) < 32 for c in stem) or ".." in stem:
        raise DescriptionError("%s must be 1 to 20 characters without path characters: %r" % (option, stem))


def summary_text(time, company, cur, quant, others):
    fix_lines = ["%s=%s" % (company, cur)]
    quant_lines = ["%s=%s" % (company, quant or "")]
    for code, other_cur, other_quant in others:
        fix_lines.append("%s=%s" % (code, other_cur))
        quant_lines.append("%s=%s" % (code, other_quant))
    sections = ["[cfgstamp]", "time=%s" % time, "", "[fixstamp]"] + fix_lines + ["", "[quant]"] + quant_lines
    return "\r\n".join(sections) + "\r\n"


def parse_other(text):
    code, _, stems = text.partition("=")
    cur, _, quant = stems.partition(",")
    if not code or not cur:
        raise argparse.ArgumentTypeError("expected CODE=CUR[,QUANT], got %r" % text)
    return code, cur, quant


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Write a release (summary.ini and zip packages) into a storage emulator root.")
    parser.add_argument("root", help="the emulator's root folder; the release goes to ROOT/BUCKET/FOLDER")
    parser.add_argument("--company", default="620188", help="company code of the summary entries (620188)")
    parser.add_argument("--cur", default="9.5.0.1", help="runtime package stem: fix/CUR.zip (9.5.0.1)")
    parser.add_argument("--quant", default="", help="quant package stem: quant/QUANT.zip (none)")
    parser.add_argument("--time", default="20261212183000", help="[cfgstamp] time (20261212183000)")
    parser.add_argument("--tree", help="tree description file (default: a small built-in tree)")
    parser.add_argument("--terminal", help="executable put into the runtime package as '%s'" % TERMINAL_NAME)
    parser.add_argument("--bucket", default="bvpublish")
    parser.add_argument("--folder", default="9.5NOrvantisIE", help="remote folder (9.5NOrvantisIE)")
    parser.add_argument("--other", action="append", default=[], type=parse_other, metavar="CODE=CUR[,QUANT]",
                        help="an entry for another company code in the summary (no package is written)")
    args = parser.parse_args(argv)

    try:
        check_stem(args.cur, "--cur")
        if args.quant:
            check_stem(args.quant, "--quant")
        if args.terminal and not os.path.isfile(args.terminal):
            raise DescriptionError("no such terminal executable: %r" % args.terminal)
        if args.tree:
            with open(args.tree, encoding="utf-8") as description:
                tree = parse_description(description.read(), args.tree)
        else:
            tree = parse_description(DEFAULT_TREE, "<built-in tree>")

        release = os.path.join(args.root, args.bucket, *args.folder.split("/"))
        plan = [("base", os.path.join(release, "base.zip")),
                ("config", os.path.join(release, "config.zip")),
                ("runtime", os.path.join(release, "fix", args.cur + ".zip"))]
        if args.quant:
            plan.append(("quant", os.path.join(release, "quant", args.quant + ".zip")))
        for package, target in plan:
            size = write_package(target, tree[package], args.terminal if package == "runtime" else None)
            print("%10d %s" % (size, os.path.relpath(target, args.root)))

        summary = os.path.join(release, "summary.ini")
        with open(summary + ".part", "w", newline="") as out:
            out.write(summary_text(args.time, args.company, args.cur, args.quant, args.other))
        os.replace(summary + ".part", summary)
        print("%10d %s" % (os.path.getsize(summary), os.path.relpath(summary, args.root)))
    except (DescriptionError, OSError) as error:
        print("make_release: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
