#!/usr/bin/env python3
"""The build's own caches (cmake/moc-cache.py, cmake/headercheck-cache.py)
give what the tool they stand for gives, and only while nothing it read
changed.

    MOC=<moc> CLANG=<clang++> test_buildcache.py [unittest options] [tests]

Environment (ctest sets it from the build's configuration):
  MOC          Qt's moc; without it the moc cache's tests skip
  CLANG        the header check's clang++; without it its tests skip
  CXX          the compiler whose macros and system include folders moc is
               shown (default: CLANG, else c++)
  QT_FOLDERS   Qt's include folders, ":"-separated, the module folders' parent
               first
  GTEST_OUTPUT "xml:<file>": where the results go, in GoogleTest's form, so
               that the test command's summary lists the skipped ones
"""
import os
import shutil
import xml.etree.ElementTree as ElementTree
import subprocess
import sys
import tempfile
import unittest

# Qt's include folders, ":"-separated: the first holds the module folders.
QT = os.environ.get("QT_FOLDERS", "/usr/include/x86_64-linux-gnu/qt6")
QT_INCLUDES = ["-I" + QT.split(":")[0], "-I" + QT.split(":")[0] + "/QtCore"]
CMAKE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__)))), "cmake")
COMPILER = os.environ.get("CXX") or os.environ.get("CLANG") or "c++"


def system_include_folders(compiler):
    """The folders the compiler searches for <...> includes, in its order."""
    run = subprocess.run([compiler, "-x", "c++", "-std=c++20", "-E", "-v", "/dev/null"],
                         capture_output=True, text=True)
    folders, inside = [], False
    for line in run.stderr.splitlines():
        if line.startswith("#include <...> search starts here"):
            inside = True
        elif line.startswith("End of search list"):
            break
        elif inside:
            folders.append(os.path.normpath(line.strip().split(" (")[0]))
    return folders


class Tree:
    """A source folder with a build folder inside, a counting tool and a cache."""

    def __init__(self, tool, shared):
        self.root = tempfile.mkdtemp(dir=shared)
        self.source = os.path.join(self.root, "src")
        self.build = os.path.join(self.source, "build")
        os.makedirs(self.build, exist_ok=True)
        self.calls = os.path.join(shared, "calls")
        self.tool = os.path.join(shared, "tool")
        if not os.path.exists(self.tool):
            with open(self.tool, "w") as f:
                f.write('#!/bin/sh\necho x >> "%s"\nexec "%s" "$@"\n' % (self.calls, tool))
            os.chmod(self.tool, 0o755)
        self.env = dict(os.environ, ZORVAN_MOC_CACHE=os.path.join(shared, "cache"),
                        ZORVAN_HEADERCHECK_CACHE=os.path.join(shared, "cache"))

    def write(self, name, text):
        with open(os.path.join(self.source, name), "w") as f:
            f.write(text)

    def count(self):
        try:
            with open(self.calls) as f:
                return len(f.readlines())
        except OSError:
            return 0

    def moc(self, header, out, plain=False):
        out = os.path.join(self.build, out)
        # The compiler's predefined macros, as the build gives them to moc.
        predefs = os.path.join(self.build, "moc_predefs.h")
        if not os.path.exists(predefs):
            with open(predefs, "w") as f:
                subprocess.run([COMPILER, "-std=c++20", "-dM", "-E", "-x", "c++", "/dev/null"],
                               stdout=f, check=True)
        args = ["-I" + self.source] + QT_INCLUDES + [
            "-I" + folder for folder in system_include_folders(COMPILER)] + [
            "--include", predefs, "--output-dep-file", "-o", out, os.path.join(self.source, header)]
        if plain:
            run = subprocess.run([os.environ["MOC"]] + args, capture_output=True, text=True)
        else:
            run = subprocess.run([sys.executable, os.path.join(CMAKE, "moc-cache.py"), self.source,
                                  self.build, QT, self.tool] + args,
                                 env=self.env, capture_output=True, text=True)
        if run.returncode != 0:
            return None
        with open(out) as f:
            return f.read()

    def check(self, unit):
        obj = os.path.join(self.build, unit + ".o")
        dep = obj + ".d"
        run = subprocess.run(
            [sys.executable, os.path.join(CMAKE, "headercheck-cache.py"), self.tool, obj,
             "-std=c++20", "-I" + self.source, "-MD", "-MF", dep, "-c", os.path.join(self.source, unit)],
            env=self.env, cwd=self.build, capture_output=True, text=True)
        return run.returncode


SIGNALS = "#pragma once\n#define EXTRA_SIGNALS void %s();\n"
HEADER = """#pragma once
#include <QObject>
#include "signals.h"
class Lamp : public QObject
{
    Q_OBJECT
signals:
    void lit();
    EXTRA_SIGNALS
};
"""


class TreeCase(unittest.TestCase):
    """A tree whose tool (moc or clang) is named by the environment variable TOOL."""
    TOOL = None

    def setUp(self):
        self.shared = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.shared)
        self.tree = Tree(os.environ[self.TOOL], self.shared)


