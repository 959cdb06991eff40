"""Running text from installed Debian packages, as plain text, one document at a time."""

import gzip
import html
import os
import re
import subprocess

TAG = re.compile(r"<[^>]*>", re.S)
DROPPED_BLOCKS = re.compile(r"<(script|style|head|info)\b.*?</\1\s*>", re.S | re.I)
# Preformatted blocks hold commands and program output, not language.
CODE_BLOCKS = re.compile(r"<(pre|code|tt|kbd|samp|screen|cmd|output|input)\b.*?</\1\s*>", re.S | re.I)

TROFF_ESCAPE = re.compile(r"\\(f[BIRPC0-9]|f\[[^\]]*\]|\([a-zA-Z]{2}|\[[^\]]*\]|s[-+]?\d|[-&e|^0 ~%c])")
TROFF_TEXT_MACROS = {"B", "I", "BR", "RB", "IR", "RI", "BI", "IB", "SH", "SS", "TP", "IP", "SM", "SB"}


SOURCE_CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                            "lexora-model-sources")


def unpacked_files(package):
    """The files of a package that tools/setup-sources unpacked without installing it."""
    root = os.path.join(SOURCE_CACHE, package)
    found = []
    for folder, _dirs, files in os.walk(root):
        found += [os.path.join(folder, f) for f in files]
    return sorted(p for p in found if not os.path.islink(p))


def package_files(package):
    """The regular files a Debian package installed (none when it is not installed)."""
    try:
        listing = subprocess.run(["dpkg", "-L", package], check=True, capture_output=True, text=True).stdout
    except (subprocess.CalledProcessError, FileNotFoundError):
        return []
    return sorted(p for p in listing.splitlines() if os.path.isfile(p) and not os.path.islink(p))


def read_bytes(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    return data


def html_text(data):
    text = data.decode("utf-8", "replace")
    text = DROPPED_BLOCKS.sub(" ", text)
    # Key combinations of help pages: Ctrl, Alt and the key are separate words, not "CtrlAltT".
    text = re.sub(r"</key>", " ", text)
    text = CODE_BLOCKS.sub(" ", text)
    # Block-level tags end a sentence; inline ones do not split words.
    text = re.sub(r"<(br|p|div|td|th|li|h\d|tr|dt|dd)\b[^>]*>", "\n", text, flags=re.I)
    text = TAG.sub("", text)
    return html.unescape(text)


def troff_text(data):
    lines = []
    in_example = False
    for line in data.decode("utf-8", "replace").splitlines():
        if line.startswith((".EX", ".nf")):
            in_example = True
            continue
        if line.startswith((".EE", ".fi")):
            in_example = False
            continue
        if in_example:
            continue
        if line.startswith((".", "'")):
            parts = line[1:].split(None, 1)
            if len(parts) == 2 and parts[0] in TROFF_TEXT_MACROS:
                line = parts[1].replace('"', " ")
            else:
                continue
        lines.append(TROFF_ESCAPE.sub("", line))
    return "\n".join(lines)


def fortune_text(data):
    return data.decode("utf-8", "replace").replace("\n%\n", "\n\n")


def mo_text(data, originals=False):
    """The translations of a compiled message catalogue, or with `originals` its English
    originals; the catalogue's header is left out."""
    magic = int.from_bytes(data[:4], "little")
    order = "little" if magic == 0x950412DE else "big"
    count = int.from_bytes(data[8:12], order)
    table = int.from_bytes(data[12 if originals else 16:16 if originals else 20], order)
    texts = []
    for i in range(count):
        length = int.from_bytes(data[table + 8 * i:table + 8 * i + 4], order)
        offset = int.from_bytes(data[table + 8 * i + 4:table + 8 * i + 8], order)
        text = data[offset:offset + length].decode("utf-8", "replace")
        if i == 0 and text.startswith("Project-Id-Version:"):
            continue
        texts.append(text.replace("\0", "\n"))
    # Markup, format directives and accelerators are not words.
    return re.sub(r"<[^<>]*>|%[-+ #0-9.*]*[a-zA-Z]|_(?=\w)|&(?=\w)", " ", "\n".join(texts))


def documents(source):
    """Yields (path, text) for each document of a source: a dict with the package and a file filter."""
    pattern = re.compile(source.get("match", r".*"))
    excluded = re.compile(source["exclude"]) if "exclude" in source else None
    files = unpacked_files(source["package"]) if source.get("unpacked") else package_files(source["package"])
    for path in files:
        if not pattern.search(path) or (excluded and excluded.search(path)):
            continue
        kind = source["kind"]
        if kind == "html" and not re.search(r"\.(x?html?|xml|page)$", path):
            continue
        if kind == "man" and not re.search(r"\.\d\w*(\.gz)?$", path):
            continue
        if kind == "fortune" and (path.endswith((".dat", ".u8")) or "/doc/" in path):
            continue
        if kind in ("mo", "mo-original") and not path.endswith(".mo"):
            continue
        data = read_bytes(path)
        if kind == "plain":
            # Practice texts and game scripts: the alphabet keeps the language's words and drops the code.
            yield path, data.decode("utf-8", "replace")
        elif kind in ("mo", "mo-original"):
            yield path, mo_text(data, originals=kind == "mo-original")
        elif kind == "html":
            yield path, html_text(data)
        elif kind == "man":
            yield path, troff_text(data)
        else:
            yield path, fortune_text(data)
