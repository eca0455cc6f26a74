#!/usr/bin/env python3
"""Drives a Windows program's window on the Wine session's Xvfb display like a user would.

The program is started through scripts/wine-run in the background; the driver moves and clicks the
mouse with xdotool, reads the screen with ImageMagick's `import` and checks pixels where the
installer's window draws its parts. Screenshots of each state are kept in the work folder.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

SCREEN = (1024, 768)
WIDTH, HEIGHT = 500, 310
# PlaceWindow centres the window on the only display.
ORIGIN = ((SCREEN[0] - WIDTH) // 2, (SCREEN[1] - HEIGHT) // 2)

LIGHT = (231, 231, 231)
CROSS_HOVER = (150, 150, 150)
BUTTON = (165, 21, 16)
BUTTON_HOVER = (125, 13, 7)
BAR_FILL = (252, 115, 115)
WHITE = (255, 255, 255)

# Window-relative points and areas of the layout.
CROSS = (486, 10)
BUTTON_CENTRE = (250, 220)
BUTTON_EDGE = (203, 232)
CODE_AREA = (200, 142, 300, 178)
STATUS_AREA = (32, 234, 466, 254)
WAIT_AREA = (181, 96, 461, 123)
BAR = (34, 260, 434, 15)


class Screen:
    def __init__(self, display, shots):
        self.env = dict(os.environ, DISPLAY=display)
        self.shots = shots
        self.width = self.height = 0
        self.data = b""

    def grab(self):
        out = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, check=True,
                             capture_output=True).stdout
        # P6 header: magic, width, height, maximum, then packed RGB bytes.
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", out)
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.data = out[match.end():]
        return self

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, area, match, origin=ORIGIN):
        left, top, right, bottom = area
        n = 0
        for y in range(top, bottom):
            for x in range(left, right):
                n += match(self.pixel(origin[0] + x, origin[1] + y))
        return n

    def save(self, name):
        path = self.shots / f"{name}.png"
        subprocess.run(["import", "-window", "root", "-crop", f"{WIDTH + 40}x{HEIGHT + 40}+"
                        f"{ORIGIN[0] - 20}+{ORIGIN[1] - 20}", str(path)], env=self.env, check=True)
        return path

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True)

    def move(self, x, y, origin=ORIGIN):
        self.xdo("mousemove", origin[0] + x, origin[1] + y)

    def click(self, x, y, origin=ORIGIN):
        self.move(x, y, origin)
        time.sleep(0.1)
        self.xdo("click", 1)


def dark(p):
    return max(p) < 60


def white(p):
    return p == WHITE


def light(p):
    return p == LIGHT


class Checks:
    def __init__(self, screen):
        self.screen = screen
        self.failures = []

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def wait_for(self, what, condition, timeout=15):
        """Polls screenshots until `condition(screen)` holds."""
        deadline = time.monotonic() + timeout
        while True:
            if condition(self.screen.grab()):
                return self.expect(True, what)
            if time.monotonic() > deadline:
                self.screen.save("failed-" + re.sub(r"\W+", "-", what)[:60])
                return self.expect(False, what + " (timed out)")
            time.sleep(0.2)

    def holds_for(self, what, condition, seconds=1.0):
        """Checks that `condition` still holds after a pause: for things that must not change."""
        time.sleep(seconds)
        return self.expect(condition(self.screen.grab()), what)


def idle_look(s, origin=ORIGIN):
    return (s.pixel(origin[0] + CROSS[0], origin[1] + CROSS[1]) == LIGHT and
            s.pixel(origin[0] + BUTTON_EDGE[0], origin[1] + BUTTON_EDGE[1]) == BUTTON and
            s.count(CODE_AREA, light, origin) > 20)


def installing_look(percent):
    fill_end = BAR[0] + 3 + (BAR[2] - 6) * percent // 100

    def check(s):
        bar_y = ORIGIN[1] + BAR[1] + BAR[3] // 2
        return (s.pixel(ORIGIN[0] + CROSS[0], ORIGIN[1] + CROSS[1]) != LIGHT and
                s.pixel(ORIGIN[0] + 250, ORIGIN[1] + 290) == WHITE and
                s.count(STATUS_AREA, dark) > 30 and
                s.count((STATUS_AREA[2] - 50, STATUS_AREA[1], STATUS_AREA[2], STATUS_AREA[3]), dark) > 5 and
                s.count(WAIT_AREA, white) > 30 and
                s.pixel(ORIGIN[0] + fill_end - 2, bar_y) == BAR_FILL and
                s.pixel(ORIGIN[0] + fill_end + 2, bar_y) == WHITE)
    return check


def failed_look(percent):
    fill_end = BAR[0] + 3 + (BAR[2] - 6) * percent // 100

    def check(s):
        bar_y = ORIGIN[1] + BAR[1] + BAR[3] // 2
        return (s.pixel(ORIGIN[0] + CROSS[0], ORIGIN[1] + CROSS[1]) == LIGHT and
                s.count(WAIT_AREA, white) == 0 and
                s.count((STATUS_AREA[2] - 60, STATUS_AREA[1], STATUS_AREA[2], STATUS_AREA[3]), dark) > 5 and
                s.count((STATUS_AREA[0], STATUS_AREA[1], STATUS_AREA[0] + 40, STATUS_AREA[3]), dark) == 0 and
                s.pixel(ORIGIN[0] + fill_end - 2, bar_y) == BAR_FILL)
    return check


def gone(s):
    return s.pixel(ORIGIN[0] + BUTTON_EDGE[0], ORIGIN[1] + BUTTON_EDGE[1]) not in (BUTTON, BUTTON_HOVER)


class Probe:
    def __init__(self, args, control, script):
        env = dict(os.environ, LC_MESSAGES=args.locale)
        windows_control = "Z:" + str(control)
        self.process = subprocess.Popen([args.wine_run, args.wine_dir, args.exe, windows_control, script],
                                        env=env, stdin=subprocess.DEVNULL)
        self.control = control

    def go(self):
        (self.control / "go").write_text("go")

    def wait(self, timeout=15):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None

    def file(self, name):
        path = self.control / name
        return path.read_text() if path.exists() else None


def run_to_open(args, screen, checks, control):
    probe = Probe(args, control, "step=3,progress=37,wait,done")
    checks.wait_for("idle look: light cross, install button, company code", idle_look)
    screen.save(f"idle-{args.locale}")
    screen.move(*BUTTON_CENTRE)
    checks.wait_for("button darkens under the pointer",
                    lambda s: s.pixel(ORIGIN[0] + BUTTON_EDGE[0], ORIGIN[1] + BUTTON_EDGE[1]) == BUTTON_HOVER)
    screen.move(CROSS[0] + 2, CROSS[1] + 2)
    checks.wait_for("cross greys under the pointer",
                    lambda s: s.pixel(ORIGIN[0] + CROSS[0], ORIGIN[1] + CROSS[1]) == CROSS_HOVER)
    screen.click(*BUTTON_CENTRE)
    checks.wait_for("installing look: status, 37%, please-wait line, bar", installing_look(37))
    screen.save(f"installing-{args.locale}")
    screen.click(CROSS[0] + 2, CROSS[1] + 2)
    checks.holds_for("the cross is inert while installing", installing_look(37))
    screen.move(100, 60)
    probe.go()
    checks.wait_for("done look: cross, code and button again, bar hidden",
                    lambda s: idle_look(s) and s.pixel(ORIGIN[0] + 100, ORIGIN[1] + 267) != BAR_FILL)
    screen.save(f"done-{args.locale}")
    screen.click(*BUTTON_CENTRE)
    checks.wait_for("window hidden at once by the open button", gone, timeout=5)
    code = probe.wait()
    checks.expect(code == 0, f"exit code 0 (got {code})")
    checks.expect(probe.file("opened") is not None, "the terminal was opened")
    checks.expect(probe.file("exited") == "3\n", "teardown ran in the done state")
    checks.expect(probe.file("prepared") == "prepared\n", "one run prepared")


def failure(args, screen, checks, control):
    probe = Probe(args, control, "step=4,progress=60,fail=4")
    checks.wait_for("idle look", idle_look)
    screen.click(*BUTTON_CENTRE)
    checks.wait_for("failed look: cross back, failure text on the right, bar at 60, no wait line",
                    failed_look(60))
    screen.save("failed")
    screen.click(*BUTTON_CENTRE)
    checks.holds_for("the button is inert after a failure", failed_look(60))
    checks.expect(probe.file("prepared") == "prepared\n", "no second run")
    screen.click(CROSS[0] + 2, CROSS[1] + 2)
    code = probe.wait()
    checks.expect(code == 0, f"exit code 0 (got {code})")
    checks.expect(probe.file("exited") == "2\n", "teardown ran in the failed state")


def drag(args, screen, checks, control):
    probe = Probe(args, control, "")
    checks.wait_for("idle look", idle_look)
    screen.move(100, 60)
    screen.xdo("mousedown", 1)
    for step in range(1, 6):
        time.sleep(0.05)
        screen.move(100 + 10 * step, 60 + 8 * step)
    time.sleep(0.1)
    screen.xdo("mouseup", 1)
    moved = (ORIGIN[0] + 50, ORIGIN[1] + 40)
    checks.wait_for("a press anywhere else drags the window", lambda s: idle_look(s, moved))
    screen.save("dragged")
    screen.click(CROSS[0] + 2, CROSS[1] + 2, moved)
    code = probe.wait()
    checks.expect(code == 0, f"closed by the cross at its new place, exit code 0 (got {code})")


def close_while_installing(args, screen, checks, control):
    probe = Probe(args, control, "step=2,progress=10,wait,sysclose,busy")
    checks.wait_for("idle look", idle_look)
    screen.click(*BUTTON_CENTRE)
    checks.wait_for("installing look", installing_look(10))
    probe.go()
    code = probe.wait(10)
    checks.expect(code == 0, f"a system close while installing ends the process with 0 (got {code})")
    checks.expect(probe.file("exited") is None,
                  "the process ended before the teardown could free what the worker uses")
    lines = (control / "install.log").read_bytes().split(b"\r\n")
    full = rb"\[\d\d:\d\d:\d\d \d\d\d\]\t\tbusy worker line"
    # Ending the process may cut the very last write short; every earlier line is whole.
    checks.expect(len(lines) > 1 and all(re.fullmatch(full, line) for line in lines[:-1]),
                  "the worker's log lines are intact")


def box_during_preparation(args, screen, checks, control):
    probe = Probe(args, control, "box,step=2,progress=20")
    checks.wait_for("idle look", idle_look)
    screen.click(*BUTTON_CENTRE)

    def box_on_top(s):
        # The box's light grey face covers the middle of the window's red picture.
        return s.count((150, 150, 350, 190), lambda p: max(p) - min(p) < 12 and min(p) > 180) > 3000
    checks.wait_for("the folder-error box is shown over the window", box_on_top)
    screen.save("box")
    # A press on the window's button below the box: no second run, and the box stays on top.
    screen.click(*BUTTON_CENTRE)
    checks.holds_for("a click on the window leaves the box on top", box_on_top, 0.5)
    screen.xdo("key", "Return")
    checks.wait_for("answered by key, the run goes on", installing_look(20))
    checks.expect(probe.file("prepared") == "prepared\n", "a press during the box starts no second run")
    probe.process.kill()
    probe.wait()


SCENARIOS = {
    "run-to-open": run_to_open,
    "failure": failure,
    "drag": drag,
    "close-while-installing": close_while_installing,
    "box-during-preparation": box_during_preparation,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-dir", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--scenario", required=True, choices=SCENARIOS)
    parser.add_argument("--locale", default="en_US.UTF-8")
    args = parser.parse_args()

    display = ":" + Path(args.wine_dir, "display").read_text().strip()
    control = Path(args.work) / f"{args.scenario}-{args.locale}"
    shutil.rmtree(control, ignore_errors=True)
    control.mkdir(parents=True)
    screen = Screen(display, control)
    checks = Checks(screen)
    screen.xdo("mousemove", 5, 5)
    SCENARIOS[args.scenario](args, screen, checks, control)
    print(f"{len(checks.failures)} failed checks; screenshots in {control}")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
