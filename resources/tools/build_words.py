#!/usr/bin/env python3
"""Builds the hangman word lists Words/en.txt and Words/fr.txt ("word<TAB>level"
lines, level 1 easiest to 5) from Debian's dictionaries.

English comes from the SCOWL lists of wamerican-small, wamerican and
wamerican-large: a word of the small list is common, one first found in the
larger lists rarer. French nouns come from hunspell-fr-classical, which holds
no frequencies; there a noun spelled like a common English word (table,
animal, question) counts as common. Within its commonness a word is harder
when it is short, long or holds rare letters. Words of the exclusion list never
appear.
"""

import argparse
import hashlib
import re
import sys
import unicodedata
from pathlib import Path

ACCENTED = "àáâãäåçèéêëìíîïñòóôõöùúûüýÿ"  # the accented letters a player can type
LETTER_WORD = re.compile(f"[a-z{ACCENTED}]{{4,14}}")
RARE = set("jkqwxyz")
PER_LEVEL = 2000

ENGLISH = ["/usr/share/dict/american-english-small",
           "/usr/share/dict/american-english",
           "/usr/share/dict/american-english-large"]
FRENCH = "/usr/share/hunspell/fr.dic"


def fold(word):
    return "".join(c for c in unicodedata.normalize("NFD", word) if unicodedata.category(c) != "Mn")


def read_list(path):
    return [w.strip() for w in Path(path).read_text(encoding="utf-8").splitlines()]


def excluded(words, patterns):
    exact = {p for p in patterns if not p.endswith("*")}
    prefixes = tuple(p[:-1] for p in patterns if p.endswith("*"))
    return {w for w in words if fold(w) in exact or fold(w).startswith(prefixes)}


def shape(word):
    """1 when the word is harder to guess than its commonness says."""
    return int(len(word) <= 5 or len(word) >= 11 or bool(RARE & set(fold(word))))


def level(tier, word):
    return min(5, 1 + 2 * tier + shape(word))


def stems(word):
    """The words that `word` may be an inflection of (plural, -ed, -ing)."""
    if word.endswith("es"):
        yield word[:-2]
    if word.endswith("s"):
        yield word[:-1]
    for ending in ("ed", "ing"):
        if word.endswith(ending):
            stem = word[:-len(ending)]
            yield from (stem, stem + "e", stem[:-1])


def base_forms(words, dictionary):
    """Drops inflected forms whose base word is in the dictionary too."""
    return {w for w in words if not any(s in dictionary for s in stems(w))}


def english(patterns):
    tiers, dictionary = {}, set()
    for tier, path in enumerate(ENGLISH):
        for w in read_list(path):
            dictionary.add(w)
            if LETTER_WORD.fullmatch(w) and w not in tiers:
                tiers[w] = tier
    words = base_forms(set(tiers), dictionary) - excluded(tiers, patterns)
    return {w: level(tiers[w], w) for w in words}


def french(patterns, common, known):
    nouns, dictionary = set(), set()
    for line in Path(FRENCH).read_text(encoding="utf-8").splitlines()[1:]:
        entry, _, tags = line.partition(" ")
        word = entry.split("/")[0]
        dictionary.add(word)
        if "po:nom" in tags.split() and "po:npr" not in tags.split() and LETTER_WORD.fullmatch(word):
            nouns.add(word)
    nouns = base_forms(nouns, dictionary) - excluded(nouns, patterns)

    def tier(w):
        if fold(w) in common:
            return 0
        return 1 if fold(w) in known else 2
    return {w: level(tier(w), w) for w in nouns}


def choose(levels):
    """At most PER_LEVEL words a level, picked by a hash so that every build
    picks the same ones, listed by level and then alphabetically."""
    out = []
    for lv in range(1, 6):
        words = sorted((w for w, l in levels.items() if l == lv),
                       key=lambda w: hashlib.sha1(w.encode()).hexdigest())[:PER_LEVEL]
        if not words:
            sys.exit(f"level {lv} has no words")
        out += [(w, lv) for w in sorted(words)]
    return out


def write(path, rows):
    text = "".join(f"{w}\t{lv}\n" for w, lv in rows)
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exclude", required=True)
    ap.add_argument("--out", required=True, help="the Words folder")
    a = ap.parse_args()
    patterns = {fold(w.strip().lower()) for w in Path(a.exclude).read_text(encoding="utf-8").splitlines()
                if w.strip() and not w.startswith("#")}
    en = english(patterns)
    common = {fold(w) for w in read_list(ENGLISH[0])}
    known = {fold(w) for w in read_list(ENGLISH[1])}
    fr = french(patterns, common, known)
    for lang, levels in (("en", en), ("fr", fr)):
        rows = choose(levels)
        write(Path(a.out) / f"{lang}.txt", rows)
        counts = [sum(1 for _, lv in rows if lv == k) for k in range(1, 6)]
        print(f"words {lang}: {len(rows)} words, by level {counts}")


if __name__ == "__main__":
    main()
