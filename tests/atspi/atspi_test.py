#!/usr/bin/python3
"""Reads the running program as a screen reader does, over AT-SPI, and works it from there.

Run by run-atspi-test.sh on a virtual X display with a session bus of its own. The program is a
copy of the one given, beside a settings file of this test's, with a home of its own; its lines:
three custom locations ("Keep", "Empty me", and "Rel", whose path is not absolute), then the
temporary folders /tmp and /var/tmp.

What it proves, in English:
  - the junk list is named "Items" and each line is a check box with its text, its tooltip as
    description, and a state that says whether it is ticked;
  - the action "Toggle" of a line ticks and unticks it, a change of tick is announced as
    "object:state-changed:checked", and the line's pixels change with it; a line unticked that way
    keeps its files when "Clean" (pressed through its action) empties the ticked ones;
  - the action "Press" of a line opens its details window, whose table gives its rows and column
    headers;
  - the status bar's text and the progress bar's value are readable;
and started with LANG=de_DE.UTF-8, the same tree in German.

No line of the machine's own temporary folders is ever cleaned: before Clean the test unticks
them through the interface and checks from the screen's pixels that they are unticked.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 60


def fail(message):
    print("atspi_test.py: FAILED: " + message, file=sys.stderr)
    raise SystemExit(1)


def check(condition, message):
    if not condition:
        fail(message)


def pump(seconds=0.0):
    """Lets AT-SPI's events arrive for `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, find):
    """Calls find() until it gives something, for TIMEOUT seconds."""
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # a tree that changes while it is read
            found = None
        if found:
            return found
        pump(0.1)
    fail("waited %d seconds in vain for %s" % (TIMEOUT, what))


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def descendants(node, depth=0):
    if depth > 40:
        return
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def find(node, role, name=None):
    for child in descendants(node):
        if child.getRole() == role and (name is None or child.name == name):
            return child
    return None


def states(node):
    return node.getState()


