#!/usr/bin/python3
"""Writes the releases the worker tests install, each under its own folder of the emulator's bucket.

usage: make_releases.py GENERATOR ROOT DEPEND_ZIP

Every release is made by the release generator from tree.txt; the failure cases then lose or spoil one
object. DEPEND_ZIP receives a front-end dependency package, which the installer never downloads and
the tests place into the staging folder themselves.
"""

import os
import subprocess
import sys
import zipfile

COMPANY = "731001"
CUR = "9.5.1.7"
QUANT = "q2.3"
NOT_A_ZIP = b"this is not a zip archive\r\n"

# folder: (quant stem or "", objects to remove, objects to spoil)
RELEASES = {
    "worker-plain": ("", [], []),
    "worker-quant": (QUANT, [], []),
    "worker-no-summary": ("", ["summary.ini"], []),
    "worker-no-base": ("", ["base.zip"], []),
    "worker-no-config": ("", ["config.zip"], []),
    "worker-no-runtime": ("", ["fix/%s.zip" % CUR], []),
    "worker-no-quant": (QUANT, ["quant/%s.zip" % QUANT], []),
    "worker-bad-base": ("", [], ["base.zip"]),
    "worker-bad-config": ("", [], ["config.zip"]),
    "worker-bad-runtime": ("", [], ["fix/%s.zip" % CUR]),
    "worker-bad-quant": (QUANT, [], ["quant/%s.zip" % QUANT]),
}


def main(generator, root, depend_zip):
    tree = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tree.txt")
    for folder, (quant, removed, spoiled) in RELEASES.items():
        command = [sys.executable, generator, root, "--company", COMPANY, "--cur", CUR, "--time", "20261212183000",
                   "--tree", tree, "--folder", folder]
        if quant:
            command += ["--quant", quant]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        release = os.path.join(root, "bvpublish", folder)
        for name in removed:
            os.remove(os.path.join(release, name))
        for name in spoiled:
            with open(os.path.join(release, name), "wb") as out:
                out.write(NOT_A_ZIP)
    os.makedirs(os.path.dirname(depend_zip), exist_ok=True)
    with zipfile.ZipFile(depend_zip, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("web/index.html", "<html>depend</html>")
        archive.writestr("web/app.js", "depend")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
