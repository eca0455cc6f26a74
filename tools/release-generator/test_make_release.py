"""Checks the release generator's output as the installer and the other tests rely on it."""

import configparser
import contextlib
import io
import os
import tempfile
import unittest
import zipfile

import make_release


class ReleaseGeneratorTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.root = self.work.name
        self.release = os.path.join(self.root, "bvpublish", "9.5NOrvantisIE")

    def tearDown(self):
        self.work.cleanup()

    def run_generator(self, *args):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = make_release.main([self.root] + list(args))
        return code, err.getvalue()

    def write(self, name, data):
        path = os.path.join(self.root, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def unpack_in_install_order(self, packages):
        """What the installer's unpack order (base, runtime, config, quant) leaves behind."""
        result = {}
        for package in packages:
            with zipfile.ZipFile(os.path.join(self.release, package)) as archive:
                for name in archive.namelist():
                    result[name] = archive.read(name)
        return result

    def test_default_release_with_quant_and_terminal(self):
        terminal = self.write("terminal.exe", b"MZ stand-in")
        code, err = self.run_generator("--company", "700001", "--cur", "9.5.2", "--quant", "q7",
                                       "--time", "42", "--terminal", terminal, "--other", "620188=old,oldq")
        self.assertEqual(code, 0, err)

        summary = configparser.ConfigParser()
        summary.read(os.path.join(self.release, "summary.ini"))
        self.assertEqual(summary["cfgstamp"]["time"], "42")
        self.assertEqual(summary["fixstamp"]["700001"], "9.5.2")
        self.assertEqual(summary["quant"]["700001"], "q7")
        self.assertEqual(summary["fixstamp"]["620188"], "old")

        packages = ["base.zip", "fix/9.5.2.zip", "config.zip", "quant/q7.zip"]
        for package in packages:
            with zipfile.ZipFile(os.path.join(self.release, package)) as archive:
                self.assertIn("config/", archive.namelist(), package)
                self.assertIsNone(archive.testzip(), package)
        with zipfile.ZipFile(os.path.join(self.release, "fix/9.5.2.zip")) as runtime:
            self.assertEqual(runtime.read("norvantis v9.5.exe"), b"MZ stand-in")
            self.assertEqual(runtime.getinfo("bin/runtime.dll").date_time, make_release.ENTRY_TIME)

        unpacked = self.unpack_in_install_order(packages)
        self.assertEqual(unpacked["config/norvantis.ini"], b"written-by=quant\r\n")
        self.assertEqual(unpacked["layout/default.xml"], b'<layout source="runtime"/>')
        unpacked = self.unpack_in_install_order(packages[:3])
        self.assertEqual(unpacked["config/norvantis.ini"], b"written-by=config\r\n")

    def test_without_quant_the_key_is_present_and_empty(self):
        code, err = self.run_generator()
        self.assertEqual(code, 0, err)
        with open(os.path.join(self.release, "summary.ini"), "rb") as summary:
            self.assertIn(b"[quant]\r\n620188=\r\n", summary.read())
        self.assertFalse(os.path.exists(os.path.join(self.release, "quant")))

    def test_described_tree(self):
        source = self.write("source.bin", bytes(range(256)) * 10)
        tree = self.write("tree.txt", (
            "# a comment line\n"
            "base    'docs/read me.txt'   'text:two words\\r\\nline\\\\2'\n"
            "base    empty/               dir\n"
            "runtime bin/big.dat          random:3M   # spans several chunks\n"
            "runtime bin/zero.dat         zeros:0\n"
            "config  config/copied.bin    copy:%s\n" % source).encode())
        code, err = self.run_generator("--tree", tree)
        self.assertEqual(code, 0, err)
        with zipfile.ZipFile(os.path.join(self.release, "base.zip")) as base:
            self.assertEqual(base.read("docs/read me.txt"), b"two words\r\nline\\2")
            self.assertTrue(base.getinfo("empty/").is_dir())
        with zipfile.ZipFile(os.path.join(self.release, "fix/9.5.0.1.zip")) as runtime:
            big = runtime.read("bin/big.dat")
            self.assertEqual(len(big), 3 << 20)
            self.assertNotEqual(big[:1 << 20], big[1 << 20:2 << 20])
            self.assertEqual(runtime.read("bin/zero.dat"), b"")
        with zipfile.ZipFile(os.path.join(self.release, "config.zip")) as config:
            self.assertEqual(config.read("config/copied.bin"), bytes(range(256)) * 10)

        # The same description gives the same bytes, so tests can compare against a second run.
        with open(os.path.join(self.release, "fix/9.5.0.1.zip"), "rb") as first:
            first_bytes = first.read()
        self.assertEqual(self.run_generator("--tree", tree)[0], 0)
        with open(os.path.join(self.release, "fix/9.5.0.1.zip"), "rb") as second:
            self.assertEqual(first_bytes, second.read())

    def test_refusals(self):
        cases = [
            ("base ../escape.txt text:x\n", "relative"),
            ("base /abs.txt text:x\n", "relative"),
            ("lib a.txt text:x\n", "unknown package"),
            ("base a.txt blob:x\n", "unknown content"),
            ("base a.txt random:12Q\n", "not a size"),
            ("base a.txt\n", "expected PACKAGE PATH CONTENT"),
            ("base a.txt text:x\nbase a.txt text:y\n", "named twice"),
        ]
        for description, message in cases:
            with self.subTest(description=description):
                tree = self.write("bad.txt", description.encode())
                code, err = self.run_generator("--tree", tree)
                self.assertEqual(code, 1)
                self.assertIn(message, err)
        for stem in ["..", "a/b", "a\\b", "x" * 21, "c:d"]:
            with self.subTest(stem=stem):
                code, err = self.run_generator("--cur", stem)
                self.assertEqual(code, 1)
                self.assertIn("--cur", err)
        leftovers = [n for _, _, names in os.walk(self.root) for n in names if n.endswith(".part")]
        self.assertEqual(leftovers, [])


if __name__ == "__main__":
    unittest.main()
