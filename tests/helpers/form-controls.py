#!/usr/bin/env python3
"""Prints the controls of a window description (a Qt Designer .ui file), one a line, in the
order the file holds them, with tabs between the fields:

    NAME  CLASS  X  Y  WIDTH  HEIGHT  CAPTION

X, Y, WIDTH and HEIGHT are the part of the control that shows, in the client area of the
window (the description's top widget, whose own line comes first, at 0,0): its geometry in its
parent's, each parent's place added, cut to each parent's bounds, as Qt clips a child to its
parent. CAPTION is its text or its title, empty where it has none. A control that lies wholly
outside its parent shows nothing: width and height 0.

    form-controls.py DESCRIPTION"""
import sys
import xml.etree.ElementTree as ElementTree


def property_of(widget, name):
    for prop in widget.findall('property'):
        if prop.get('name') == name:
            return prop
    return None


def geometry(widget):
    rect = property_of(widget, 'geometry')
    if rect is None or rect.find('rect') is None:
        sys.exit(f'form-controls.py: {widget.get("name")} has no geometry')
    rect = rect.find('rect')
    return [int(rect.findtext(field)) for field in ('x', 'y', 'width', 'height')]


def caption(widget):
    for name in ('text', 'title'):
        prop = property_of(widget, name)
        if prop is not None:
            return prop.findtext('string', default='')
    return ''


def walk(widget, left, top, clip):
    """Yields each control under widget, whose client area starts at left,top of the window and
    shows within clip (left, top, right, bottom)."""
    for child in widget.findall('widget'):
        x, y, width, height = geometry(child)
        x, y = left + x, top + y
        shown = (max(x, clip[0]), max(y, clip[1]), min(x + width, clip[2]), min(y + height, clip[3]))
        yield child, shown
        yield from walk(child, x, y, shown)


def main():
    form = ElementTree.parse(sys.argv[1]).getroot().find('widget')
    _, _, width, height = geometry(form)
    controls = [(form, (0, 0, width, height))]
    controls += walk(form, 0, 0, controls[0][1])
    for widget, (left, top, right, bottom) in controls:
        width, height = right - left, bottom - top
        if width <= 0 or height <= 0:
            width = height = 0
        text = caption(widget).replace('\t', ' ').replace('\n', ' ')
        print('\t'.join([widget.get('name'), widget.get('class'), str(left), str(top), str(width), str(height),
                         text]))


if __name__ == '__main__':
    main()
