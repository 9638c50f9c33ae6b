#!/usr/bin/python3
"""Reads Kestrune the way a screen reader does: through AT-SPI, from outside.

    accessible_tree.py PROGRAM FAKES_DIR

Starts the program on a private X display and D-Bus session with Qt's
accessibility bridge on and the fake yt-dlp of FAKES_DIR first on PATH, then:

  - walks the window's accessible tree and prints every control that takes
    the keyboard focus (role and name), failing on any without a name;
  - types an address into the field named "Address" and presses "Fetch",
    ticks the first row's check box and presses "Download", all through
    AT-SPI actions, and waits until the row's progress reads "Complete".

Exit status: 0 passed, 1 failed, 77 skipped (no D-Bus session or
accessibility bus could be started at all).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Under load the debug build with sanitizers starts slowly; every wait polls
# and ends as soon as what it waits for is there.
START_TIMEOUT = 40
STEP_TIMEOUT = 30


def outside(program, fakes):
    """Runs this script again inside its own D-Bus session and X display."""
    for tool in ("dbus-run-session", "xvfb-run"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool)
            return SKIP
    with tempfile.TemporaryDirectory(prefix="kestrune-a11y-") as work:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        marker = os.path.join(work, "inside")
        env = dict(os.environ)
        env.update({"HOME": os.path.join(work, "home"),
                    "XDG_CONFIG_HOME": os.path.join(work, "home", "config"),
                    "XDG_DATA_HOME": os.path.join(work, "home", "data"),
                    "XDG_CACHE_HOME": os.path.join(work, "home", "cache"),
                    "XDG_RUNTIME_DIR": runtime})
        os.makedirs(env["XDG_CONFIG_HOME"])
        command = ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1366x768x24",
                   sys.executable, os.path.abspath(__file__), "--inside", marker, work,
                   program, fakes]
        # The buses' own start-up chatter is left out of the transcript.
        result = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        for line in result.stdout.splitlines():
            if not line.startswith(("dbus-daemon[", "SpiRegistry daemon")):
                print(line)
        if not os.path.exists(marker):
            print("SKIP: no D-Bus session or X display could be started")
            return SKIP
        return result.returncode


def wait_for(what, probe, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes under the walk: ask again
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.2)


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, pyatspi, depth=0):
    """Every showing object under node, with its depth; a table's cells are
    left to the row checks, since there is one per row and column."""
    yield depth, node
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE):
        return
    for child in children(node):
        if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
            yield from walk(child, pyatspi, depth + 1)


def find(root, pyatspi, name, roles):
    for _, node in walk(root, pyatspi):
        if node.name == name and node.getRole() in roles:
            return node
    return None


def press(node, wanted=("Press", "press", "click", "SetFocus")):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for name in wanted:
        if name in names:
            actions.doAction(names.index(name))
            return
    raise AssertionError("%s has no action among %s (it has %s)" % (node.name, wanted, names))


def inside(marker, work, program, fakes):
    open(marker, "w").close()
    try:
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print("SKIP: the accessibility bus cannot be reached: %s" % error)
        return SKIP

    scenario = os.path.join(work, "scenario.json")
    downloads = os.path.join(work, "home", "Downloads")
    os.makedirs(downloads, exist_ok=True)
    videos = [("kstrnA11y01", "A walk along the river in the early morning light"),
              ("kstrnA11y02", "Second video")]
    with open(scenario, "w") as out:
        json.dump({"rules": [
            {"address_contains": "/channel/",
             "steps": [{"out": json.dumps({"id": i, "title": t})} for i, t in videos]},
            {"address_contains": "kstrnA11y",
             "steps": [{"out": "kestrune-progress:" + json.dumps(
                           {"status": "downloading", "_percent_str": " 50.0%"})},
                       {"write": "{output}", "text": "video"}]}]}, out)
    env = dict(os.environ)
    env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
                "QT_QPA_PLATFORM": "xcb", "PATH": fakes + os.pathsep + env.get("PATH", ""),
                "KESTRUNE_FAKE_SCENARIO": scenario,
                "KESTRUNE_RELEASES_BASE": "http://127.0.0.1:9",
                "ASAN_OPTIONS": "detect_leaks=0"})
    app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL)
    failures = []
    try:
        def application():
            for node in children(desktop):
                if node is not None and node.get_process_id() == app.pid:
                    return node
            return None
        root = wait_for("the program on the accessibility bus", application, START_TIMEOUT)
        frame = wait_for("the main window", lambda: next(
            (c for c in children(root) if c.getRole() == pyatspi.ROLE_FRAME), None),
            START_TIMEOUT)

        entry_roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
        button_roles = (pyatspi.ROLE_PUSH_BUTTON,)
        table_roles = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE)
        address = find(frame, pyatspi, "Address", entry_roles)
        assert address, "no text field named Address"
        address.queryEditableText().setTextContents(
            "https://www.youtube.com/channel/UCkestruneA11yChannel1")
        press(find(frame, pyatspi, "Fetch", button_roles))
        table = find(frame, pyatspi, "Videos", table_roles)
        assert table, "no table named Videos"
        cells = table.queryTable()
        wait_for("the listed rows", lambda: cells.nRows >= len(videos))
        columns = [cells.getColumnDescription(c) or
                   (cells.getColumnHeader(c).name if cells.getColumnHeader(c) else "")
                   for c in range(cells.nColumns)]
        print("Columns: " + ", ".join(columns))
        progress_column = columns.index("Progress") if "Progress" in columns else cells.nColumns - 1

        def ticked(row):
            return cells.getAccessibleAt(row, 0).getState().contains(pyatspi.STATE_CHECKED)
        if ticked(0):
            failures.append("row 1 reads as ticked before anything was ticked")
        # Qt gives a cell's check box no action of its own (a user presses
        # Space); Select All is a check box with one.
        select_all = find(frame, pyatspi, "Select All", (pyatspi.ROLE_CHECK_BOX,))
        assert select_all, "no check box named Select All"
        press(select_all, ("Toggle", "toggle", "Press", "press"))
        wait_for("the tick of row 1 to read as checked", lambda: ticked(0))
        press(wait_for("Download to be enabled", lambda: next(
            (b for b in [find(frame, pyatspi, "Download", button_roles)]
             if b and b.getState().contains(pyatspi.STATE_ENABLED)), None)))
        state = wait_for("row 1 to read Complete", lambda: (
            lambda name: name if name == "Complete" else None)(
                cells.getAccessibleAt(0, progress_column).name))
        for row in range(cells.nRows):
            print("Row %d: %s%s" % (row + 1, "[ticked] " if ticked(row) else "[ ] ", " | ".join(
                "%s: %r" % (columns[c], cells.getAccessibleAt(row, c).name)
                for c in range(cells.nColumns))))
        print("Row 1 reads %r after its download" % state)
        print("Controls that take the keyboard focus, with rows listed and downloaded "
              "(role: name -- description):")
        controls = 0
        seen = set()
        tab_list = next((n for _, n in walk(frame, pyatspi)
                         if n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST), None)
        pages = [t for t in children(tab_list) if t.getRole() == pyatspi.ROLE_PAGE_TAB] \
            if tab_list else [None]
        for page in pages:
            if page:
                # Each tab in turn: only the page shown is on screen.
                press(page, ("Press", "press", "Switch", "switch"))
                time.sleep(0.5)
                print(" On the %s tab:" % page.name)
            for _, node in walk(frame, pyatspi):
                if not node.getState().contains(pyatspi.STATE_FOCUSABLE):
                    continue
                role, name, description = node.getRoleName(), node.name, node.description
                if (role, name, description) in seen:
                    continue
                seen.add((role, name, description))
                controls += 1
                line = "  %-14s %s" % (role + ":", name if name else "(NO NAME)")
                if description:
                    line += "  -- " + description
                print(line)
                if not name:
                    failures.append("a %s has no accessible name" % role)
        print("%d controls" % controls)

    except AssertionError as error:
        failures.append(str(error))
    finally:
        app.terminate()
        try:
            app.wait(20)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--inside":
        sys.exit(inside(*sys.argv[2:6]))
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(outside(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
