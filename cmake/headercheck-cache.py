#!/usr/bin/env python3
"""Runs one unit of the header check through a cache of passed checks.

    headercheck-cache.py <clang++> <object> <clang arguments...>

The compiler cache cannot keep a parse that writes no object, so without
this a fresh checkout parses all of its headers again. A passed check is
recorded under a key made of the compiler, the arguments (with the source
and build folders written as placeholders, so that another checkout finds
it) and the unit's text, together with what the unit read: the content of
each file of the source and build trees, and the size and time of each
system header. When all of that is unchanged the check has passed before:
the dependency file the build expects is written again and clang is not
run. A failed check is never recorded; records unused for 30 days are
dropped now and then.
"""
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
BUILD = os.getcwd()


def placeholders(text):
    return text.replace(BUILD, "@BUILD@").replace(SOURCE, "@SOURCE@")


def paths(text):
    return text.replace("@BUILD@", BUILD).replace("@SOURCE@", SOURCE)


def identity(path):
    """What stands for a file read: its content in the trees, else size and time."""
    try:
        if path.startswith((SOURCE + "/", BUILD + "/")):
            with open(path, "rb") as f:
                data = f.read()
            return hashlib.sha1(placeholders(data.decode("utf-8", "surrogateescape")).encode(
                "utf-8", "surrogateescape")).hexdigest()
        st = os.stat(path)
        return "%d:%d" % (st.st_size, st.st_mtime_ns)
    except OSError:
        return None


def read_depfile(path):
    with open(path) as f:
        text = f.read().replace("\\\n", " ")
    _, _, deps = text.partition(": ")
    return deps.split()


def main():
    clang, obj, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    depfile = args[args.index("-MF") + 1] if "-MF" in args else None
    source = args[args.index("-c") + 1] if "-c" in args else args[-1]
    cache = os.environ.get("ZORVAN_HEADERCHECK_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "zorvan-headercheck")
    key = hashlib.sha1()
    compiler = os.path.realpath(shutil.which(clang) or clang)
    key.update(("%s %s\n" % (compiler, identity(compiler))).encode())
    key.update(placeholders("\0".join(args)).encode())
    key.update((identity(source) or "").encode())
    entry = os.path.join(cache, key.hexdigest()[:2], key.hexdigest())

    if depfile:
        try:
            with open(entry) as f:
                record = json.load(f)
            if all(identity(paths(p)) == i for p, i in record["read"]):
                os.utime(entry)
                with open(depfile, "w") as f:
                    f.write("%s: %s\n" % (obj, " \\\n  ".join(paths(p) for p, _ in record["read"])))
                open(obj, "w").close()
                return 0
        except (OSError, ValueError, KeyError, TypeError):
            pass

    status = subprocess.run([clang, "-fsyntax-only"] + args).returncode
    if status != 0:
        return status
    open(obj, "w").close()
    if depfile:
        try:
            read = []
            for dep in read_depfile(depfile):
                i = identity(dep)
                if i is None:
                    return 0
                read.append((placeholders(dep), i))
            os.makedirs(os.path.dirname(entry), exist_ok=True)
            fd, tmp = tempfile.mkstemp(dir=os.path.dirname(entry))
            with os.fdopen(fd, "w") as f:
                json.dump({"read": read}, f)
            os.replace(tmp, entry)
            if random.randrange(256) == 0:
                prune(cache)
        except OSError:
            pass
    return 0


def prune(cache):
    """Drops the records no check has used for 30 days (a hit renews one)."""
    limit = time.time() - 30 * 24 * 3600
    for folder, _, names in os.walk(cache):
        for name in names:
            path = os.path.join(folder, name)
            try:
                if os.stat(path).st_mtime < limit:
                    os.remove(path)
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
