"""Word forms of a Hunspell dictionary, grouped by the dictionary entry (lemma) they come from."""

import glob
import os
import re
import subprocess
import tempfile

HUNSPELL_DIR = "/usr/share/hunspell"


class Affixes:
    """The prefix and suffix rules of a Hunspell affix file (single-character flags, one level).
    unmunch is not used: it compares conditions byte by byte, so with UTF-8 files every rule whose
    condition holds a bracket of Cyrillic letters never matches, and most Russian verb forms were
    missing."""

    def __init__(self, path):
        self.rules = {}  # flag -> (is suffix, cross product, [(strip, add, condition)])
        self.ignored = ""
        self.only_in_compound = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0] == "IGNORE":
                    self.ignored = parts[1]
                elif len(parts) >= 2 and parts[0] == "ONLYINCOMPOUND":
                    self.only_in_compound = parts[1]
                elif len(parts) >= 4 and parts[0] in ("SFX", "PFX"):
                    flag = parts[1]
                    if flag not in self.rules:
                        self.rules[flag] = (parts[0] == "SFX", parts[2] == "Y", [])
                        continue
                    suffix, _cross, entries = self.rules[flag]
                    strip = "" if parts[2] == "0" else parts[2]
                    add = parts[3].split("/")[0]
                    add = "" if add == "0" else add
                    condition = parts[4] if len(parts) > 4 else "."
                    pattern = re.compile(condition + "$" if suffix else "^" + condition)
                    entries.append((strip, add, pattern))

    def forms(self, word, flags):
        if self.only_in_compound and self.only_in_compound in flags:
            return []
        suffixed, crossing = [], [word]
        prefixes = []
        for flag in flags:
            rule = self.rules.get(flag)
            if not rule:
                continue
            suffix, cross, entries = rule
            if not suffix:
                prefixes.append(rule)
                continue
            for strip, add, pattern in entries:
                if word.endswith(strip) and pattern.search(word):
                    form = word[:len(word) - len(strip)] + add
                    suffixed.append(form)
                    if cross:
                        crossing.append(form)
        prefixed = []
        for _suffix, cross, entries in prefixes:
            for base in crossing if cross else [word]:
                for strip, add, pattern in entries:
                    if base.startswith(strip) and pattern.search(base):
                        prefixed.append(add + base[len(strip):])
        out = [word] + suffixed + prefixed
        if self.ignored:
            out = [w.translate({ord(c): None for c in self.ignored}) for w in out]
        return out


def lemmas(name):
    """Lists of word forms, one list per dictionary entry."""
    affixes = Affixes(os.path.join(HUNSPELL_DIR, name + ".aff"))
    with open(os.path.join(HUNSPELL_DIR, name + ".dic"), encoding="utf-8") as f:
        entries = f.read().splitlines()[1:]
    for entry in entries:
        entry = entry.split("\t")[0].split(" ")[0].strip()
        if not entry:
            continue
        word, _, flags = entry.partition("/")
        forms = affixes.forms(word, flags)
        if forms:
            yield forms


def wordlist(path):
    """The words of a plain word list, one a line."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.strip() for line in f if line.strip()]


def wordnet(folder, min_length):
    """The single-word lemmas (hyphenated compounds included) of WordNet's index files with at
    least `min_length` characters: shorter ones are mostly abbreviations ("ect")."""
    words = []
    for part in ("noun", "verb", "adj", "adv"):
        path = os.path.join(folder, "index." + part)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                # The licence header lines start with spaces; multi-word lemmas join with "_".
                lemma = line.split(" ", 1)[0]
                if lemma and "_" not in lemma and len(lemma) >= min_length:
                    words.append(lemma)
    return words


def ocr_words(language):
    """The word list of Tesseract's model of a language (tesseract-ocr-<language>): forms common in
    web text, unpacked with Tesseract's own tools. Empty when the model is not installed."""
    models = glob.glob(f"/usr/share/tesseract-ocr/*/tessdata/{language}.traineddata")
    if not models:
        return []
    with tempfile.TemporaryDirectory() as folder:
        prefix = os.path.join(folder, language + ".")
        subprocess.run(["combine_tessdata", "-u", models[0], prefix], check=True, capture_output=True)
        listing = os.path.join(folder, "words.txt")
        subprocess.run(["dawg2wordlist", prefix + "lstm-unicharset", prefix + "lstm-word-dawg", listing],
                       check=True, capture_output=True)
        return wordlist(listing)


def names(words):
    """The capitalised words of four letters and more of a word list: names, mostly."""
    return [w for w in words if len(w) >= 4 and w.isalpha() and w[0].isupper() and w[1:].islower()]
