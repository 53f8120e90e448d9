#!/usr/bin/env python3
"""Builds the resource folder's Sounds: every recipe of recipes.py, with the
recordings of recordings.tsv in place of some, each normalised and encoded as
Ogg Vorbis; then the credits file, which names every recording used, and the
package's machine-readable copyright file, which gives each its licence."""

import argparse
import importlib.util
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import resbuild  # noqa: E402
from soxsynth import Source, render  # noqa: E402

# Every sound is made again when the machinery that makes it changes.
MACHINERY = " ".join(resbuild.file_digest(Path(__file__).with_name(f)) for f in ("resbuild.py", "soxsynth.py"))
FIELDS = ("sound", "package", "file", "effects", "author", "licence", "work")


def load_recipes(path):
    spec = importlib.util.spec_from_file_location("recipes", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.recipes(), module.Recipe


def read_recordings(path):
    rows = []
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != len(FIELDS):
            sys.exit(f"{path}:{number}: expected {len(FIELDS)} tab-separated fields")
        rows.append(dict(zip(FIELDS, cells)))
    return rows


def credits_text(template, used):
    lines = []
    for row in used:
        edit = f"; converted with sox: {row['effects']}" if row["effects"] else ""
        lines.append(f"Sounds/{row['sound']}.ogg\n"
                     f"  from {row['file']} (Debian package {row['package']}, {row['work']})\n"
                     f"  by {row['author']}; licence {row['licence']}{edit}\n")
    listing = "\n".join(lines) if lines else "None: every sound is synthesised.\n"
    return template.replace("@RECORDINGS@", listing)


def copyright_text(template, used, installed):
    """One Files paragraph per source and licence, naming the installed sounds
    made from it (the paragraphs after the general ones: the last match wins)."""
    groups = {}
    for row in used:
        key = (row["author"], row["licence"], row["work"], row["package"])
        groups.setdefault(key, []).append(f"{installed}/{row['sound']}.ogg")
    paragraphs = []
    for (author, licence, work, package), files in groups.items():
        paragraphs.append("Files: " + "\n ".join(sorted(set(files))) + "\n"
                          f"Copyright: {author}\n"
                          f"License: {licence}\n"
                          f"Comment: Recorded for {work}, as packaged by Debian in {package}.\n")
    return template.replace("@RECORDINGS@\n", "".join(p + "\n" for p in paragraphs))


def write_if_changed(path, text):
    if not Path(path).exists() or Path(path).read_text(encoding="utf-8") != text:
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        Path(path).write_text(text, encoding="utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--recipes", required=True)
    ap.add_argument("--recordings", required=True)
    ap.add_argument("--credits-template", required=True)
    ap.add_argument("--out", required=True, help="the Sounds folder")
    ap.add_argument("--credits", required=True)
    ap.add_argument("--copyright-template", required=True)
    ap.add_argument("--copyright", required=True, help="the package's copyright file")
    ap.add_argument("--installed", default="usr/share/orvane/Sounds",
                    help="where the package installs the Sounds folder")
    ap.add_argument("--work", required=True)
    ap.add_argument("--cache", default="", help="folder of built files shared between build trees")
    a = ap.parse_args()

    recipes, Recipe = load_recipes(a.recipes)
    used = []
    for row in read_recordings(a.recordings):
        if row["sound"] not in recipes:
            sys.exit(f"{a.recordings}: {row['sound']} is not a sound of the recipes")
        if not Path(row["file"]).is_file():
            print(f"note: {row['file']} missing, {row['sound']} stays synthesised", file=sys.stderr)
            continue
        synth = recipes[row["sound"]]
        node = Source(row["file"], row["effects"], synth.node.channels)
        recipes[row["sound"]] = Recipe(node, synth.loop)
        used.append(dict(row, digest=resbuild.file_digest(row["file"])))
    digests = {row["sound"]: row["digest"] for row in used}

    out = Path(a.out)
    jobs = []
    for name, recipe in sorted(recipes.items()):
        text = f"{recipe.node!r} loop={recipe.loop} {MACHINERY} {digests.get(name, '')}"

        output = out / f"{name}.ogg"

        def make(tmp, recipe=recipe, output=output):
            resbuild.encode(render(recipe.node, tmp), output, recipe.loop)
        jobs.append(([output], text, make))
    made, copied = resbuild.build_all(jobs, Path(a.work) / "sounds.json", a.work, a.cache)
    resbuild.sweep(out, [j[0][0] for j in jobs], {".ogg", ".flac", ".wav"}, skip=["Voices"])

    write_if_changed(a.credits, credits_text(Path(a.credits_template).read_text(encoding="utf-8"), used))
    write_if_changed(a.copyright, copyright_text(Path(a.copyright_template).read_text(encoding="utf-8"), used,
                                                 a.installed))
    # Every sound is there: made now, copied from the cache (the same recipe
    # made before, or under another name: two recordings with one file and
    # one edit), or still fresh from an earlier build.
    fresh = len(jobs) - made - copied
    print(f"sounds: {len(jobs)} ready ({made} made, {copied} copied from the cache, {fresh} already fresh), "
          f"{len(used)} from recordings")


if __name__ == "__main__":
    main()
