#!/usr/bin/python3
"""What a player hears with Orca: the window driven with the keys, Orca
running in the test's own session with the program's own speech on.

Run inside a display (Xvfb) and a private session bus (dbus-run-session).
Each step presses keys, waits for what they lead to (a page, a sheet, a
focus), then for the speech to settle (Orca idle, nothing said or logged
for a moment), and keeps what the program said and what Orca said (its
debug file's "SPEECH OUTPUT" lines) meanwhile. The checks: every line is
said by one voice only (no line the program says is read again by Orca, and
Orca reads none twice; nor is the focused element renamed with one, which
Orca reads aloud; nor does the window's title, read as the window takes the
focus back, name the page the program names), nothing is read that the
player is not on (a hidden menu's row, a nameless container, a game only
passed through), a move is never silent (each menu level down and back up,
Home and End, keys in a hurry), a choice is read with its value, and an
import says what it did. Nothing of a password typed is heard, also on
the sign-in's first use 70 ms after Tab, a mistyped character taken back
and the arrows among its keys; a sign-in
refused comes back with the name, the password emptied and focused, the
reason said; a choice, the history and President's options answer at their
ends as a menu does ("Bottom, …") and a volume with its value, three quick moves of a volume
say each value once, Left and Right step an option, Home and End in the
history say the oldest and newest entry, and Play online with no server
answers the arrows with what the player can do. The page a form or a
sheet closes onto (the casino after signing in, the page a loss leaves) is
named once, by the program or by the window's title Orca reads, and that
title names the page the player is on (under a form, the settings or
the radio sheet); Orca's own command for the title, which never acts in
the window, finds the page there (the account page after its form, the
casino after signing in, the game after a quick resume and after hangman's
letter form, the page under the manual's sheet, the quit question, the stop
question after hangman's forms, after the settings and the radio sheets),
and acts nowhere after the save dialog or inside the password field, nor
does Orca's where am I on the casino; back from each online error page the
main menu is named once; the manual page's path is heard once. A form closing over a game
names the game once, by the title or the page read, and says nothing said
before it again; the connection come back by itself names
the account's menu before Orca reads its list (the two voices' lines are
ordered by the moment the speech had them). A side view left at once
(Ctrl+0, Ctrl+1) names where the player comes back to: the menu's row, the
game. Enter on Friends' section says it, the focus staying there, and a
game key pressed while the help is read is answered. A check named in
EXPECTED_FAILURES may fail without failing the test; every result is
printed, with the lines of each step. A line is printed as each step
begins; a walk that hangs where no wait ends it is ended by the hang watch,
which names the step and what it waited for.

Usage: check_orca.py PROGRAM RESOURCES_LANG_FILE [GAME_SERVER]
The lines of each step also go to the file named by ORCA_TRANSCRIPT, when set.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi  # noqa: E402

from check_accessibility import (
    DOWN, ESCAPE, KEY_0, KEY_1, KEY_5, KEY_H, KEY_P, RETURN, SHIFT, SPACE, TAB, UP, all_nodes, application, ctrl,
    dialog_named, find, auto_repeat, labelled_by, menu_with, phrases, press, pump, rows, select_row, shift, showing)
from hang_watch import watch
from orca_session import HANG_GUARD, OrcaSession, Timeout, wait_until

HOME, END, LEFT, RIGHT = 110, 115, 113, 114  # X key codes

# The checks that fail with the window as it is: "step: check". Each is a
# fault a player meets; the list shrinks as they are mended.
EXPECTED_FAILURES = set()

# Orca idle, and nothing said or logged, this long: the step's speech has
# settled.
QUIET = 2.0


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def words(line):
    """A line as compared: lower case, without punctuation."""
    return " ".join(re.sub(r"[^\w%]+", " ", line.lower()).split())


# The focus and name changes told over AT-SPI, in order: ("focus" or
# "name", source, its role and name then). Orca reads aloud the new name of the
# element that has the focus; Qt 6.4 sends that change in a form Orca 43
# drops, so what it would read is taken from the events themselves.
TOLD = []


def on_told(event):
    try:
        if event.type.startswith("object:state-changed:focused"):
            if event.detail1 == 1:
                TOLD.append(("focus", event.source, event.source.getRoleName(), event.source.name))
        else:
            TOLD.append(("name", event.source, event.source.getRoleName(), event.source.name))
    except Exception:  # gone already
        pass


class Step:
    def __init__(self, name, program_mark, orca_mark):
        self.name = name
        self.program_mark = program_mark
        self.orca_mark = orca_mark
        self.told = (len(TOLD), len(TOLD))  # the step's events: TOLD[from:to]
        self.program = []  # what the program said
        self.orca = []  # what Orca said: its debug file's lines
        self.heard = []  # (when, "P" or "O", line): both voices as the speech had them, in order
        self.checks = []  # (name, function of the step: a fault or None)
        self.focus_unmoved = False  # Orca, behind, found the focus where it had left it
        self.ends = (None, None)  # the window's title and focused element as the keys began, and at the end


class Run:
    def __init__(self, session, program_log):
        self.session = session
        self.program_log = program_log  # the program's debug log
        self.steps = []
        self.current = "the start"  # the step begun last

    def step(self, name, act, ready, checks=(), says=None):
        """Does `act`, waits for `ready` (what the keys lead to) and, when
        given, for the program to say a line holding `says`; then for the
        speech to settle."""
        step = self.begin(name)
        step.checks = list(checks) + [nothing_nameless, focused_name_unsaid, page_named_once]
        act()
        self.wait("%s: %s" % (name, getattr(ready, "__doc__", None) or "its event"), ready)
        if says is not None:
            # One text, or any of several.
            texts = (says,) if isinstance(says, str) else says
            self.wait("%s: the program to say %r" % (name, says), lambda: any(text in " ".join(
                self.session.others_said.lines()[step.program_mark:]) for text in texts))
        self.settle()
        return self.end(step)

    def begin(self, name):
        watch().doing("step %r" % name, HANG_GUARD)
        self.current = name
        self.session.orca_log.read()
        step = Step(name, self.session.others_said.count(), len(self.session.orca_log.said))
        step.heard_marks = (len(self.session.others_said.timed()), len(self.session.orca_said.timed()))
        step.focus_marks = (self.session.orca_log.superseded, self.session.orca_log.focus_kept)
        step.ends = (self.where(), None)
        return step

    def where(self):
        """The page the player is on: the window's title and the element
        last told focused (a search of the tree would read every cell of a
        file dialog)."""
        app = getattr(self, "app", None)
        if app is None:
            return None
        focus = next((source for kind, source, _, _ in reversed(TOLD) if kind == "focus"), None)
        return frame_title(app), focus

    def end(self, step):
        step.told = (step.told[0], len(TOLD))
        step.program = self.session.others_said.lines()[step.program_mark:]
        step.orca = self.session.orca_log.said[step.orca_mark:]
        orca_log = self.session.orca_log
        superseded, kept = step.focus_marks
        step.ends = (step.ends[0], self.where())
        # Orca's silence is its own rule only where the keys provably ended
        # on the focused page they began on.
        step.focus_unmoved = not step.orca and orca_log.superseded > superseded and orca_log.focus_kept > kept and \
            step.ends[0] is not None and step.ends[0] == step.ends[1]
        marks = getattr(step, "heard_marks", (0, 0))
        for voice, log, mark in (("P", self.session.others_said, marks[0]), ("O", self.session.orca_said, marks[1])):
            step.heard += [(at, voice, line) for at, line in log.timed()[mark:]]
        step.heard.sort(key=lambda heard: heard[0])
        self.steps.append(step)
        print("step %r: the program said %r; Orca said %r" % (step.name, step.program, step.orca), flush=True)
        watch().doing("after the step %r" % step.name, HANG_GUARD, quiet=True)
        return step

    def wait(self, what, condition):
        try:
            return wait_until(what, condition, HANG_GUARD, step=lambda: pump(0.05))
        except Timeout as e:
            fail(str(e))

    def settle(self):
        """Waits until Orca has no event queued or in hand and nothing has
        been said or logged, by Orca or the program, for a moment."""
        log = self.session.orca_log

        def state():
            log.read()
            try:
                logged = os.path.getsize(self.program_log)
            except OSError:
                logged = 0
            return self.session.others_said.count(), self.session.orca_said.count(), log.offset, logged
        watch().doing("%s: the speech to settle" % self.current, HANG_GUARD, quiet=True)
        last, since = state(), time.monotonic()
        end = since + HANG_GUARD
        while time.monotonic() < end:
            pump(0.1)
            if self.session.orca.poll() is not None:
                fail("Orca ended (its errors: %s)" % os.path.join(self.session.root, "orca-err.txt"))
            now = state()
            if now != last or not log.idle():
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= QUIET:
                return
        fail("Orca never fell idle")


# ---- Checks: each takes a step and gives a fault, or None. ------------------------

# A window's title, read as it takes the focus: the platform's own
# announcement, which names the page the program names too.
WINDOW_TITLE = re.compile(r"^Orvane( - .*)? frame\.?$")


def holds(longer, shorter):
    return re.search(r"(^| )%s( |$)" % re.escape(shorter), longer) is not None


def repeated(line, step):
    """The program's line of the step that this line repeats (whole, or
    three words of it and more), or None."""
    heard = words(line)
    for p in (words(p) for p in step.program):
        if heard and p and (holds(heard, p) or (holds(p, heard) and len(heard.split()) >= 3)):
            return p
    return None


def said_once(step):
    """No line the program says is read again by Orca, and Orca reads no
    line twice."""
    for line in step.orca:
        if WINDOW_TITLE.match(line):
            continue
        p = repeated(line, step)
        if p:
            return "Orca reads %r, which the program says (%r)" % (line, p)
    seen = set()
    for line in step.orca:
        if words(line) in seen:
            return "Orca reads %r twice" % line
        if words(line):
            seen.add(words(line))
    return None


def page_named_once(step):
    """The window's title, read as the window takes the focus back (a sheet
    or a view closed onto a page), does not name a page the program names
    too."""
    for line in step.orca:
        title = WINDOW_TITLE.match(line)
        page = words(title.group(1)[3:]) if title and title.group(1) else None
        if page and any(words(p) == page for p in step.program):
            return "Orca reads %r, the page the program names" % line
    return None


def frame_title(app):
    """The main window's title now (what Orca reads as it takes the focus)."""
    for i in range(app.childCount):
        node = app.getChildAtIndex(i)
        if node is not None and node.getRole() == pyatspi.ROLE_FRAME:
            return node.name
    return None


def page_of(title):
    """The page a window's title names ("" for the product's name alone)."""
    return words(title.split(" - ", 1)[1]) if title and " - " in title else ""


def read_page(line):
    """The page of a window's title Orca reads in this line, or None."""
    read = WINDOW_TITLE.match(line)
    if not read:
        return None
    return words(read.group(1)[3:]) if read.group(1) else ""


def titled_truly(title):
    """Each window title Orca reads names the page the player is on at the
    step's end (`title`, the window's title then), never the page left."""
    def check(step):
        for line in step.orca:
            if read_page(line) not in (None, page_of(title)):
                return "Orca reads %r while the player is on %r" % (line, title)
        return None
    check.__name__ = "the title read is the page"
    return check


