#!/usr/bin/env python3
"""Runs moc through a cache of its outputs (the AUTOMOC program of every target).

    moc-cache.py <source folder> <build folder> <Qt's folders> <moc> <moc arguments...>

moc reads every header a class header includes, and no compiler cache sees
it: without this every fresh checkout runs it again for each of its Qt
classes. Two things make that cheaper.

moc is shown the source and build folders and Qt's own (<Qt's folders>,
":"-separated) only, not the standard and system headers: it skips an
include it cannot find, and what it writes comes from the class
declarations and Qt's macros. That takes a third of the time (0.2 s
instead of 0.7 for a class of the editors), and all 312 outputs of this
project were the same both ways when this was written.

An output is kept
(buildcache.py) under a key made of moc, the arguments, where the build
folder lies from the sources, and the header's text, together with the
files moc read (its dependency file). When none of them changed, the kept
output and dependency file are written and moc is not run. Any other use
of moc (no output file, no dependency file, several inputs) runs moc as is.
"""
import os
import sys

from buildcache import Cache, read_depfile, write_depfile


def split(args):
    """The output and the input of a cacheable call, else None."""
    out, inputs, i = None, [], 0
    deps = False
    while i < len(args):
        a = args[i]
        if a == "-o" and i + 1 < len(args):
            out = args[i + 1]
            i += 2
            continue
        if a == "--output-dep-file":
            deps = True
        elif a in ("--include", "-I", "-D", "-U", "-M", "--dep-file-path", "--dep-file-rule-name"):
            i += 2
            continue
        elif not a.startswith("-"):
            inputs.append(a)
        elif a.startswith("--dep-file") or a.startswith("@"):
            return None
        i += 1
    if out is None or not deps or len(inputs) != 1:
        return None
    return out, inputs[0]


def shown(args, folders):
    """The arguments without the include folders outside the given ones."""
    kept, i = [], 0
    while i < len(args):
        a = args[i]
        path = None
        if a == "-I" and i + 1 < len(args):
            path, step = args[i + 1], 2
        elif a.startswith("-I"):
            path, step = a[2:], 1
        if path is None:
            kept.append(a)
            i += 1
            continue
        real = os.path.realpath(path)
        if any(real == f or real.startswith(f + "/") for f in folders):
            kept.extend(args[i:i + step])
        i += step
    return kept


def main():
    source, build, qt, moc = sys.argv[1:5]
    folders = [os.path.realpath(f) for f in [source, build] + qt.split(":") if f]
    args = shown(sys.argv[5:], folders)
    call = split(args)
    if call is None:
        os.execv(moc, [moc] + sys.argv[5:])
    out, header = call
    depfile = out + ".d"
    cache = Cache("zorvan-moc", source, build, env="ZORVAN_MOC_CACHE")
    key = cache.key(moc, cache.identity(moc) or "", "\0".join(args),
                    os.path.relpath(cache.build, cache.source), cache.identity(header) or "")

    record = cache.lookup(key)
    if record is not None:
        try:
            with open(out, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(cache.paths(record["output"]))
            write_depfile(depfile, out, record["read"])
            return 0
        except (OSError, KeyError, TypeError):
            pass

    import subprocess  # here: a hit, the common call, is faster without
    status = subprocess.run([moc] + args).returncode
    if status != 0:
        return status
    try:
        with open(out, encoding="utf-8", errors="surrogateescape") as f:
            output = f.read()
        cache.store(key, read_depfile(depfile), output=cache.placeholders(output))
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
