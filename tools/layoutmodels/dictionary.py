"""Word forms of a Hunspell dictionary, grouped by the dictionary entry (lemma) they come from."""

import os
import subprocess
import tempfile

HUNSPELL_DIR = "/usr/share/hunspell"
# A flagless entry between the real ones: unmunch prints it as it is, so it marks where the forms
# of one entry end.
MARKER = "qzxmarkqzx"


def lemmas(name):
    """Lists of word forms, one list per dictionary entry, as unmunch expands them."""
    dic = os.path.join(HUNSPELL_DIR, name + ".dic")
    aff = os.path.join(HUNSPELL_DIR, name + ".aff")
    with open(dic, encoding="utf-8") as f:
        entries = f.read().splitlines()[1:]
    with tempfile.TemporaryDirectory() as tmp:
        marked = os.path.join(tmp, "marked.dic")
        with open(marked, "w", encoding="utf-8") as f:
            f.write(f"{2 * len(entries)}\n")
            for entry in entries:
                if entry.strip():
                    f.write(f"{entry}\n{MARKER}\n")
        out = subprocess.run(["unmunch", marked, aff], check=True, capture_output=True).stdout
    group = []
    for line in out.decode("utf-8", "replace").splitlines():
        word = line.strip()
        if word == MARKER:
            if group:
                yield group
            group = []
        elif word:
            group.append(word)
    if group:
        yield group


def wordlist(path):
    """The words of a plain word list, one a line."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.strip() for line in f if line.strip()]