def page_said_once(page, gone_back=False):
    """The page the player comes to (its name, or the start of it) is named
    once: by the program, or by the window's title Orca reads, never both.
    A menu gone back to is read from its row: its name, if said, once."""
    def check(step):
        want = words(page)
        said = [line for line in step.program if words(line).startswith(want)]
        read = [line for line in step.orca if (read_page(line) or "").startswith(want) and want]
        if len(said) + len(read) > 1 or (len(said) + len(read) == 0 and not gone_back):
            return "the page %r is named %d times: %r / %r" % (page, len(said) + len(read), said, read)
        return None
    check.__name__ = "the page named at most once" if gone_back else "the page named once"
    return check


def heard_once(text):
    """This text (a path) is heard once: by the program's voice or Orca's."""
    def check(step):
        times = sum(1 for line in step.program + step.orca if text in line)
        if times != 1:
            return "%r is heard %d times: %r / %r" % (text, times, step.program, step.orca)
        return None
    check.__name__ = "heard once"
    return check


def named_once(page):
    """The page the player is on is named once: by the program, by the
    window's title Orca reads, or by the focused page Orca reads, never two
    of them. Orca, seconds behind keys that end where they began, drops
    each move for the next and then finds the focus where it left it: it
    reads nothing, by its own rule, and the player is where they were: the
    same focused page at both ends of the step."""
    def check(step):
        want = words(page)
        named = [line for line in step.program + step.orca if want and (words(line) == want or read_page(line) == want)]
        if len(named) != 1 and not (not named and step.focus_unmoved):
            return "the page %r is named %d times: %r / %r" % (page, len(named), step.program, step.orca)
        return None
    check.__name__ = "the page named once"
    return check


def named_once_after(page, form):
    """Once the form (Orca reads its title) has closed, the page is named
    once: by the program, by the window's title Orca reads, or by the
    focused page Orca reads."""
    def check(step):
        want = words(page)
        opened = [i for i, line in enumerate(step.orca) if words(form) in words(line)]
        if not opened:
            return "Orca never reads the form %r: %r" % (form, step.orca)
        named = [line for line in step.orca[opened[-1] + 1:] if words(line) == want or read_page(line) == want]
        named += [line for line in step.program if words(line) == want]
        if len(named) != 1:
            return "after the form the page %r is named %d times: %r / %r" % (page, len(named), step.program,
                                                                               step.orca)
        return None
    check.__name__ = "the page named once after the form"
    return check


def named_first(page):
    """The page's name is heard (said by the program or read in the
    window's title) before Orca reads anything else of the page."""
    def check(step):
        want = words(page)
        at = next((i for i, (_, voice, line) in enumerate(step.heard)
                   if words(line) == want or read_page(line) == want), None)
        if at is None:
            return "the page %r is not named: %r" % (page, step.heard)
        before = [line for _, voice, line in step.heard[:at] if voice == "O"]
        if before:
            return "Orca reads %r before the page %r is named" % (before, page)
        return None
    check.__name__ = "the page named first"
    return check


def nothing_said_again(lines):
    """None of these lines, said before the step (what the page said as a
    form opened over it), is said again, by either voice."""
    def check(step):
        again = [line for line in step.program + step.orca if any(words(t) and words(t) in words(line) for t in lines)]
        if again:
            return "%r said again" % again
        return None
    check.__name__ = "no old line said again"
    return check


# Roles whose new names Orca never reads (a choice's name is its value,
# read as such).
NAMES_UNREAD = {"combo box", "table cell", "table row", "canvas", "icon", "label", "list", "list item", "section",
                "menu", "menu item"}


def focused_name_unsaid(step):
    """The element with the focus is not renamed with a line the program
    says: a reader reads such a new name aloud."""
    focused = None
    for i, (kind, source, role, name) in enumerate(TOLD[:step.told[1]]):
        if kind == "focus":
            focused = source
        elif i >= step.told[0] and source == focused and role not in NAMES_UNREAD and repeated(name, step):
            return "the focused %s is renamed %r, which the program says" % (role, name)
    return None


def heard(step):
    """The player moved: something is said."""
    if not any(words(line) for line in step.program + step.orca):
        return "nothing is said"
    return None


def reads(*texts):
    """Orca reads each of these texts (a row, a control, its value) in one of
    its lines."""
    def check(step):
        joined = " / ".join(step.orca)
        missing = [t for t in texts if words(t) not in words(joined)]
        if missing:
            return "Orca does not read %r; it reads %r" % (missing, step.orca)
        return None
    check.__name__ = "reads " + ", ".join(repr(t) for t in texts)
    return check


def reads_none_of(where, texts):
    """Orca reads nothing of what the player is not on."""
    def check(step):
        for line in step.orca:
            for t in texts:
                if re.search(r"\b%s\b" % re.escape(words(t)), words(line)):
                    return "Orca reads %r (%s) in %r" % (t, where, line)
        return None
    check.__name__ = "reads nothing of " + where
    return check


# What Orca says of a node that has neither name nor text: its role alone.
NAMELESS = re.compile(r"^(layered pane|panel|filler|label|scroll pane|unknown)\.?$")


def nothing_nameless(step):
    """Orca reads no container or label without a name: nothing the player is
    on."""
    found = [line for line in step.orca if NAMELESS.match(line.strip().lower())]
    if found:
        return "Orca reads nameless nodes: %r" % found
    return None


# An entry of the spoken history as its page shows it: the line, then the
# time it was said.
HISTORY_ENTRY = re.compile(r" \d{1,2}:\d{2}(:\d{2})?\.?$")


def reads_none_but_history(where, texts):
    """Orca reads nothing of what the player is not on; an entry of the
    spoken history it reads may hold such a text (the program said it)."""
    def check(step):
        kept = Step(step.name, step.program_mark, step.orca_mark)
        kept.orca = [line for line in step.orca if not HISTORY_ENTRY.search(line.strip())]
        return reads_none_of(where, texts)(kept)
    check.__name__ = "reads nothing of " + where
    return check


def reads_no_line(where, text):
    """Orca reads no line that is this text alone (a page the player only
    passes through)."""
    def check(step):
        found = [line for line in step.orca if words(line) == words(text)]
        if found:
            return "Orca reads %r (%s)" % (found[0], where)
        return None
    check.__name__ = "reads nothing of " + where
    return check


def says(*texts):
    """The program or Orca says each of these texts."""
    def check(step):
        joined = words(" / ".join(step.program + step.orca))
        missing = [t for t in texts if words(t) not in joined]
        if missing:
            return "%r is not said; said: %r / %r" % (missing, step.program, step.orca)
        return None
    check.__name__ = "says " + ", ".join(repr(t) for t in texts)
    return check


def says_no_line(text):
    """The program says no line that is this text alone."""
    def check(step):
        found = [line for line in step.program if words(line) == words(text)]
        return "the program says %r" % found[0] if found else None
    check.__name__ = "says no %r" % text
    return check


def reads_whole_once(text, what=None):
    """Orca reads this text (a prefilled field's; `what` names it) at most
    once, and never cut short."""
    def check(step):
        whole, cut = words(text), words(text[:-1])
        lines = [words(line) for line in step.orca]
        times = sum(1 for line in lines if holds(line, whole))
        if times > 1:
            return "Orca reads %r %d times: %r" % (text, times, step.orca)
        short = [line for line in step.orca if holds(words(line), cut) and not holds(words(line), whole)]
        if short:
            return "Orca reads %r cut short: %r" % (text, short)
        return None
    check.__name__ = "reads %s once, whole" % (what or repr(text))
    return check


def not_said_again(texts):
    """The program does not say again what it said before the step (a loss
    said at once is not said again as a sheet closes)."""
    def check(step):
        again = [line for line in step.program if any(words(t) in words(line) for t in texts)]
        if again:
            return "the program says %r again" % again
        return None
    check.__name__ = "not said again"
    return check


def hears_nothing_of(secret):
    """Nothing of a password typed is said: no character of it alone, no
    part of it."""
    def check(step):
        for line in step.program + step.orca:
            heard = words(line)
            if heard and (heard in secret or any(len(w) > 2 and w in secret for w in heard.split())):
                return "%r is said while typing the password %r" % (line, secret)
        return None
    check.__name__ = "hears nothing of the password"
    return check


def check_name(check):
    return {"said_once": "said once", "heard": "heard", "nothing_nameless": "nothing nameless",
            "focused_name_unsaid": "no focused name said again", "page_named_once": "page named once"}.get(check.__name__, check.__name__)


# ---- The walk through the window. ------------------------------------------------

def focused_node(app):
    found = [n for n in all_focused(app)]
    return found[-1] if found else None


def all_focused(app, node=None, depth=0):
    node = app if node is None else node
    if node is None or depth > 40:
        return
    try:
        if node.getState().contains(pyatspi.STATE_FOCUSED) and node is not app:
            yield node
        for i in range(node.childCount):
            yield from all_focused(app, node.getChildAtIndex(i), depth + 1)
    except Exception:  # gone while read
        return


def selected_row(listing):
    return next((r.name for r in rows(listing) if r.getState().contains(pyatspi.STATE_SELECTED)), None)


