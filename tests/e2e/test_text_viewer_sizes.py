#!/usr/bin/env python3
"""The text viewer in a real 132x43 terminal: as many lines as fit above
the frame's lower edge, lines as wide as the window, PgDn by what is shown,
and a resize in the middle that keeps the place; the screen comes back
whole when it closes."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402

DIGITS = ("0123456789" * 13)[:122]


def lines(screen):
    return (screen[:-1] if screen.endswith("\n") else screen).split("\n")


def row(screen, n):
    rows = lines(screen)
    return rows[n - 1] if len(rows) >= n else ""


def text(n):
    return "line %03d" % n + (DIGITS if n == 2 else "")


class TextViewerSizes(SampleBoardCase):
    def test_grows_to_132x43_and_follows_a_resize(self):
        with open(os.path.join(self.board, "P.TXT"), "wb") as f:
            for i in range(1, 201):
                f.write(text(i).encode() + b"\r\n")
        env = dict(self.env, TARN_FREE_MEMORY="400000")  # a steady status row
        with Pane([PROGRAM], cwd=self.board, env=env, width=132, height=43) as p:
            p.wait_until(lambda s: row(s, 43).startswith("CurFile:"), what="the status row")
            p.send_keys("M-v")  # the start-up summary makes way
            p.wait_for("AnyFile")
            p.send_keys("Escape")
            p.wait_gone("AnyFile")
            before = lines(p.wait_settled())
            p.send_keys("M-v")
            p.wait_for("AnyFile")
            p.send_keys("a", "Enter")
            p.wait_for("Enter File to View.")
            p.send_text("P.TXT")
            p.send_keys("Enter")
            s = p.wait_until(lambda s: row(s, 40)[5:13] == "line 038" and "Line 1  " in row(s, 41),
                             what="38 lines shown")
            self.assertEqual(row(s, 4)[5:126], text(2)[:121])  # the wide line, 121 columns
            self.assertEqual(row(s, 4)[126], "║")              # the frame widened to 127
            self.assertTrue(row(s, 41).startswith("░░░░╚"))     # its lower edge above the last two
            self.assertIn("Line 1  ", row(s, 41))
            self.assertTrue(row(s, 43).startswith("CurFile:"))

            p.send_keys("PageDown")
            s = p.wait_until(lambda s: row(s, 3)[5:13] == "line 039", what="a page of 38 lines")
            self.assertEqual(row(s, 40)[5:13], "line 076")

            p.resize(80, 25)
            # The whole redraw is waited for: tmux may show a screen half sent.
            s = p.wait_until(lambda s: len(lines(s)) == 25 and row(s, 3)[5:13] == "line 039"
                             and row(s, 22)[5:13] == "line 058" and "Line 39  " in row(s, 23),
                             what="the place kept on 25 rows")
            self.assertTrue(row(s, 23).startswith("░░░░╚"))
            self.assertIn("Line 39  ", row(s, 23))
            self.assertEqual(row(s, 3)[74], "║")

            p.resize(132, 43)
            s = p.wait_until(lambda s: len(lines(s)) == 43 and row(s, 40)[5:13] == "line 076"
                             and "Line 39  " in row(s, 41), what="38 lines again")
            self.assertEqual(row(s, 3)[126], "║")
            p.send_keys("q")
            p.wait_gone("line 039")
            self.assertEqual(lines(p.capture()), before)


if __name__ == "__main__":
    unittest.main()