def action_index(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, found in enumerate(names):
        if found.lower() == name:
            return i
    fail("%r has no action %r, only %r" % (node.name, name, names))


def do_action(node, name):
    node.queryAction().doAction(action_index(node, name))


def pixel(x, y):
    """The screen's colour at x, y as (red, green, blue)."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    values = out.splitlines()[-1].split("(", 1)[1].split(")", 1)[0].split(",")
    return tuple(int(float(v)) for v in values[:3])


def shows_ticked(line):
    """Whether the line's pixels show it ticked: a ticked row's background runs from silver on the
    left, an unticked one is light grey or white. Read just right of the tick square."""
    extents = line.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    red, green, blue = pixel(extents.x + 24, extents.y + 2)
    return red < 220 and abs(red - green) < 8 and abs(green - blue) < 8


class Program:
    def __init__(self, executable, fixture, language):
        env = dict(os.environ)
        env.update({"HOME": os.path.join(fixture, "home"), "LANG": language, "LANGUAGE": "", "LC_ALL": "",
                    "LC_MESSAGES": "", "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        for name in ("XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
            env.pop(name, None)
        if env.get("ASAN_OPTIONS"):
            # libxkbcommon-x11 hands strndup names that are not terminated, with their length, as
            # strndup allows; the strict string checks would take that for a read past the end.
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        self.process = subprocess.Popen([executable], env=env)
        self.app = wait_for("the program on the accessibility bus", self._application)

    def _application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.name == "brisko" and app.childCount > 0:
                return app
        return None

    def frame(self, title):
        return wait_for("the window \"%s\"" % title, lambda: find(self.app, pyatspi.ROLE_FRAME, title) or
                        find(self.app, pyatspi.ROLE_DIALOG, title) or find(self.app, pyatspi.ROLE_WINDOW, title))

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=TIMEOUT)
        check(code == 0, "the program ended with %d after SIGTERM" % code)


def junk(fixture, relative, size):
    path = os.path.join(fixture, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\0" * size)


def make_fixture(executable):
    fixture = tempfile.mkdtemp(prefix="brisko-atspi.")
    os.makedirs(os.path.join(fixture, "bin"))
    os.makedirs(os.path.join(fixture, "home"))
    copy = os.path.join(fixture, "bin", "brisko")
    shutil.copy2(executable, copy)
    with open(os.path.join(fixture, "bin", "brisko.ini"), "w", newline="") as ini:
        ini.write("[Keep]\r\nPath=%s/keep\r\n\r\n[Empty me]\r\nPath=%s/empty\r\n\r\n[Rel]\r\nPath=logs\r\n" %
                  (fixture, fixture))
    junk(fixture, "keep/a.bin", 4096)
    junk(fixture, "keep/sub/b.bin", 2048)
    junk(fixture, "empty/c.bin", 8192)
    return fixture, copy


def english(executable):
    fixture, copy = make_fixture(executable)
    try:
        program = Program(copy, fixture, "C.UTF-8")
        main = program.frame("Brisko")
        checked_events = []

        def heard(event):
            checked_events.append((event.source.name, event.detail1))

        pyatspi.Registry.registerEventListener(heard, "object:state-changed:checked")

        items = wait_for("the list \"Items\"", lambda: find(main, pyatspi.ROLE_LIST, "Items"))
        buttons = {name: find(main, pyatspi.ROLE_PUSH_BUTTON, name) for name in ("Analyze", "Clean", "About", "Settings")}
        for name, button in buttons.items():
            check(button is not None, "no button \"%s\"" % name)
        check(not states(buttons["Clean"]).contains(pyatspi.STATE_ENABLED), "Clean is enabled before Analyze")
        progress = find(main, pyatspi.ROLE_PROGRESS_BAR)
        check(progress is not None, "no progress bar")
        check(progress.queryValue().maximumValue == 100 and progress.queryValue().currentValue == 0,
              "the progress bar at rest is not 0 of 100")
        status = find(main, pyatspi.ROLE_STATUS_BAR)
        check(status is not None, "no status bar")

        lines = children(items)
        names = [line.name for line in lines]
        check(names[:3] == ["Keep", "Empty me", "Rel"], "the lines are %r" % names)
        for line in lines:
            check(line.getRole() == pyatspi.ROLE_CHECK_BOX, "%r is no check box" % line.name)
            check(not states(line).contains(pyatspi.STATE_CHECKED), "%r is ticked before Analyze" % line.name)
        check(lines[0].description == os.path.join(fixture, "keep"), "Keep's description is %r" % lines[0].description)

        do_action(buttons["Analyze"], "press")
        main = program.frame("Brisko 2.0")
        wait_for("ticked lines after Analyze", lambda: all(states(line).contains(pyatspi.STATE_CHECKED)
                                                            for line in children(items)) and children(items))
        lines = children(items)
        check(lines[0].name == "Keep 6 kb" and lines[1].name == "Empty me 8 kb", "after Analyze: %r" %
              [line.name for line in lines])
        check(all(shows_ticked(line) for line in lines), "a line ticked by Analyze does not show it")
        # The total counts the machine's own temporary folders too.
        wait_for("the status bar's sentence", lambda: status.name.startswith("1 location skipped: \"logs\" is not an absolute path. Total of the ticked lines: ") and
                 status.name.endswith(" kb"))
        check(lines[2].description == "\"logs\" is not an absolute path", "Rel's description is %r" % lines[2].description)

        # Untick "Keep" and every line of the machine's own folders through their action "Toggle".
        pump(0.5)
        del checked_events[:]
        mine = [line for line in lines if line.name.startswith("Temporary files")]
        check(len(mine) == 2, "the temporary folders' lines are %r" % [line.name for line in lines])
        for line in [lines[0]] + mine:
            do_action(line, "toggle")
        wait_for("the announcements of the changed ticks", lambda: len(checked_events) >= 3)
        check(sorted(checked_events) == sorted([(lines[0].name, 0)] + [(line.name, 0) for line in mine]),
              "heard %r" % checked_events)
        for line in [lines[0]] + mine:
            check(not states(line).contains(pyatspi.STATE_CHECKED), "%r is still ticked" % line.name)
            check(not shows_ticked(line), "%r still shows a tick" % line.name)
        check(states(lines[1]).contains(pyatspi.STATE_CHECKED) and shows_ticked(lines[1]), "Empty me lost its tick")
        # And back and forth once more: ticked again, announced again.
        del checked_events[:]
        do_action(lines[0], "toggle")
        wait_for("the announcement of Keep's tick", lambda: checked_events)
        check(checked_events == [(lines[0].name, 1)] and shows_ticked(lines[0]), "heard %r" % checked_events)
        do_action(lines[0], "toggle")
        wait_for("Keep unticked", lambda: not states(lines[0]).contains(pyatspi.STATE_CHECKED) and not shows_ticked(lines[0]))

        # Details of "Keep" through the line's action "Press": its table, with column headers.
        do_action(lines[0], "press")
        details = program.frame("Keep")
        table = wait_for("the details' table", lambda: find(details, pyatspi.ROLE_TABLE))
        grid = table.queryTable()
        check((grid.nRows, grid.nColumns) == (3, 4), "the details' table has %d rows and %d columns" %
              (grid.nRows, grid.nColumns))
        headers = [grid.getColumnHeader(column).name for column in range(4)]
        check(headers == ["Path", "Size", "Modified", "Not deleted"], "the column headers are %r" % headers)
        cells = [grid.getAccessibleAt(row, 0).name for row in range(3)]
        check(cells == ["a.bin", "sub/b.bin", "sub/"], "the details list %r" % cells)
        check(grid.getAccessibleAt(0, 1).name == "4.0 KB", "a.bin's size reads %r" % grid.getAccessibleAt(0, 1).name)
        do_action(find(details, pyatspi.ROLE_PUSH_BUTTON, "Close"), "press")
        wait_for("the details window gone", lambda: find(program.app, pyatspi.ROLE_FRAME, "Keep") is None)

        # Clean, pressed through its action, empties the ticked line only.
        check(not any(shows_ticked(line) for line in mine), "a temporary folder's line is ticked: no Clean")
        do_action(buttons["Clean"], "press")
        wait_for("Clean's end", lambda: not states(buttons["Clean"]).contains(pyatspi.STATE_ENABLED))
        check(not os.path.exists(os.path.join(fixture, "empty", "c.bin")), "the ticked location was not emptied")
        check(os.path.exists(os.path.join(fixture, "keep", "a.bin")) and
              os.path.exists(os.path.join(fixture, "keep", "sub", "b.bin")), "the unticked location lost files")
        program.close()
    finally:
        shutil.rmtree(fixture, ignore_errors=True)


def german(executable):
    fixture, copy = make_fixture(executable)
    try:
        program = Program(copy, fixture, "de_DE.UTF-8")
        main = program.frame("Brisko")
        items = wait_for("the list \"Elemente\"", lambda: find(main, pyatspi.ROLE_LIST, "Elemente"))
        for name in ("Analysieren", "Bereinigen", "Info", "Einstellungen"):
            check(find(main, pyatspi.ROLE_PUSH_BUTTON, name) is not None, "no button \"%s\"" % name)
        do_action(find(main, pyatspi.ROLE_PUSH_BUTTON, "Analysieren"), "press")
        program.frame("Brisko 2.0")
        status = find(main, pyatspi.ROLE_STATUS_BAR)
        wait_for("the status bar's German sentence", lambda: status.name.startswith("1 Speicherort übersprungen: ") and
                 ". Summe der angehakten Zeilen: " in status.name)
        lines = children(items)
        check(lines[0].name == "Keep 6 kb", "a custom location's name stays as it is, not %r" % lines[0].name)
        program.close()
    finally:
        shutil.rmtree(fixture, ignore_errors=True)


def main():
    executable = os.path.abspath(sys.argv[1])
    # The accessibility bus and its registry start on the first question, as a desktop session
    # starts them: before the program, which registers with them when it starts.
    pyatspi.Registry.getDesktop(0)
    pump(1)
    english(executable)
    german(executable)
    print("atspi_test.py: the program's tree read and worked over AT-SPI, in English and in German")


if __name__ == "__main__":
    main()