def walk(run, app, text, data):
    t = text
    main_rows = [r.name for r in rows(menu_with(app, t["platform.games"]))]
    hidden_menu = reads_none_of("the hidden main menu", [r for r in main_rows if r != t["platform.games"]])
    menu = lambda: menu_with(app, t["platform.games"])  # noqa: E731

    def row_is(name):
        def ready():
            listing = menu()
            return listing is not None and selected_row(listing) == name
        ready.__doc__ = "the row %r selected" % name
        return ready

    run.step("Down in the main menu", lambda: press(DOWN), row_is(t["platform.online"]),
             [said_once, heard, reads(t["platform.online"])])
    if data.get("server"):
        # Early: the scripted server ends after a minute without a player.
        end_server = online_steps(run, app, t, data["end_server"], data["serve_again"])
        lost_with_a_form_open(run, app, t, data["serve_again"], end_server)
    run.step("Down to the settings", lambda: press(DOWN), row_is(t["platform.settings"]),
             [said_once, heard, reads(t["platform.settings"])])

    sheet = lambda: dialog_named(app, t["platform.settings"])  # noqa: E731

    def sheet_open():
        """the settings sheet, a control of it focused"""
        shown = sheet()
        return shown is not None and find(shown, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)) is not None
    run.step("Enter opens the settings sheet", lambda: press(RETURN), sheet_open,
             [said_once, heard, reads(t["platform.language"], "English")])
    choice_opening_keys(run, app, t)
    choice_steps(run, app)
    choice_ends(run, app, t)

    # Tab through the sheet and back to the language.
    previous = [focused_node(app)]
    box = None
    slid = []
    reached = []
    for n in range(40):
        def moved():
            """the focus on the next control"""
            now = focused_node(app)
            return now is not None and now != previous[0] and now
        checks = [said_once, heard]
        step = run.step("Tab %d in the settings sheet" % (n + 1), lambda: press(TAB), moved, checks)
        now = focused_node(app)
        previous[0] = now
        name, role = now.name, now.getRole()
        # A choice is named by its label; its own name is its value.
        shown = labelled_by(now) if role == pyatspi.ROLE_COMBO_BOX else None
        step.name = "Tab to the %s %r" % (now.getRoleName(), shown or name)
        reached.append(name)
        if role == pyatspi.ROLE_COMBO_BOX:
            label = labelled_by(now) or ""
            step.checks.append(reads(label, name))  # a choice with its value
        elif name:
            step.checks.append(reads(name))
        if role == pyatspi.ROLE_COMBO_BOX and labelled_by(now) == t["platform.language"]:
            break
        if role == pyatspi.ROLE_SLIDER and not slid:
            slid.append(name)
            slider_steps(run, app, t)
        if role == pyatspi.ROLE_CHECK_BOX and name == t["platform.confirm_quit"]:
            box = name
    else:
        fail("Tab never came back to the language")
    # Signed out, the privacy section's only line is a stop of Tab.
    offline = t["platform.privacy_offline"]
    if find(app, lambda n: n.name == offline and showing(n)) is not None:
        def line_reached(step):
            return None if offline in reached else "Tab never reaches %r" % offline
        line_reached.__name__ = "the privacy line reached"
        step.checks.append(line_reached)

    # Enter on a check box answers the sheet: the main menu has the focus
    # again, on its row.
    for _ in range(40):
        if focused_node(app).name == box:
            break
        press(TAB)
        pump(0.2)
    run.step("Enter on the check box %r" % box, lambda: press(RETURN), lambda: sheet() is None,
             [said_once, heard, reads(t["platform.settings"])])

    def heading(name):
        def ready():
            return find(app, lambda n: n.getRole() == pyatspi.ROLE_HEADING and showing(n) and n.name == name)
        ready.__doc__ = "the heading %r" % name
        return ready

    board = t["platform.view_leaderboard"]
    run.step("Ctrl+0 from the main menu", lambda: ctrl(KEY_0), heading(board),
             [said_once, heard, hidden_menu])
    for key, name in ((DOWN, "Down"), (UP, "Up")):
        run.step("%s in the leaderboard" % name, lambda: press(key), lambda: True,
                 [said_once, heard, hidden_menu])
    # Back from a side view to a menu: the menu named (never "Game"), once.
    back_named = [said_once, heard, named_once(t["platform.main_menu"]), says_no_line(t["platform.view_game"])]
    run.step("Ctrl+1 back to the menu", lambda: ctrl(KEY_1), lambda: menu() is not None and showing(menu()),
             back_named)
    def history_page():
        """the history page"""
        return find(app, lambda n: n.name == t["platform.history_lines"] and showing(n) and n.getRole() in (
            pyatspi.ROLE_TEXT, pyatspi.ROLE_DOCUMENT_TEXT, pyatspi.ROLE_DOCUMENT_FRAME))
    # The caret on the newest entry but the view's own name, just said: the
    # line said before it.
    in_history = reads_none_but_history("the hidden main menu", [r for r in main_rows if r != t["platform.games"]])
    run.step("Ctrl+5 from the main menu", lambda: ctrl(KEY_5), history_page,
             [said_once, heard, in_history, reads(t["platform.main_menu"])])
    for n in (1, 2):
        run.step("Up %d in the history" % n, lambda: press(UP), lambda: True, [said_once, heard, in_history])
    # Home and End: the oldest and the newest entry, each said whole (never
    # a character of the line the caret was on); again at the end: "Top".
    for key, name in ((HOME, "Home"), (END, "End"), (END, "End again")):
        step = run.step("%s in the history" % name, lambda: press(key), lambda: True,
                        [said_once, heard, in_history, no_character_read])
    step.checks.append(says(t["platform.last"]))
    # Ctrl+Home and Ctrl+End alike: an entry whole, never a character.
    for key, name in ((HOME, "Ctrl+Home"), (END, "Ctrl+End")):
        run.step("%s in the history" % name, lambda: ctrl(key), lambda: True,
                 [said_once, heard, in_history, no_character_read])
    run.step("Ctrl+1 back to the menu, again", lambda: ctrl(KEY_1), lambda: menu() is not None and showing(menu()),
             back_named)
    run.step("Ctrl+0 from the main menu, again", lambda: ctrl(KEY_0), heading(board), [said_once, heard])
    run.step("Escape back to the menu", lambda: press(ESCAPE), lambda: menu() is not None and showing(menu()),
             back_named)
    fast_side_view(run, lambda: menu() is not None and showing(menu()),
                   back_named + [reads(row) for row in [selected_row(menu())] if row], "from the main menu")

    quit_question(run, app, t)
    president_options(run, app, t)
    menu_levels(run, app, t)

    # A game: blackjack, alone.
    # The saved table with its stacked shoe.
    for line in ("platform.category_casino", "blackjack.name"):
        choose(run, app, t[line])
    saved = t["platform.saved_line"].replace("{game}", t["blackjack.name"]).split("{")[0]
    choose(run, app, lambda row: row.startswith(saved), "Enter on the saved table")
    start = t["platform.table_resume"]
    welcome = t["blackjack.welcome"].split("{")[0].strip()

    def no_menu():
        """the game (no menu)"""
        return find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0) is None
    choose(run, app, start, "The game's start", no_menu, [said_once, heard], says=welcome)
    # The dealer shows an ace (the stacked shoe): the deal ends on the
    # question of insurance, a menu coming up while the game has the focus.
    question = t["blackjack.ask_insurance"].split("{")[0].strip()
    run.step("Enter deals: the line changes", lambda: press(RETURN), lambda: True, [said_once, heard],
             says=question)
    choose(run, app, t["platform.no"], "Insurance declined", no_menu, [said_once, heard],
           says=t["blackjack.your_turn"])
    key_during_help(run, app, t)
    fast_side_view(run, no_menu, [said_once, heard, named_once(t["blackjack.name"])], "in the game")

    pause = lambda: menu_with(app, t["platform.resume"])  # noqa: E731

    def paused():
        """the pause menu"""
        return pause() is not None
    run.step("Escape: the pause menu", lambda: press(ESCAPE), paused,
             [said_once, heard, reads(t["platform.resume"])])

    def playing():
        """the game again"""
        return pause() is None
    run.step("Escape: back to the game", lambda: press(ESCAPE), playing, [said_once, heard])

    keys = t["platform.shortcuts"]

    def key_list():
        """the list of keys"""
        listing = find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0)
        return listing
    step = run.step("Shift+Ctrl+H: the key list", lambda: ctrl(KEY_H, SHIFT), key_list, [said_once, heard])
    first = selected_row(key_list())
    if first:
        step.checks.append(reads(first))
    run.step("Down in the key list", lambda: press(DOWN), lambda: True, [said_once, heard])
    run.step("Escape: back to the game from the keys", lambda: press(ESCAPE), lambda: key_list() is None,
             [said_once, heard])

    # Import from the pause menu: the sheet's Import button, a file dialog,
    # the file chosen, and the sheet back.
    run.step("Escape: the pause menu again", lambda: press(ESCAPE), paused, [said_once, heard])
    choose(run, app, t["platform.settings"], "Settings from the pause menu", sheet_open,
           [said_once, heard, reads(t["platform.language"], "English")])
    export_steps(run, app, t, file_dialog_of(app, t))
    importing = t["platform.settings_import"]
    for _ in range(40):
        if focused_node(app).name == importing:
            break
        press(TAB)
        pump(0.2)
    else:
        fail("Tab never reached %r" % importing)

    file_dialog = file_dialog_of(app, t)
    run.step("Enter on %r" % importing, lambda: press(RETURN), file_dialog, [said_once, heard])
    field = find(file_dialog(), lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(
        pyatspi.STATE_EDITABLE) and showing(n))
    if field is None:
        fail("the file dialog has no file name field")
    # Typed, as the player types it: the name alone, the file being in the
    # folder the dialog opens in. A whole path has the dialog's completer
    # watch every folder on the way, /tmp among them, and the dialog's "Look
    # in" box then repeats itself to the reader at each change there, which a
    # machine running other tests makes many times a second.
    typed = os.path.basename(data["settings_file"])
    pyatspi.Registry.generateKeyboardEvent(0, typed, pyatspi.KEY_STRING)
    run.wait("the file's name typed", lambda: field.queryText().getText(0, -1) == typed)
    run.settle()  # its characters echoed
    run.step("Enter imports the file", lambda: press(RETURN), lambda: file_dialog() is None,
             [said_once, heard, says(t["platform.settings_imported"].replace("{file}", "imported-settings.json")),
              says(os.path.basename(data["settings_file"])), reads(importing)])
    # The sheet has the keyboard back: Tab goes on from the import.
    run.step("Tab after the import", lambda: press(TAB), lambda: True,
             [said_once, heard, reads(t["platform.restore_defaults"])])
    run.step("Escape closes the settings sheet", lambda: press(ESCAPE), lambda: sheet() is None, [said_once, heard])
    title_asked(run, app, "after the settings sheet")
    manual_steps(run, app, t)
    radio_steps(run, app, t)
    quick_resume(run, app, t, sheet)
    leave_the_game(run, app, t)
    form_over_a_game(run, app, t)


# ---- Choices, fields and dialogs: each read once, with its value. -----------------

F1 = 67  # X key code


def fast_side_view(run, back, checks, where):
    """Ctrl+0 and at once Ctrl+1: the reader, which had no time to follow
    the focus into the leaderboard, reads where the player comes back to
    (the menu's row, the game's name)."""
    def at_once():
        ctrl(KEY_0)
        pump(0.15)
        ctrl(KEY_1)
    run.step("Ctrl+0 and at once Ctrl+1 " + where, at_once, back, checks)


def focused_is(app, role, name=None):
    def ready():
        now = focused_node(app)
        return now is not None and now.getRole() == role and (name is None or now.name == name)
    ready.__doc__ = "the focus on %r" % name
    return ready


ALT, F4 = 64, 70  # X key codes


def choice_opening_keys(run, app, t):
    """The keys that would open the language choice's list (Alt+Down, F4,
    Space) say its option, the focus staying on the choice: as the
    leaderboard's and Friends' choices answer them."""
    choice = focused_node(app)
    option = choice.name

    def alt_down():
        pyatspi.Registry.generateKeyboardEvent(ALT, None, pyatspi.KEY_PRESS)
        press(DOWN)
        pyatspi.Registry.generateKeyboardEvent(ALT, None, pyatspi.KEY_RELEASE)
    for name, act in (("Alt+Down", alt_down), ("F4", lambda: press(F4)), ("Space", lambda: press(SPACE))):
        step = run.step("%s on the language choice" % name, act, lambda: True, [said_once, heard, says(option)])
        now = focused_node(app)
        where = "%s %r" % (now.getRoleName(), now.name) if now is not None else "nothing"
        kept = now is not None and now.getRole() == pyatspi.ROLE_COMBO_BOX and now.name == option

        def focus_kept(step, kept=kept, where=where):
            return None if kept else "the focus is on %s" % where
        focus_kept.__name__ = "the focus stays on the choice"
        step.checks.append(focus_kept)
        if not kept:
            press(ESCAPE)  # the list, closed
            run.settle()


def choice_ends(run, app, t):
    """The focused choice at its last and its first option: a key past the
    end says so, as a menu ("Bottom, …", "Top, …"); then back to where it
    was."""
    was = focused_node(app).name
    for to_end, past, name, edge in ((END, DOWN, "End", "platform.last"), (HOME, UP, "Home", "platform.first")):
        run.step("%s on the language choice" % name, lambda: press(to_end), lambda: True, [said_once])
        at_end = focused_node(app).name
        step = run.step("%s past the language choice's end" % ("Down" if past == DOWN else "Up"),
                        lambda: press(past), lambda: True, [said_once, heard])
        step.checks.append(says("%s, %s" % (t[edge], at_end)))
    for _ in range(10):
        if focused_node(app).name == was:
            break
        press(DOWN)
        pump(0.3)
    run.settle()


