#!/usr/bin/env python3
"""Tells which sources reach one of the given headers through their includes.

    unity-order.py <source folder> <list file> <header>...

The list file names one source a line (absolute paths); the sources that
include one of the headers, directly or through other headers of the
source tree, are printed a line each. Quoted includes are looked up beside
the including file, then in the source folder.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def main():
    root, listing, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
    targets = {os.path.normpath(os.path.join(root, h)) for h in headers}
    known = {}
    by_name = {}
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d != "node_modules"
                   and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))]
        for name in names:
            if name.endswith(".h"):
                by_name.setdefault(name, []).append(os.path.join(folder, name))

    def found_as(name, including):
        for base in (os.path.dirname(including), root):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                return [candidate]
        return [p for p in by_name.get(os.path.basename(name), []) if p.endswith("/" + name)]

    def reaches(path):
        if path in known:
            return known[path]
        known[path] = False  # an include cycle reaches nothing more
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            return False
        found = False
        for name in INCLUDE.findall(text):
            if any(c in targets or reaches(c) for c in found_as(name, path)):
                found = True
                break
        known[path] = found
        return found

    with open(listing) as f:
        for line in f:
            source = line.strip()
            if source and reaches(source):
                print(source)


if __name__ == "__main__":
    main()
