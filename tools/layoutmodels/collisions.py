"""Rare dictionary words that are, key for key, a common word of the other layout of a pair.

"еру" is a rare Russian form, and also what "the" types on a Russian keyboard. While it stays in the
Russian dictionary the detector sees two dictionary words and, at its default sensitivity, keeps the
mistyped "the". A form whose twin in the other layout is far more frequent is dropped from its
dictionary: typed on purpose, it is still kept when its letters read naturally, and the evaluation's
false-fix rate shows what the rest costs."""

import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAYOUTS_SOURCE = os.path.join(ROOT, "core", "layout", "BuiltinLayouts.cpp")

# The twin must be at least this frequent (the detector's strong-evidence classes)...
MIN_TWIN_CLASS = 12
# ...and this many classes (doublings) above the form: a Hunspell form, or one only the text knows
# (names, terms and typing mistakes of the training text).
MIN_GAP_DICTIONARY = 7
MIN_GAP_TEXT_ONLY = 4
# A form the training text itself uses this often is a real word or term of its language ("Xfce").
MIN_SEEN_KEPT = 5


def key_texts(function):
    """The unshifted key texts of a built-in layout, in key-code order, read from the engine's table."""
    with open(LAYOUTS_SOURCE, encoding="utf-8") as f:
        source = f.read()
    body = re.search(r"&\s*" + function + r"\(\)\s*\{(.*?)\};", source, re.S)
    if not body:
        raise ValueError(f"no table {function} in {LAYOUTS_SOURCE}")
    return [json.loads(literal) for literal in re.findall(r'"(?:[^"\\]|\\.)*"', body.group(1))]


def key_map(source_layout, target_layout):
    """Character typed in one layout -> character the same key types in the other."""
    mapping = {}
    for a, b in zip(key_texts(source_layout), key_texts(target_layout)):
        if len(a) == 1 and a not in mapping:
            mapping[a] = b
    return mapping


def twin(word, mapping):
    out = []
    for ch in word:
        if ch not in mapping:
            return None
        out.append(mapping[ch])
    return "".join(out).replace("ё", "е")


def colliding(classes, dictionary_forms, counts, mapping, other_classes):
    """The forms of `classes` to drop against the other language's classes."""
    dropped = set()
    for word, cls in classes.items():
        if counts.get(word, 0) >= MIN_SEEN_KEPT:
            continue
        other = twin(word, mapping)
        other_cls = other_classes.get(other) if other else None
        if other_cls is None or other_cls < MIN_TWIN_CLASS:
            continue
        gap = MIN_GAP_DICTIONARY if word in dictionary_forms else MIN_GAP_TEXT_ONLY
        if other_cls - cls >= gap:
            dropped.add(word)
    return dropped