def slider_steps(run, app, t):
    """The focused slider taken to its end with End, Right past it (its value,
    "100 %", with the edge sound), then three moves 150 ms apart: each value
    said once, in order, by the program alone, and none heard twice or out
    of order."""
    slider = focused_node(app)
    top = int(slider.queryValue().maximumValue)
    run.step("End on the slider %r" % slider.name, lambda: press(END),
             lambda: int(slider.queryValue().currentValue) == top, [said_once, heard])
    step = run.step("Right at the slider's end", lambda: press(RIGHT), lambda: True, [said_once, heard])
    step.checks.append(says("%d %%" % top))

    def three_moves():
        for n in range(3):
            if n:
                pump(0.15)
            press(LEFT)
    values = ["%d %%" % (top - 5 * n) for n in (1, 2, 3)]
    logged = log_size(run.program_log)
    step = run.step("Three moves 150 ms apart on the slider", three_moves,
                    lambda: int(slider.queryValue().currentValue) == top - 15, [said_once, heard])
    step.checks.append(each_said_once_in_order(values, given_to_speech(run.program_log, logged)))


def log_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def given_to_speech(path, offset):
    """The lines the program gave its speech since this offset of its log."""
    with open(path, encoding="utf-8", errors="replace") as f:
        f.seek(offset)
        return [m.group(1) for m in re.finditer(r"speech: say (?:\([^)]*\) )?(.*)", f.read())]


def each_said_once_in_order(values, given):
    """The program says each of these values once, in this order, and no
    other; what is heard (the speech modules' and Orca's lines) holds them
    in that order, none twice, ending on the last. A value said is cut by
    the next: how much of it the speech module ran before the cut is the
    machine's speed, so one heard no more is no fault."""
    def check(step):
        wanted = [v.split(" ")[0] for v in values]
        told = [m.group(1) for m in (re.match(r"^(\d+)( %)?$", words(line)) for line in given) if m]
        if told != wanted:
            return "the program says the values %r, not %r (%r)" % (told, values, given)
        said = [re.match(r"^(\d+)( %)?$", words(line)) for line in step.program + step.orca]
        got = [m.group(1) for m in said if m]
        in_order = [v for v in wanted if v in got] == got and len(set(got)) == len(got)
        if not got or not in_order or got[-1] != wanted[-1]:
            return "the values heard are %r, not %r in order ending on %r (%r / %r)" % (
                got, values, values[-1], step.program, step.orca)
        return None
    check.__name__ = "each value said once, in order"
    return check


def no_character_read(step):
    """Orca reads no single character (a caret that moved in a line)."""
    found = [line for line in step.orca if len(words(line)) <= 1 or words(line) in ("blank", "space")]
    if found:
        return "Orca reads %r" % found
    return None


def choice_steps(run, app):
    """The focused choice moved with the arrows and back: each new option is
    said as it is chosen (the reader says nothing of it)."""
    for key, name in ((DOWN, "Down"), (UP, "Up")):
        before = focused_node(app).name

        def changed():
            """the choice's option changed"""
            now = focused_node(app)
            return now is not None and now.getRole() == pyatspi.ROLE_COMBO_BOX and now.name != before
        step = run.step("%s on the language choice" % name, lambda: press(key), changed, [said_once, heard])
        step.checks.append(says(focused_node(app).name))


KEY_2 = 11  # X key code


def type_text(run, app, text):
    """Types a text into the focused field, as the player types it."""
    field = focused_node(app)
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    run.wait("%r typed" % text, lambda: field.queryText().characterCount >= len(text))
    run.settle()


def field_moves(run, app, where, moves):
    """Tab or Shift+Tab onto each named field in turn: each read, with its
    name, once."""
    for backward, name in moves:
        def ready(name=name):
            now = focused_node(app)
            return now is not None and now.name == name
        ready.__doc__ = "the focus on %r" % name
        run.step("%s to %r in %s" % ("Shift+Tab" if backward else "Tab", name, where),
                 (lambda: shift(TAB)) if backward else (lambda: press(TAB)), ready, [said_once, heard, reads(name)])


def online_steps(run, app, t, end_server, serve_again):
    """Against the scripted game server: the account forms' fields reached
    with Tab and Shift+Tab, signing in, the Messages page's field and a chat
    line sent; Escape from the casino leaves it for the main menu. Last, the
    server lost under the Messages page: the loss told at once, Ctrl+1 onto
    a named, focused page, and Escape from it back to the main menu."""
    login, register = t["platform.login"], t["platform.register"]
    name, password, again = t["platform.field_name"], t["platform.field_password"], t["platform.field_confirm"]
    new_password = t["platform.field_password_rule"].replace("{name}", password)  # told with its rule

    def on_field(label):
        def ready():
            now = focused_node(app)
            return now is not None and now.name == label and now.getRole() != pyatspi.ROLE_LIST_ITEM
        ready.__doc__ = "the field %r focused" % label
        return ready
    choose(run, app, t["platform.online"], None, lambda: menu_with(app, login) is not None, [said_once, heard])
    choose(run, app, register, None, on_field(name), [said_once, heard, reads(name)])
    type_text(run, app, "Zed")
    first_secret(run, app, "the new account", "newpass77")
    field_moves(run, app, "the new account", [(False, again), (True, new_password), (True, name)])
    run.step("Escape from the new account", lambda: press(ESCAPE), lambda: dialog_named(app, register) is None,
             [said_once, heard])
    title_asked(run, app, "on the account page after the new account's form", t["platform.account_menu"])
    recovery_key(run, app, t, on_field)

    choose(run, app, login, None, on_field(name), [said_once, heard, reads(name)])
    type_text(run, app, "Ann")
    first_secret(run, app, "the sign-in", "wrongpass9")
    title_asked(run, app, "inside the password field", in_a_form=True)
    field_moves(run, app, "the sign-in", [(True, name), (False, password)])
    signed = next(step for step in run.steps if step.name == "Shift+Tab to %r in the sign-in" % name)
    signed.checks.append(reads_whole_once("Ann"))
    # A wrong password: the form stays with the name, the password emptied
    # and focused, the reason said.
    field = focused_node(app)
    wrong = "wrongpass9"
    run.step("Typing a wrong password", lambda: pyatspi.Registry.generateKeyboardEvent(0, wrong, pyatspi.KEY_STRING),
             lambda: field.queryText().characterCount >= len(wrong), [hears_nothing_of(wrong)])

    def asked_again():
        """the sign-in form again, its emptied password focused"""
        form = dialog_named(app, login)
        now = focused_node(app)
        return form is not None and now is not None and now.getRole() == pyatspi.ROLE_PASSWORD_TEXT and \
            now.queryText().characterCount == 0 and find(
                form, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.queryText().getText(0, -1) == "Ann")
    run.step("Enter with a wrong password", lambda: press(RETURN), asked_again,
             [said_once, heard, says(t["platform.account_wrong_credentials"]), reads(password)],
             says=t["platform.account_wrong_credentials"])
    secret = "secret1234"
    field = focused_node(app)
    run.step("Typing the password", lambda: pyatspi.Registry.generateKeyboardEvent(0, secret, pyatspi.KEY_STRING),
             lambda: field.queryText().characterCount >= len(secret), [hears_nothing_of(secret)])
    casino = t["platform.casino_title"].split(",")[0]
    signing_in(run, app, t, login, ask_title=True)
    change_password(run, app, t, on_field)
    typist_sign_in(run, app, t, login)

    messages = t["platform.view_messages"]
    conversation, write = t["platform.messages_conversation"], t["platform.messages_write"]
    run.step("Ctrl+2: the messages", lambda: ctrl(KEY_2), lambda: find(
        app, lambda n: n.getRole() == pyatspi.ROLE_HEADING and showing(n) and n.name == messages),
        [said_once, heard])
    field_moves(run, app, "the messages", [(False, conversation), (False, write), (True, conversation),
                                           (False, write)])
    type_text(run, app, "hello table")
    run.step("Enter sends a chat line", lambda: press(RETURN), lambda: True, [said_once, heard, says("hello table")],
             says="hello table")
    friends_section(run, app, t)
    run.step("Ctrl+1 back to the casino", lambda: ctrl(KEY_1), lambda: menu_with(app, t["platform.casino_leave"]) is not None,
             [said_once, heard])
    online_table_left(run, app, t)
    main_menu = lambda: menu_with(app, t["platform.games"])  # noqa: E731
    run.step("Escape leaves the casino", lambda: press(ESCAPE), lambda: main_menu() is not None and showing(main_menu()),
             [said_once, heard, named_once(t["platform.main_menu"])])

    # The session is remembered: the casino again, at once.
    casino_menu = lambda: menu_with(app, t["platform.casino_leave"])  # noqa: E731
    choose(run, app, t["platform.online"], "Enter resumes the session", lambda: casino_menu() is not None,
           [said_once, heard], says=casino)
    run.step("Ctrl+2: the messages again", lambda: ctrl(KEY_2), lambda: find(
        app, lambda n: n.getRole() == pyatspi.ROLE_HEADING and showing(n) and n.name == messages),
        [said_once, heard])
    lost = t["platform.online_reconnecting"].split(".")[0]
    run.step("The server lost on the messages page", end_server, lambda: True, [said_once, heard], says=lost)
    page = t["platform.online"]

    def on_page():
        now = focused_node(app)
        return now is not None and now.name == page and now.getRole() != pyatspi.ROLE_LIST_ITEM
    on_page.__doc__ = "the page %r focused" % page
    run.step("Ctrl+1 after the loss", lambda: ctrl(KEY_1), on_page, [said_once, heard, reads(page)])
    end_server = reconnection(run, app, t, serve_again)
    run.step("Escape from the connection back", lambda: press(ESCAPE),
             lambda: main_menu() is not None and showing(main_menu()),
             [said_once, heard, reads(page), named_once(t["platform.main_menu"])])
    return end_server


# A typist's pace: each key this long after the last, the reader behind.
TYPIST = 0.13
FIRST_KEY = 0.07
BACKSPACE = 22  # X key code


def first_secret(run, app, where, secret):
    """A form's secret on its first use: Tab, and 70 ms later its
    characters, 110 ms apart, a mistyped one taken back with Backspace and
    the arrows moved over it: nothing of it heard, all of it in the field."""
    typed = list(secret[:3]) + ["x", BACKSPACE, LEFT, RIGHT] + list(secret[3:])

    def type_it():
        press(TAB)
        pump(FIRST_KEY)
        for key in typed:
            if isinstance(key, int):
                press(key)
            else:
                pyatspi.Registry.generateKeyboardEvent(0, key, pyatspi.KEY_STRING)
            pump(0.11)

    def landed():
        now = focused_node(app)
        return now is not None and now.getRole() == pyatspi.ROLE_PASSWORD_TEXT and \
            now.queryText().characterCount >= len(secret)
    landed.__doc__ = "the secret in its field"
    return run.step("Tab in %s, then its secret 70 ms later with Backspace and arrows" % where, type_it, landed,
                    [hears_nothing_of(secret + "x")])


