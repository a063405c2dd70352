#!/usr/bin/env python3
"""The Debian package made by `cpack -G DEB` from the build: unpacked into a
scratch root with dpkg -x, its program runs, its manual page reads with
man -l, its completion completes the command words, and its nightly
examples are the README's."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, SOURCE  # noqa: E402

BUILD = os.path.dirname(os.path.abspath(PROGRAM))


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=240, **kw)


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def readme_block(after):
    """The indented block of the README that follows the line holding `after`."""
    lines = read_text(os.path.join(SOURCE, "README.md")).split("\n")
    start = next(i for i, l in enumerate(lines) if after in l) + 1
    while not lines[start].startswith("    "):
        start += 1
    block = []
    for l in lines[start:]:
        if l and not l.startswith("    "):
            break
        block.append(l[4:])
    return "\n".join(block).strip() + "\n"


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        out = os.path.join(cls.scratch.name, "out")
        made = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                    "-B", out])
        assert made.returncode == 0, made.stdout + made.stderr
        debs = glob.glob(os.path.join(out, "*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.scratch.name, "root")
        unpacked = run(["dpkg", "-x", cls.deb, cls.root])
        assert unpacked.returncode == 0, unpacked.stderr

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def path(self, *parts):
        return os.path.join(self.root, "usr", *parts)

    def test_the_installed_program_and_its_page(self):
        version = run([self.path("bin", "tarn-mgr"), "--version"], stdin=subprocess.DEVNULL)
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertRegex(version.stdout, r"\d+\.\d+\.\d+")
        page = run(["man", "-l", self.path("share", "man", "man1", "tarn-mgr.1")],
                   env=dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80"))
        self.assertEqual(page.returncode, 0, page.stderr)
        self.assertIn("tarn-mgr", page.stdout)
        self.assertIn("COMMANDS", page.stdout)
        info = run(["dpkg-deb", "--field", self.deb, "Package", "Version"])
        self.assertIn("Package: tarn-mgr", info.stdout)

    def test_the_completion_completes_words_and_options(self):
        script = self.path("share", "bash-completion", "completions", "tarn-mgr")
        cases = [
            (["tarn-mgr", "so"], "sort"),
            (["tarn-mgr", "reconcile", "--ch"], "--chained"),
            (["tarn-mgr", "sort", "--by", "n"], "name"),
            (["tarn-mgr", "import", "--co"], "--code --config"),
            (["tarn-mgr", "datesize", "--j"], "--json"),
            (["tarn-mgr", "help", "dow"], "download"),
            (["tarn-mgr", "nosuch", "--"], ""),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                line = "source '%s'; COMP_WORDS=(%s); COMP_CWORD=%d; _tarn_mgr; echo \"${COMPREPLY[*]}\"" % (
                    script, " ".join("'%s'" % w for w in words), len(words) - 1)
                done = run(["bash", "--norc", "-c", line])
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(sorted(done.stdout.split()), sorted(expected.split()))

    def test_the_nightly_examples_are_the_readmes(self):
        examples = self.path("share", "doc", "tarn-mgr", "examples")
        crontab = read_text(os.path.join(examples, "crontab.example"))
        self.assertIn(readme_block("A crontab (`crontab -e`"), crontab)
        # The package's program is in /usr/bin; otherwise the README's units.
        for name in ("tarn-nightly.service", "tarn-nightly.timer"):
            with self.subTest(name=name):
                shipped = read_text(os.path.join(examples, name))
                readme = readme_block("/etc/systemd/system/" + name)
                self.assertEqual(shipped, readme.replace("/usr/local/bin/", "/usr/bin/"))


if __name__ == "__main__":
    unittest.main()
