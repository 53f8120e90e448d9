"""A watch over a walk that may hang where no wait of its own can end it:
an AT-SPI call to a window that does not answer (each of the many calls of
a tree walk waits for its own time-out), a pipe that never gives its line,
a tool that never returns. The walk tells the watch what it is doing and
for how long it may; past that and a generous grace, a thread of the watch
says which step waited for what and for how long, prints where each thread
stood, ends the processes it was given and ends the walk as failed.

It also prints a line as each thing begins, with the seconds since the
walk began, so that a log shows where a walk stood when it was stopped.
"""

import faulthandler
import os
import sys
import threading
import time

# Beyond the guard of what is watched: a wait's own guard fails it first,
# with its own message; the watch only ends what nothing else would.
GRACE = 120
# Beyond that again, a watch that needs no Python thread to run: should the
# walk hold the interpreter in a call that never returns, it prints where
# each thread stood and ends the walk, which the watch above cannot.
LAST_GRACE = 60


class HangWatch:
    def __init__(self):
        self.began = time.monotonic()
        self.lock = threading.Lock()
        self.what = self.stage = "the start"  # what is done; the last line said
        self.since = self.began
        self.deadline = None
        self.groups = []  # lists of processes, ended when the watch fires
        self.thread = threading.Thread(target=self._watch, name="hang watch", daemon=True)
        self.thread.start()

    def elapsed(self):
        return time.monotonic() - self.began

    def doing(self, what, guard, quiet=False):
        """From now, `what` is done (a step, a wait, a start), for at most
        `guard` seconds before the grace; said as a progress line unless
        quiet (a wait within a step that has said its line)."""
        with self.lock:
            self.what, self.since = what, time.monotonic()
            self.deadline = self.since + guard + GRACE
            if not quiet:
                self.stage = what
        faulthandler.dump_traceback_later(guard + GRACE + LAST_GRACE, exit=True, file=sys.stdout)
        if not quiet:
            print("[%4.0f s] %s" % (self.elapsed(), what), flush=True)

    def ends(self, children):
        """This list of processes (as it will be then) is ended should the
        watch fire, the last started first."""
        self.groups.append(children)

    def idle(self):
        """Nothing watched (the walk is over)."""
        with self.lock:
            self.deadline = None
        faulthandler.cancel_dump_traceback_later()

    def _watch(self):
        while True:
            time.sleep(1)
            with self.lock:
                late = self.deadline is not None and time.monotonic() > self.deadline
                what, waited = self.what, time.monotonic() - self.since
                if what != self.stage:
                    what = "%s, %s" % (self.stage, what)
            if late:
                self._fire(what, waited)

    def _fire(self, what, waited):
        print("FAIL: hung for %.0f s at %.0f s into the walk: %s" % (waited, self.elapsed(), what), flush=True)
        print("Where each thread stood:", flush=True)
        faulthandler.dump_traceback(file=sys.stdout, all_threads=True)
        sys.stdout.flush()
        for children in reversed(self.groups):
            for child in reversed(children):
                try:
                    if child.poll() is None:
                        child.kill()
                except Exception:  # gone meanwhile
                    pass
        os._exit(1)


WATCH = None


def watch():
    """The walk's one watch, started by its first use."""
    global WATCH
    if WATCH is None:
        WATCH = HangWatch()
    return WATCH