def typist_sign_in(run, app, t, login):
    """Signed out, the sign-in form comes back with the name last used. A
    typist's Enter on Sign in, then at once the name, Tab and the password,
    each key 130 ms after the last: nothing of the password is heard, the
    name and the password each land in their field (the form starts on the
    name, selected), and Enter signs in."""
    account, logout = t["platform.casino_account"], t["platform.logout"]
    choose(run, app, account, None, lambda: menu_with(app, logout) is not None, [said_once, heard])

    def signed_out():
        """the sign-in menu"""
        listing = menu_with(app, login)
        return listing is not None and showing(listing)
    choose(run, app, logout, "Enter on %r" % logout, signed_out, [said_once, heard])
    listing = menu_with(app, login)
    select_row(listing, [r.name for r in rows(listing)].index(login))
    run.wait("the row %r selected" % login, lambda: selected_row(menu_with(app, login)) == login)
    run.settle()
    secret = "secret1234"

    def typed_at_once():
        press(RETURN)
        for key in ["A", "n", "n", TAB] + list(secret):
            pump(TYPIST)
            if key == TAB:
                press(TAB)
            else:
                pyatspi.Registry.generateKeyboardEvent(0, key, pyatspi.KEY_STRING)
    fields = {}

    def all_typed():
        """the form, every key typed landed"""
        form = dialog_named(app, login)
        if form is None:
            return False
        name = find(form, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
        password = find(form, lambda n: n.getRole() == pyatspi.ROLE_PASSWORD_TEXT)
        if name is None or password is None:
            return False
        fields.update(name=name.queryText().getText(0, -1), password=password.queryText().characterCount)
        return fields["name"] == "Ann" and fields["password"] == len(secret) or \
            fields["name"] != "Ann" or fields["password"] > len(secret)
    step = run.step("Enter on %r, then at once the name, Tab and the password, 130 ms a key" % login,
                    typed_at_once, all_typed, [hears_nothing_of(secret)])
    landed = fields.get("name") == "Ann" and fields.get("password") == len(secret)

    def each_in_its_field(step):
        return None if landed else "the name field holds %r and the password %r characters" % (
            fields.get("name"), fields.get("password"))
    each_in_its_field.__name__ = "the name and the password each in its field"
    step.checks.append(each_in_its_field)
    if not landed:
        fail("a typist's sign-in typed the name and the password into the wrong fields: %r" % fields)
    signing_in(run, app, t, login, "Enter signs in, typed at once")


def field_focused(app, label):
    """A ready: the field named so has the focus (not a menu row so named)."""
    def ready():
        now = focused_node(app)
        return now is not None and now.name == label and now.getRole() != pyatspi.ROLE_LIST_ITEM
    ready.__doc__ = "the field %r focused" % label
    return ready


def enter_kept_over_a_loss(run, app, t, form, field, typed, where):
    """Enter in a form kept over a loss: said at once that nothing was
    sent, the form staying with all that was typed (`typed`, the secret
    field's text) and nothing of it heard."""
    unsent = t["platform.form_unsent"]
    step = run.step("Enter in %s kept over the loss" % where, lambda: press(RETURN), lambda: True,
                    [said_once, heard, says(unsent), hears_nothing_of(typed)])
    kept = dialog_named(app, form) is not None and field.queryText().characterCount == len(typed) and \
        field.getState().contains(pyatspi.STATE_FOCUSED)

    def form_kept(step):
        return None if kept else "the form closed at Enter, or lost what was typed"
    form_kept.__name__ = "the form stays with what was typed"
    step.checks.append(form_kept)


def enter_over_a_loss(run, app, t, serve_again, row, secret_label):
    """A form kept open over a loss, part of its secret typed: Enter says
    at once that nothing was sent, and the form stays with all that was
    typed; Escape closes it, and Escape again goes back to the main menu."""
    end = serve_again()
    online, register, name = t["platform.online"], t["platform.register"], t["platform.field_name"]
    choose(run, app, online, "Enter on %r, the server back for %r" % (online, row),
           lambda: menu_with(app, register) is not None, [said_once, heard])
    choose(run, app, row, "Enter on %r before the loss" % row, field_focused(app, name),
           [said_once, heard, reads(name)])
    field_moves(run, app, "the form %r" % row, [(False, secret_label)])
    field = focused_node(app)
    type_text(run, app, "sec")
    lost = (t["platform.online_lost"].rstrip("."), t["platform.online_reconnecting"].split(".")[0])
    run.step("The server lost under the form %r" % row, end, lambda: True, [said_once, heard], says=lost)
    enter_kept_over_a_loss(run, app, t, row, field, "sec", "the form %r" % row)
    run.step("Escape from the form %r after the loss" % row, lambda: press(ESCAPE),
             lambda: dialog_named(app, row) is None, [said_once, heard])
    main_menu = lambda: menu_with(app, t["platform.games"])  # noqa: E731
    run.step("Escape from the loss under the form %r" % row, lambda: press(ESCAPE),
             lambda: main_menu() is not None and showing(main_menu()), [said_once, heard])


def recovery_key(run, app, t, on_field):
    """The recovery key of a forgotten password is a secret: nothing of it
    typed is heard."""
    forgot = t["platform.forgot_password"]
    choose(run, app, forgot, None, on_field(t["platform.field_name"]), [said_once, heard])
    typed = "abc1def2"
    step = first_secret(run, app, "the forgotten password", typed)
    field = focused_node(app)
    # What a reader could read of the field: its mask, never the key.
    shown = field.queryText().getText(0, -1)
    masked = field.getRole() == pyatspi.ROLE_PASSWORD_TEXT and typed not in shown

    def key_masked(step):
        return None if masked else "the field is a %s showing %r" % (field.getRoleName(), shown)
    key_masked.__name__ = "the key masked"
    step.checks.append(key_masked)
    run.step("Escape from the forgotten password", lambda: press(ESCAPE), lambda: dialog_named(app, forgot) is None,
             [said_once, heard])
    title_asked(run, app, "after the forgotten password's form", t["platform.account_menu"])


def change_password(run, app, t, on_field):
    """A change of password, its new password typed on the form's first use,
    with a wrong current password: asked again as a refused sign-in is, the
    reason said, the current password emptied and focused, the new ones
    kept. Escape, then Ctrl+2 as the first key: the messages named once, and
    the title names them when Orca asks; Ctrl+1 and Escape back to the
    casino."""
    account, change = t["platform.casino_account"], t["platform.change_password"]
    current = t["platform.field_old_password"]
    choose(run, app, account, None, lambda: menu_with(app, change) is not None, [said_once, heard])
    choose(run, app, change, None, on_field(current), [said_once, heard, reads(current)])
    type_text(run, app, "wrongpass9")
    # No word of the form's own labels ("password") in it, which Orca reads.
    first_secret(run, app, "the change of password", "zq7mk2vt9b")
    press(TAB)
    run.wait("the field %r" % t["platform.field_confirm"], on_field(t["platform.field_confirm"]))
    type_text(run, app, "zq7mk2vt9b")
    wrong = t["platform.account_wrong_password"]

    def answered():
        """the form asked again, or gone"""
        now = focused_node(app)
        form = dialog_named(app, change)
        return form is None or (now is not None and now.name == current and now.queryText().characterCount == 0)
    step = run.step("Enter with a wrong current password", lambda: press(RETURN), answered,
                    [said_once, heard, says(wrong)], says=wrong)
    now = focused_node(app)
    form = dialog_named(app, change)
    again = form is not None and now is not None and now.name == current and \
        now.getRole() == pyatspi.ROLE_PASSWORD_TEXT and now.queryText().characterCount == 0
    kept = [] if form is None else [n.queryText().characterCount for n in all_nodes(form)
                                    if n.getRole() == pyatspi.ROLE_PASSWORD_TEXT]

    def asked_again(step):
        return None if again else "the form is not asked again, its current password focused"
    asked_again.__name__ = "asked again"

    def new_ones_kept(step):
        return None if kept == [0, 10, 10] else "the fields hold %r characters, not [0, 10, 10]" % kept
    new_ones_kept.__name__ = "the new passwords kept"
    step.checks += [asked_again, new_ones_kept]
    if again:
        run.step("Escape from the change of password", lambda: press(ESCAPE),
                 lambda: dialog_named(app, change) is None, [said_once, heard])
        messages = t["platform.view_messages"]
        run.step("Ctrl+2 as the first key after the change of password", lambda: ctrl(KEY_2), lambda: find(
            app, lambda n: n.getRole() == pyatspi.ROLE_HEADING and showing(n) and n.name == messages),
            [said_once, heard, named_once(messages)])
        title_asked(run, app, "on the messages after the change of password", messages)
        run.step("Ctrl+1 back to My account", lambda: ctrl(KEY_1),
                 lambda: menu_with(app, change) is not None and showing(menu_with(app, change)), [said_once, heard])
    casino = lambda: menu_with(app, t["platform.casino_leave"])  # noqa: E731
    run.step("Escape from My account", lambda: press(ESCAPE), lambda: casino() is not None and showing(casino()),
             [said_once, heard])


def online_table_left(run, app, t):
    """A table made at the scripted server and left from its menu: back in
    the casino, a menu gone back to, Orca reads the row the player left it
    by and nothing names the casino twice; nothing of the table left is
    said once the player has chosen to leave it."""
    casino_menu = lambda: menu_with(app, t["platform.casino_leave"])  # noqa: E731
    leave = t["platform.table_leave"]
    for line in ("platform.table_create", "platform.category_puzzle"):
        choose(run, app, t[line])
    choose(run, app, t["hangman.name"], "Enter on %r: a table at the server" % t["hangman.name"],
           lambda: menu_with(app, leave) is not None, [said_once, heard])
    table = page_of(frame_title(app))
    left_lines = [table, t["platform.table_parted"].replace("{name}", "Ann")] + [
        row for row in menu_rows(app, leave) if row != leave]
    casino = t["platform.casino_title"].split(",")[0]
    choose(run, app, leave, "Enter on %r: back in the casino" % leave,
           lambda: casino_menu() is not None and showing(casino_menu()),
           [said_once, heard, reads(t["platform.table_create"]), page_said_once("%s, Ann" % casino, gone_back=True),
            nothing_said_again(left_lines)])


def reconnection(run, app, t, serve_again):
    """The server back while the player waits on the page of the lost
    connection: the program connects again by itself, the session gone, and
    lands on the account's menu, whose name is heard once and before Orca
    reads its list. Each line takes a second here, as with a voice: the
    program's next line waits for the one before. Gives what ends that
    server."""
    login, account = t["platform.login"], t["platform.account_menu"]
    ends = []

    def on_the_menu():
        """the account's menu, its list focused"""
        listing = menu_with(app, login)
        return listing is not None and showing(listing) and listing.getState().contains(pyatspi.STATE_FOCUSED)
    run.session.speak_slowly(True)
    try:
        step = run.step("The server back: connected again", lambda: ends.append(serve_again()), on_the_menu,
                        [said_once, heard, reads(login)], says=account)
    finally:
        run.session.speak_slowly(False)
    step.checks += [named_once(account), named_first(account)]
    return ends[0]


def signing_in(run, app, t, login, name="Enter signs in", ask_title=False):
    """Enter on the sign-in form: the casino the player comes to is named
    once, by the program or by the window's title Orca reads as the form
    closes; a title Orca reads names the casino, never the page left."""
    casino = t["platform.casino_title"].split(",")[0]

    def in_the_casino():
        """the form gone, the casino's menu"""
        return dialog_named(app, login) is None and menu_with(app, t["platform.casino_leave"]) is not None
    # Named by the program or by the title Orca reads: waited for as a page.
    step = run.step(name, lambda: press(RETURN), in_the_casino, [said_once, heard])
    step.checks += [titled_truly(frame_title(app)), page_said_once("%s, Ann" % casino)]
    if ask_title:
        title_asked(run, app, "on the casino after signing in", "%s, Ann" % casino)
        where_asked(run, app, "on the casino after signing in")


INSERT, KP_ENTER = 118, 104  # X key codes


def window_state(app):
    """What a key acting in the program would change: the sheets and
    dialogs shown, the focused element and, in a field, what it holds (the
    window's own title may come to name the page, as the reader asks)."""
    shown = sorted(app.getChildAtIndex(i).name for i in range(app.childCount)
                   if showing(app.getChildAtIndex(i)) and app.getChildAtIndex(i).getRole() != pyatspi.ROLE_FRAME)
    now = focused_node(app)
    held = None
    if now is not None and now.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT):
        held = now.queryText().characterCount
    return shown, None if now is None else (now.getRole(), now.name), held


