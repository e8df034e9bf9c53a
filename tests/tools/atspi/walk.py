"""What a screen reader meets in vandrel, over the real AT-SPI tree: run by
walk.sh. Prints each check with "held" or "FAILED" and exits 1 if one failed."""
import os, re, subprocess, sys, time

import pyatspi
from gi.repository import GLib

failed = []
focus = []  # (role, name) of each object told it has the focus


def check(what, ok, seen=""):
    print("%-6s %s%s" % ("held" if ok else "FAILED", what, "  [%s]" % seen if seen else ""))
    if not ok:
        failed.append(what)


def pump(seconds):
    end, ctx = time.time() + seconds, GLib.MainContext.default()
    while time.time() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.05)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "120", *keys])
    pump(0.8)


def find(o, pred):
    if pred(o):
        return o
    for c in o:
        if c is not None and (r := find(c, pred)):
            return r
    return None


def showing(o):
    return o.getState().contains(pyatspi.STATE_SHOWING)


def checked(o):
    return o.getState().contains(pyatspi.STATE_CHECKED)


def by(root, role, name):
    return find(root, lambda o: o.getRoleName() == role and o.name == name and showing(o))


def act(o, name):
    a = o.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == name:
            a.doAction(i)
            return pump(1.5)
    raise SystemExit("no %s on %s %r" % (name, o.getRoleName(), o.name))


def heard():
    said = [n for _, n in focus]
    focus.clear()
    return said


def on_focus(e):
    if e.detail1 == 1:
        try:
            focus.append((e.source.getRoleName(), e.source.name))
        except GLib.Error:  # gone before it was read
            pass


