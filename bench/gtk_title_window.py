#!/usr/bin/python3
"""A GTK 3 window whose title is set by the toolkit, as a GTK program sets it: gtk_window_set_title.

Usage: gtk_title_window.py TITLE
Each line on standard input becomes the window's title; the end of the input closes the window.
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    window = Gtk.Window(title=sys.argv[1])
    window.set_default_size(300, 200)
    window.connect("destroy", Gtk.main_quit)
    pending = b""

    def on_input(fd, condition):
        nonlocal pending
        data = os.read(fd, 4096)
        if not data:
            Gtk.main_quit()
            return False
        pending += data
        *lines, pending = pending.split(b"\n")
        for line in lines:
            window.set_title(line.decode("utf-8"))
        return True

    GLib.io_add_watch(0, GLib.IO_IN | GLib.IO_HUP, on_input)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
