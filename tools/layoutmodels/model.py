"""Builds one language model: trigram table, standard-score calibration, dictionary with classes."""

import math
import struct
from collections import Counter, defaultdict

from . import languages

MAGIC = b"LXLM"
VERSION = 1
# Files stay below this size; the dictionary is cut to fit.
MAX_FILE_BYTES = 12_000_000

# Frequency classes. Words seen in the training text: 12 at 100 occurrences per million, one more
# for each doubling. A form never seen gets the class of its share of its dictionary entry's
# occurrences (the entry's count spread over its forms). No known form is below MIN_CLASS: the
# training text is small, so a form it lacks or holds once is often still common, and the detector
# at its default sensitivity never converts into class 6 and into class 7 only when the result
# reads well. The detector treats classes 12 and up as strong evidence.
CLASS_AT_100_PER_MILLION = 12
MIN_CLASS = 8
MAX_CLASS = 30
# Words missing from the dictionary enter it when the text has them at least this often; once is
# enough, since names and technical terms are rare in any one text.
MIN_TEXT_ONLY_COUNT = 1
# Classes whose words define the zero of the naturalness scale.
MIDDLE_CLASSES = range(8, 12)


def fnv1a(text):
    h = 0xCBF29CE484222325
    for byte in text.encode("utf-8"):
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def raw_class(count, total):
    return CLASS_AT_100_PER_MILLION + math.log2(count * 1e6 / total / 100)


def frequency_class(count, total):
    return max(MIN_CLASS, min(MAX_CLASS, round(raw_class(count, total))))


class TrigramTable:
    """Witten-Bell smoothed character trigrams: every entry is a finite natural log-probability."""

    def __init__(self, alphabet, word_counts):
        self.alphabet = alphabet
        self.position = {ch: i + 1 for i, ch in enumerate(alphabet)}
        self.n = len(alphabet) + 1
        n = self.n
        c3, c2, c1 = Counter(), Counter(), Counter()
        for word, weight in word_counts.items():
            seq = [0, 0] + [self.position[ch] for ch in word] + [0]
            for i in range(2, len(seq)):
                a, b, c = seq[i - 2], seq[i - 1], seq[i]
                c3[(a, b, c)] += weight
                c2[(b, c)] += weight
                c1[c] += weight
        total1 = sum(c1.values())
        p1 = [(c1[c] + 1) / (total1 + n) for c in range(n)]
        hist2, types2 = Counter(), Counter()
        for (b, c), k in c2.items():
            hist2[b] += k
            types2[b] += 1
        p2 = {}
        for b in range(n):
            t = max(types2[b], 1)
            for c in range(n):
                p2[(b, c)] = (c2[(b, c)] + t * p1[c]) / (hist2[b] + t)
        hist3, types3 = Counter(), Counter()
        for (a, b, c), k in c3.items():
            hist3[(a, b)] += k
            types3[(a, b)] += 1
        self.logp = [0.0] * (n * n * n)
        for a in range(n):
            for b in range(n):
                t = max(types3[(a, b)], 1)
                h = hist3[(a, b)]
                for c in range(n):
                    p = (c3[(a, b, c)] + t * p2[(b, c)]) / (h + t)
                    self.logp[(a * n + b) * n + c] = math.log(p)

    def alias(self, copy, original):
        """Gives the character `copy` every probability of `original` (two spellings of one sign)."""
        n = self.n
        pc, po = self.position[copy], self.position[original]

        def source(x):
            return po if x == pc else x

        for a in range(n):
            for b in range(n):
                for c in range(n):
                    if pc in (a, b, c):
                        self.logp[(a * n + b) * n + c] = self.logp[(source(a) * n + source(b)) * n + source(c)]

    def average(self, word):
        """The average log-probability of a word, as the engine computes it (32-bit sums aside)."""
        n = self.n
        a = b = 0
        total = 0.0
        for ch in word:
            c = self.position[ch]
            total += self.logp[(a * n + b) * n + c]
            a, b = b, c
        total += self.logp[(a * n + b) * n]
        return total / (len(word) + 1)


def spellable(word, letters):
    return bool(word) and all(ch in letters for ch in word) and any(ch not in "-'" for ch in word)


