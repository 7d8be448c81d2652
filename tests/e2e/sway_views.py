"""Reads sway's tree (swaymsg -t get_tree) on stdin and prints one line per
view, its fields separated by tabs: title, process id, shell (xdg_shell or
xwayland), focused, full-screen mode, inhibit_idle, the application's idle
inhibitor, visible, and the view's content on the output as X, Y, WIDTH,
HEIGHT in logical pixels. Booleans print as 1 or 0."""

import json
import sys


def views(node):
    if node.get("shell"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)


def flag(value):
    return "1" if value else "0"


for view in views(json.load(sys.stdin)):
    rect, inner = view["rect"], view["window_rect"]
    fields = [
        (view.get("name") or "").replace("\t", " "),
        str(view.get("pid")),
        view["shell"],
        flag(view.get("focused")),
        str(view.get("fullscreen_mode", 0)),
        flag(view.get("inhibit_idle")),
        (view.get("idle_inhibitors") or {}).get("application", "none"),
        flag(view.get("visible")),
        str(rect["x"] + inner["x"]),
        str(rect["y"] + inner["y"]),
        str(inner["width"]),
        str(inner["height"]),
    ]
    print("\t".join(fields))
