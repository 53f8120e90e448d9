"""Orca in a session of the test's own: run inside a display (Xvfb) and a
private session bus. It starts speech-dispatcher with two logging modules,
one for Orca and one for every other client, metacity, and Orca with its
debug file and preferences in a temporary home, after turning the screen
reader on through gsettings as GNOME does. Nothing reaches a sound card:
the modules only append the text they are given to a file.
"""

import os
import re
import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from check_accessibility import HANG_GUARD  # noqa: E402
from hang_watch import watch  # noqa: E402

SPEECHD_CONF = """\
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "orca-log" "sd_generic" "orca-log.conf"
AddModule "other-log" "sd_generic" "other-log.conf"
DefaultModule "other-log"
BeginClient "*:orca:*"
  DefaultModule "orca-log"
EndClient
"""

# One utterance a line, its line breaks made spaces, written at once: an
# utterance cut short ends the module's command wherever it is, and a line
# written in two parts would run into the next one. And again in a file
# beside it after the moment it was given to the module, so that the order
# of two voices' lines can be told (an utterance cut short may leave its
# moment alone, before the next one's). An utterance ends at once, unless
# the file `slow` names exists: then it takes a second, as a voice speaking
# it would, and the program's next line waits for its end.
MODULE_CONF = """\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' | paste -sd ' ' >> {log}; (date +%s.%N | tr '\\\\n' ' '; tail -n 1 {log}) >> {log}.timed; if [ -e {slow} ]; then sleep 1; fi"
GenericCmdDependency "printf"
GenericMaxChunkLength 100000
GenericDelimiters "\x01"
AddVoice "en" "MALE1" "en"
GenericLanguage "en" "en" "utf-8"
"""

# The characters typed are echoed, as Orca does by default (a password's
# must never be); the other keys' names are not: the checks compare what is
# read, not the keys' names.
ORCA_PREFS = {
    "enableKeyEcho": True,
    "enableAlphabeticKeys": True,
    "enableNumericKeys": True,
    "enablePunctuationKeys": True,
    "enableSpace": True,
    "enableModifierKeys": False,
    "enableFunctionKeys": False,
    "enableActionKeys": False,
    "enableNavigationKeys": False,
    "enableDiacriticalKeys": False,
    "presentLockingKeys": False,
    "enableEchoByCharacter": False,
    "enableEchoByWord": False,
    "enableEchoBySentence": False,
    "enableSound": False,
    "enableTutorialMessages": False,
    "enableSpeech": True,
    "speechServerFactory": "orca.speechdispatcherfactory",
}

# Loaded by Orca from its preferences folder at start: its debug file is
# written line by line, so that what it has done can be read as it goes, and
# holds what it said and did without the finest detail. Each change of its
# event queue is logged with the queue's real size: counting the queueing
# lines cannot tell an event Orca logged and then dropped, nor a flood's
# pruning, which Orca logs before the event that set it off is queued.
CUSTOMIZATIONS = """\
from orca import debug, event_manager
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
debug.debugLevel = debug.LEVEL_INFO

def _tell_queue_size(change):
    def changed(self, *args):
        try:
            return change(self, *args)
        finally:
            debug.println(debug.LEVEL_INFO, "EVENT QUEUE SIZE: %d" % self._eventQueue.qsize(), True)
    return changed

for _name in ("_addToQueue", "_dequeue", "_pruneEventsDuringFlood"):
    setattr(event_manager.EventManager, _name, _tell_queue_size(getattr(event_manager.EventManager, _name)))
"""

# Orca behind the events while the file named exists, as on a loaded
# machine: it answers each key as it comes, and queues the events the keys
# lead to without handling any; it handles them once the file is gone.
BEHIND = """
import os as _os, time as _time
_handle_events = event_manager.EventManager._dequeue

def _behind(self):
    if _os.path.exists({flag!r}):
        _time.sleep(0.02)  # the keys and the events coming in are taken meanwhile
        return True
    return _handle_events(self)

event_manager.EventManager._dequeue = _behind
"""

