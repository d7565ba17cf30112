#!/usr/bin/env python3
"""Reads a caption bar as a player does: the caption that the frame drew and its buttons.

    caption-bar.py SCREENSHOT X Y WIDTH HEIGHT CAPTION

X, Y, WIDTH and HEIGHT give the bar's strip in the screenshot: inside the bar, clear of its
rounded corners and borders. Prints two lines:

    caption: whole|ellipsis|cut|unread TEXT
    buttons: N

"whole" where the caption is read in full; "ellipsis" where a prefix of it is read, ending in an
ellipsis; "cut" where a prefix is read with no ellipsis after it; "unread" where the caption does
not begin the text read. Spaces and case are left out of the comparison: OCR reads them
unreliably (a bold "I" as "i").
N counts the marks right of the caption's text: a frame's button is one mark, or a box with its
icon inside.
"""
import subprocess
import sys

# A pixel is ink where it differs this much in grey from its row's most frequent grey: the bar's
# own colour, which may run in a gradient from top to bottom but not across.
INK = 48
# Marks closer than this (pixels) are parts of one: the strokes of an icon drawn anti-aliased.
JOIN = 2
# Ellipses as frames draw them ("…") and as OCR reads them.
ELLIPSES = ("…", "...", "..")


def strip(path, x, y, w, h):
    pgm = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "Gray",
                          "-depth", "8", "-compress", "none", "pgm:-"], check=True, capture_output=True).stdout
    tokens = pgm.split()
    width, height = int(tokens[1]), int(tokens[2])
    values = [int(t) for t in tokens[4:]]
    return [values[r * width:(r + 1) * width] for r in range(height)]


def ink_of(rows):
    ink = []
    for row in rows:
        bar = max(set(row), key=row.count)
        ink.append([abs(v - bar) > INK for v in row])
    return ink


def components(ink):
    """The 8-connected marks, each as its bounding box (left, top, right, bottom) and area."""
    height, width = len(ink), len(ink[0])
    seen = [[False] * width for _ in range(height)]
    found = []
    for r in range(height):
        for c in range(width):
            if not ink[r][c] or seen[r][c]:
                continue
            seen[r][c] = True
            todo, box, area = [(r, c)], [c, r, c, r], 0
            while todo:
                y, x = todo.pop()
                area += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        ny, nx = y + dy, x + dx
                        if 0 <= ny < height and 0 <= nx < width and ink[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            todo.append((ny, nx))
            found.append((tuple(box), area))
    return found


def inside(inner, outer):
    return inner != outer and outer[0] < inner[0] and outer[1] < inner[1] and inner[2] < outer[2] and inner[3] < outer[3]


def words(rows, erased):
    """The words that tesseract reads in the strip, with the boxes in erased painted over, as
    (text, left, right) in the strip's pixels."""
    height, width = len(rows), len(rows[0])
    clean = [row[:] for row in rows]
    for left, top, right, bottom in erased:
        for r in range(top, bottom + 1):
            bar = max(set(rows[r]), key=rows[r].count)
            for c in range(left, right + 1):
                clean[r][c] = bar
    pgm = f"P2\n{width} {height}\n255\n" + "\n".join(" ".join(map(str, row)) for row in clean) + "\n"
    scale = 4
    png = subprocess.run(["convert", "pgm:-", "-resize", f"{scale * 100}%", "png:-"], input=pgm.encode(),
                         check=True, capture_output=True).stdout
    tsv = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "7", "tsv"], input=png, check=True,
                         capture_output=True).stdout.decode()
    read = []
    for line in tsv.splitlines()[1:]:
        fields = line.split("\t")
        if len(fields) == 12 and fields[0] == "5" and fields[11].strip():
            left, w = int(fields[6]), int(fields[8])
            read.append((fields[11].strip(), left // scale, -(-(left + w) // scale)))
    return read


def begins(text, target):
    return target.startswith(text) or any(text.endswith(e) and text[:-len(e)] and target.startswith(text[:-len(e)])
                                          for e in ELLIPSES)


def caption_read(read, caption):
    """What of the words read the caption accounts for: its verdict, its text and the right edge
    of its last word. What comes before the caption's first letters (a window icon, read as
    letters of their own or joined to the caption's first word) is passed over."""
    target = caption.replace(" ", "").lower()
    first = next(((i, k) for i, (text, _, _) in enumerate(read) for k in range(len(text))
                  if begins(text[k:].lower(), target)), None)
    if first is None:
        return "unread", " ".join(t for t, _, _ in read), 0
    start, skip = first
    read = read[start:]
    read[0] = (read[0][0][skip:],) + read[0][1:]
    got, shown, end = "", [], 0
    for shown_text, _, right in read:
        text = shown_text.lower()
        if target.startswith(got + text):
            got, end = got + text, right
            shown.append(shown_text)
            continue
        for e in ELLIPSES:
            if text.endswith(e) and target.startswith(got + text[:-len(e)]):
                shown.append(shown_text)
                return "ellipsis", " ".join(shown), right
        break
    return ("whole" if got == target else "cut"), " ".join(shown), end


def main():
    path, x, y, w, h, caption = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
    rows = strip(path, x, y, w, h)
    marks = components(ink_of(rows))
    boxes = [box for box, _ in marks if any(inside(other, box) for other, _ in marks)]
    verdict, text, end = caption_read(words(rows, boxes), caption)
    # Top-level marks right of the caption, joined where they nearly touch.
    right_of = sorted((box, area) for box, area in marks
                      if box[0] > end and not any(inside(box, outer) for outer in boxes))
    buttons, last = 0, None
    for box, area in right_of:
        if last is not None and box[0] <= last + JOIN:
            last = max(last, box[2])
            continue
        buttons += 1
        last = box[2]
    print(f"caption: {verdict} {text}")
    print(f"buttons: {buttons}")


if __name__ == "__main__":
    main()