@unittest.skipUnless(os.environ.get("MOC"), "no moc given")
class MocCache(TreeCase):
    TOOL = "MOC"

    def setUp(self):
        super().setUp()
        self.tree.write("signals.h", SIGNALS % "dimmed")
        self.tree.write("lamp.h", HEADER)

    def test_a_fresh_checkout_gets_moc_output_without_moc(self):
        first = self.tree.moc("lamp.h", "moc_lamp.cpp")
        self.assertIn("dimmed", first)
        self.assertEqual(self.tree.count(), 1)
        # What moc gives shown every include folder.
        self.assertEqual(first, self.tree.moc("lamp.h", "plain_lamp.cpp", plain=True).replace(
            "plain_lamp", "moc_lamp"))
        # Another checkout, in another folder, with the same cache.
        other = Tree(os.environ["MOC"], self.shared)
        other.write("signals.h", SIGNALS % "dimmed")
        other.write("lamp.h", HEADER)
        second = other.moc("lamp.h", "moc_lamp.cpp")
        self.assertEqual(other.count(), 1)
        self.assertEqual(second, first)
        with open(os.path.join(other.build, "moc_lamp.cpp.d")) as f:
            deps = f.read()
        self.assertIn(os.path.join(other.source, "signals.h"), deps)
        self.assertNotIn(self.tree.root + "/", deps)

    def test_a_changed_included_header_runs_moc_again(self):
        self.tree.moc("lamp.h", "moc_lamp.cpp")
        self.tree.write("signals.h", SIGNALS % "flickered")
        again = self.tree.moc("lamp.h", "moc_lamp.cpp")
        self.assertEqual(self.tree.count(), 2)
        self.assertIn("flickered", again)
        self.assertNotIn("dimmed", again)

    def test_a_damaged_record_runs_moc_again(self):
        first = self.tree.moc("lamp.h", "moc_lamp.cpp")
        for folder, _, names in os.walk(os.path.join(self.shared, "cache")):
            for name in names:
                with open(os.path.join(folder, name), "r+b") as f:
                    f.truncate(7)
        self.assertEqual(self.tree.moc("lamp.h", "moc_lamp.cpp"), first)
        self.assertEqual(self.tree.count(), 2)

    def test_a_failed_moc_fails_and_is_not_kept(self):
        self.tree.write("lamp.h", HEADER.replace("void lit();", "Q_PROPERTY(int level READ)"))
        for _ in range(2):
            self.assertIsNone(self.tree.moc("lamp.h", "moc_lamp.cpp"))
        self.assertEqual(self.tree.count(), 2)


@unittest.skipUnless(os.environ.get("CLANG"), "no clang given")
class HeaderCheckCache(TreeCase):
    TOOL = "CLANG"

    def setUp(self):
        super().setUp()
        self.tree.write("path.h", "#pragma once\nstruct Path { int parts; };\n")
        self.tree.write("sums.h", '#pragma once\n#include "path.h"\nint sum(const Path &p);\n')
        self.tree.write("unit.cpp", '#include "sums.h"\n')

    def test_a_passed_unit_is_not_parsed_again_until_a_header_it_read_changes(self):
        self.assertEqual(self.tree.check("unit.cpp"), 0)
        self.assertEqual(self.tree.check("unit.cpp"), 0)
        self.assertEqual(self.tree.count(), 1)
        # The header the unit reached through another now misses a name.
        self.tree.write("path.h", "#pragma once\n")
        self.assertNotEqual(self.tree.check("unit.cpp"), 0)
        self.assertNotEqual(self.tree.check("unit.cpp"), 0)
        self.assertEqual(self.tree.count(), 3)


class SkipSummary(unittest.TestCase):
    """The test command's summary of skipped tests lists this file's too."""

    def test_skips_reach_the_summary_with_their_reasons(self):
        here = os.path.realpath(__file__)
        scripts = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(here))), "scripts")
        results = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, results)
        env = dict(os.environ, MOC="", CLANG="",
                   GTEST_OUTPUT="xml:" + os.path.join(results, "build_caches.xml"))
        run = subprocess.run([sys.executable, here, "MocCache", "HeaderCheckCache"], env=env,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        summary = subprocess.run([sys.executable, os.path.join(scripts, "skipped-tests.py"), results],
                                 capture_output=True, text=True, check=True).stdout
        self.assertIn("Skipped tests: 5 (from 1 result files)", summary)
        self.assertIn("build_caches: MocCache.test_a_changed_included_header_runs_moc_again: no moc given",
                      summary)
        self.assertIn("build_caches: HeaderCheckCache.test_a_passed_unit_is_not_parsed_again_until_a_header_"
                      "it_read_changes: no clang given", summary)


class RecordingResult(unittest.TextTestResult):
    """Keeps the ids of the tests run, in their order."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.started = []

    def startTest(self, test):
        self.started.append(test.id())
        super().startTest(test)


def write_results(path, result):
    """GoogleTest's XML form of the run, as scripts/skipped-tests.py reads it."""
    outcome = {}
    for test, reason in result.skipped:
        outcome[test.id()] = ("skipped", reason)
    for test, trace in result.failures + result.errors:
        outcome[test.id()] = ("failed", trace)
    root = ElementTree.Element("testsuites", name=os.path.basename(path).rsplit(".", 1)[0])
    classes = {}
    for test_id in result.started:
        _, cls, name = test_id.rsplit(".", 2)
        if cls not in classes:
            classes[cls] = ElementTree.SubElement(root, "testsuite", name=cls)
        kind, text = outcome.get(test_id, ("completed", ""))
        case = ElementTree.SubElement(classes[cls], "testcase", name=name, classname=cls,
                                      status="run", result="skipped" if kind == "skipped" else "completed")
        if kind == "skipped":
            ElementTree.SubElement(case, "skipped", message=text)
        elif kind == "failed":
            ElementTree.SubElement(case, "failure", message=text.splitlines()[-1] if text else "")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    ElementTree.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    program = unittest.main(testRunner=unittest.TextTestRunner(resultclass=RecordingResult), exit=False)
    output = os.environ.get("GTEST_OUTPUT", "")
    if output.startswith("xml:"):
        write_results(output[4:], program.result)
    sys.exit(0 if program.result.wasSuccessful() else 1)