def sheet(app):
    dialogs = [w for w in app if w is not None and w.getRoleName() == "dialog"]
    return dialogs[-1] if dialogs else None


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
proc = subprocess.Popen([os.environ["VANDREL_BIN"]], stdout=open(os.environ["VANDREL_LOG"], "w"), stderr=subprocess.STDOUT)
try:
    app = None
    for _ in range(40):
        app = next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "Vandrel"), None)
        if app:
            break
        pump(0.5)
    if not app:
        raise SystemExit("vandrel did not appear on the accessibility bus")
    pump(2)
    act(by(app, "push button", "Sign in with Google"), "Press")
    pump(5)
    window = subprocess.run(["xdotool", "search", "--name", "^Vandrel$"], capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", window])
    pump(2)
    told = list(focus)
    said = heard()
    check("after the sign-in the focus ends on a named item, nothing unnamed on the way",
          bool(said) and said[-1] != "" and all(n for r, n in told), told)

    act(by(app, "check box", "Month"), "Toggle")
    grid = find(app, lambda o: o.getRoleName() == "list" and re.match(r"^\w+ \d{4}$", o.name or "") and showing(o))
    check("Toggle on Month shows the month", grid is not None and not by(app, "list", ""), grid and grid.name)
    today = time.strftime("%A, %b ") + str(int(time.strftime("%d")))
    day = grid and find(grid, lambda o: o.name.startswith(today + ", "))
    check("the month names today and its items", day is not None and re.search(r", (\d+ items?|no items)$", day.name), day and day.name)
    said = heard()
    check("the keyboard follows into the month, on today", bool(day) and day.name in said and "" not in said, said)
    key("Right")
    said = heard()
    check("Right moves to the next day, and nothing else is heard", len(said) == 1 and said[0] != day.name, said)
    key("Return")
    said = heard()
    check("Return takes the keyboard to the day's items, on a named row", len(said) >= 2 and said[0] and said[-1], said)

    act(by(app, "check box", "Week"), "Toggle")
    page = find(app, lambda o: o.getRoleName() == "list" and o.name.startswith("Week of") and showing(o))
    names = [c.name for c in page] if page else []
    check("week items are named with their day and times",
          any(re.match(r"^.+, \w+day, \w+ \d+, \d{1,2}:\d\d [AP]M to \d{1,2}:\d\d [AP]M$", n) for n in names), names[:3])
    shown = [c.name for c in page if c is not None and showing(c)] if page else []
    check("the week's items in sight are showing, and only those", 0 < len(shown) < len(names), "%d of %d" % (len(shown), len(names)))
    heard()
    key("Down")
    said = heard()
    check("Down walks the week's items", len(said) == 1 and said[0] in names, said)
    key("Return")
    check("Return opens the item's sheet", sheet(app) is not None and sheet(app).name in [n.split(",")[0] for n in names])
    key("Escape")

    heard()
    key("ctrl+n")
    editor = sheet(app)
    check("Ctrl+N: the focus is in Title, and only there", heard() == ["Title"])
    act(by(editor, "check box", "Coursework"), "Toggle")
    check("Toggle on Coursework makes the sheet a new coursework", sheet(app).name == "New Coursework", sheet(app).name)
    key("Escape")
    if sheet(app):
        discard = find(sheet(app), lambda o: o.getRoleName() == "push button" and o.name in ("Discard", "Don't Save"))
        if discard:
            act(discard, "Press")

    act(by(app, "check box", "List"), "Toggle")
    key("ctrl+n")
    editor = sheet(app)
    subprocess.run(["xdotool", "type", "--delay", "40", "Weekly seminar"])
    repeat = find(editor, lambda o: o.getRoleName() == "combo box" and o.name == "Never")
    r = repeat.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(r.x + r.width // 2), str(r.y + r.height // 2), "click", "1"])
    pump(1)
    key("Down", "Return")
    monday = by(editor, "check box", "Monday")
    act(monday, "Toggle")
    act(by(editor, "check box", "Sage"), "Toggle")
    act(by(editor, "push button", "Save"), "Press")
    pump(4)
    items = find(app, lambda o: o.getRoleName() == "list" and showing(o) and any(c is not None and c.name.startswith("Weekly seminar") for c in o))
    days, heading = [], None
    for c in items or []:
        if re.match(r"^(Today · |Tomorrow · )?\w+day, \w+ \d+$", c.name):
            heading = c.name.split(" · ")[-1].split(",")[0]
        elif c.name.startswith("Weekly seminar"):
            days.append(heading)
    check("Toggle on a weekday is saved: the item repeats on Monday too", "Monday" in days, days[:4])
    entry = find(items, lambda o: o.name.startswith("Weekly seminar")) if items else None
    if entry:
        entry.queryComponent().grabFocus()
        pump(0.5)
        key("Return")
        edit = sheet(app) and find(sheet(app), lambda o: o.getRoleName() == "push button" and o.name == "Edit")
        if edit:
            act(edit, "Press")
        sage = sheet(app) and find(sheet(app), lambda o: o.getRoleName() == "check box" and o.name == "Sage")
        check("Toggle on a colour swatch is saved", sage is not None and checked(sage))
        key("Escape")
        key("Escape")

    # A save forty days on turns the week's page: the keyboard is on the saved item.
    act(by(app, "check box", "Week"), "Toggle")
    key("Down")
    key("ctrl+n")
    subprocess.run(["xdotool", "type", "--delay", "40", "Walk exam"])
    key("Tab")
    subprocess.run(["xdotool", "type", "--delay", "40", time.strftime("%-m/%-d/%y", time.localtime(time.time() + 40 * 86400))])
    heard()
    key("Return")
    pump(4)
    said = heard()
    check("a save that turns the week's page leaves the keyboard on the saved item",
          bool(said) and said[-1].startswith("Walk exam, "), said)
    key("Down")
    said = heard()
    check("Down goes on from the saved item", len(said) == 1 and not said[0].startswith("Walk exam"), said)

    # Space on a chip: the chip keeps the keyboard, and its new state is told.
    changed = []
    def on_checked(e):
        try:
            changed.append((e.source.name, e.detail1))
        except GLib.Error:
            pass
    pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")
    act(by(app, "check box", "List"), "Toggle")
    key("shift+Tab", "shift+Tab")
    chip = heard()[-1:]
    key("space")
    pump(1)
    check("Space on a chip tells of its new state and keeps the keyboard",
          bool(chip) and (chip[0], 0) in changed and not heard(), repr((chip, changed)))
    key("Tab")
    check("Tab goes on from the chip", heard() == ["List"])
    key("shift+Tab", "space")

    key("ctrl+comma")
    check("Ctrl+, opens Settings", any(w is not None and w.name == "Settings" for w in app))
    settings = subprocess.run(["xdotool", "search", "--name", "^Settings$"], capture_output=True, text=True).stdout.split()
    if settings:
        subprocess.run(["xdotool", "windowfocus", settings[-1]])
        pump(1)
    window = next((w for w in app if w is not None and w.name == "Settings"), None)
    edits = []
    if window:
        find(window, lambda o: o.getRoleName() == "push button" and o.name.startswith("Edit ") and edits.append(o.name))
    check("Settings' course buttons name their course", bool(edits) and all(len(n) > len("Edit ") for n in edits), edits[:3])
    heard()
    for _ in range(30):
        key("Tab")
    said = heard()
    check("Tab round Settings hears only named stops, the course buttons among them",
          bool(said) and "" not in said and any(n.startswith("Edit ") for n in said), said)
    key("ctrl+q")
    pump(3)
    check("Ctrl+Q from Settings quits", proc.poll() == 0, proc.poll())
finally:
    if proc.poll() is None:
        proc.kill()
sys.exit(1 if failed else 0)
