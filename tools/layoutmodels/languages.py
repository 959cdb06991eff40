"""What each language's model is built from, and which texts are held out for the evaluation."""

import re
import unicodedata

# Ukrainian spells the apostrophe both as U+0027 and as U+02BC (its layout types the latter).
MODIFIER_APOSTROPHE = "\u02bc"

# Fortune files held out of training: everyday prose for the evaluation.
HELD_OUT_EN = r"/fortunes/(people|men-women|wisdom)$"
HELD_OUT_RU = r"/fortunes/ru/(life|friendship|book|relations)$"

# Message catalogues of common system packages: everyday interface language.
MESSAGE_PACKAGES = ["coreutils", "bash", "binutils-common", "gnupg-l10n", "libgtk-3-common", "libglib2.0-data",
                    "libc-l10n", "gettext", "tar", "wget", "procps", "login", "xkb-data"]


def messages(language):
    return [{"package": p, "kind": "mo", "match": f"/locale/{language}/LC_MESSAGES/"} for p in MESSAGE_PACKAGES]


# Wesnoth's campaigns: stories, dialogue and descriptions, translated into Russian and Ukrainian.
# Three campaigns are held out: everyday text for the evaluation.
WESNOTH_PACKAGES = ["wesnoth-1.16-data"] + [f"wesnoth-1.16-{c}" for c in [
    "did", "dm", "dw", "ei", "httt", "l", "low", "nr", "sof", "sota", "sotbe", "thot", "trow", "tsg", "ttb",
    "utbs"]]
HELD_OUT_WESNOTH = r"/wesnoth-(dm|tb|thot)\.mo$"


def wesnoth(language, held_out=False):
    """The campaigns' translations into a language; for English, the originals (read from the
    Russian catalogues)."""
    kind = "mo-original" if language == "en" else "mo"
    folder = "ru" if language == "en" else language
    source = {"kind": kind, "unpacked": True, "match": f"/locale/{folder}/LC_MESSAGES/"}
    if held_out:
        source["match"] += ".*" + HELD_OUT_WESNOTH[1:]
    else:
        source["exclude"] = HELD_OUT_WESNOTH
    return [dict(source, package=p) for p in WESNOTH_PACKAGES]


# Other games' stories, dialogue and descriptions, translated from English: everyday language
# beyond manuals. For English, the originals (read from the Russian catalogues).
GAME_CATALOGUES = ["cataclysm-dda-data", "freedroidrpg-data", "widelands-data", "warzone2100-data", "freeciv-data"]


def games(language):
    kind = "mo-original" if language == "en" else "mo"
    folders = {"en": "ru", "ru": "ru", "uk": "uk(_UA)?"}
    # Item names carry codes and calibres in capitals ("LFN"): no words of the language.
    source = {"kind": kind, "unpacked": True, "match": f"/locale/{folders[language]}/LC_MESSAGES/", "capitals": False}
    return [dict(source, package=p) for p in GAME_CATALOGUES]


def plain_texts(language):
    """Novels a typing tutor practises on, a text adventure's tutorial and a game's mission texts."""
    tutor = {"en": "C", "ru": "ru", "uk": "uk"}[language]
    sources = [
        {"package": "klavaro", "kind": "plain", "unpacked": True, "match": rf"/klavaro/{tutor}\.paragraphs$"},
        {"package": "instead-data", "kind": "plain", "unpacked": True, "match": rf"/tutorial3/main-{language}\.lua$"},
    ]
    if language != "en":
        sources.append({"package": "hedgewars-data", "kind": "plain", "unpacked": True,
                        "match": rf"/Data/Locale/{language}\.(lua|txt)$"})
    return sources


def dictionary_only(sources):
    """Sources whose words fill the dictionary but leave the letter model alone: a book about
    hacker culture is full of terms and names a model of everyday English should not learn, and
    the Russian of the games' item lists (пшено, пшеница) makes mistyped terms ("Git" reads «Пше»)
    look Russian."""
    return [dict(source, trigrams=False) for source in sources]


