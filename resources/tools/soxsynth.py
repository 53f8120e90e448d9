"""A small language for sounds made with sox.

A sound is a tree of nodes; each node renders to a 32-bit float WAV file at
48 kHz with one sox command. The text of the tree (repr) is the recipe that
decides whether a sound must be built again.
"""

from pathlib import Path

from resbuild import SOX, run

RATE = 48000
FLOAT = ["-b", "32", "-e", "floating-point"]


def _words(effects):
    if isinstance(effects, str):
        return effects.split()
    return [str(w) for w in effects]


class Renderer:
    """Temporary files of one sound; a node that occurs twice renders once."""

    def __init__(self, tmp):
        self.tmp, self.count, self.done = Path(tmp), 0, {}

    def out(self):
        self.count += 1
        return self.tmp / f"n{self.count}.wav"

    def get(self, node):
        key = repr(node)
        if key not in self.done:
            self.done[key] = node.render(self)
        return self.done[key]


class Node:
    channels = 1

    def render(self, r):
        raise NotImplementedError


class Synth(Node):
    """sox's own generators: Synth(0.2, "sine 440", "fade 0 0.2 0.1"). The
    generators run 6 dB below full scale so that effects have headroom. With
    `voices` the generator list makes that many channels at once, and the
    effects must remix them down to `channels` (one process for many tones).
    Dull sounds may be made at a lower `rate` and converted at the end."""

    def __init__(self, length, generators, effects="", channels=1, voices=None, rate=RATE):
        self.length, self.generators, self.effects = length, generators, effects
        self.channels, self.voices, self.rate = channels, voices or channels, rate

    def __repr__(self):
        return (f"Synth({self.length}, {self.generators!r}, {self.effects!r}, {self.channels}, "
                f"{self.voices}, {self.rate})")

    def render(self, r):
        out = r.out()
        run(SOX + ["-r", str(self.rate), "-c", str(self.voices), "-n",
                   "-r", str(RATE), "-c", str(self.channels), *FLOAT, str(out),
                   "synth", str(self.length), *_words(self.generators), "gain", "-6",
                   *_words(self.effects)])
        return out


class Silence(Synth):
    def __init__(self, length, channels=1):
        super().__init__(length, "sine 0", "vol 0", channels)

    def __repr__(self):
        return f"Silence({self.length}, {self.channels})"


class Source(Node):
    """A recording read from a file, converted to the common format (with
    6 dB of headroom for the conversion)."""

    def __init__(self, path, effects="", channels=1):
        self.path, self.effects, self.channels = str(path), effects, channels

    def __repr__(self):
        return f"Source({self.path!r}, {self.effects!r}, {self.channels})"

    def render(self, r):
        out = r.out()
        run(SOX + [self.path, "-r", str(RATE), "-c", str(self.channels), *FLOAT, str(out),
                   "gain", "-6", *_words(self.effects)])
        return out


class Fx(Node):
    """Effects applied to another node, optionally changing its channel count."""

    def __init__(self, child, effects, channels=None):
        self.child, self.effects = child, effects
        self.channels = channels or child.channels

    def __repr__(self):
        return f"Fx({self.child!r}, {self.effects!r}, {self.channels})"

    def render(self, r):
        merged = self.merged()
        if merged is not None:
            return r.get(merged)
        src = r.get(self.child)
        out = r.out()
        run(SOX + [str(src), "-c", str(self.channels), *FLOAT, str(out), *_words(self.effects)])
        return out

    def merged(self):
        """The same sound as one process: effects on a generator or a
        recording simply extend its own effects."""
        c = self.child
        if self.channels != c.channels:
            return None
        effects = f"{c.effects} {self.effects}"
        if isinstance(c, Synth):
            return Synth(c.length, c.generators, effects, c.channels, c.voices, c.rate)
        if isinstance(c, Source):
            return Source(c.path, effects, c.channels)
        if isinstance(c, Fx) and c.child.channels == c.channels:
            return Fx(c.child, effects, c.channels)
        return None


