#!/usr/bin/python3
"""A GTK 3 window titled as its first argument, driven line by line on standard input: "title TEXT" sets
its title (as GTK sets it: _NET_WM_NAME and WM_NAME, each its own request) and answers "ok". Prints
"window ID" once it is shown."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401  (GdkX11 gives the window its X id)


def main():
    window = Gtk.Window(title=sys.argv[1])
    window.set_default_size(200, 100)
    window.connect("destroy", Gtk.main_quit)

    def on_line(channel, condition):
        line = channel.readline()
        if not line:
            Gtk.main_quit()
            return False
        command, _, argument = line.rstrip("\n").partition(" ")
        if command == "title":
            window.set_title(argument)
            window.get_display().flush()
        print("ok", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_line)
    window.show_all()
    print("window %d" % window.get_window().get_xid(), flush=True)
    Gtk.main()


if __name__ == "__main__":
    main()