QUEUE_SIZE = re.compile(r"EVENT QUEUE SIZE: (\d+)")
# Orca, behind the events, drops a focus move that a later one overtakes,
# and reads nothing when the focus lands where it already was.
SUPERSEDED = "Skipping object event due to more recent event of the same type"
FOCUS_KEPT = "Setting locusOfFocus to existing locusOfFocus"
SPEECH_OUTPUT = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\})?$")


class SpokenLog:
    """A file a logging module appends to: the lines said since a mark."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return [line.strip() for line in f.read().split("\n")[:-1]]
        except FileNotFoundError:
            return []

    def count(self):
        return len(self.lines())

    def timed(self):
        """(when, line) of each line said, in order."""
        try:
            with open(self.path + ".timed", encoding="utf-8", errors="replace") as f:
                rows = f.read().split("\n")[:-1]
        except FileNotFoundError:
            return []
        out = []
        for row in rows:
            at, words = None, row.split(" ")
            while words and re.fullmatch(r"\d+\.\d+", words[0]):
                at = float(words.pop(0))
            if at is not None:
                out.append((at, " ".join(words).strip()))
        return out


class OrcaLog:
    """Orca's debug file, read as it grows: what Orca said, and whether it
    has events queued or one in hand."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""  # a line not yet ended
        self.said = []  # the text of each "SPEECH OUTPUT" line
        self.pending = 0  # events queued and not yet taken
        self.queued = 0  # events Orca logged as queued
        self.sized = False  # the queue's size told
        self.started = self.finished = 0
        self.superseded = self.focus_kept = 0  # the lines above, counted

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                chunk = f.read()
                self.offset = f.tell()
        except FileNotFoundError:
            return
        lines = (self.partial + chunk).split("\n")
        self.partial = lines.pop()
        for line in lines:
            match = SPEECH_OUTPUT.match(line)
            if match:
                self.said.append(match.group(2))
            elif QUEUE_SIZE.search(line):
                self.pending = int(QUEUE_SIZE.search(line).group(1))
                self.sized = True
            elif SUPERSEDED in line:
                self.superseded += 1
            elif FOCUS_KEPT in line:
                self.focus_kept += 1
            elif "EVENT MANAGER: Queueing " in line:
                self.queued += 1
            elif line.startswith("vvvvv PROCESS OBJECT EVENT"):
                self.started += 1
            elif line.startswith("^^^^^ PROCESS OBJECT EVENT"):
                self.finished += 1

    def idle(self):
        """Nothing queued and nothing in hand, as far as the file tells."""
        self.read()
        # The size follows each queueing line: many without one mean the
        # customizations that tell it did not load.
        if self.queued > 10 and not self.sized:
            raise RuntimeError("Orca queues events but never tells its queue's size: its customizations did not load")
        return self.pending <= 0 and self.started == self.finished


