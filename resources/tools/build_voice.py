#!/usr/bin/env python3
"""Builds a recorded voice from its script: every take spoken by eSpeak NG and
encoded as Ogg Vorbis in <voice>/<language>/, and the voice's catalog.json
made from the same script, so that the files and the catalogue always agree.

Script format: a key alone on a line, then its takes, indented, as
"language: text"; "# voice <language> <espeak voice>" names the languages.
"""

import argparse
import json
from xml.sax.saxutils import escape
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import resbuild  # noqa: E402

MAX_TAKES = 3
# Each take of a line is spoken a little differently: (words a minute, pitch).
DELIVERY = [(160, 40), (150, 36), (170, 44)]
# A small room and a voice peak 2 dB below full scale, which puts speech at the
# loudness of the other sounds.
EFFECTS = ["gain", "-3", "highpass", "80", "reverb", "12", "50", "30", "100", "0", "-6", "gain", "-n", "-2"]
# All takes of one language and delivery are spoken in one run, separated by
# pauses longer than any pause inside a line, and cut apart at those pauses.
BREAK = '<break time="1500ms"/>'
CHUNK = 50
CUT = ["silence", "1", "0.02", "-45d", "1", "1.0", "-45d", ":", "newfile", ":", "restart"]


def parse(path):
    """Returns ({language: espeak voice}, {key: {language: [texts]}})."""
    voices, lines, key = {}, {}, None
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path}:{number}"
        m = re.fullmatch(r"#\s*voice\s+(\S+)\s+(\S+)\s*", raw)
        if m:
            voices[m.group(1)] = m.group(2)
            continue
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        if not raw[0].isspace():
            key = raw.strip()
            if not re.fullmatch(r"[a-z0-9_']+", key):
                sys.exit(f"{where}: bad key {key!r}")
            if key in lines:
                sys.exit(f"{where}: {key} appears twice")
            lines[key] = {}
            continue
        m = re.fullmatch(r"\s+([a-z]{2}):\s*(.+?)\s*", raw)
        if not m or key is None:
            sys.exit(f"{where}: expected an indented 'language: text' take")
        lines[key].setdefault(m.group(1), []).append(m.group(2))
    if not voices:
        sys.exit(f"{path}: no '# voice' line")
    for key, takes in lines.items():
        for language in set(voices) | set(takes):
            n = len(takes.get(language, []))
            if language not in voices:
                sys.exit(f"{path}: {key} has takes in {language}, which has no voice")
            if not 1 <= n <= MAX_TAKES:
                sys.exit(f"{path}: {key} has {n} takes in {language}; 1 to {MAX_TAKES} are needed")
    return voices, lines


def take_name(key, index):
    return key if index == 1 else f"{key}_v{index}"


def ogg_samples(path):
    """Samples in an Ogg file: the granule position of its last page."""
    data = path.read_bytes()
    last = data.rfind(b"OggS")
    return int.from_bytes(data[last + 6:last + 14], "little", signed=True) if last >= 0 else 0


def speak(voice, delivery, takes, outputs, tmp):
    """Speaks the texts `takes` into the files `outputs`, in one run."""
    speed, pitch = DELIVERY[delivery]
    ssml = "<speak>" + "".join(escape(t) + BREAK for t in takes) + "</speak>"
    spoken = tmp / "spoken.wav"
    espeak = subprocess.run(["espeak-ng", "-m", "-v", voice, "-s", str(speed), "-p", str(pitch),
                             "--stdout", "--stdin"], input=ssml.encode(), capture_output=True)
    if espeak.returncode != 0:
        raise RuntimeError(f"espeak-ng failed: {espeak.stderr.decode()}")
    resbuild.run(resbuild.SOX + ["-t", "wav", "-", str(spoken), *EFFECTS], input=espeak.stdout)
    resbuild.run(resbuild.SOX + [str(spoken), "-C", resbuild.OGG_QUALITY, str(tmp / "take%4n.ogg"), *CUT])
    pieces = sorted(p for p in tmp.glob("take*.ogg") if ogg_samples(p) > 0)
    if len(pieces) != len(takes):
        raise RuntimeError(f"{voice}: {len(takes)} takes spoken but {len(pieces)} cut apart; "
                           "a line may hold a pause of a second or more")
    for piece, output in zip(pieces, outputs):
        output.parent.mkdir(parents=True, exist_ok=True)
        piece.replace(output)


def catalog(lines):
    return {"format": "ogg",
            "lines": {key: {"takes": {lang: len(t) for lang, t in sorted(takes.items())},
                            "text": {lang: t for lang, t in sorted(takes.items())}}
                      for key, takes in sorted(lines.items())}}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--script", required=True)
    ap.add_argument("--out", required=True, help="the voice's folder below Sounds/Voices")
    ap.add_argument("--work", required=True)
    ap.add_argument("--cache", default="", help="folder of built files shared between build trees")
    a = ap.parse_args()

    voices, lines = parse(a.script)
    out = Path(a.out)
    machinery = resbuild.file_digest(Path(__file__).with_name("resbuild.py"))
    espeak_version = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True).stdout.strip()
    runs = {}
    for key, takes in lines.items():
        for language, texts in takes.items():
            for index, text in enumerate(texts, 1):
                runs.setdefault((language, index), []).append((text, out / language / f"{take_name(key, index)}.ogg"))
    # Long runs are cut into chunks so that they are spoken in parallel.
    groups = {}
    for (language, index), items in runs.items():
        for start in range(0, len(items), CHUNK):
            chunk = items[start:start + CHUNK]
            groups[(language, index, start // CHUNK)] = ([t for t, _ in chunk], [o for _, o in chunk])
    jobs, files = [], []
    for (language, index, chunk), (texts, outputs) in sorted(groups.items()):
        delivery = (index - 1) % len(DELIVERY)
        recipe = json.dumps([espeak_version, voices[language], DELIVERY[delivery], EFFECTS, CUT, machinery,
                             texts, [str(o.relative_to(out)) for o in outputs]])

        def make(tmp, voice=voices[language], delivery=delivery, texts=texts, outputs=outputs):
            speak(voice, delivery, texts, outputs, tmp)
        jobs.append((outputs, recipe, make))
        files += outputs
    resbuild.build_all(jobs, Path(a.work) / "voice.json", a.work, a.cache)
    resbuild.sweep(out, files, {".ogg"})

    text = json.dumps(catalog(lines), indent=2, ensure_ascii=False) + "\n"
    target = out / "catalog.json"
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")
    print(f"voice {out.name}: {len(lines)} lines, {len(files)} takes")


if __name__ == "__main__":
    main()
