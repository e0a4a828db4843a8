#!/usr/bin/python3
"""A screen reader's client of our own: reads the program through AT-SPI 2 (libatspi).

  atspi-client.py tree APP
      every window of the application named APP and its objects, one line each:
      ROLE|NAME|STATES|X,Y,WIDTH,HEIGHT|ACTION|TEXT (the box relative to the object's window)
  atspi-client.py do APP WINDOW NAME
      the action of the object named NAME in the window named WINDOW: "done" or "refused"
  atspi-client.py at APP WINDOW X Y
      the name of the object at that point of the window named WINDOW (relative to it), or
      "(none)"
  atspi-client.py listen EVENT COUNT COMMAND...
      runs COMMAND and prints the first COUNT events EVENT (an AT-SPI event name such as
      object:state-changed:focused) as "TYPE|NAME|DETAIL1", then ends
The application must appear within 30 s; exit code 0 when the request was answered, 1 when not.
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

STATES = [
    (Atspi.StateType.FOCUSABLE, "focusable"),
    (Atspi.StateType.FOCUSED, "focused"),
    (Atspi.StateType.ACTIVE, "active"),
    (Atspi.StateType.ENABLED, "enabled"),
    (Atspi.StateType.SHOWING, "showing"),
]


def application(name):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    return None


def describe(obj):
    states = obj.get_state_set()
    words = " ".join(word for state, word in STATES if states.contains(state))
    box = obj.get_extents(Atspi.CoordType.WINDOW)
    action = ""
    if obj.get_action_iface() is not None and obj.get_n_actions() > 0:
        action = obj.get_action_name(0)
    text = ""
    if obj.get_text_iface() is not None:
        text = obj.get_text(0, -1)
    return "%s|%s|%s|%d,%d,%d,%d|%s|%s" % (obj.get_role_name(), obj.get_name(), words, box.x,
                                           box.y, box.width, box.height, action, text)


def tree(app):
    for w in range(app.get_child_count()):
        window = app.get_child_at_index(w)
        print(describe(window))
        for c in range(window.get_child_count()):
            print(describe(window.get_child_at_index(c)))
    return 0


def do(app, window_name, name):
    for w in range(app.get_child_count()):
        window = app.get_child_at_index(w)
        if window.get_name() != window_name:
            continue
        for c in range(window.get_child_count()):
            obj = window.get_child_at_index(c)
            if obj.get_name() == name:
                done = obj.do_action(0)
                print("done" if done else "refused")
                return 0 if done else 1
    print("no object named %s in %s" % (name, window_name))
    return 1


def at(app, window_name, x, y):
    for w in range(app.get_child_count()):
        window = app.get_child_at_index(w)
        if window.get_name() == window_name:
            hit = window.get_accessible_at_point(x, y, Atspi.CoordType.WINDOW)
            print(hit.get_name() if hit is not None else "(none)")
            return 0
    print("no window named %s" % window_name)
    return 1


def listen(event, count, command):
    heard = []
    loop = GLib.MainLoop()

    def on_event(e):
        if e.type.startswith("object:state-changed") and e.detail1 != 1:
            return
        heard.append("%s|%s|%d" % (e.type, e.source.get_name(), e.detail1))
        if len(heard) >= count:
            loop.quit()

    listener = Atspi.EventListener.new(on_event)
    listener.register(event)
    process = subprocess.Popen(command)
    # Patience only: the events are awaited until they come.
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    process.wait()
    listener.deregister(event)
    for line in heard:
        print(line)
    return 0 if len(heard) >= count else 1


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if argv[1] == "listen" and len(argv) >= 5:
        return listen(argv[2], int(argv[3]), argv[4:])
    app = application(argv[2]) if len(argv) > 2 else None
    if app is None:
        print("no application", file=sys.stderr)
        return 1
    if argv[1] == "tree" and len(argv) == 3:
        return tree(app)
    if argv[1] == "do" and len(argv) == 5:
        return do(app, argv[3], argv[4])
    if argv[1] == "at" and len(argv) == 6:
        return at(app, argv[3], int(argv[4]), int(argv[5]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
