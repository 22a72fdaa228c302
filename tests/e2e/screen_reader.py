#!/usr/bin/python3
# What a screen reader gets from the running window over AT-SPI, read from outside as Orca reads it: the
# popups' names and values, the object list's rows, the column-72 notice while the focus stays in the list,
# and the order Tab visits the controls in, with real keys sent by xdotool.
# Prints one "pass\tWHAT" or "fail\tWHAT" line per check.
# Usage: screen_reader.py PROGRAM_PID
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

pid = int(sys.argv[1])
R = Atspi.Role
S = Atspi.StateType


def report(ok, what):
    print(("pass" if ok else "fail") + "\t" + what, flush=True)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        pump(0.05)
    return condition()


def descendants(node, depth=0):
    # The window is small: a walk of its whole tree stays quick.
    for i in range(node.get_child_count() if depth < 12 else 0):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child, depth + 1)


def has(node, state):
    return node.get_state_set().contains(state)


def said(node):
    return "%s %r (%s)" % (node.get_role_name(), node.get_name(), node.get_description())


# Every event the window sends, kept with what its source was at the time.
heard = []


def on_event(event):
    try:
        source = event.source
        data = event.any_data if isinstance(event.any_data, str) else ""
        heard.append((event.type, source.get_role(), source.get_name(), event.detail1, data))
    except GLib.Error:
        pass


listener = Atspi.EventListener.new(on_event)
for kind in ("focus:", "object:"):
    listener.register(kind)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
            return app
    return None


app = wait_for(application, 15)
if app is None:
    report(False, "the window never reached the accessibility bus")
    sys.exit(0)
nodes = list(descendants(app))


# The value Orca speaks after a popup's name: the text it shows, else its one selected item (the popup's own,
# or its list's).
def popup_value(popup):
    if popup.get_child_count() == 0:
        if "Text" not in popup.get_interfaces():
            return ""
        return Atspi.Text.get_text(popup, 0, Atspi.Text.get_character_count(popup))
    for holder in (popup, popup.get_child_at_index(0)):
        if holder and "Selection" in holder.get_interfaces() and Atspi.Selection.get_n_selected_children(holder) == 1:
            return Atspi.Selection.get_selected_child(holder, 0).get_name()
    return ""


popups = [n for n in nodes if n.get_role() == R.COMBO_BOX]
for name, value in (("Catégorie", "Cobol"), ("Langage", "Batch")):
    found = [p for p in popups if p.get_name() == name]
    report(len(found) == 1, "a popup is named %s (popups heard: %s)" % (name, [p.get_name() for p in popups]))
    if found:
        got = popup_value(found[0])
        report(got == value, "the popup %s says its chosen item %r (heard %r)" % (name, value, got))

# The rows, however the list gives them (Qt's own item views give table cells).
lists = [n for n in nodes if n.get_name() == "Objets"]
report([n.get_role() for n in lists] == [R.LIST], "the object list is a list (%s)" % [said(n) for n in lists])
rows = [n for n in descendants(lists[0]) if n.get_role() in (R.LIST_ITEM, R.TABLE_CELL)] if lists else []
report(len(rows) == 5, "the object list's five rows are there (%s)" % [said(n) for n in rows])


def row(name):
    return next((r for r in rows if r.get_name() == name), None)


# (name, can be chosen, says why not)
for name, enabled, explained in (("Court", True, False), ("séparateur", False, False), ("Notes", False, True)):
    r = row(name)
    if r is None:
        report(False, "a row is named %r (rows: %s)" % (name, [x.get_name() for x in rows]))
        continue
    report(has(r, S.ENABLED) == enabled and has(r, S.SENSITIVE) == enabled,
           "the row %r is heard as %s: %s" % (name, "enabled" if enabled else "disabled",
                                             [s.value_nick for s in r.get_state_set().get_states()]))
    report(bool(r.get_description()) == explained,
           "the row %r %s (description %r)" % (name, "says why it cannot be chosen" if explained
                                               else "has no reason", r.get_description()))
report(not any(set(r.get_name()) == {"-"} for r in rows), "no row is read as a run of hyphens")


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=False)


def focused():
    return next(((e[1], e[2]) for e in reversed(heard) if e[0] == "focus:"), None)


def shown(focus):
    return "%s %r" % (focus[0].value_nick, focus[1]) if focus else "nothing"


# The notice is said without the focus leaving the list: Orca (43, Debian 12) speaks an object of role
# notification when it shows; a label whose name changes is spoken only if it has the focus.
def notice_said(text, since):
    return any(e[0] == "object:state-changed:showing" and e[1] == R.NOTIFICATION and e[2] == text and e[3] == 1
               for e in heard[since:])


key("Home")
first = row("Court")
report(wait_for(lambda: first is not None and has(first, S.FOCUSED)), "the focus is on the list's first row")
for name, text in (("Long", "1 ligne dépasse la colonne 72"), ("Longs", "2 lignes dépassent la colonne 72")):
    since = len(heard)
    key("Down")
    ok = wait_for(lambda: notice_said(text, since) and focused() == (R.LIST_ITEM, name), 3)
    report(ok, "the notice %r is said as the focus moves to the row %r (heard: %s, focus on %s)"
           % (text, name, [(e[0], e[1].value_nick, e[2]) for e in heard[since:] if e[2] and "colonne" in e[2]],
              shown(focused())))

# Tab from the list round to it again; the popups are visited category first.
order = []
for _ in range(14):
    since = len(heard)
    key("Tab")
    wait_for(lambda: any(e[0] == "focus:" for e in heard[since:]), 2)
    now = focused()
    if now is None or (order and now == order[-1]):
        continue
    order.append(now)
    if now[1] == "Objets" or now[0] in (R.LIST_ITEM, R.TABLE_CELL):
        break
names = [n for _, n in order]
at = names.index("Catégorie") if "Catégorie" in names else -1
report(at >= 0 and names[at + 1:at + 2] == ["Langage"],
       "Tab reaches Catégorie, then Langage (focus heard in turn: %s)" % names)
