#!/usr/bin/env python3
"""The real tarn-mgr in windows of 80x24 and 132x43, and resized while the
FMS editor is open: the status row stays on the last row, the editor shows
as many lines as fit and keeps its place."""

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

LIGHT = "\u2591"


def lines(screen):
    """The rows of a captured screen (the capture ends in a line end)."""
    return (screen[:-1] if screen.endswith("\n") else screen).split("\n")


def line_number(screen):
    m = re.search(r"Line:\s*(\d+)", lines(screen)[-1])
    return int(m.group(1)) if m else None


class TerminalSizes(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.board = self.tmp.name
        subprocess.run([MAKE, self.board], check=True, capture_output=True)

    def tearDown(self):
        self.tmp.cleanup()

    def pane(self, width, height):
        p = Pane([BINARY], cwd=self.board, env=board_env(self.board), width=width, height=height)
        self.addCleanup(p.close)
        return p

    def test_starts_at_80x24_and_follows_resizes(self):
        p = self.pane(80, 24)
        p.wait_for("TARN-Manager 2.0")
        p.wait_until(lambda s: lines(s)[23].startswith("CurFile:"), what="the status row on row 24")
        rows = lines(p.capture())
        self.assertEqual(len(rows), 24)
        self.assertEqual(rows[22], LIGHT * 80)  # the desktop down to the row above
        self.assertNotIn("needs a window", p.capture())

        p.resize(132, 43)
        p.wait_until(lambda s: len(lines(s)) == 43 and lines(s)[42].startswith("CurFile:"),
                     what="the status row on row 43")
        rows = lines(p.capture())
        for r in range(22, 42):
            self.assertEqual(rows[r][:80], LIGHT * 80, r + 1)
        self.assertEqual(rows[30][80:].strip(), "")  # nothing past column 80

        p.resize(70, 20)
        p.wait_for("needs a window of 80 x 24; this one is 70 x 20")
        p.resize(80, 24)
        p.wait_until(lambda s: lines(s)[23].startswith("CurFile:"), what="the screen again")
        self.assertEqual(lines(p.capture())[22], LIGHT * 80)

    def test_the_editor_keeps_its_place_through_resizes(self):
        p = self.pane(80, 24)
        p.wait_for("CurFile:")
        p.send_keys("M-f")
        p.wait_for("FMS Editor")
        p.send_keys("E", "Enter")
        p.wait_until(lambda s: line_number(s) == 1, what="the editor on line 1")
        first = lines(p.capture())[1]
        p.send_keys("Down", "Down", "Down")
        p.wait_until(lambda s: line_number(s) == 4, what="line 4")
        at24 = lines(p.capture())

        p.resize(132, 43)
        screen = p.wait_until(lambda s: len(lines(s)) == 43 and line_number(s) == 4,
                              what="the editor on 43 rows")
        rows = lines(screen)
        self.assertEqual(rows[1][:80], at24[1][:80])  # the same top line
        self.assertEqual(rows[4][:80], at24[4][:80])  # and the cursor's line

        p.resize(80, 24)
        p.wait_until(lambda s: len(lines(s)) == 24 and line_number(s) == 4,
                     what="the editor on 24 rows again")
        self.assertEqual(lines(p.capture())[1], first)
        p.send_keys("Escape")
        p.wait_gone("Line:")


if __name__ == "__main__":
    unittest.main()