LANGUAGES = {
    "en": {
        "alphabet": "abcdefghijklmnopqrstuvwxyz-'",
        "hunspell": "en_US",
        "layout": "usPlain",
        # The larger SCOWL list and WordNet's lemmas add rarer words, names and hyphenated
        # compounds ("well-mannered") of everyday English.
        "wordlists": ["/usr/share/dict/american-english", "/usr/share/dict/american-english-huge"],
        "wordnet": "/usr/share/wordnet",
        # A form of one or two letters stays only when the text uses it as often as a common word.
        "min_short_class": 12,
        "train": [
            {"package": "gimp-help-en", "kind": "html"},
            {"package": "libreoffice-help-en-us", "kind": "html"},
            {"package": "manpages", "kind": "man"},
            {"package": "fortunes", "kind": "fortune", "exclude": HELD_OUT_EN},
            {"package": "debian-handbook", "kind": "html", "match": "/html/en-US/"},
            {"package": "debian-reference-en", "kind": "html"},
            {"package": "gnome-devel-docs", "kind": "html", "match": "/help/C/"},
        ] + dictionary_only([{"package": "cfi-en", "kind": "html"}]) + wesnoth("en") + games("en") + plain_texts("en"),
        "eval": [
            {"package": "doublecmd-help-en", "kind": "html"},
            {"package": "gnome-user-docs", "kind": "html", "unpacked": True, "match": "/help/C/"},
            {"package": "fortunes", "kind": "fortune", "match": HELD_OUT_EN},
        ] + wesnoth("en", held_out=True),
    },
    "ru": {
        "alphabet": "абвгдежзийклмнопрстуфхцчшщъыьэюя-'",
        "hunspell": "ru_RU",
        "layout": "ruPCPlain",
        "wordlists": [],
        "ocr": "rus",
        "train": [
            {"package": "gimp-help-ru", "kind": "html"},
            {"package": "libreoffice-help-ru", "kind": "html"},
            {"package": "manpages-ru", "kind": "man"},
            {"package": "manpages-ru-dev", "kind": "man"},
            {"package": "fortunes-ru", "kind": "fortune", "exclude": HELD_OUT_RU},
            {"package": "kicad-doc-ru", "kind": "html"},
            {"package": "aptitude-doc-ru", "kind": "html"},
            {"package": "debian-handbook", "kind": "html", "match": "/html/ru-RU/"},
            {"package": "gnome-devel-docs", "kind": "html", "match": "/help/ru/"},
        ] + messages("ru") + wesnoth("ru") + dictionary_only(games("ru") + plain_texts("ru")),
        "eval": [
            {"package": "doublecmd-help-ru", "kind": "html"},
            {"package": "gnome-user-docs", "kind": "html", "unpacked": True, "match": "/help/ru/"},
            {"package": "debian-faq-ru", "kind": "html"},
            {"package": "developers-reference-ru", "kind": "html"},
            {"package": "maint-guide-ru", "kind": "html"},
            {"package": "fortunes-ru", "kind": "fortune", "match": HELD_OUT_RU},
        ] + wesnoth("ru", held_out=True),
    },
    "uk": {
        "alphabet": "абвгґдеєжзиіїйклмнопрстуфхцчшщьюя-'" + MODIFIER_APOSTROPHE,
        "hunspell": "uk_UA",
        "layout": "ukPlain",
        # The Ukrainian text is small: the dictionary's forms fill in the trigrams it lacks.
        "dict_weight": 0.5,
        "wordlists": ["/usr/share/dict/ukrainian"],
        # Tesseract's OCR model of the language: its word list adds names, and its forms come first
        # among those the text lacks when the dictionary is cut to fit (the file holds two fifths).
        "ocr": "ukr",
        "train": [
            {"package": "gimp-help-uk", "kind": "html"},
            {"package": "manpages-uk", "kind": "man"},
            {"package": "manpages-uk-dev", "kind": "man"},
            {"package": "ubuntu-packaging-guide-html-uk", "kind": "html"},
            {"package": "libreoffice-l10n-uk", "kind": "mo"},
            {"package": "gnome-devel-docs", "kind": "html", "match": "/help/uk/"},
        ] + messages("uk") + wesnoth("uk") + games("uk") + plain_texts("uk"),
        "eval": [
            {"package": "doublecmd-help-uk", "kind": "html"},
            {"package": "gnome-user-docs", "kind": "html", "unpacked": True, "match": "/help/uk/"},
            {"package": "debian-edu-doc-legacy-uk", "kind": "html"},
        ] + wesnoth("uk", held_out=True),
    },
}

# Layout pairs a user switches between: English with each of the others.
PAIRS = [("en", "ru"), ("en", "uk")]


def partners(code):
    return [b if a == code else a for a, b in PAIRS if code in (a, b)]


WORD = re.compile(r"[\w'’ʼ-]+")


def normalize(word):
    """The lookup form the engine uses: lower case, ё as е, the right quotation mark as an apostrophe."""
    return unicodedata.normalize("NFC", word.lower()).replace("ё", "е").replace("’", "'")


def words(text, alphabet, capitals=True):
    """The words of a text in normal form that the alphabet spells; edge hyphens and apostrophes
    (quotes, dashes) are not part of a word. Without `capitals`, words written all in capitals
    are left out."""
    letters = set(alphabet)
    for match in WORD.finditer(text):
        if not capitals and match.group().isupper() and sum(ch.isalpha() for ch in match.group()) > 1:
            continue
        w = normalize(match.group()).replace(MODIFIER_APOSTROPHE, "'").strip("-'")
        if w and "--" not in w and all(ch in letters for ch in w) and any(ch not in "-'" for ch in w):
            yield w
