#!/usr/bin/python3
"""What Orca reads of the desktop window, checked over AT-SPI.

Run inside a display (Xvfb) and a private session bus (dbus-run-session):
it turns the accessibility bus's ScreenReaderEnabled on, as Orca does,
starts orvane-desktop, waits for the main menu and checks that the game
view's heading, its list, the list's rows and the selected row carry the
roles, names and states a screen reader needs; then it selects another row
through AT-SPI, as a screen reader's user would, and checks that the
selection holds once the core's display has followed. With the keys of the
keyboard (XTest through the accessibility registry) it then opens the
settings sheet and a form sheet of the core and checks what a screen reader
reads of their controls: a heading, combo boxes read as their label (by
relation) and their value, sliders with their value (read once), text fields with
their label and text; that Tab goes through named controls only and that
one control alone reads as focused while a sheet is open, and that Tab
reaches the buttons in the order they are drawn; under GNOME's theme, which
presses any focused button on Enter, Enter on a check box answers the sheet
and leaves the box as it was, and Space toggles it. Then it opens the history
page (text with a caret, every spoken line indented alike, also after a
second visit) and the leaderboard, and an archery match, where Space is
held for two seconds with X's auto-repeat on: the bow is drawn and its
release shoots one arrow. A table's options, a choice in them, the list of
keys and the pause menu each name the window. Every focus change is read as
it comes, as a screen reader reads it: the game view takes the focus
reading the screen's title (the program says the game's lines), no focus
change reads the product's name, a side view keeps the focus from the
hidden menu, and a bot sitting down does not read the table's row again. On
every page one node alone reads as focused,
nothing inside a hidden node reads as showing, and the window's title reads
"Orvane" or "Orvane - " and the page's name. The window carries the desktop
entry's X11 class and an icon.

Focus is where the player is, one gain for one key: Escape in a match
(the pause menu's row), Enter on "Play online" with a game server (the
account menu's row, never the menu around it first) and the radio sheet
after a station has played (its row, never focused beside the address):
each move is one focus gain, on a node that shows, and then one node alone
reads as focused.

Usage: check_accessibility.py PROGRAM RESOURCES_LANG_FILE [GAME_SERVER_PROGRAM]
"""

import ctypes
import os
import re
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

WINDOW_CLASS = "org.orvane.Orvane"  # the desktop entry's StartupWMClass


# The program's own log, whose last lines a failure shows: the keys it took
# and the pages it showed tell a key lost from a page that never came.
PROGRAM_LOG = None


def fail(message):
    print("FAIL: " + message, flush=True)
    if PROGRAM_LOG and os.path.exists(PROGRAM_LOG):
        with open(PROGRAM_LOG, encoding="utf-8", errors="replace") as f:
            tail = f.readlines()[-60:]
        print("the program's log, last lines:\n" + "".join("  " + line for line in tail), flush=True)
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


def pump(seconds):
    """Waits, delivering the accessibility events meanwhile: a listener
    reads its event's source at once, as a screen reader does."""
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        left = end - time.time()
        if left <= 0:
            return
        time.sleep(min(left, 0.02))


# What each focus change reads: (role, name) of the node that took the
# focus, read when the event arrives.
FOCUS_EVENTS = []
# Every focus gain as it arrives: the node, whether it was showing, visible
# and alive then, and the nodes around it (to find a container told before
# its row).
GAINS = []


def on_focus(event):
    if event.detail1 != 1:
        return
    gain = {"role": None, "name": None, "showing": False, "visible": False, "defunct": True, "path": None,
            "around": []}
    try:
        source = event.source
        states = source.getState()
        gain.update(role=source.getRoleName(), name=source.name, path=source.path,
                    showing=states.contains(pyatspi.STATE_SHOWING), visible=states.contains(pyatspi.STATE_VISIBLE),
                    defunct=states.contains(pyatspi.STATE_DEFUNCT))
        node = source.parent
        while node is not None and len(gain["around"]) < 12:
            gain["around"].append(node.path)
            node = node.parent
        FOCUS_EVENTS.append((gain["role"], gain["name"]))
    except Exception:  # gone already: a gain on a destroyed node
        pass
    GAINS.append(gain)


# The longest any wait may take: a guard against a hang only, far beyond
# what a loaded machine needs. Every wait ends on what it waits for.
HANG_GUARD = 60


def wait_for(what, find, seconds=HANG_GUARD):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        pump(0.2)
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
    try:
        if predicate(node):
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.GError:  # the node went away while it was read: it holds nothing
        return None
    for child in children:
        hit = find(child, predicate, depth + 1)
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


RETURN, ESCAPE, TAB, SPACE, CONTROL, KEY_5, KEY_1, KEY_0, KEY_B, DOWN, UP = 36, 9, 23, 65, 37, 14, 10, 19, 56, 116, 111  # X key codes
SHIFT, KEY_H, COMMA, KEY_P = 50, 43, 59, 33

# A station played before, as the data folder remembers it.
STATION = "Test FM"


def press(keycode):
    pyatspi.Registry.generateKeyboardEvent(keycode, None, pyatspi.KEY_PRESSRELEASE)


