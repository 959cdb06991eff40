#!/usr/bin/python3
# The system Python: Debian's python3-gi is installed for it.
# A GTK 3 program on the clipboard, for the tests: it copies and pastes as every GTK program does.
# Commands on stdin, one a line:
#   own <file>               copies the file's UTF-8 text; answers "owned"
#   paste <file>             writes the clipboard's text as GTK pastes it; answers "pasted <bytes>"
#   target <name> <file>     writes the bytes the owner serves for that target; answers "target <bytes>"
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)
    return len(data)


def handle(words):
    if words[0] == "own":
        with open(words[1], "rb") as source:
            clipboard.set_text(source.read().decode("utf-8"), -1)
        say("owned")
    elif words[0] == "paste":
        text = clipboard.wait_for_text() or ""
        say("pasted %d" % write(words[1], text.encode("utf-8")))
    elif words[0] == "target":
        contents = clipboard.wait_for_contents(Gdk.Atom.intern(words[1], False))
        data = contents.get_data() if contents is not None else b""
        say("target %d" % write(words[2], data))


def on_input(source, condition):
    line = source.readline()
    if not line:
        Gtk.main_quit()
        return False
    if line.split():
        handle(line.split())
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
say("ready")
Gtk.main()
