#!/usr/bin/env python3
"""The FMS editor in a real terminal: the sample board's listing, the editor's
control and Alt keys as a terminal sends them, and the way back out."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import MAKE, board_env  # noqa: E402
from board_setup import PROGRAM as BINARY  # noqa: E402


def row(screen, n):
    rows = screen.split("\n")
    return rows[n - 1] if len(rows) >= n else ""


class EditorInTerminal(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.board = self.tmp.name
        subprocess.run([MAKE, self.board], check=True, capture_output=True)

    def tearDown(self):
        self.tmp.cleanup()

    def test_editor_keys(self):
        with Pane([BINARY], cwd=self.board, env=board_env(self.board)) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-f")
            p.wait_for("FMS Editor")
            p.send_keys("E", "Enter")
            screen = p.wait_for("Line:")
            first = row(screen, 2)
            self.assertTrue(first.startswith("\\"), first)

            p.send_keys("End")
            screen = p.wait_until(lambda s: "Line:1" not in s, what="End")
            p.send_keys("Home")
            p.wait_until(lambda s: re.search(r"Line:1\b", s), what="Home")

            # Ctrl-T on the first entry tags it, a second Ctrl-T untags it.
            p.send_keys("Down", "Down", "Down")
            p.wait_until(lambda s: "Line:4" in s, what="line 4")
            p.send_keys("C-t")
            p.wait_until(lambda s: "{1508}" in row(s, 5), what="the tag")
            p.send_keys("C-t")
            p.wait_until(lambda s: "{" not in row(s, 5), what="the tag removed")

            # Ctrl-B marks, the Edit menu opens; ClipBoard cuts; Tab pastes.
            p.send_keys("C-b", "Down", "Enter")
            p.wait_for("OffLine Tag")
            p.send_keys("C", "Enter")
            p.wait_until(lambda s: "BBSLIST.TXT" not in s.split("\n")[4], what="the cut")
            p.send_keys("Tab")
            p.wait_until(lambda s: row(s, 6).startswith("BBSLIST.TXT"), what="the paste")

            # Alt-S, Find..., ignore case.
            p.send_keys("M-s")
            p.wait_for("Repeat Last Find")
            p.send_keys("Enter")
            p.wait_for("Find What")
            p.send_text("readme")
            p.send_keys("Enter")
            p.wait_for("Ignore Case?")
            p.send_keys("y")
            p.wait_until(lambda s: row(s, 2).startswith("README.TXT"), what="the match")

            # Ctrl-L on an entry opens the form; Esc accepts it.
            p.send_keys("C-l")
            p.wait_for("FMSAdd File")
            p.send_keys("Escape")
            p.wait_gone("FMSAdd File")

            p.send_keys("Escape")
            p.wait_gone("Line:")
            p.send_keys("M-f")
            p.wait_for("EXit")
            p.send_keys("X", "Enter")
            p.wait_for("[Enter] Exits")
            p.send_keys("Enter")
            # tmux may mark the pane dead before it has collected the exit
            # status; check the status whenever it is known.
            p.wait_until(lambda s: p.dead(), what="the program to end")
            status = p.pane_info("#{pane_dead_status}")
            if status:
                self.assertEqual(status, "0")


if __name__ == "__main__":
    unittest.main()