def command_to_orca(run, app, name, send):
    """A step of Orca's own command, sent by `send`: it never acts in the
    program."""
    before = {}

    def ask():
        before.update(where=window_state(app))
        send()
    step = run.step(name, ask, lambda: True, [said_once])
    after = window_state(app)

    def acts_nowhere(step):
        if after != before.get("where"):
            return "Orca's command acted in the program: %r became %r" % (before.get("where"), after)
        return None
    acts_nowhere.__name__ = "Orca's command acts nowhere in the program"
    step.checks.append(acts_nowhere)
    return step


def where_asked(run, app, where):
    """Orca's "where am I" (the keypad's Enter, Enter were it the
    program's)."""
    command_to_orca(run, app, "Orca's where am I " + where, lambda: press(KP_ENTER))


def title_asked(run, app, where, page=None, in_a_form=False):
    """Orca's own command for the window's title (Insert and the keypad's
    Enter), which never acts in the program: Orca reads the title, and it
    names the page the player is on (`page`, the start of its name, when
    given), or, `in_a_form`, the form's own."""
    def ask():
        pyatspi.Registry.generateKeyboardEvent(INSERT, None, pyatspi.KEY_PRESS)
        press(KP_ENTER)
        pyatspi.Registry.generateKeyboardEvent(INSERT, None, pyatspi.KEY_RELEASE)
    step = command_to_orca(run, app, "Orca's title command " + where, ask)
    title = frame_title(app)

    def names_the_page(step):
        read = [line for line in step.orca if words(line) == words(title or "")]
        if not read or not page_of(title) or (page and not page_of(title).startswith(words(page))):
            return "Orca reads %r, the window's title being %r" % (step.orca, title)
        return None
    names_the_page.__name__ = "the title read names the page"
    if not in_a_form:
        step.checks.append(names_the_page)


def page_focused(focus):
    """Something of the page is focused: the page itself, read by its text
    (the title names it), or a control of it."""
    def check(step):
        return None if focus is not None else "nothing focused"
    check.__name__ = "the page focused"
    return check


def named_where_lost(app, step):
    """A loss under a sheet or a form: the page the loss left the player on
    is named once, and a window title Orca reads as the sheet goes names
    that page."""
    title = frame_title(app)
    step.checks += [titled_truly(title)]
    if page_of(title):
        step.checks += [page_said_once(title.split(" - ", 1)[1]), named_once(title.split(" - ", 1)[1])]


KEY_4 = 13  # X key code


def friends_section(run, app, t):
    """Friends' Section choice, reached with Ctrl+4 and read with its
    value; Enter on it (which would open its popup list, a list the
    reader is told nothing of) says the chosen section, the focus staying
    on the choice."""
    label = t["platform.friends_section"]

    def on_choice():
        """the Section choice focused"""
        now = focused_node(app)
        return now is not None and now.getRole() == pyatspi.ROLE_COMBO_BOX and labelled_by(now) == label
    # The view's name and its first section are both "Friends": Orca's
    # reading of the choice's value is no line said twice.
    run.step("Ctrl+4: the friends", lambda: ctrl(KEY_4), on_choice, [heard, reads(label)])
    option = focused_node(app).name
    step = run.step("Enter on the Section choice", lambda: press(RETURN), lambda: True,
                    [said_once, heard, says(option)])
    now = focused_node(app)
    where = "%s %r" % (now.getRoleName(), labelled_by(now) or now.name) if now is not None else "nothing"
    kept = on_choice()

    def focus_kept(step):
        return None if kept else "after Enter the focus is on %s" % where
    focus_kept.__name__ = "the focus stays on the choice"
    step.checks.append(focus_kept)


def key_during_help(run, app, t):
    """Shift+F1 over the game, and Shift+Up (the bet) at once, during a
    hand: the key is answered while the help is read, and the help not
    taken up again after the answer."""
    answer = t["blackjack.bet_later"]
    help_lines = (t["blackjack.instructions_play"], t["blackjack.balance_bet"].split("{")[0].strip())

    def help_then_key():
        shift(F1)
        shift(UP)
    step = run.step("Shift+Up during the help", help_then_key, lambda: True, [said_once, heard, says(answer)],
                    says=(help_lines[0][:20], answer))

    def help_ended(step):
        said = [words(line) for line in step.program]
        answered = next((i for i, line in enumerate(said) if words(answer) in line), None)
        after = [line for line in said[answered + 1:] if any(words(h) in line for h in help_lines)] \
            if answered is not None else []
        return "the help goes on after the answer: %r" % after if after else None
    help_ended.__name__ = "the help not read after the answer"
    step.checks.append(help_ended)


COMMA = 59  # X key code


def lost_with_a_form_open(run, app, t, serve_again, end_server=None):
    """A server come back where the first one was, then lost while the new
    account's password is typed: the loss said at once, the form kept with
    all that was typed and nothing of it heard; Escape closes it onto a
    named page whose focus Orca reads, and nothing read of the page left;
    Escape from there back to the main menu. Then the same under the
    settings sheet and the radio sheet, which stay. `end_server` ends a
    server serving already."""
    end_server = end_server or serve_again()
    login, register = t["platform.login"], t["platform.register"]
    name = t["platform.field_name"]
    password = t["platform.field_password_rule"].replace("{name}", t["platform.field_password"])  # a new account's
    choose(run, app, t["platform.online"], "Enter on %r, the server back" % t["platform.online"],
           lambda: menu_with(app, register) is not None, [said_once, heard])

    choose(run, app, register, "Enter on %r before the loss" % register, field_focused(app, name),
           [said_once, heard, reads(name)])

    def named(node):
        """A focused node's name; a page the focus rests on is named by the
        window's title while the reader reads that title."""
        return node.name or (page_of(frame_title(app)) and frame_title(app).split(" - ", 1)[1])

    def on_a_page():
        """the form gone, a named control focused, or the focus left to the
        window's title naming the page"""
        now = focused_node(app)
        if dialog_named(app, register) is not None:
            return False
        if now is None:
            return bool(page_of(frame_title(app)))
        return bool(named(now)) and now.getRole() not in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT)
    # Not signed in, the program does not try again.
    lost = (t["platform.online_lost"].rstrip("."), t["platform.online_reconnecting"].split(".")[0])
    # The password half typed as the connection drops, the rest typed as
    # the loss is said: the form stays, keeps it all, and nothing of it is
    # heard.
    field_moves(run, app, "the new account", [(False, password)])
    field = focused_node(app)
    type_text(run, app, "sec")

    def typing_through_the_loss():
        mark = run.session.others_said.count()
        end_server()
        run.wait("the loss said", lambda: any(any(text in line for text in lost)
                                              for line in run.session.others_said.lines()[mark:]))
        pyatspi.Registry.generateKeyboardEvent(0, "ret1", pyatspi.KEY_STRING)
    step = run.step("The server lost while typing the new account's password", typing_through_the_loss,
                    lambda: field.queryText().characterCount >= 7 or dialog_named(app, register) is None,
                    [said_once, heard, hears_nothing_of("secret1"), says(lost[0])])
    kept = dialog_named(app, register) is not None and field.queryText().characterCount == 7 and \
        field.getState().contains(pyatspi.STATE_FOCUSED)

    def form_kept(step):
        return None if kept else "the form closed under the typing, or lost what was typed"
    form_kept.__name__ = "the form stays with what was typed"
    step.checks.append(form_kept)
    # Enter: nothing can be sent; said at once, and the form stays as typed.
    enter_kept_over_a_loss(run, app, t, register, field, "secret1", "the new account's form")
    # Escape: the form closes onto the page the loss left the player on.
    step = run.step("Escape from the form kept over the loss", lambda: press(ESCAPE), on_a_page,
                    [said_once, heard, not_said_again(lost)])
    # What the player is on is read; nothing of the form or the menu under it.
    focus = focused_node(app)
    listing = find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0)
    here = [r.name for r in rows(listing)] if listing is not None else []
    step.checks += [reads(named(focus)) if focus is not None else heard, page_focused(focus),
                    reads_none_of("the form and the menu left", [x for x in (login, register, name, password)
                                                                 if x not in here])]
    named_where_lost(app, step)
    title_asked(run, app, "after the form kept over the loss")
    main_menu = lambda: menu_with(app, t["platform.games"])  # noqa: E731
    run.step("Escape from the loss under the form", lambda: press(ESCAPE),
             lambda: main_menu() is not None and showing(main_menu()),
             [said_once, heard, named_once(t["platform.main_menu"])])

    def lost_under(sheet_name, title, again, key, opens, opened):
        """A sheet over the sign-in menu stays open over a loss; the loss is
        said at once all the same, and the sheet closes onto the page the
        loss left."""
        end = serve_again()
        choose(run, app, t["platform.online"], "Enter on %r, the server back %s" % (t["platform.online"], again),
               lambda: menu_with(app, register) is not None, [said_once, heard])
        shown = lambda: dialog_named(app, title)  # noqa: E731
        run.step("%s opens the %s over the sign-in menu" % (key, sheet_name), opens, opened, [said_once, heard])
        run.step("The server lost under the %s" % sheet_name, end, lambda: shown() is not None, [said_once, heard],
                 says=lost)
        step = run.step("Escape closes the %s after the loss" % sheet_name, lambda: press(ESCAPE),
                        lambda: shown() is None and on_a_page(), [said_once, heard])
        focus = focused_node(app)
        step.checks += [reads(named(focus)) if focus is not None else heard, page_focused(focus),
                        reads_none_of("the menu left", [login, register]), not_said_again(lost)]
        named_where_lost(app, step)
        title_asked(run, app, "after the %s over the loss" % sheet_name)
        run.step("Escape from the loss under the %s" % sheet_name, lambda: press(ESCAPE),
                 lambda: main_menu() is not None and showing(main_menu()),
                 [said_once, heard, named_once(t["platform.main_menu"])])

    # The settings, which do not hang on the server.
    def settings_open():
        """the settings sheet, a control of it focused"""
        shown = dialog_named(app, t["platform.settings"])
        return shown is not None and find(shown, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)) is not None
    lost_under("settings", t["platform.settings"], "again", "Ctrl+,", lambda: ctrl(COMMA), settings_open)
    # The same under the radio sheet.
    lost_under("radio", t["platform.stream_window"], "once more", "Ctrl+P", lambda: ctrl(KEY_P),
               focused_is(app, pyatspi.ROLE_TEXT, t["platform.stream_address"]))

    enter_over_a_loss(run, app, t, serve_again, login, t["platform.field_password"])
    enter_over_a_loss(run, app, t, serve_again, t["platform.forgot_password"], t["platform.field_recovery"])

    # Play online with no server: a page that says why and what the player
    # can do, also when asked again with the arrows.
    page = t["platform.online"]

    def on_page():
        now = focused_node(app)
        return menu_with(app, t["platform.games"]) is None and now is not None and now.name == page
    on_page.__doc__ = "the page %r focused" % page
    failed = t["platform.online_failed"]
    choose(run, app, page, "Enter on %r, no server" % page, on_page, [said_once, heard, says(failed)],
           says=failed.split(".")[0])
    run.step("Down on the page of the server out of reach", lambda: press(DOWN), lambda: True,
             [said_once, heard, says(failed)], says=failed.split(".")[0])
    run.step("Escape from the server out of reach", lambda: press(ESCAPE),
             lambda: main_menu() is not None and showing(main_menu()),
             [said_once, heard, named_once(t["platform.main_menu"])])