def hold(keycode, seconds):
    pyatspi.Registry.generateKeyboardEvent(keycode, None, pyatspi.KEY_PRESS)
    pump(seconds)
    pyatspi.Registry.generateKeyboardEvent(keycode, None, pyatspi.KEY_RELEASE)


def shift(keycode):
    pyatspi.Registry.generateKeyboardEvent(SHIFT, None, pyatspi.KEY_PRESS)
    press(keycode)
    pyatspi.Registry.generateKeyboardEvent(SHIFT, None, pyatspi.KEY_RELEASE)


def ctrl(keycode, *more):
    for modifier in (CONTROL,) + more:
        pyatspi.Registry.generateKeyboardEvent(modifier, None, pyatspi.KEY_PRESS)
    press(keycode)
    for modifier in reversed((CONTROL,) + more):
        pyatspi.Registry.generateKeyboardEvent(modifier, None, pyatspi.KEY_RELEASE)


def auto_repeat(on):
    """X's key auto-repeat: on, as on a desktop, a held key comes as releases
    and presses; off, a key pressed and released comes once however late its
    release is delivered."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
    x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("no X display for auto-repeat")
    (x11.XAutoRepeatOn if on else x11.XAutoRepeatOff)(display)
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def all_nodes(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from all_nodes(node.getChildAtIndex(i), depth + 1)


def focused_nodes(app):
    """The nodes that read as focused; a focused list's current row is the
    list's own focus point and counts with it."""
    def focused(node):
        return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)
    return [n for n in all_nodes(app) if focused(n) and not (
        n.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL) and focused(n.parent))]


def chain(node):
    names = []
    while node is not None and len(names) < 8:
        names.append("%s %r" % (node.getRoleName(), node.name))
        node = node.parent
    return " < ".join(names)


def one_focused(app, where):
    end = time.time() + HANG_GUARD
    if os.environ.get("A11Y_NOCACHE"):
        for n in all_nodes(app):
            n.clear_cache()
    while time.time() < end:
        found = focused_nodes(app)
        if len(found) == 1:
            return found[0]
        pump(0.2)
    fail("%s, %d controls read as focused: %s" % (where, len(found), "; ".join(chain(n) for n in found)))


def check_single_focus(app, where):
    """Only the control with the keyboard focus reads as focused."""
    focused = one_focused(app, where)
    print("%s: the one focused control is %r (%s)" % (where, focused.name, focused.getRoleName()))


def shown_inside_hidden(app):
    """Nodes that read as showing below one that does not (a window's own
    node included). A combo box's closed list is left out: Qt gives its rows
    no state of their own (screen readers read a combo box by its value)."""
    found = []

    def walk(node, parent_showing, depth):
        if node is None or depth > 40:
            return
        if node.getRole() == pyatspi.ROLE_LIST and node.parent is not None and \
                node.parent.getRole() == pyatspi.ROLE_COMBO_BOX:
            return
        here = showing(node)
        if here and not parent_showing:
            found.append(chain(node))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), here and parent_showing, depth + 1)

    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and showing(window):
            walk(window, True, 0)
    return found


def main_frame(app):
    for i in range(app.childCount):
        node = app.getChildAtIndex(i)
        if node is not None and node.getRole() == pyatspi.ROLE_FRAME:
            return node
    return None


def check_page(app, where, title):
    """One focused node, nothing hidden that reads as showing, and the
    window's title ("Orvane": the game's, "Orvane" or "Orvane - " and its
    screen)."""
    check_single_focus(app, where)
    wrong = []
    end = time.time() + HANG_GUARD
    while time.time() < end:
        wrong = shown_inside_hidden(app)
        if not wrong:
            break
        pump(0.2)
    if wrong:
        fail("%s: %d nodes read as showing inside hidden ones: %s" % (where, len(wrong), "; ".join(wrong[:5])))
    def titled():
        frame = main_frame(app)
        if frame is None:
            return None
        return frame if frame.name == title or (title == "Orvane" and frame.name.startswith("Orvane - ")) else None
    frame = wait_for("the window titled %r" % title, titled)
    print("%s: nothing hidden reads as showing; the window is titled %r" % (where, frame.name))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def settle_events(app):
    """Every event the program sent before now has been delivered: a call
    to it is answered after the events it sent before (twice, for what its
    own event loop sends a turn later)."""
    context = GLib.MainContext.default()
    for _ in range(2):
        main_frame(app).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        while context.pending():
            context.iteration(False)


def said(gain):
    return "%s %r" % (gain["role"], gain["name"])


