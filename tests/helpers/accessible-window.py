#!/usr/bin/env python3
"""Waits up to SECONDS for the application NAME to show a window TITLE to screen readers over
AT-SPI, then prints each check box and push button in it, one a line ("check box Brazil").
Exits 1 where no such window came.

    accessible-window.py NAME TITLE SECONDS"""
import sys
import time

import pyatspi


def controls(node):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() in ('check box', 'push button'):
            yield f'{child.getRoleName()} {child.name}'
        yield from controls(child)


def main():
    name, title, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != name:
                continue
            for window in app:
                if window is not None and window.name == title:
                    found = list(controls(window))
                    if found:
                        print('\n'.join(found))
                        return 0
        time.sleep(0.2)
    return 1


sys.exit(main())