def file_dialog_of(app, t):
    def file_dialog():
        """a file dialog"""
        return next((app.getChildAtIndex(i) for i in range(app.childCount)
                     if app.getChildAtIndex(i).getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER) and
                     showing(app.getChildAtIndex(i)) and app.getChildAtIndex(i).name != t["platform.settings"]),
                    None)
    return file_dialog


def export_steps(run, app, t, file_dialog):
    """The save dialog of an export: its prefilled name is read once, whole;
    Escape gives the sheet back."""
    exporting = t["platform.settings_export"]
    for _ in range(40):
        if focused_node(app).name == exporting:
            break
        press(TAB)
        pump(0.2)
    else:
        fail("Tab never reached %r" % exporting)
    run.settle()  # the button read: the dialog's step holds the dialog's lines alone
    run.step("Enter on %r: a save dialog" % exporting, lambda: press(RETURN), file_dialog,
             [said_once, heard, reads_whole_once(t["platform.settings_file"])])
    run.step("Escape from the save dialog", lambda: press(ESCAPE), lambda: file_dialog() is None,
             [said_once, heard, reads(exporting)])
    title_asked(run, app, "after the save dialog", in_a_form=True)


def manual_steps(run, app, t):
    """F1 where the system opens no page: the sheet with the page's path,
    read once, whole; Enter closes it."""
    sheet = lambda: dialog_named(app, t["platform.manual_sheet"])  # noqa: E731
    path = []

    def opened():
        """the manual page sheet, its path focused"""
        shown = sheet()
        field = shown and find(shown, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
        if field and field.getState().contains(pyatspi.STATE_FOCUSED):
            path[:] = [field.queryText().getText(0, -1)]
            return True
        return False
    step = run.step("F1: the manual page", lambda: press(F1), opened, [said_once, heard])
    step.checks += [reads_whole_once(path[0], "the page's path"), reads(t["platform.manual_path"]),
                    heard_once(path[0])]
    run.step("Enter closes the manual page", lambda: press(RETURN), lambda: sheet() is None, [said_once, heard])
    title_asked(run, app, "after the manual page")


def radio_steps(run, app, t):
    """The radio sheet's address, focused as it opens (no station is
    remembered) and reached again with Shift+Tab: read each time, with its
    name."""
    sheet = lambda: dialog_named(app, t["platform.stream_window"])  # noqa: E731
    address = t["platform.stream_address"]
    run.step("Ctrl+P: the radio sheet", lambda: ctrl(KEY_P), focused_is(app, pyatspi.ROLE_TEXT, address),
             [said_once, heard, reads(address)])
    run.step("Tab past the address", lambda: press(TAB), lambda: focused_node(app).name != address,
             [said_once, heard])
    run.step("Shift+Tab back to the address", lambda: shift(TAB), focused_is(app, pyatspi.ROLE_TEXT, address),
             [said_once, heard, reads(address)])
    run.step("Escape closes the radio sheet", lambda: press(ESCAPE), lambda: sheet() is None, [said_once, heard])
    title_asked(run, app, "after the radio sheet")


def president_options(run, app, t):
    """President's options: Left and Right step the option the player is on,
    each new value said; past the first, "Top" with it, as a menu."""
    for line in ("platform.games", "platform.table_create", "platform.category_cards", "president.name"):
        choose(run, app, t[line])
    choose(run, app, t["platform.table_options"], "Enter on President's options",
           lambda: menu_with(app, t["president.opt_validate"]) is not None, [said_once, heard])
    # The list as the bridge shows it now: read while Qt rebuilds it, it is
    # missing for a moment.
    options = lambda: wait_until("President's options", lambda: menu_with(app, t["president.opt_validate"]))  # noqa: E731
    first = selected_row(options())
    value = first.split(": ", 1)[1]

    def stepped(before):
        def ready():
            now = selected_row(options())
            return now is not None and now != before
        ready.__doc__ = "the option's value changed"
        return ready
    run.step("Right on %r" % first, lambda: press(RIGHT), stepped(first), [said_once, heard])
    moved = selected_row(options())
    run.steps[-1].checks.append(says(moved.split(": ", 1)[1]))
    run.step("Left back on %r" % moved, lambda: press(LEFT), stepped(moved), [said_once, heard, says(value)])
    step = run.step("Left past the first value", lambda: press(LEFT), lambda: True,
                    [said_once, heard, says("%s, %s" % (t["platform.first"], value))])
    for _ in range(8):
        if menu_with(app, t["platform.games"]) is not None:
            break
        press(ESCAPE)
        pump(0.7)
    run.wait("the main menu", lambda: menu_with(app, t["platform.games"]) is not None)
    # Off the first row, for the walk that follows to go Home.
    press(DOWN)
    run.wait("the second row", lambda: selected_row(menu_with(app, t["platform.games"])) == t["platform.online"])
    run.settle()


def menu_rows(app, row):
    """The rows of the shown menu holding this row."""
    listing = menu_with(app, row)
    return [r.name for r in rows(listing)] if listing is not None else []


def on_row(app, row):
    """A step's end: the shown menu's row with this text selected."""
    def ready():
        listing = menu_with(app, row)
        return listing is not None and selected_row(listing) == row
    ready.__doc__ = "the row %r selected" % row
    return ready


def menu_levels(run, app, t):
    """Menus down and back up, each landing on the row at the place of the
    row before (read by Orca, the program saying the title where it goes
    down); Home and End; Down and Enter in a hurry. From the main menu to
    the saved games' kinds."""
    first, new_game = t["platform.games"], t["platform.table_create"]
    run.step("Home in the main menu", lambda: press(HOME), on_row(app, first), [said_once, heard, reads(first)])
    run.step("Enter on %r" % first, lambda: press(RETURN), on_row(app, new_game),
             [said_once, heard, reads(new_game)])
    skill = t["platform.category_skill"]
    step = run.step("Enter on %r" % new_game, lambda: press(RETURN), on_row(app, skill),
                    [said_once, heard, reads(skill)])
    kinds = menu_rows(app, skill)
    step.checks.append(reads_none_of("the rows not landed on", kinds[1:]))
    run.step("End in a menu", lambda: press(END), on_row(app, kinds[-1]),
             [said_once, heard, reads(kinds[-1]), reads_none_of("the rows passed over", kinds[:-1])])
    run.step("Home in a menu", lambda: press(HOME), on_row(app, skill),
             [said_once, heard, reads(skill), reads_none_of("the rows passed over", kinds[1:])])
    run.step("Escape back to %r" % new_game, lambda: press(ESCAPE), on_row(app, new_game),
             [said_once, heard, reads(new_game), named_once(first)])
    run.step("Escape from %r to the main menu" % first, lambda: press(ESCAPE), on_row(app, first),
             [said_once, heard, reads(first), named_once(t["platform.main_menu"])])
    run.step("Enter on %r again" % first, lambda: press(RETURN), on_row(app, new_game),
             [said_once, heard, reads(new_game)])

    # Down, then Enter before Orca has read the row: the submenu is read
    # from its row, nothing of the rows the player is not on.
    saved = t["platform.saved_title"]

    def down_and_enter():
        press(DOWN)
        pump(0.4)
        press(RETURN)

    def saved_kinds():
        """the saved games' kinds"""
        listing = find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0 and
                       rows(n)[0].name != new_game and rows(n)[0].name != first)
        return listing is not None and selected_row(listing) is not None and listing
    step = run.step("Down and Enter at once on %r" % saved, down_and_enter, saved_kinds, [said_once, heard])
    landed = [r.name for r in rows(saved_kinds())]
    step.checks += [reads(landed[0]), reads_none_of("the rows not landed on", landed[1:])]


def quit_question(run, app, t):
    """Escape in the main menu asks whether to quit; No goes back to the
    main menu, which is named once."""
    yes, no = t["platform.yes"], t["platform.no"]
    run.step("Escape: the quit question", lambda: press(ESCAPE), lambda: menu_with(app, yes) is not None,
             [said_once, heard])
    title_asked(run, app, "on the quit question", t["platform.quit_confirm"])
    main_menu = lambda: menu_with(app, t["platform.games"])  # noqa: E731
    choose(run, app, no, "Enter on %r: back to the main menu" % no,
           lambda: main_menu() is not None and showing(main_menu()),
           [said_once, heard, named_once(t["platform.main_menu"])])


def form_over_a_game(run, app, t):
    """Hangman's forms, a letter (Enter, as the first word is said) and the
    whole word (Ctrl+Enter), each answered: the form closes over the game,
    whose name is heard once (by the window's title or the page Orca reads,
    never both), and nothing said before the form is said again. Each line
    takes a second here, as with a voice: Orca, its lines queued behind the
    program's, reads the window late."""
    for _ in range(8):
        if menu_with(app, t["platform.games"]) is not None:
            break
        press(ESCAPE)
        pump(0.7)
    run.wait("the main menu", lambda: menu_with(app, t["platform.games"]) is not None)
    run.settle()
    name = t["hangman.name"]
    for line in ("platform.games", "platform.table_create", "platform.category_puzzle", "hangman.name"):
        choose(run, app, t[line])
    word = t["hangman.word_start"].split("{")[0].strip()

    def in_the_game():
        """the game's page focused, or the focus left to the window's title
        naming it"""
        now = focused_node(app)
        return (now is None or now.getRole() != pyatspi.ROLE_LIST_ITEM) and menu_with(
            app, t["platform.table_start"]) is None and frame_title(app) == "Orvane - " + name
    def form():
        return next((n for n in (app.getChildAtIndex(i) for i in range(app.childCount))
                     if n is not None and n.getRole() == pyatspi.ROLE_DIALOG and showing(n)), None)

    def field_focused():
        """the form, its field focused"""
        shown = form()
        return shown is not None and find(shown, lambda n: n.getRole() == pyatspi.ROLE_TEXT and
                                          n.getState().contains(pyatspi.STATE_FOCUSED)) is not None
    starts = menu_with(app, t["platform.table_start"])
    if starts is not None:
        select_row(starts, [r.name for r in rows(starts)].index(t["platform.table_start"]))
        run.settle()
    mark = run.session.others_said.count()

    def start_and_ask():
        # An eager player: Enter on the game's first word.
        if starts is not None:
            press(RETURN)
        run.wait("the hangman's word", lambda: word in " ".join(run.session.others_said.lines()[mark:]))
        press(RETURN)
    run.session.speak_slowly(True)
    try:
        hangman_forms(run, app, t, start_and_ask, form, field_focused, in_the_game)
        stop_question(run, app, t)
    finally:
        run.session.speak_slowly(False)