def check_focus_move(app, where, move, lands_on, wanted):
    """One key press that brings the player to one control: the screen
    reader hears one focus gain, on that control, showing and alive, never
    a container before its row; then one node alone reads as focused."""
    since = len(GAINS)
    move()
    wait_for("%s: the focus on %s (gains: %s)" % (where, wanted, ", ".join(said(g) for g in GAINS[since:])),
             lambda: any(lands_on(g) for g in GAINS[since:]))
    settle_events(app)
    gains = GAINS[since:]
    heard = "; ".join(said(g) for g in gains)
    for g in gains:
        if g["defunct"] or not g["showing"] or not g["visible"]:
            fail("%s: a focus gain on a node that is %s: %s (all: %s)" % (
                where, "gone" if g["defunct"] else "hidden", said(g), heard))
    for i, g in enumerate(gains):
        inside = [later for later in gains[i + 1:] if g["path"] in later["around"]]
        if inside:
            fail("%s: the container %s took the focus before %s (all: %s)" % (where, said(g), said(inside[0]), heard))
    if len(gains) != 1:
        fail("%s: %d focus gains for one key: %s" % (where, len(gains), heard))
    found = focused_nodes(app)
    if len(found) != 1:
        fail("%s: %d nodes read as focused at once: %s" % (where, len(found), "; ".join(chain(n) for n in found)))
    print("%s: one focus gain, %s" % (where, heard))
    return gains[0]


def dialog_named(app, name):
    for i in range(app.childCount):
        node = app.getChildAtIndex(i)
        if node is not None and node.getRole() == pyatspi.ROLE_DIALOG and node.name == name and showing(node):
            return node
    return None


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name
    return None


def choose(app, text):
    """Selects the menu row with this text and presses Return on it."""
    def row():
        listing = find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0 and
                       any(r.name == text for r in rows(n)))
        return listing
    def found():
        listing = row()
        # The list may change between two reads (a bot sits down): read it once.
        names = [r.name for r in rows(listing)] if listing is not None else []
        return (listing, names.index(text)) if text in names else None
    listing, index = wait_for("a menu row %r" % text, found)
    select_row(listing, index)
    wait_for("row %r selected" % text, lambda: rows(listing)[index].getState().contains(pyatspi.STATE_SELECTED))
    pump(0.3)
    press(RETURN)


def check_settings_sheet(app, text):
    sheet = wait_for("the settings sheet", lambda: dialog_named(app, text["platform.settings"]))
    heading = find(sheet, lambda n: n.getRole() == pyatspi.ROLE_HEADING)
    if heading is None or heading.name != text["platform.settings"]:
        fail("the settings sheet has no heading %r" % text["platform.settings"])
    language = find(sheet, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and labelled_by(n) == text["platform.language"])
    if language is None:
        fail("no combo box labelled %r" % text["platform.language"])
    if language.name != "English" or not language.getState().contains(pyatspi.STATE_FOCUSED):
        fail("the language combo box reads %r, focused %s" %
             (language.name, language.getState().contains(pyatspi.STATE_FOCUSED)))
    output = find(sheet, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and labelled_by(n) == text["platform.output"])
    if output is None or output.name != text["platform.default_output"]:
        fail("the output combo box reads %r" % (output.name if output else None))
    music = find(sheet, lambda n: n.getRole() == pyatspi.ROLE_SLIDER and n.name == text["platform.music_volume"])
    if music is None:
        fail("no slider %r" % text["platform.music_volume"])
    value = music.queryValue()
    if value.currentValue != 35 or value.maximumValue != 100 or music.description:
        fail("the music slider reads %r of %r, %r" % (value.currentValue, value.maximumValue, music.description))
    dealer = find(sheet, lambda n: n.getRole() == pyatspi.ROLE_SLIDER and n.name == text["platform.dealer_volume"])
    if dealer is None or dealer.queryValue().maximumValue != 200:
        fail("the dealer's slider does not go to 200")
    for key in ("platform.confirm_quit", "platform.border_sound"):
        if find(sheet, lambda n: n.getRole() == pyatspi.ROLE_CHECK_BOX and n.name == text[key]) is None:
            fail("no check box %r" % text[key])
    for key in ("platform.ok", "platform.cancel", "platform.restore_defaults"):
        if find(sheet, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == text[key]) is None:
            fail("no button %r" % text[key])
    if language.queryText().getText(0, -1) != "English":
        fail("the language combo box's text reads %r" % language.queryText().getText(0, -1))
    print("settings sheet: heading, language %r labelled %r, music %r" %
          (language.name, labelled_by(language), value.currentValue))
    check_single_focus(app, "the settings sheet")

    # Tab goes round the sheet's controls, each with a name, and back.
    stops = []
    for _ in range(60):
        press(TAB)
        pump(0.15)
        now = one_focused(app, "after Tab from %r" % stops[-1:])
        if now.getRole() == pyatspi.ROLE_COMBO_BOX and labelled_by(now) == text["platform.language"]:
            break
        if not now.name or now.getRole() in (pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL):
            fail("Tab stops on %s %r after %r" % (now.getRoleName(), now.name, stops[-3:]))
        stops.append(now.name)
    else:
        fail("Tab never came back to the language: %r" % stops)
    if text["platform.cancel"] not in stops or text["platform.ok"] not in stops:
        fail("Tab missed the buttons: %r" % stops)
    check_drawn_order(sheet, stops, text, "settings sheet")
    print("settings sheet: Tab goes through %d named controls and back" % len(stops))
    check_enter_on_box(app, text)