def dictionary_classes(lemma_groups, extra_words, counts, total, letters):
    """Frequency class and commonness (how often its dictionary entry occurs) of every known form."""
    classes, commonness = {}, {}

    def put(word, cls, common):
        if cls > classes.get(word, -1):
            classes[word] = cls
        commonness[word] = max(commonness.get(word, 0), common)

    for group in lemma_groups:
        forms = {languages.normalize(w) for w in group}
        forms = {w for w in forms if spellable(w, letters)}
        lemma_count = sum(counts.get(w, 0) for w in forms)
        for w in forms:
            seen = counts.get(w, 0)
            estimate = seen or lemma_count / len(forms)
            put(w, frequency_class(estimate, total) if estimate else MIN_CLASS, lemma_count)
    for w in extra_words:
        w = languages.normalize(w)
        if spellable(w, letters):
            seen = counts.get(w, 0)
            put(w, frequency_class(seen, total) if seen else MIN_CLASS, seen)
    for w, seen in counts.items():
        if w not in classes and seen >= MIN_TEXT_ONLY_COUNT:
            put(w, frequency_class(seen, total), seen)
    return classes, commonness


def calibration(table, counts, total):
    """Mean and standard deviation of the average log-probability of words of middling frequency in
    the text."""
    values = [table.average(w) for w, seen in counts.items() if round(raw_class(seen, total)) in MIDDLE_CLASSES]
    mean = sum(values) / len(values)
    std = math.sqrt(sum((v - mean) ** 2 for v in values) / len(values))
    return mean, std, len(values)


def encode(language, alphabet, mean, std, logp, entries):
    """The bytes of a model file; `entries` maps hashes to classes."""
    code = language.encode("utf-8")
    letters = alphabet.encode("utf-8")
    hashes = sorted(entries)
    parts = [MAGIC, struct.pack("<I", VERSION), struct.pack("<B", len(code)), code,
             struct.pack("<I", len(letters)), letters, struct.pack("<ff", mean, std),
             struct.pack(f"<{len(logp)}f", *logp), struct.pack("<I", len(hashes)),
             struct.pack(f"<{len(hashes)}Q", *hashes), bytes(entries[h] for h in hashes)]
    return b"".join(parts)


def hashed_entries(classes, apostrophe_spellings):
    """Hash to class for every word, with each apostrophe spelling hashed for words that have one."""
    entries = {}
    for word, cls in classes.items():
        spellings = [word]
        if "'" in word:
            spellings += [word.replace("'", alt) for alt in apostrophe_spellings]
        for spelling in spellings:
            h = fnv1a(spelling)
            entries[h] = max(entries.get(h, 0), cls)
    return entries


def prune(classes, commonness, budget, apostrophe_spellings):
    """Keeps the most frequent and most common forms whose hashes fit in `budget` entries."""
    def cost(w):
        return 1 + (len(apostrophe_spellings) if "'" in w else 0)

    if sum(cost(w) for w in classes) <= budget:
        return classes
    order = sorted(classes, key=lambda w: (-classes[w], -commonness.get(w, 0), len(w), w))
    kept, used = {}, 0
    for w in order:
        if used + cost(w) > budget:
            break
        kept[w] = classes[w]
        used += cost(w)
    return kept


def damped(count, mode):
    if mode == "log":
        return 1 + math.log(count)
    if mode == "sqrt":
        return math.sqrt(count)
    return count


def known_forms(config, counts, lemma_groups, extra_words):
    """(classes, commonness, forms of the Hunspell dictionary and word lists) of one language."""
    letters = set(config["alphabet"]) - {languages.MODIFIER_APOSTROPHE}
    lemma_groups = [list(group) for group in lemma_groups]
    forms = {languages.normalize(w) for group in lemma_groups for w in group}
    forms |= {languages.normalize(w) for w in extra_words}
    classes, commonness = dictionary_classes(lemma_groups, extra_words, counts, sum(counts.values()), letters)
    return classes, commonness, forms


# Commonness, for forms the text lacks, of a form of a list of common words and of the other forms
# of its dictionary entry: below one occurrence, so forms of entries the text shows come first.
LISTED_COMMONNESS = 0.5
LISTED_ENTRY_COMMONNESS = 0.25


