#!/usr/bin/python3
"""What Orca reads of the desktop window, checked over AT-SPI.

Run inside a display (Xvfb) and a private session bus (dbus-run-session):
it turns the accessibility bus's ScreenReaderEnabled on, as Orca does,
starts orvane-desktop, waits for the main menu and checks that the game
view's heading, its list, the list's rows and the selected row carry the
roles, names and states a screen reader needs; then it selects another row
through AT-SPI, as a screen reader's user would, and checks that the
selection holds once the core's display has followed.

Usage: check_accessibility.py PROGRAM RESOURCES_LANG_FILE
"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def phrases(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, _, text = line.partition("=")
                table[key.strip()] = text.strip()
    return table


def screen_reader_on():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def wait_for(what, find, seconds=40):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "orvane":
            return app
    return None


def find(node, predicate, depth=0):
    if node is None or depth > 40:
        return None
    if predicate(node):
        return node
    for i in range(node.childCount):
        hit = find(node.getChildAtIndex(i), predicate, depth + 1)
        if hit is not None:
            return hit
    return None


def rows(listing):
    return [listing.getChildAtIndex(i) for i in range(listing.childCount)]


def select_row(listing, index):
    """Selects a row the ways a screen reader may: the list's selection, its
    table, or the row's own action."""
    try:
        listing.querySelection().selectChild(index)
        return
    except NotImplementedError:
        pass
    try:
        if listing.queryTable().addRowSelection(index):
            return
    except NotImplementedError:
        pass
    row = rows(listing)[index]
    action = row.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("select", "Select", "toggle", "Toggle", "SetFocus", "setFocus"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    fail("no way to select a row; the row's actions are %r" % names)


def main():
    program, lang = sys.argv[1], sys.argv[2]
    text = phrases(lang)
    screen_reader_on()
    data = tempfile.mkdtemp(prefix="orvane-a11y-")
    env = dict(os.environ, XDG_DATA_HOME=data, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1", LANG="en_US.UTF-8", LC_ALL="", LC_MESSAGES="")
    child = subprocess.Popen([program, "--no-speech-dispatcher"], env=env)
    try:
        app = wait_for("the application on the accessibility bus", application)
        main_menu = text["platform.main_menu"]
        heading = wait_for("the main menu's heading", lambda: find(
            app, lambda n: n.getRole() == pyatspi.ROLE_HEADING and n.name == main_menu))
        listing = wait_for("the menu's list", lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST))
        names = [r.name for r in rows(listing)]
        expected = [text["platform.games"], text["platform.online"], text["platform.settings"]]
        if names[:3] != expected:
            fail("rows %r, expected to start with %r" % (names, expected))
        for r in rows(listing):
            if r.getRole() != pyatspi.ROLE_LIST_ITEM:
                fail("row %r has role %s" % (r.name, r.getRoleName()))
        selected = [r.name for r in rows(listing) if r.getState().contains(pyatspi.STATE_SELECTED)]
        if selected != [names[0]]:
            fail("selected rows %r, expected the first" % selected)
        wait_for("the list to have the focus", lambda: listing.getState().contains(pyatspi.STATE_FOCUSED), 10)
        print("heading %r; list of %d rows, %r selected and focused" % (heading.name, len(names), selected[0]))

        # The screen reader selects the third row: the core follows, and the
        # list shows the core's selection.
        select_row(listing, 2)
        wait_for("the third row selected", lambda: rows(listing)[2].getState().contains(pyatspi.STATE_SELECTED), 10)
        time.sleep(0.5)
        still = [r.name for r in rows(listing) if r.getState().contains(pyatspi.STATE_SELECTED)]
        if still != [names[2]]:
            fail("after selecting the third row, %r are selected" % still)
        print("selected through AT-SPI: %r" % still[0])
    finally:
        child.terminate()
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
    print("PASS")


if __name__ == "__main__":
    main()
