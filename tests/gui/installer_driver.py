#!/usr/bin/env python3
"""Runs the real installer under Wine against the storage emulator, through http_proxy, and drives
its window like a user: the release comes from the release generator with the stand-in terminal as
"norvantis v9.5.exe". See gui_driver.py for the screen and mouse helpers.
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gui_driver as gui  # noqa: E402

COMPANY = "620188"
BUCKET = "bvpublish"
FOLDER = "9.5NOrvantisIE"
INSTALL_NAME = f"NOrvantis{COMPANY}v9.5"
# A runtime package that takes a few seconds through the emulator's rate limit, so that the
# installing look can be seen; the rest is the generator's small default content.
TREE = """\
base     config/norvantis.ini     'text:written-by=base\\r\\n'
base     bin/core.dll             random:512K
runtime  bin/runtime.dll          random:3M
runtime  config/norvantis.ini     'text:written-by=runtime\\r\\n'
config   config/norvantis.ini     'text:written-by=config\\r\\n'
config   config/servers.ini       'text:[servers]\\r\\n'
"""
RUNTIME_RATE = 1_000_000


def host_path(windows_style):
    """The emulator fixture hands out Z: paths for Windows tests; this driver runs on Linux."""
    return Path(windows_style[2:] if windows_style.startswith("Z:") else windows_style)


class Release:
    def __init__(self, args, work):
        self.args = args
        self.root = host_path(os.environ["NORVANTIS_EMULATOR_ROOT"])
        self.port = host_path(os.environ["NORVANTIS_EMULATOR_PORT_FILE"]).read_text().strip()
        self.tree = work / "tree.txt"
        self.tree.write_text(TREE)

    def make(self, cur):
        subprocess.run([sys.executable, self.args.make_release, str(self.root), "--company", COMPANY,
                        "--cur", cur, "--tree", str(self.tree), "--terminal", self.args.terminal],
                       check=True, stdout=subprocess.DEVNULL)
        self.control("DELETE", "faults")
        self.control("PUT", f"fault/{BUCKET}/{FOLDER}/fix/{cur}.zip", {"rate_limit_bps": RUNTIME_RATE})

    def remove(self, key):
        (self.root / BUCKET / FOLDER / key).unlink()

    def control(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/_emulator/{path}", data=data,
                                         method=method)
        # The control interface is on this machine: never through a proxy.
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        opener.open(request, timeout=10).read()


class Prefix:
    """The folders and registry entries the installer makes in the session's Wine prefix."""

    def __init__(self, args):
        self.args = args
        self.drive_c = Path(args.wine_dir) / "run" / "drive_c"

    def local_folders(self):
        return [Path(p) for p in glob.glob(str(self.drive_c / "users" / "*" / "AppData" / "Local"))]

    def install_folder(self):
        for local in self.local_folders():
            if (local / INSTALL_NAME).exists():
                return local / INSTALL_NAME
        return None

    def staging_folder(self):
        for local in self.local_folders():
            if (local / (INSTALL_NAME + "temp")).exists():
                return local / (INSTALL_NAME + "temp")
        return None

    def any_local(self):
        return next(p for p in self.local_folders() if p.parent.name != "Public")

    def wine(self, *command):
        subprocess.run([self.args.wine_run, self.args.wine_dir, *command], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

    def clean(self):
        for local in self.local_folders():
            for name in (INSTALL_NAME, INSTALL_NAME + "temp", "NOrvantisDependBaseV9.5"):
                shutil.rmtree(local / name, ignore_errors=True)
        for desktop in glob.glob(str(self.drive_c / "users" / "*" / "[Dd]esktop" / "*v9.5.lnk")):
            os.unlink(desktop)
        for key in (rf"HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Norvantis_{COMPANY}v9.5",
                    rf"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Norvantis_{COMPANY}v9.5",
                    rf"HKCR\NOrvantis{COMPANY}"):
            self.wine("reg", "delete", key, "/f")


class Installer:
    def __init__(self, args, port):
        env = dict(os.environ, LC_MESSAGES=args.locale, http_proxy=f"http://127.0.0.1:{port}")
        env.pop("NO_PROXY", None)
        env.pop("no_proxy", None)
        self.process = subprocess.Popen([args.wine_run, args.wine_dir, args.exe], env=env,
                                        stdin=subprocess.DEVNULL)

    def wait(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def installing_look(s):
    o = gui.ORIGIN
    bar_y = o[1] + gui.BAR[1] + gui.BAR[3] // 2
    return (s.pixel(o[0] + gui.CROSS[0], o[1] + gui.CROSS[1]) != gui.LIGHT and
            s.count(gui.STATUS_AREA, gui.dark) > 30 and
            s.count((gui.STATUS_AREA[2] - 50, gui.STATUS_AREA[1], gui.STATUS_AREA[2], gui.STATUS_AREA[3]),
                    gui.dark) > 5 and
            s.count(gui.WAIT_AREA, gui.white) > 30 and
            s.pixel(o[0] + gui.BAR[0] + 5, bar_y) == gui.BAR_FILL)


def done_look(s):
    return gui.idle_look(s) and s.pixel(gui.ORIGIN[0] + 100, gui.ORIGIN[1] + 267) != gui.BAR_FILL


def stop_stand_in(prefix, record):
    for line in record.splitlines():
        if line.startswith("pid="):
            prefix.wine("taskkill", "/F", "/PID", line[4:])


def install(args, screen, checks, release, prefix):
    release.make("9.5.0.1")
    installer = Installer(args, release.port)
    checks.wait_for("idle look", gui.idle_look)
    screen.save(f"idle-{args.locale}")
    screen.click(*gui.BUTTON_CENTRE)
    checks.wait_for("installing look: step text, percentage, please-wait line, bar", installing_look, 30)
    screen.save(f"installing-{args.locale}")
    screen.click(gui.CROSS[0] + 2, gui.CROSS[1] + 2)
    screen.move(100, 60)
    checks.wait_for("done look with the open button", done_look, 90)
    screen.save(f"done-{args.locale}")
    checks.expect(installer.process.poll() is None, "the cross did nothing while installing")
    screen.click(*gui.BUTTON_CENTRE)
    checks.wait_for("the window hides at once", gui.gone, 5)
    code = installer.wait()
    checks.expect(code == 0, f"the installer ends with 0 after the pause (got {code})")
    folder = prefix.install_folder()
    checks.expect(folder is not None, "the installation folder exists")
    record_path = folder / "stand-in.txt" if folder else None
    deadline = time.monotonic() + 15
    while record_path and not record_path.exists() and time.monotonic() < deadline:
        time.sleep(0.2)
    record = record_path.read_text() if record_path and record_path.exists() else ""
    checks.expect(record.count('norvantis v9.5.exe" end') == 1,
                  "the stand-in terminal was started with end: " + record.replace("\n", " | "))
    checks.expect("folder=C:\\" in record and record.rstrip().endswith(INSTALL_NAME),
                  "in the installation folder")
    checks.expect(prefix.staging_folder() is None, "no staging folder is left")
    log = (folder / "log" / "install.log").read_bytes() if folder else b""
    print("install.log says:\n" + log.decode("gbk", errors="replace"))
    stop_stand_in(prefix, record)


def missing_runtime(args, screen, checks, release, prefix):
    release.make("9.5.0.404")
    release.remove("fix/9.5.0.404.zip")
    installer = Installer(args, release.port)
    checks.wait_for("idle look", gui.idle_look)
    screen.click(*gui.BUTTON_CENTRE)
    checks.wait_for("failed look: failure text on the right, cross back, no wait line", failed_look, 60)
    screen.save("missing-runtime")
    staging = prefix.staging_folder()
    checks.expect(staging is not None and (staging / "log" / "install.log").exists(),
                  "the staging folder holds the run's log until the window closes")
    screen.click(*gui.BUTTON_CENTRE)
    checks.holds_for("the button is inert after a failure", failed_look)
    screen.click(gui.CROSS[0] + 2, gui.CROSS[1] + 2)
    code = installer.wait()
    checks.expect(code == 0, f"exit code 0 (got {code})")
    checks.expect(prefix.staging_folder() is None, "closing after the failure removed the staging folder")
    checks.expect(prefix.install_folder() is None, "nothing was installed")


def failed_look(s):
    o = gui.ORIGIN
    status = gui.STATUS_AREA
    return (s.pixel(o[0] + gui.CROSS[0], o[1] + gui.CROSS[1]) == gui.LIGHT and
            s.count(gui.WAIT_AREA, gui.white) == 0 and
            s.count((status[2] - 60, status[1], status[2], status[3]), gui.dark) > 5 and
            s.count((status[0], status[1], status[0] + 40, status[3]), gui.dark) == 0)


def file_in_use(args, screen, checks, release, prefix):
    release.make("9.5.0.2")
    # A left-over staging folder whose file another program keeps open: the clean-up cannot remove
    # it, and unpacking the first package cannot replace it.
    staging = prefix.any_local() / (INSTALL_NAME + "temp")
    (staging / "config").mkdir(parents=True)
    held = staging / "config" / "norvantis.ini"
    release_flag = Path(args.work) / "release-holder"
    release_flag.unlink(missing_ok=True)
    holder = subprocess.Popen([args.wine_run, args.wine_dir, args.holder, "Z:" + str(held),
                               "Z:" + str(release_flag)], stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while not Path(str(held) + ".held").exists() and time.monotonic() < deadline:
        time.sleep(0.1)
    installer = Installer(args, release.port)
    checks.wait_for("idle look", gui.idle_look)
    screen.click(*gui.BUTTON_CENTRE)

    def box_on_top(s):
        # The box's light grey face covers the middle of the window.
        return s.count((150, 150, 350, 190), lambda p: max(p) - min(p) < 12 and min(p) > 180) > 3000
    checks.wait_for("the warning box for the file in use is shown over the window", box_on_top, 60)
    screen.save("file-in-use-box")
    screen.xdo("key", "Return")  # the default button: Abort
    checks.wait_for("answered by key: the unpacking step failed", failed_look, 20)
    screen.save("file-in-use-failed")
    release_flag.write_text("go")
    holder.wait(20)
    screen.click(gui.CROSS[0] + 2, gui.CROSS[1] + 2)
    code = installer.wait()
    checks.expect(code == 0, f"exit code 0 (got {code})")


SCENARIOS = {"install": install, "missing-runtime": missing_runtime, "file-in-use": file_in_use}


def main():
    parser = argparse.ArgumentParser()
    for name in ("--wine-dir", "--wine-run", "--work", "--exe", "--terminal", "--make-release"):
        parser.add_argument(name, required=True)
    parser.add_argument("--holder")
    parser.add_argument("--scenario", required=True, choices=SCENARIOS)
    parser.add_argument("--locale", default="en_US.UTF-8")
    args = parser.parse_args()

    display = ":" + Path(args.wine_dir, "display").read_text().strip()
    work = Path(args.work) / f"installer-{args.scenario}-{args.locale}"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    screen = gui.Screen(display, work)
    checks = gui.Checks(screen)
    prefix = Prefix(args)
    prefix.clean()
    release = Release(args, work)
    screen.xdo("mousemove", 5, 5)
    try:
        SCENARIOS[args.scenario](args, screen, checks, release, prefix)
    finally:
        prefix.clean()
    print(f"{len(checks.failures)} failed checks; screenshots in {work}")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
