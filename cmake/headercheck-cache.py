#!/usr/bin/env python3
"""Runs one unit of the header check through a cache of passed checks.

    headercheck-cache.py <clang++> <object> <clang arguments...>

The compiler cache cannot keep a parse that writes no object, so without
this a fresh checkout parses all of its headers again. A passed check is
recorded (buildcache.py) under a key made of the compiler, the arguments
and the unit's text, with what the unit read. When all of that is unchanged
the check has passed before: the dependency file the build expects is
written again and clang is not run. A failed check is never recorded.
"""
import os
import shutil
import subprocess
import sys

from buildcache import Cache, read_depfile, write_depfile


def main():
    clang, obj, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    depfile = args[args.index("-MF") + 1] if "-MF" in args else None
    source = args[args.index("-c") + 1] if "-c" in args else args[-1]
    cache = Cache("zorvan-headercheck", os.path.dirname(os.path.dirname(os.path.realpath(__file__))),
                  os.getcwd(), env="ZORVAN_HEADERCHECK_CACHE")
    compiler = os.path.realpath(shutil.which(clang) or clang)
    key = cache.key(compiler, cache.identity(compiler) or "", "\0".join(args),
                    cache.identity(source) or "")

    if depfile:
        record = cache.lookup(key)
        if record is not None:
            write_depfile(depfile, obj, record["read"])
            open(obj, "w").close()
            return 0

    status = subprocess.run([clang, "-fsyntax-only"] + args).returncode
    if status != 0:
        return status
    open(obj, "w").close()
    if depfile:
        try:
            cache.store(key, read_depfile(depfile))
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
