"""Machinery shared by the resource builders.

Each job makes one or more files from a recipe text; it runs again only when
its recipe (which names the sources it reads) changed or an output is missing,
and a job that another build tree already made is copied from the shared
cache. Jobs run in parallel. Every sound is normalised to one loudness and
encoded with sox, which in repeatable mode (-R) writes byte-identical files on
every run.
"""

import array
import concurrent.futures
import hashlib
import json
import math
import operator
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SOX = ["sox", "-R", "-V2"]

# Loudness targets in dBFS. One-shots are measured by their loudest 50 ms,
# loops by their mean level, so that both sit together comfortably.
ONE_SHOT_TARGET = -14.0
LOOP_TARGET = -22.0
PEAK_CEILING = -1.0
OGG_QUALITY = "4"


def run(cmd, input=None):
    """Runs one command (bytes on its standard input, if any); on failure
    raises with its messages. Answers its output decoded as text."""
    done = subprocess.run(cmd, capture_output=True, input=input)
    err = done.stderr.decode(errors="replace")
    # A clipped sample is a fault of the recipe: fail rather than ship a crackle.
    if done.returncode != 0 or "clipped" in err:
        raise RuntimeError(f"{' '.join(map(str, cmd))}\n{err.strip()}")
    return subprocess.CompletedProcess(cmd, 0, done.stdout.decode(errors="replace"), err)


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def read_float_wav(path):
    """(channels, rate, samples) of a 32-bit float WAV file as sox writes it."""
    data = Path(path).read_bytes()
    pos, channels, rate = 12, 1, 48000
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            channels = int.from_bytes(body[2:4], "little")
            rate = int.from_bytes(body[4:8], "little")
        elif chunk == b"data":
            samples = array.array("f")
            samples.frombytes(body[:len(body) // 4 * 4])
            if sys.byteorder != "little":
                samples.byteswap()
            return channels, rate, samples
        pos += 8 + size + (size & 1)
    raise RuntimeError(f"{path}: no audio data")


def db(power):
    return 10 * math.log10(power) if power > 1e-12 else -120.0


def loudness(path, loop):
    """(peak, level) of a rendered sound in dBFS, all channels together; the
    level of a loop is its mean RMS, that of a one-shot its loudest 50 ms."""
    channels, rate, x = read_float_wav(path)
    if not x:
        return -120.0, -120.0
    peak = max(max(x), -min(x))
    if loop:
        level = math.fsum(map(operator.mul, x, x)) / len(x)
    else:
        window = min(len(x), rate // 20 * channels)
        step = max(channels, window // 2 // channels * channels)
        level = max(math.fsum(map(operator.mul, x[i:i + window], x[i:i + window])) / window
                    for i in range(0, len(x) - window + 1, step))
    return db(peak * peak), db(level)


def encode(wav, ogg, loop):
    """Normalises a rendered sound and writes it as Ogg Vorbis."""
    peak, level = loudness(wav, loop)
    gain = min((LOOP_TARGET if loop else ONE_SHOT_TARGET) - level, PEAK_CEILING - peak)
    Path(ogg).parent.mkdir(parents=True, exist_ok=True)
    tmp = Path(str(ogg) + ".part.ogg")
    run(SOX + [str(wav), "-C", OGG_QUALITY, str(tmp), "gain", f"{gain:.2f}"])
    os.replace(tmp, ogg)


class Stamps:
    """Remembers the recipe digest each job's outputs were last built from."""

    def __init__(self, path):
        self.path = Path(path)
        try:
            self.known = json.loads(self.path.read_text())
        except (OSError, ValueError):
            self.known = {}

    def fresh(self, outputs, digest):
        return self.known.get(str(outputs[0])) == digest and all(Path(o).exists() for o in outputs)

    def save(self):
        self.path.parent.mkdir(parents=True, exist_ok=True)
        tmp = self.path.with_suffix(".tmp")
        tmp.write_text(json.dumps(self.known, indent=1, sort_keys=True))
        os.replace(tmp, self.path)


class Cache:
    """Built files by recipe digest, shared by the build trees of one checkout
    (a normal, a sanitizer and a thread-checking build make the same files):
    a job whose digest is cached is copied instead of made again. Recipes are
    complete and sox runs repeatably, so a digest always names the same files."""

    def __init__(self, folder):
        self.folder = Path(folder) if folder else None

    def fetch(self, digest, outputs):
        if not self.folder:
            return False
        entry = self.folder / digest
        files = [entry / f"{i}{Path(o).suffix}" for i, o in enumerate(outputs)]
        if not all(f.is_file() for f in files):
            return False
        for f, o in zip(files, outputs):
            Path(o).parent.mkdir(parents=True, exist_ok=True)
            tmp = Path(str(o) + ".part")
            shutil.copyfile(f, tmp)
            os.replace(tmp, o)
        return True

    def store(self, digest, outputs):
        if not self.folder:
            return
        entry = self.folder / digest
        if entry.exists():
            return
        self.folder.mkdir(parents=True, exist_ok=True)
        tmp = Path(tempfile.mkdtemp(dir=self.folder))
        for i, o in enumerate(outputs):
            shutil.copyfile(o, tmp / f"{i}{Path(o).suffix}")
        try:
            os.rename(tmp, entry)  # whole or not at all; another build may have won
        except OSError:
            shutil.rmtree(tmp, ignore_errors=True)


def build_all(jobs, stamp_file, work_dir, cache_dir=None):
    """jobs: list of (output paths, recipe text, function(temp dir)) where the
    function writes every output. Runs the stale jobs in parallel; answers
    how many were made and how many were copied from the cache instead (two
    recipes that come out the same share one digest, so in a fresh tree the
    second of them is a copy of the first)."""
    stamps = Stamps(stamp_file)
    cache = Cache(cache_dir)
    stale = []
    for outputs, recipe, fn in jobs:
        digest = hashlib.sha256(recipe.encode()).hexdigest()
        if not stamps.fresh(outputs, digest):
            stale.append((outputs, digest, fn))
    Path(work_dir).mkdir(parents=True, exist_ok=True)

    def one(item):
        outputs, digest, fn = item
        made = not cache.fetch(digest, outputs)
        if made:
            with tempfile.TemporaryDirectory(dir=work_dir) as tmp:
                fn(Path(tmp))
            cache.store(digest, outputs)
        return outputs, digest, made

    errors, made, copied = [], 0, 0
    workers = max(1, min(len(stale), os.cpu_count() or 2))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = [pool.submit(one, item) for item in stale]
        for f in concurrent.futures.as_completed(futures):
            try:
                outputs, digest, fresh_made = f.result()
                stamps.known[str(outputs[0])] = digest
                made += fresh_made
                copied += not fresh_made
            except Exception as e:  # report every failure, not just the first
                errors.append(str(e))
    stamps.save()
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        sys.exit(f"{len(errors)} resource file(s) failed to build")
    return made, copied


def sweep(folder, keep, suffixes, skip=()):
    """Removes files below folder with one of the suffixes that are not in keep,
    so that a sound dropped from the recipes does not linger. Folders in skip
    (relative to folder) belong to another builder and are left alone."""
    keep = {Path(k).resolve() for k in keep}
    folder = Path(folder)
    if not folder.exists():
        return
    for path in folder.rglob("*"):
        rel = path.relative_to(folder)
        if any(rel.parts[:len(Path(s).parts)] == Path(s).parts for s in skip):
            continue
        if path.is_file() and path.suffix in suffixes and path.resolve() not in keep:
            path.unlink()