class OrcaSession:
    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.runtime = os.path.join(root, "run")
        self.conf = os.path.join(root, "speechd")
        self.prefs = os.path.join(root, "orca-prefs")
        self.debug_file = os.path.join(root, "orca-debug.txt")
        self.socket = os.path.join(root, "speechd.sock")
        self.orca_said = SpokenLog(os.path.join(root, "orca-said.txt"))
        self.orca_log = OrcaLog(self.debug_file)
        self.others_said = SpokenLog(os.path.join(root, "others-said.txt"))
        self.slow = os.path.join(root, "speaking-voices")
        self.behind = os.path.join(root, "orca-behind")
        self.children = []
        # Ended by the hang watch too, should the walk hang.
        watch().ends(self.children)
        for folder in (self.home, self.runtime, os.path.join(self.conf, "modules"), self.prefs,
                       os.path.join(root, "config"), os.path.join(root, "data"), os.path.join(root, "cache"),
                       os.path.join(root, "speechd-log")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_DATA_HOME=os.path.join(root, "data"),
                        XDG_CACHE_HOME=os.path.join(root, "cache"), XDG_CURRENT_DESKTOP="GNOME",
                        GSETTINGS_BACKEND="dconf", SPEECHD_ADDRESS="unix_socket:" + self.socket,
                        LANG="C.UTF-8", LC_ALL="", LC_MESSAGES="")
        # No sound card: ALSA's default device takes what is played and drops it.
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")

    def start(self):
        watch().doing("starting speech-dispatcher", HANG_GUARD)
        self._speech_dispatcher()
        watch().doing("turning the screen reader on", HANG_GUARD)
        self._screen_reader_setting()
        self.children.append(subprocess.Popen(["metacity", "--replace"], env=self.env,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        watch().doing("starting Orca", HANG_GUARD)
        self._orca()

    def speak_slowly(self, on):
        """Each utterance takes a second from now on (True), or ends at once."""
        if on:
            open(self.slow, "w").close()
        elif os.path.exists(self.slow):
            os.remove(self.slow)

    def fall_behind(self, on):
        """Orca handles no event from now on (True), until False."""
        if on:
            open(self.behind, "w").close()
        elif os.path.exists(self.behind):
            os.remove(self.behind)

    def _speech_dispatcher(self):
        with open(os.path.join(self.conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        for name, log in (("orca-log", self.orca_said.path), ("other-log", self.others_said.path)):
            with open(os.path.join(self.conf, "modules", name + ".conf"), "w") as f:
                f.write(MODULE_CONF.format(log=log, slow=self.slow))
        self.children.append(subprocess.Popen(
            ["speech-dispatcher", "-s", "-C", self.conf, "-S", self.socket, "-t", "0",
             "-l", "4", "-L", os.path.join(self.root, "speechd-log")], env=self.env,
            stdout=open(os.path.join(self.root, "speechd-out.txt"), "w"), stderr=subprocess.STDOUT))
        wait_until("speech-dispatcher's socket", lambda: os.path.exists(self.socket))

    def _screen_reader_setting(self):
        subprocess.run(["gsettings", "set", "org.gnome.desktop.a11y.applications", "screen-reader-enabled", "true"],
                       env=self.env, check=True, timeout=HANG_GUARD)
        # The accessibility bus follows the setting: what every toolkit reads.
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def enabled():
            reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                                  GLib.Variant("(ss)", ("org.a11y.Status", "ScreenReaderEnabled")),
                                  None, Gio.DBusCallFlags.NONE, 5000, None)
            return reply.unpack()[0]
        wait_until("the accessibility bus to read screen-reader-enabled", enabled)

    def _orca(self):
        import json
        prefs = {"general": dict(ORCA_PREFS), "pronunciations": {}, "keybindings": {},
                 "profiles": {"default": dict(ORCA_PREFS, profile=["Default", "default"])}}
        with open(os.path.join(self.prefs, "user-settings.conf"), "w") as f:
            json.dump(prefs, f)
        with open(os.path.join(self.prefs, "orca-customizations.py"), "w") as f:
            f.write(CUSTOMIZATIONS + BEHIND.format(flag=self.behind))
        # Orca leaves when it finds another Orca of the same user, in any
        # session: this one reads its own session only, and may run beside
        # another test's.
        tools = os.path.join(self.root, "orca-tools")
        os.makedirs(tools, exist_ok=True)
        with open(os.path.join(tools, "pgrep"), "w") as f:
            f.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(tools, "pgrep"), 0o755)
        env = dict(self.env, PATH=tools + os.pathsep + self.env.get("PATH", ""))
        self.orca = subprocess.Popen(["orca", "--user-prefs", self.prefs, "--debug-file", self.debug_file],
                                     env=env, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.root, "orca-err.txt"), "w"))
        self.children.append(self.orca)
        # Orca greets when its speech works.
        wait_until("Orca's first words", lambda: self.orca_said.count() > 0)

    def stop(self):
        """Ends every process of the session, the last started first."""
        watch().doing("ending the session's processes", 25 * len(self.children))
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()



class Timeout(Exception):
    pass


def wait_until(what, condition, guard=HANG_GUARD, step=None):
    """Waits for `condition`, at most `guard` seconds (then Timeout); the
    hang watch ends a condition that never returns."""
    watch().doing("waiting for " + what, guard, quiet=True)
    end = time.monotonic() + guard
    while True:
        try:
            found = condition()
        except Exception:  # read while it changes
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise Timeout("timed out waiting for " + what)
        if step:
            step()
        else:
            time.sleep(0.05)
