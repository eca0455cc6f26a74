#!/usr/bin/env python3
"""Clicks through the installer on the demo's private Xvfb display like a user, saving a screenshot
of each look, then reports the installation. Uses the GUI tests' screen and mouse helpers."""
import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent.parent / "tests" / "gui"))
sys.path.insert(0, str(here))
import gui_driver as gui  # noqa: E402
import installer_driver as run  # noqa: E402
import report  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    for name in ("--wine-dir", "--wine-run", "--exe", "--shots", "--company"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    display = ":" + Path(args.wine_dir, "display").read_text().strip()
    screen = gui.Screen(display, Path(args.shots))
    checks = gui.Checks(screen)
    screen.xdo("mousemove", 5, 5)
    installer = subprocess.Popen([args.wine_run, args.wine_dir, args.exe], stdin=subprocess.DEVNULL,
                                 env=dict(os.environ, LC_MESSAGES=os.environ.get("LC_MESSAGES", "en_US.UTF-8")))
    checks.wait_for("the installer's window is up", gui.idle_look, 60)
    print("screenshot:", screen.save("1-idle"))
    screen.click(*gui.BUTTON_CENTRE)
    checks.wait_for("installing", run.installing_look, 60)
    time.sleep(1)
    print("screenshot:", screen.save("2-installing"))
    screen.move(100, 60)
    checks.wait_for("done: the open button", run.done_look, 180)
    print("screenshot:", screen.save("3-done"))
    screen.click(*gui.BUTTON_CENTRE)
    try:
        installer.wait(30)
    except subprocess.TimeoutExpired:
        installer.kill()
        checks.expect(False, "the installer ended after the open button")
    prefix = Path(args.wine_dir) / "run"
    # The terminal records its start once it runs.
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        folder = report.installation(prefix, args.company)
        if folder and (folder / "stand-in.txt").exists():
            break
        time.sleep(0.2)
    status = report.report(prefix, args.company)
    return 1 if checks.failures or status else 0


if __name__ == "__main__":
    sys.exit(main())
