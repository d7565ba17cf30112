#!/usr/bin/env python3
"""Prints, one a line, every path that a traced process named to the kernel as the file a call
works on, made absolute: against the folder of the descriptor it was given (strace -y) or the
current directory at that moment (changes by chdir followed).

    touched-paths.py TRACE STARTING_DIRECTORY

TRACE is the output of strace -f -y -s 4096 -e trace=%file,%process."""
import os
import re
import sys

AT_CALL = re.compile(r'^(?:\d+\s+)?(\w+)\((AT_FDCWD|-?\d+<([^>]*)>), "((?:[^"\\]|\\.)*)"')
PATH_CALL = re.compile(r'^(?:\d+\s+)?(\w+)\("((?:[^"\\]|\\.)*)"')
RESULT_OK = re.compile(r'= 0$')


def unescape(text):
    return text.encode('latin-1', 'backslashreplace').decode('unicode_escape').encode('latin-1').decode('utf-8', 'surrogateescape')


def main():
    trace, cwd = sys.argv[1], sys.argv[2]
    seen = set()
    with open(trace, encoding='utf-8', errors='surrogateescape') as lines:
        for line in lines:
            line = line.rstrip('\n')
            base, path = None, None
            at = AT_CALL.match(line)
            if at:
                call, fd_path, path = at.group(1), at.group(3), unescape(at.group(4))
                base = fd_path if fd_path is not None else cwd
            else:
                plain = PATH_CALL.match(line)
                if not plain:
                    continue
                call, path = plain.group(1), unescape(plain.group(2))
                base = cwd
            full = os.path.normpath(os.path.join(base, path)) if path else base
            if call == 'chdir' and RESULT_OK.search(line):
                cwd = full
            seen.add(full)
    for path in sorted(seen):
        print(path)


main()