class Mix(Node):
    """Children summed sample by sample, each at its volume (1/n by default)."""

    def __init__(self, children, effects="", volumes=None):
        self.children, self.effects = list(children), effects
        self.volumes = volumes or [round(1.0 / len(self.children), 4)] * len(self.children)
        self.channels = max(c.channels for c in self.children)

    def __repr__(self):
        return f"Mix({self.children!r}, {self.effects!r}, {self.volumes!r})"

    def render(self, r):
        args = ["-m"] if len(self.children) > 1 else []
        for v, c in zip(self.volumes, self.children):
            args += ["-v", str(v), str(r.get(Fx(c, "", self.channels) if c.channels != self.channels else c))]
        out = r.out()
        run(SOX + args + [*FLOAT, str(out), *_words(self.effects)])
        return out


class Cat(Node):
    """Children one after the other."""

    def __init__(self, children, effects=""):
        self.children, self.effects = list(children), effects
        self.channels = max(c.channels for c in self.children)

    def __repr__(self):
        return f"Cat({self.children!r}, {self.effects!r})"

    def render(self, r):
        srcs = [r.get(Fx(c, "", self.channels) if c.channels != self.channels else c)
                for c in self.children]
        out = r.out()
        run(SOX + [*map(str, srcs), *FLOAT, str(out), *_words(self.effects)])
        return out


class Scatter(Node):
    """Copies of a mono node, each delayed and scaled, summed in one process;
    with `stereo` the copies alternate between left and right."""

    def __init__(self, child, delays, volumes=None, effects="", stereo=False):
        self.child, self.delays, self.effects, self.stereo = child, list(delays), effects, stereo
        self.volumes = volumes or [round(1.0 / len(self.delays) ** 0.5, 4)] * len(self.delays)
        self.channels = 2 if stereo else 1

    def __repr__(self):
        return f"Scatter({self.child!r}, {self.delays!r}, {self.volumes!r}, {self.effects!r}, {self.stereo})"

    def render(self, r):
        src = r.get(self.child)
        out = r.out()
        copies = [f"1v{v}" for v in self.volumes]
        n = len(copies)
        if self.stereo:
            down = [",".join(str(i + 1) for i in range(side, n, 2)) or "0" for side in (0, 1)]
        else:
            down = [",".join(str(i + 1) for i in range(n))]
        run(SOX + [str(src), *FLOAT, str(out), "remix", *copies,
                   "delay", *(str(d) for d in self.delays), "remix", *down, *_words(self.effects)])
        return out


class Loop(Node):
    """Makes a node loop without a click: the child must run `length` + `overlap`
    seconds; its last `overlap` seconds are cross-faded into its start, so the
    end of the result flows straight back into its beginning."""

    def __init__(self, child, length, overlap):
        self.child, self.length, self.overlap = child, length, overlap
        self.channels = child.channels

    def __repr__(self):
        return f"Loop({self.child!r}, {self.length}, {self.overlap})"

    def render(self, r):
        src = str(r.get(self.child))
        L, X = self.length, self.overlap
        head, tail, body, joint, out = (r.out() for _ in range(5))
        run(SOX + [src, *FLOAT, str(head), "trim", "0", str(X), "fade", "q", str(X)])
        run(SOX + [src, *FLOAT, str(tail), "trim", str(L), str(X), "fade", "q", "0", str(X), str(X)])
        run(SOX + [src, *FLOAT, str(body), "trim", str(X), str(L - X)])
        run(SOX + ["-m", "-v", "1", str(head), "-v", "1", str(tail), *FLOAT, str(joint)])
        run(SOX + [str(joint), str(body), *FLOAT, str(out)])
        return out


def render(node, tmp):
    """Renders a tree into tmp and returns the final file."""
    return Renderer(tmp).get(node)