def hangman_forms(run, app, t, start_and_ask, form, field_focused, in_the_game):
    """The letter's form asked, typed and answered in one go, while the
    program still speaks (Orca reads the window late, behind its lines);
    the whole word's asked and answered once all is said."""
    name = t["hangman.name"]
    letter = (t["hangman.good"].split("}")[1].split(",")[0].strip(), t["hangman.bad"].split("}")[1].strip())
    wrong = t["hangman.guess_wrong"].split("}")[1].strip()

    def answer(typed):
        field = find(form(), lambda n: n.getRole() == pyatspi.ROLE_TEXT and
                     n.getState().contains(pyatspi.STATE_FOCUSED))
        pyatspi.Registry.generateKeyboardEvent(0, typed, pyatspi.KEY_STRING)
        run.wait("%r typed" % typed, lambda: field.queryText().characterCount >= len(typed))

    def letter_at_once():
        read = len(run.session.orca_log.said)
        start_and_ask()
        run.wait("the letter form, its field focused", field_focused)
        # The player hears the form's name, then types.
        run.wait("Orca to read the letter form", lambda: run.session.orca_log.read() or any(
            words(t["hangman.letter_title"]) in words(line) for line in run.session.orca_log.said[read:]))
        answer("e")
        press(RETURN)
    said_before = run.session.others_said.lines()[-3:]
    step = run.step("Enter on the first word, a letter and Enter at once", letter_at_once,
                    lambda: form() is None and in_the_game(), [said_once, heard], says=letter)
    step.checks += [named_once_after(name, t["hangman.letter_title"]), nothing_said_again(said_before)]
    title_asked(run, app, "after hangman's letter form", name)

    said_before = run.session.others_said.lines()[-3:]
    run.step("Ctrl+Enter: the whole word form over the game", lambda: ctrl(RETURN), field_focused,
             [said_once, heard])
    answer("zzz")
    run.settle()
    step = run.step("Enter answers the whole word form", lambda: press(RETURN),
                    lambda: form() is None and in_the_game(), [said_once, heard],
                    says=(wrong, t["hangman.won"][:6]))
    step.checks += [named_once(name), nothing_said_again(said_before)]


def quick_resume(run, app, t, sheet):
    """The game paused, the settings opened from the pause menu and closed,
    and the game resumed, each key a quarter of a second after the last: the
    game's page is named once, by the program, the window's title Orca reads
    or the page Orca reads, never two of them; also with Orca a second
    behind the events."""
    pause = lambda: menu_with(app, t["platform.resume"])  # noqa: E731
    if pause() is not None:
        run.step("Escape: the game, before a quick resume", lambda: press(ESCAPE), lambda: pause() is None,
                 [said_once, heard])
    # Settings is the pause menu's second row.

    def in_a_hurry():
        for key in (ESCAPE, DOWN, RETURN, ESCAPE, ESCAPE):
            press(key)
            pump(0.25)
    step = run.step("Pause, settings, and back to the game in a hurry", in_a_hurry,
                    lambda: pause() is None and sheet() is None, [said_once, heard])
    step.checks.append(named_once(t["blackjack.name"]))
    title_asked(run, app, "on the game after a quick resume", t["blackjack.name"])

    # The same with Orca behind the events, as on a loaded machine: it
    # answers the keys, and handles the events they led to over a second
    # later, when the window's going away no longer looks like the player's
    # doing to it: it keeps the window as active, and reads nothing of a
    # focus back on the element it last read.
    def behind():
        run.session.fall_behind(True)
        try:
            in_a_hurry()
            pump(1.5)
        finally:
            run.session.fall_behind(False)
    step = run.step("Pause, settings, and back to the game, Orca behind", behind,
                    lambda: pause() is None and sheet() is None, [said_once, heard, reads(t["blackjack.name"])])
    step.checks.append(named_once(t["blackjack.name"]))
    title_asked(run, app, "on the game after a quick resume, Orca behind", t["blackjack.name"])


def stop_question(run, app, t):
    """Hangman's stop question answered yes: the game stops and the table's
    page comes; the game's page, gone, is never read."""
    yes = t["platform.yes"]
    run.step("x: the stop question", lambda: press(KEY_X), lambda: menu_with(app, yes) is not None,
             [said_once, heard])
    title_asked(run, app, "on the stop question after the forms")
    run.step("Up to %r" % yes, lambda: press(UP), on_row(app, yes), [said_once, heard, reads(yes)])
    run.step("Enter on %r: the table's page" % yes, lambda: press(RETURN),
             lambda: menu_with(app, t["platform.table_start"]) is not None,
             [said_once, heard, reads_no_line("the game left", t["hangman.name"])])


KEY_X = 53  # X key code


def leave_the_game(run, app, t):
    """From the settings sheet over the game: the sheet closed, and the
    game left from its pause menu, landing on the table's page without
    passing through the game."""
    def no_sheet():
        """the settings sheet closed"""
        return dialog_named(app, t["platform.settings"]) is None
    if not no_sheet():
        run.step("Escape closes the settings sheet", lambda: press(ESCAPE), no_sheet, [said_once, heard])
    quit_game = t["platform.quit_game"]
    if menu_with(app, t["platform.resume"]) is None:
        run.step("Escape: the pause menu, to leave", lambda: press(ESCAPE), on_row(app, t["platform.resume"]),
                 [said_once, heard, reads(t["platform.resume"])])
    run.step("End in the pause menu", lambda: press(END), on_row(app, quit_game), [said_once, heard, reads(quit_game)])

    def left():
        """the table's page"""
        return menu_with(app, t["platform.table_resume"]) or menu_with(app, t["platform.table_start"])
    run.step("Enter on %r" % quit_game, lambda: press(RETURN), left,
             [said_once, heard, reads_no_line("the game left", t["blackjack.name"])])
    alone = lambda: menu_with(app, t["platform.table_create"])  # noqa: E731
    choose(run, app, t["platform.table_leave"], "Enter on %r: back on %r" % (t["platform.table_leave"],
                                                                           t["platform.games"]),
           lambda: alone() is not None and showing(alone()), [said_once, heard, named_once(t["platform.games"])])


def choose(run, app, text, name=None, ready=None, checks=(), says=None):
    """Selects the menu row with this text and presses Return on it; a step
    of its own when named."""
    matches = text if callable(text) else (lambda row: row == text)

    def found():
        listing = find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and showing(n) and n.childCount > 0 and
                       any(matches(r.name) for r in rows(n)))
        names = [r.name for r in rows(listing)] if listing is not None else []
        index = next((i for i, name in enumerate(names) if matches(name)), None)
        return (listing, index) if index is not None else None
    listing, index = run.wait("a menu row %r" % text, found)
    select_row(listing, index)
    run.wait("row %r selected" % text, lambda: rows(listing)[index].getState().contains(pyatspi.STATE_SELECTED))
    run.settle()
    run.step(name or "Enter on %r" % text, lambda: press(RETURN), ready or (lambda: True), checks, says)


def export_settings(program, env):
    """A settings file to import: the one the program keeps, copied into the
    folder the file dialog opens in."""
    for folder, _, files in os.walk(env["XDG_DATA_HOME"]):
        if "settings.json" in files:
            path = os.path.join(env["HOME"], "imported-settings.json")
            with open(os.path.join(folder, "settings.json")) as kept:
                settings = json.load(kept)
            # What an export holds: the settings, marked as such.
            settings.update({"kind": "Orvane settings", "games": {}})
            with open(path, "w") as out:
                json.dump(settings, out)
            return path
    fail("no settings file in the program's data folder")


def stack_the_shoe(env):
    """A saved blackjack table whose shoe deals first (the player, the
    dealer's face-up card, the player, the dealer's hole card) 16 against an
    ace: the deal always asks the question of insurance."""
    folder = os.path.join(env["XDG_DATA_HOME"], "orvane")
    os.makedirs(folder, exist_ok=True)
    first = [[10, 0], [1, 1], [6, 2], [7, 3]]
    rest = [[rank, suit] for suit in range(4) for rank in range(2, 14)]
    table = {"bots": [], "hands": 0, "shoe": first + rest, "dealt": 0}
    with open(os.path.join(folder, "games.json"), "w") as out:
        json.dump({"blackjack": {"saved": [{"id": 1, "when": int(time.time()), "table": table}]}}, out)


def report(run):
    """Prints each step's lines and checks; returns the unexpected results."""
    failures, passes = [], []
    transcript = []
    for step in run.steps:
        transcript.append("== %s\n   program: %s\n   Orca:    %s" % (
            step.name, " / ".join(step.program) or "(nothing)", " / ".join(step.orca) or "(nothing)"))
        if len({voice for _, voice, _ in step.heard}) > 1:
            transcript.append("   in order: " + " / ".join("%s %s" % (voice, line) for _, voice, line in step.heard))
        for check in step.checks:
            key = "%s: %s" % (step.name, check_name(check))
            fault = check(step)
            if fault and key in EXPECTED_FAILURES:
                transcript.append("   XFAIL %s: %s" % (key, fault))
            elif fault:
                transcript.append("   FAIL %s: %s" % (key, fault))
                failures.append(key)
            elif key in EXPECTED_FAILURES:
                transcript.append("   XPASS %s (expected to fail: take it off the list)" % key)
                passes.append(key)
    text = "\n".join(transcript)
    print(text, flush=True)
    if os.environ.get("ORCA_TRANSCRIPT"):
        with open(os.environ["ORCA_TRANSCRIPT"], "w") as f:
            f.write(text + "\n")
    return failures, passes


def serve_again(program, address, session):
    """A scripted server where the first one served (the same port), with
    the same account; gives what ends it."""
    port = address.rstrip("/").rsplit(":", 1)[1]
    server = subprocess.Popen([program, "--port", port, "--account", "Ann", "secret1234", "--idle", "3600"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    session.children.append(server)
    watch().doing("the scripted server serving again", HANG_GUARD)
    server.stdout.readline()  # serving
    return lambda: server.stdin.close()


def main():
    program, lang = sys.argv[1], sys.argv[2]
    text = phrases(lang)
    # The scripted game server, with the account signed in to, when given;
    # the walk ends it by closing its input, not its idle minute.
    server = subprocess.Popen([sys.argv[3], "--account", "Ann", "secret1234", "--idle", "3600"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True) if len(sys.argv) > 3 else None
    if server:
        watch().ends([server])
        watch().doing("starting the scripted game server", HANG_GUARD)
    address = server.stdout.readline().strip() if server else None
    root = tempfile.mkdtemp(prefix="orvane-orca-")
    session = OrcaSession(root)
    env = dict(session.env, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
               LANG="en_US.UTF-8")
    run = Run(session, os.path.join(env["XDG_DATA_HOME"], "orvane", "debug.txt"))
    try:
        # A key sent is a key pressed once, even when Orca holds up its
        # release on a loaded machine.
        auto_repeat(False)
        stack_the_shoe(env)
        session.start()
        pyatspi.Registry.registerEventListener(
            on_told, "object:state-changed:focused", "object:property-change:accessible-name")
        run.settle()  # Orca's greeting
        first = run.begin("Start-up")
        first.checks = [said_once, heard, reads(text["platform.games"]), nothing_nameless, focused_name_unsaid]
        session.children.append(subprocess.Popen([program] + (["--server", address] if address else []), env=env))
        watch().doing("starting the program", HANG_GUARD)
        app = run.wait("the application on the accessibility bus", application)
        run.app = app

        def main_menu_focused():
            listing = menu_with(app, text["platform.games"])
            return listing is not None and listing.getState().contains(pyatspi.STATE_FOCUSED)
        run.wait("the main menu to have the focus", main_menu_focused)
        run.wait("the program's first words", lambda: session.others_said.count() > first.program_mark)
        run.settle()
        run.end(first)
        data = {"settings_file": export_settings(program, env), "server": address,
                "end_server": lambda: server.stdin.close(),
                "serve_again": lambda: serve_again(sys.argv[3], address, session)}
        walk(run, app, text, data)
    finally:
        session.stop()
        if server:
            server.stdin.close()  # it serves until its input ends
            server.wait(timeout=10)
        watch().idle()
        failures, passes = report(run)
        print("the session's files: " + root, flush=True)
    if failures:
        fail("%d checks failed: %s" % (len(failures), "; ".join(failures)))
    shutil.rmtree(root, ignore_errors=True)
    print("PASS (%d checks expected to fail, %d of them passed)" % (len(EXPECTED_FAILURES), len(passes)))


if __name__ == "__main__":
    main()