def tab_to(app, name, where):
    for _ in range(60):
        now = one_focused(app, where)
        if now.name == name:
            return now
        press(TAB)
        pump(0.15)
    fail("%s: Tab never reached %r" % (where, name))


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def check_enter_on_box(app, text):
    """Under GNOME's theme (which presses any focused button on Enter) Enter
    on a check box answers the sheet and leaves the box as it was; Space
    toggles it."""
    title, name = text["platform.settings"], text["platform.confirm_quit"]
    box = tab_to(app, name, "the settings sheet")
    before = checked(box)
    press(RETURN)
    wait_for("Enter on %r to answer the sheet" % name, lambda: dialog_named(app, title) is None)
    ctrl(COMMA)
    sheet = wait_for("the settings sheet again", lambda: dialog_named(app, title))
    box = find(sheet, lambda n: n.getRole() == pyatspi.ROLE_CHECK_BOX and n.name == name)
    if checked(box) != before:
        fail("Enter on %r changed it to %s" % (name, checked(box)))
    box = tab_to(app, name, "the settings sheet, again")
    press(SPACE)
    wait_for("Space to toggle %r" % name, lambda: checked(box) != before)
    if dialog_named(app, title) is None:
        fail("Space on %r closed the sheet" % name)
    print("settings sheet: Enter on %r answers the sheet and leaves it %s; Space toggles it" %
          (name, "checked" if before else "unchecked"))
    press(ESCAPE)
    wait_for("the settings sheet to close", lambda: dialog_named(app, title) is None)


