#!/usr/bin/env python3
"""The published pages in a real browser: Debian's chromium opens each page
headless from disk. Every page loads with no console message (the check is
first shown to catch a page that has one), index.html?q=WORD keeps only the
matching entries, hostile descriptions and names show as text and run
nothing, CP437 art arrives as its glyphs, and every page passes tidy. A
screenshot of each page is kept under the build directory
(publish-screenshots/). Skips, saying why, where chromium or tidy is
missing (scripts/install-deps.sh installs both)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, board_env, make_board  # noqa: E402

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
TIDY = shutil.which("tidy")
DEADLINE = 120
SHOTS = os.path.join(os.getcwd(), "publish-screenshots")


def entry_line(name, desc, code, date="03-15-93", size="4242"):
    """An 80-column entry line of the sample board (D = 44), CP437 bytes."""
    return (name.ljust(13)[:13] + size.rjust(8) + "  " + date + "  ").encode() + \
        desc.ljust(44)[:44] + code.encode() + b"\r\n"


def extended_line(text):
    return b"  " + text.ljust(75)[:75] + b"  .\r\n"


# Hostile entries: markup in descriptions, quotes in names, and CP437 art.
HOSTILE = (
    extended_line(b"<script>document.body.setAttribute('data-pwned','script')</script>")
    + entry_line('EVIL"Q.ZIP', b"<img src=x onerror=document.title='PWN'>", "TXT")
    + extended_line(b"\xc9\xcd\xcd\xbb \xdb\xb2\xb1\xb0 art")
    + entry_line("ART.ZIP", b"Zebraquokka art pack", "GRA")
)


def area_names(dom):
    """The names of the entry rows of an area page's DOM."""
    return re.findall(r'<tr(?: class="offline")?>\s*<td>([^<]*)</td>', dom)


def newest_names(dom):
    """The names of the rows of the index's table of new files."""
    newest = dom[dom.index("New files"):]
    return re.findall(r'<tr(?: class="offline")?>\s*<td><a [^>]*>[^<]*</a></td><td>([^<]*)</td>', newest)


def ran_something(dom):
    """True when a hostile description ran: the body marked or the title changed."""
    return re.search(r"<body[^>]*data-pwned", dom) is not None or "<title>PWN" in dom


def chromium(args, url, profile):
    """Runs headless chromium on url: (stdout bytes, the console lines of stderr)."""
    cmd = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr", "--v=0",
           "--no-first-run", "--user-data-dir=" + profile] + args + [url]
    done = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=DEADLINE)
    console = [l for l in done.stderr.decode(errors="replace").splitlines() if ":CONSOLE" in l]
    return done.stdout, console


@unittest.skipUnless(CHROMIUM, "chromium is not installed (scripts/install-deps.sh installs it)")
class PublishedPagesInABrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tarn-e2e-web.")
        cls.board = os.path.join(cls.scratch, "board")
        make_board(cls.board)
        with open(os.path.join(cls.board, "DIR01.FMS"), "ab") as f:
            f.write(HOSTILE)
        cls.site = os.path.join(cls.scratch, "www", "board")
        os.mkdir(os.path.dirname(cls.site))
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        env.update(board_env(cls.board))
        done = subprocess.run([PROGRAM, "publish", cls.site, "--title", 'Board "<i>x</i>"'], cwd=cls.board,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE)
        assert done.returncode == 0, done.stderr
        cls.pages = sorted(p for p in os.listdir(cls.site) if p.endswith(".html"))
        cls.profile = os.path.join(cls.scratch, "profile")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def url(self, page, query=""):
        return "file://" + os.path.join(self.site, page) + query

    def dom(self, page, query=""):
        out, console = chromium(["--dump-dom"], self.url(page, query), self.profile)
        return out.decode("utf-8"), console

    def test_the_console_check_catches_a_page_with_an_error(self):
        canary = os.path.join(self.scratch, "canary.html")
        with open(canary, "w") as f:
            f.write("<!DOCTYPE html><title>c</title><script>console.log('hello'); no_such();</script>")
        _out, console = chromium(["--dump-dom"], "file://" + canary, self.profile)
        self.assertTrue(any("no_such" in l for l in console), console)
        self.assertTrue(any("hello" in l for l in console), console)

    def test_every_page_loads_without_a_console_message_and_is_photographed(self):
        os.makedirs(SHOTS, exist_ok=True)
        self.assertGreater(len(self.pages), 3)
        for page in self.pages:
            dom, console = self.dom(page)
            self.assertEqual(console, [], page)
            self.assertIn("</html>", dom, page)
            self.assertFalse(ran_something(dom), page)
            shot = os.path.join(SHOTS, page.replace(".html", ".png"))
            if os.path.exists(shot):
                os.remove(shot)
            _out, console = chromium(["--screenshot=" + shot, "--window-size=1100,1400",
                                      "--hide-scrollbars"], self.url(page), self.profile)
            self.assertEqual(console, [], page)
            self.assertGreater(os.path.getsize(shot), 1000, page)

    def test_a_search_in_the_address_keeps_only_the_matching_entries(self):
        dom, console = self.dom("index.html", "?q=zebraquokka")
        self.assertEqual(console, [])
        self.assertEqual(newest_names(dom), ["ART.ZIP"])
        self.assertIn("1 of", dom)
        # Without the query every new file is there.
        dom, _ = self.dom("index.html")
        self.assertGreater(len(newest_names(dom)), 1)
        self.assertIn("ART.ZIP", newest_names(dom))
        # Two words: both must be in an entry; a heading stays only over an entry left.
        area = self.area_page("GRA")
        dom, _ = self.dom(area, "?q=ART%20pack")
        self.assertEqual(area_names(dom), ["ART.ZIP"])
        self.assertEqual(len(re.findall(r'<tr class="heading">', dom)), 1)
        dom, _ = self.dom(area, "?q=nosuchwordanywhere")
        self.assertEqual(area_names(dom), [])
        self.assertGreater(len(area_names(self.dom(area)[0])), 1)
        self.assertNotIn('class="heading"', dom)

    def area_page(self, code):
        for p in self.pages:
            with open(os.path.join(self.site, p), encoding="utf-8") as f:
                if "<h2>Files of " + code + ":" in f.read():
                    return p
        self.fail("no page of area " + code)

    def test_hostile_text_shows_as_text_and_art_as_its_glyphs(self):
        dom, console = self.dom(self.area_page("TXT"))
        self.assertEqual(console, [])
        self.assertFalse(ran_something(dom))
        self.assertIn("&lt;img src=x onerror=document.title='PWN'&gt;\n"
                      "&lt;script&gt;document.body.setAttribute('data-pwned','script')&lt;/script&gt;", dom)
        self.assertIn('EVIL"Q.ZIP', dom)
        self.assertIn("<title>Files of TXT", dom)
        self.assertIn("Board \"&lt;i&gt;x&lt;/i&gt;\"", dom)
        dom, _ = self.dom(self.area_page("GRA"))
        self.assertIn("Zebraquokka art pack\n\u2554\u2550\u2550\u2557 \u2588\u2593\u2592\u2591 art", dom)

    @unittest.skipUnless(TIDY, "tidy is not installed (scripts/install-deps.sh installs it)")
    def test_every_page_passes_tidy(self):
        for page in self.pages:
            done = subprocess.run([TIDY, "-e", "-q", os.path.join(self.site, page)], capture_output=True)
            self.assertEqual(done.returncode, 0, page + ": " + done.stderr.decode(errors="replace"))


if __name__ == "__main__":
    unittest.main()