def prefer(commonness, common_forms, lemma_groups=()):
    """Ranks forms of a list of common words, and then the other forms of their dictionary entries
    (a verb the list has in two forms is common in all of them), ahead of the other forms the text
    does not show, when the dictionary is cut to fit."""
    listed = {languages.normalize(w) for w in common_forms}
    for group in lemma_groups:
        forms = {languages.normalize(w) for w in group}
        if forms & listed:
            for w in forms:
                if w in commonness and not commonness[w]:
                    commonness[w] = LISTED_ENTRY_COMMONNESS
    for w in listed:
        if w in commonness and commonness[w] < LISTED_COMMONNESS:
            commonness[w] = LISTED_COMMONNESS


# Commonness, for forms the text lacks whose entries neither the text nor the list shows, of forms
# with the ending the text uses most per dictionary form; the others in proportion.
ENDING_COMMONNESS = 0.2
ENDING_LENGTH = 2


def rank_by_ending(commonness, counts):
    """Ranks the forms that nothing else ranks by how often the text uses the dictionary's forms
    with the same ending, per such form: an adjective's or a plural's ending is common, a rare verb
    form's is not. Without this the shortest forms would come first."""
    forms, tokens = Counter(), Counter()
    for w in commonness:
        ending = w[-ENDING_LENGTH:]
        forms[ending] += 1
        tokens[ending] += counts.get(w, 0)
    rate = {ending: tokens[ending] / forms[ending] for ending in forms}
    best = max(rate.values(), default=0)
    if not best:
        return
    for w, common in commonness.items():
        if not common:
            commonness[w] = ENDING_COMMONNESS * rate[w[-ENDING_LENGTH:]] / best


def rare_short_forms(config, classes, counts):
    """Forms of one or two letters that the text uses less often than the language's
    `min_short_class` asks: option letters and abbreviations of manuals ("-j", "LF"), no words."""
    least = config.get("min_short_class")
    if not least:
        return set()
    total = sum(counts.values())
    return {w for w in classes if len(w) <= 2 and (not counts.get(w) or frequency_class(counts[w], total) < least)}


def build(language, config, counts, classes, commonness, dropped=frozenset(), dict_weight=0.0,
          max_bytes=MAX_FILE_BYTES, text_weight="tokens", letter_counts=None):
    """The model file of one language; `dropped` forms train the trigrams but leave the dictionary.
    `letter_counts` (by default `counts`) are the words whose letters train the trigrams: sources
    that only fill the dictionary are left out of them."""
    alphabet = config["alphabet"]
    total = sum(counts.values())
    if letter_counts is None:
        letter_counts = counts

    training = Counter({w: damped(c, text_weight) for w, c in letter_counts.items()})
    if dict_weight:
        for w, cls in classes.items():
            training[w] += dict_weight
    trained_alphabet = alphabet.replace(languages.MODIFIER_APOSTROPHE, "")
    table = TrigramTable(trained_alphabet, training)
    letter_total = sum(letter_counts.values())
    mean, std, middle = calibration(table, {w: c for w, c in letter_counts.items() if w in classes}, letter_total)

    full = TrigramTable.__new__(TrigramTable)
    full.alphabet, full.n = alphabet, len(alphabet) + 1
    full.position = {ch: i + 1 for i, ch in enumerate(alphabet)}
    # Re-index the trained table into the full alphabet (which may add the modifier apostrophe).
    n, m = full.n, table.n
    full.logp = [0.0] * (n * n * n)
    for a in range(m):
        for b in range(m):
            for c in range(m):
                full.logp[(a * n + b) * n + c] = table.logp[(a * m + b) * m + c]
    apostrophes = []
    if languages.MODIFIER_APOSTROPHE in alphabet:
        full.alias(languages.MODIFIER_APOSTROPHE, "'")
        apostrophes = [languages.MODIFIER_APOSTROPHE]

    header = 4 + 4 + 1 + len(language.encode()) + 4 + len(alphabet.encode()) + 8 + 4 * n ** 3 + 4
    budget = (max_bytes - header) // 9
    listed = {w: c for w, c in classes.items() if w not in dropped}
    kept = prune(listed, commonness, budget, apostrophes)
    entries = hashed_entries(kept, apostrophes)
    data = encode(language, alphabet, mean, std, full.logp, entries)
    stats = {
        "tokens": total, "text types": len(counts), "known forms": len(classes), "dropped forms": len(dropped), "kept forms": len(kept),
        "hashes": len(entries), "mean": mean, "std": std, "middle words": middle, "bytes": len(data),
        "classes": dict(sorted(Counter(kept.values()).items())),
    }
    return data, stats
