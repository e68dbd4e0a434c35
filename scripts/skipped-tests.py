#!/usr/bin/env python3
"""Lists the tests that skipped, from the GoogleTest result files ctest's runs
wrote (one per shard, see tests/CMakeLists.txt): suite, test and the reason
each gave. ctest's brief output hides skips; this makes them visible at the
end of the test command.

    skipped-tests.py <result folder>
"""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def main():
    if len(sys.argv) != 2:
        print("usage: skipped-tests.py <result folder>", file=sys.stderr)
        return 2
    folder = pathlib.Path(sys.argv[1])
    files = sorted(folder.glob("*.xml"))
    skipped = []
    unreadable = []
    for path in files:
        try:
            root = ElementTree.parse(path).getroot()
        except ElementTree.ParseError:
            unreadable.append(path.name)
            continue
        for case in root.iter("testcase"):
            if case.get("result") != "skipped":
                continue
            reason = ""
            mark = case.find("skipped")
            if mark is not None:
                reason = (mark.get("message") or mark.text or "").strip()
                # GoogleTest puts the file and line before the reason.
                reason = reason.splitlines()[-1] if reason else ""
            skipped.append((path.stem.rsplit("-", 1)[0], case.get("classname", ""),
                            case.get("name", ""), reason))
    print(f"Skipped tests: {len(skipped)} (from {len(files)} result files)")
    for executable, suite, name, reason in sorted(set(skipped)):
        print(f"  {executable}: {suite}.{name}: {reason or '(no reason given)'}")
    for name in unreadable:
        print(f"  {name}: result file unreadable (its run ended early)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