def left_of(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x


def check_drawn_order(sheet, stops, text, where):
    """Tab reaches the sheet's Cancel and OK in the order they are drawn."""
    cancel, ok = (find(sheet, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == text[key])
                  for key in ("platform.cancel", "platform.ok"))
    drawn_first = text["platform.cancel"] if left_of(cancel) < left_of(ok) else text["platform.ok"]
    tabbed = [s for s in stops if s in (text["platform.cancel"], text["platform.ok"])]
    if tabbed[0] != drawn_first:
        fail("%s: Tab reaches %r first, drawn first is %r (Cancel at x %d, OK at x %d)" %
             (where, tabbed[0], drawn_first, left_of(cancel), left_of(ok)))
    print("%s: Tab reaches %r first, as drawn" % (where, drawn_first))


def check_form_sheet(app, text):
    for line in ("platform.games", "platform.table_create", "platform.category_casino", "poker.name",
                 "platform.table_options"):
        choose(app, text[line])
    chips = next(name for name in (r.name for r in rows(wait_for("the options", lambda: find(
        app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and
        n.parent is not None and n.parent.name == text["poker.options_title"]))))
        if name.startswith(text["poker.opt_stack"].split("{")[0]))
    choose(app, chips)
    form = wait_for("the form sheet", lambda: next(
        (app.getChildAtIndex(i) for i in range(app.childCount)
         if app.getChildAtIndex(i).getRole() == pyatspi.ROLE_DIALOG and showing(app.getChildAtIndex(i))), None))
    heading = find(form, lambda n: n.getRole() == pyatspi.ROLE_HEADING)
    if heading is None or heading.name != form.name:
        fail("the form sheet's heading is %r, its title %r" % (heading.name if heading else None, form.name))
    field = find(form, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
    if field is None or field.name != text["poker.bet_field"]:
        fail("the form's text field is %r" % (field.name if field else None))
    typed = field.queryText().getText(0, -1)
    if not typed.isdigit() or not field.getState().contains(pyatspi.STATE_FOCUSED):
        fail("the form's field holds %r, focused %s" % (typed, field.getState().contains(pyatspi.STATE_FOCUSED)))
    print("form sheet %r: field %r holding %r" % (form.name, field.name, typed))
    check_single_focus(app, "the form sheet")
    stops = []
    for _ in range(12):
        press(TAB)
        pump(0.15)
        now = one_focused(app, "after Tab in the form sheet")
        if now.getRole() == pyatspi.ROLE_TEXT:
            break
        stops.append(now.name)
    check_drawn_order(form, stops, text, "form sheet")
    press(ESCAPE)
    wait_for("the form sheet to close", lambda: not showing(form))


def history_page(app, text):
    ctrl(KEY_5)
    page = wait_for("the history page", lambda: find(
        app, lambda n: n.name == text["platform.history_lines"] and showing(n) and
        n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_DOCUMENT_TEXT, pyatspi.ROLE_DOCUMENT_FRAME)))
    content = page.queryText()
    return page, content.getText(0, -1), content.caretOffset


def answered(call, tries=3):
    """An AT-SPI call asked again when the bus gave up waiting for the
    window's reply: a loaded machine (or a sanitized build) can answer a
    long page's many calls slower than the bus waits. A window that never
    answers still fails, after the last try."""
    for attempt in range(tries):
        try:
            return call()
        except GLib.GError as error:
            no_reply = "NoReply" in str(error) or "Did not receive a reply" in str(error)
            if not no_reply or attempt == tries - 1:
                raise


def line_starts(page, words):
    """The x of each line's first character."""
    content = page.queryText()
    starts, offset = [], 0
    for line in words.split("\n"):
        if line.strip():
            at = offset
            starts.append((answered(lambda: content.getCharacterExtents(at, pyatspi.DESKTOP_COORDS))[0], line))
        offset += len(line) + 1
    return starts


def check_indents(page, words, where):
    """The newest line stands where the lines said before it stand."""
    starts = line_starts(page, words)
    if len(starts) < 2:
        fail("%s: the history holds %d lines" % (where, len(starts)))
    said = [x for x, _ in starts[1:]]
    usual = max(set(said), key=said.count)
    if starts[-1][0] != usual:
        fail("%s: the newest line %r starts at x %d, the lines said before at x %d; lines: %r" %
             (where, starts[-1][1], starts[-1][0], usual, starts[-6:]))
    print("%s: the newest line %r at x %d like the others" % (where, starts[-1][1], starts[-1][0]))


def check_history(app, text):
    since = len(FOCUS_EVENTS)
    page, words, caret = history_page(app, text)
    end = time.time() + HANG_GUARD
    while not page.getState().contains(pyatspi.STATE_FOCUSED) and time.time() < end:
        pump(0.2)
    if not page.getState().contains(pyatspi.STATE_FOCUSED) or text["platform.welcome"] not in words:
        fail("the history page reads %r, focused %s; focused: %s" % (
            words[:80], page.getState().contains(pyatspi.STATE_FOCUSED),
            "; ".join(chain(n) for n in focused_nodes(app))))
    # The newest line, but the view's own name said as it opened: the line
    # before it.
    lines = words.rstrip("\n").split("\n")
    newest = len(lines) - 1
    while newest > 0 and re.match(r"^%s \d\d:\d\d:\d\d$" % re.escape(text["platform.view_history"]), lines[newest]):
        newest -= 1
    start = sum(len(line) + 1 for line in lines[:newest])
    if not start <= caret <= start + len(lines[newest]):
        fail("the caret (%d) is not on the newest line %r; lines %r" % (caret, lines[newest], lines[-3:]))
    for key in (UP, UP):
        press(key)
        pump(0.5)
    if not page.getState().contains(pyatspi.STATE_FOCUSED) or menu_rows_focused(since, text):
        fail("the history page lost the focus to %r" % menu_rows_focused(since, text))
    print("history page: %s with a caret on the newest line %r" % (page.getRoleName(), lines[newest]))
    check_indents(page, words, "history page")
    check_page(app, "the history page", "Orvane - " + text["platform.view_history"])
    ctrl(KEY_1)
    back_to_main_menu(app, text)
    check_page(app, "the main menu", "Orvane")
    # Something more is said, and the page is opened again.
    press(DOWN)
    pump(0.5)
    page, words, _ = history_page(app, text)
    pump(1)
    words = page.queryText().getText(0, -1)
    check_indents(page, words, "history page, again")
    check_page(app, "the history page, again", "Orvane - " + text["platform.view_history"])
    ctrl(KEY_1)


def menu_rows_focused(since, text):
    """Focus events after `since` on a row of the main menu."""
    menu = {text[k] for k in ("platform.games", "platform.online", "platform.settings")}
    return [e for e in FOCUS_EVENTS[since:] if e[0] == "list item" and e[1] in menu]


def check_leaderboard(app, text):
    back_to_main_menu(app, text)
    pump(1)  # the menu's own focus, back from the history page
    since = len(FOCUS_EVENTS)
    ctrl(KEY_0)
    wait_for("the leaderboard", lambda: find(
        app, lambda n: n.getRole() == pyatspi.ROLE_HEADING and showing(n) and
        n.name == text["platform.view_leaderboard"]))
    pump(1)
    for key in (DOWN, UP):
        press(key)
        pump(0.5)
    check_page(app, "the leaderboard", "Orvane - " + text["platform.view_leaderboard"])
    hidden = menu_rows_focused(since, text)
    if hidden:
        fail("over the leaderboard the hidden menu's rows took the focus: %r" % hidden)
    ctrl(KEY_1)
    back_to_main_menu(app, text)


def check_play_online(app, text):
    """Enter on "Play online", a game server at hand: the focus goes to the
    account menu's row at once, never first to the menu around it (the
    connecting screen between them has no title of its own); Escape
    brings it back to the main menu's row."""
    back_to_main_menu(app, text)
    online, login = text["platform.online"], text["platform.login"]
    listing = menu_with(app, online)
    index = [r.name for r in rows(listing)].index(online)
    select_row(listing, index)
    wait_for("row %r selected" % online, lambda: rows(listing)[index].getState().contains(pyatspi.STATE_SELECTED))
    settle_events(app)
    check_focus_move(app, "Enter on %r" % online, lambda: press(RETURN),
                     lambda g: g["role"] == "list item" and g["name"] == login, "the row %r" % login)
    check_password_typing(app, text)
    check_focus_move(app, "Escape from the account menu", lambda: press(ESCAPE),
                     lambda g: g["role"] == "list item" and g["name"] == online, "the row %r" % online)


# What the reader is told of text as it changes: (role, kind, data) of every
# text-changed event, read when it arrives.
TEXT_EVENTS = []


def on_text_changed(event):
    try:
        TEXT_EVENTS.append((event.source.getRoleName(), event.type, str(event.any_data)))
    except Exception:  # gone already
        TEXT_EVENTS.append((None, event.type, str(event.any_data)))


SECRET = [(39, "s"), (26, "e"), (54, "c"), (27, "r"), (26, "e"), (28, "t"), (18, "9")]  # X key codes


def check_password_typing(app, text):
    """Sign in from the account menu, Tab to the password and type a secret,
    then take one character back: no event the reader is told carries a
    character typed, and the field's text is its mask alone."""
    press(RETURN)  # the account menu's first row: Sign in
    form = wait_for("the sign-in form", lambda: next(
        (app.getChildAtIndex(i) for i in range(app.childCount)
         if app.getChildAtIndex(i).getRole() == pyatspi.ROLE_DIALOG and showing(app.getChildAtIndex(i))), None))
    field = wait_for("the password field", lambda: find(form, lambda n: n.getRole() == pyatspi.ROLE_PASSWORD_TEXT))
    for _ in range(6):
        if field.getState().contains(pyatspi.STATE_FOCUSED):
            break
        press(TAB)
        pump(0.3)
    if not field.getState().contains(pyatspi.STATE_FOCUSED):
        fail("Tab never reached the password field %r" % field.name)
    del TEXT_EVENTS[:]
    for keycode, _ in SECRET:
        press(keycode)
        pump(0.05)
    press(22)  # BackSpace
    wait_for("the field to hold six characters", lambda: field.queryText().characterCount == len(SECRET) - 1)
    pump(0.5)
    typed = {c for _, c in SECRET}
    told = [e for e in TEXT_EVENTS if e[0] in (None, "password text") and any(c in e[2] for c in typed)]
    if told:
        fail("typing a password told the reader its characters: %r" % told)
    inserts = [e for e in TEXT_EVENTS if e[0] == "password text" and e[1].startswith("object:text-changed:insert")]
    if len(inserts) < len(SECRET):
        fail("the reader was told %d insertions for %d characters typed: %r" % (len(inserts), len(SECRET),
                                                                                TEXT_EVENTS))
    shown = field.queryText().getText(0, -1)
    if len(set(shown)) != 1 or shown[0] in typed:
        fail("the password field reads %r" % shown)
    print("password typed: %d text events, none with a character typed (%r); the field reads %r" %
          (len(TEXT_EVENTS), sorted({e[2] for e in TEXT_EVENTS}), shown))
    press(ESCAPE)
    wait_for("the sign-in form to close", lambda: not showing(form))
    # Back on the account menu's row, every event of the form delivered.
    login = text["platform.login"]
    wait_for("the focus back on the account menu", lambda: any(
        (n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name == login) or
        (n.getRole() == pyatspi.ROLE_LIST and any(r.name == login for r in rows(n))) for n in focused_nodes(app)))
    settle_events(app)


def check_radio_sheet(app, text):
    """The radio sheet after a station has played (one remembered): the
    station's row takes the focus, once; it reads as focused only while the
    list has the focus, not beside the address; Escape gives the focus back
    to the main menu's row."""
    back_to_main_menu(app, text)
    settle_events(app)
    menu = {r.name for r in rows(menu_with(app, text["platform.games"]))}
    address = text["platform.stream_address"]
    on_station = lambda g: g["role"] == "list item" and g["name"] == STATION  # noqa: E731
    check_focus_move(app, "Ctrl+P: the radio sheet", lambda: ctrl(KEY_P), on_station, "the station %r" % STATION)
    check_focus_move(app, "Tab to the address", lambda: press(TAB),
                     lambda g: g["role"] == "text" and g["name"] == address, "the address")
    check_focus_move(app, "Shift+Tab back to the stations", lambda: shift(TAB), on_station, "the station %r" % STATION)
    check_focus_move(app, "Escape: the main menu again", lambda: press(ESCAPE),
                     lambda g: g["role"] == "list item" and g["name"] in menu, "the main menu's row")


def check_window_identity():
    """The main window's X11 class is the desktop entry's StartupWMClass and
    it has an icon."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    ours = [line for line in tree.splitlines() if '"Orvane' in line and "(" in line]
    if not ours:
        fail("no window titled Orvane in:\n" + tree)
    match = re.search(r'^\s*(0x[0-9a-f]+) "Orvane[^"]*": \("([^"]*)" "([^"]*)"\)', ours[0])
    if not match or match.group(3) != WINDOW_CLASS:
        fail("the window's class reads %r, the desktop entry's is %r" % (ours[0], WINDOW_CLASS))
    icon = subprocess.run(["xprop", "-id", match.group(1), "_NET_WM_ICON"], capture_output=True, text=True).stdout
    sizes = re.findall(r"Icon \((\d+ x \d+)\)", icon)
    if not sizes:
        fail("the window has no icon: %r" % icon[:200])
    print("window: class (%r, %r), an icon in the sizes %s" % (match.group(2), match.group(3), ", ".join(sizes)))


def shots_in(words, text):
    said = [text[k] for k in text if re.match(r"archery\.(ten|miss)_\d+$", k)]
    points = re.compile(r"^\d+ points?\.$")
    lines = [re.sub(r" \d\d?:\d\d(:\d\d)?$", "", line.strip()) for line in words.split("\n")]  # the time said
    return [line for line in lines if line in said or points.match(line)]


def menu_with(app, row_text):
    return find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and
                any(r.name == row_text for r in rows(n)))


def back_to_main_menu(app, text):
    for _ in range(8):
        if menu_with(app, text["platform.games"]) is not None:
            return
        press(ESCAPE)
        pump(0.7)
    wait_for("the main menu", lambda: menu_with(app, text["platform.games"]))


def frame_title(app):
    frame = main_frame(app)
    return frame.name if frame is not None else None


def check_titled(app, where, page):
    wanted = "Orvane - " + page
    wait_for("the window titled %r on %s (it reads %r)" % (wanted, where, frame_title(app)),
             lambda: frame_title(app) == wanted)
    print("%s: the window is titled %r" % (where, wanted))


def check_sub_pages(app, text):
    """A table's options, a choice in them and the list of keys name the
    window, as every other page does."""
    back_to_main_menu(app, text)
    for line in ("platform.games", "platform.table_create", "platform.category_casino", "blackjack.name"):
        choose(app, text[line])
    wait_for("the table", lambda: menu_with(app, text["platform.table_options"]))
    # The title follows the page a moment after its menu shows.
    table = wait_for("the table's title",
                     lambda: (lambda t: t if text["blackjack.name"] in (t or "") else None)(frame_title(app)))
    choose(app, text["platform.table_options"])
    check_titled(app, "the table's options", text["blackjack.options_title"])
    think = text["blackjack.opt_think"].split("{")[0]
    listing = wait_for("the options", lambda: menu_with_prefix(app, think))
    row = next(r.name for r in rows(listing) if r.name.startswith(think))
    choose(app, row)
    check_titled(app, "the choice of the time to think", row)
    press(ESCAPE)
    check_titled(app, "the table's options, back", text["blackjack.options_title"])
    # The title names a page as the core shows it; its list may come a
    # moment later on a loaded machine, and the key is for the list: a key
    # sent while the focus is still on its way was seen lost, under load,
    # before the window had it.
    listing = wait_for("the options, back", lambda: menu_with_prefix(app, think))
    wait_for("the options' list to have the focus, back",
             lambda: listing.getState().contains(pyatspi.STATE_FOCUSED))
    escape_to(app, "the table's menu", lambda: menu_with(app, text["platform.table_options"]))
    back_at_table(app, text, table)
    ctrl(KEY_H, SHIFT)
    check_titled(app, "the list of keys", text["platform.shortcuts"])
    press(ESCAPE)
    back_at_table(app, text, table)
    print("table: titled %r again" % table)
    back_to_main_menu(app, text)


def escapes_received():
    """How many Escape presses the program has logged taking."""
    if not PROGRAM_LOG or not os.path.exists(PROGRAM_LOG):
        return 0
    with open(PROGRAM_LOG, encoding="utf-8", errors="replace") as f:
        return sum(1 for line in f if line.rstrip().endswith("input: action 9 down"))


def escape_to(app, what, found):
    """Escape, then `found`. On a loaded machine a synthesized Escape was
    seen lost on its way from the accessibility registry, before the
    program ever had it (its log took no Escape): the walk checks what the
    program does with the keys it gets, so such a key is sent once more,
    and said."""
    before = escapes_received()
    press(ESCAPE)
    end = time.time() + 15
    while time.time() < end:
        if found():
            return
        pump(0.2)
    if escapes_received() == before:
        print("the Escape towards %s never reached the program: sent again" % what, flush=True)
        press(ESCAPE)
    wait_for(what, found)


def back_at_table(app, text, table):
    wait_for("the table's menu", lambda: menu_with(app, text["platform.table_options"]))
    end = time.time() + HANG_GUARD
    while frame_title(app) != table and time.time() < end:
        pump(0.2)
    if frame_title(app) != table:
        fail("back at the table, the window is titled %r, not %r" % (frame_title(app), table))


def menu_with_prefix(app, prefix):
    return find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and
                any(r.name.startswith(prefix) for r in rows(n)))


def game_focus(since, where):
    """The game view's focus event after `since`: it reads the screen's
    title (the program says the game's lines), never the product's name."""
    def found():
        return next((e for e in FOCUS_EVENTS[since:] if e[0] == "filler"), None)
    role, name = wait_for("the game to take the focus on " + where, found)
    if not name or name == "Orvane":
        fail("%s: the game took the focus reading %r; focus events %r" % (where, name, FOCUS_EVENTS[since:]))
    print("%s: the game takes the focus reading %r" % (where, name))


def check_held_space(app, text):
    back_to_main_menu(app, text)
    for line in ("platform.games", "platform.table_create", "platform.category_skill", "archery.game",
                 "platform.level_beginner"):
        choose(app, text[line])
    pump(0.5)
    since = len(FOCUS_EVENTS)
    press(KEY_B)  # a bot joins
    pump(1)
    again = [e for e in FOCUS_EVENTS[since:] if e[1] == text["platform.table_start"]]
    if again:
        fail("a bot sitting down read the table's row again: %r" % again)
    since = len(FOCUS_EVENTS)
    choose(app, text["platform.table_start"])
    wait_for("the match (no menu list)", lambda: find(
        app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0) is None)
    game_focus(since, "the match's start")
    pump(3)
    auto_repeat(True)
    # On a loaded machine the match may still be opening or saying its
    # introduction when the key is held, and nothing is drawn then: a hold
    # with no shot is tried again, until one has come after the first turn
    # was said.
    turn = text["archery.online_your_arrow"].replace("{n}", "1")
    turn_said = False
    end = time.time() + HANG_GUARD
    while True:
        hold(SPACE, 2.0)
        pump(1.5)
        page, words, _ = history_page(app, text)
        shots = shots_in(words, text)
        if shots or turn_said or time.time() > end:
            break
        turn_said = turn in words
        since = len(FOCUS_EVENTS)
        ctrl(KEY_1)
        game_focus(since, "the match, back from the history before its first turn")
        pump(1)
    if len(shots) != 1:
        fail("holding Space for two seconds shot %d arrows: %r; the page ends %r" % (len(shots), shots, words[-300:]))
    print("archery: Space held two seconds under auto-repeat shot one arrow: %r" % shots[0])
    # Each key goes to the view the one before led to, once it has the focus.
    since = len(FOCUS_EVENTS)
    ctrl(KEY_1)
    game_focus(since, "the match, back from the history")
    resume = text["platform.resume"]
    check_focus_move(app, "Escape: the pause menu", lambda: press(ESCAPE),
                     lambda g: g["role"] == "list item" and g["name"] == resume, "the row %r" % resume)
    check_titled(app, "the pause menu", text["platform.pause"])
    since = len(FOCUS_EVENTS)
    check_focus_move(app, "Escape: the match again", lambda: press(ESCAPE), lambda g: g["role"] == "filler",
                     "the game")
    game_focus(since, "the match, resumed")


def game_server(program):
    """The scripted game server, and the address it serves on. Its idle
    minute would end it before a slow machine's window first connects: the
    walk ends it by closing its input."""
    server = subprocess.Popen([program, "--idle", "3600"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().strip()


def main():
    program, lang = sys.argv[1], sys.argv[2]
    text = phrases(lang)
    screen_reader_on()
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    global PROGRAM_LOG
    data = tempfile.mkdtemp(prefix="orvane-a11y-")
    os.makedirs(os.path.join(data, "orvane"))
    PROGRAM_LOG = os.path.join(data, "orvane", "debug.txt")
    with open(os.path.join(data, "orvane", "streams.json"), "w", encoding="utf-8") as f:
        f.write('[{"url": "http://127.0.0.1:9/live", "name": "%s"}]' % STATION)
    server, address = game_server(sys.argv[3]) if len(sys.argv) > 3 else (None, None)
    # A GNOME desktop: its dialogs draw Cancel left of OK, unlike Qt's own
    # default, and Tab must follow.
    env = dict(os.environ, XDG_DATA_HOME=data, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb", XDG_CURRENT_DESKTOP="GNOME",
               QT_ACCESSIBILITY="1", LANG="en_US.UTF-8", LC_ALL="", LC_MESSAGES="")
    child = subprocess.Popen([program, "--no-speech-dispatcher"] + (["--server", address] if address else []), env=env)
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
        wait_for("the list to have the focus", lambda: listing.getState().contains(pyatspi.STATE_FOCUSED))
        group = listing.parent
        if group.name != main_menu or group.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("the menu's heading and list stand in %s %r, focusable %s" % (
                group.getRoleName(), group.name, group.getState().contains(pyatspi.STATE_FOCUSABLE)))
        print("heading %r; list of %d rows, %r selected and focused" % (heading.name, len(names), selected[0]))
        check_page(app, "the main menu", "Orvane")
        check_window_identity()

        # The screen reader selects the third row: the core follows, and the
        # list shows the core's selection.
        select_row(listing, 2)
        wait_for("the third row selected", lambda: rows(listing)[2].getState().contains(pyatspi.STATE_SELECTED))
        pump(0.5)
        still = [r.name for r in rows(listing) if r.getState().contains(pyatspi.STATE_SELECTED)]
        if still != [names[2]]:
            fail("after selecting the third row, %r are selected" % still)
        print("selected through AT-SPI: %r" % still[0])

        # The third row is the settings line: Return opens the sheet.
        press(RETURN)
        check_settings_sheet(app, text)
        check_form_sheet(app, text)
        check_history(app, text)
        check_leaderboard(app, text)
        if server:
            check_play_online(app, text)
        else:
            print("no game server given: Play online left out")
        check_radio_sheet(app, text)
        check_sub_pages(app, text)
        check_held_space(app, text)
        named = [e for e in FOCUS_EVENTS if e[1] == "Orvane"]
        if named:
            fail("%d focus changes read the product's name: %r" % (len(named), named[:5]))
        print("%d focus changes, none reading the product's name" % len(FOCUS_EVENTS))
    finally:
        child.terminate()
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
        if server:
            server.stdin.close()  # it serves until its input ends
            server.wait(timeout=10)
    print("PASS")


if __name__ == "__main__":
    main()
