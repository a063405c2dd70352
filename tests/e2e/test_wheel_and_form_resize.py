#!/usr/bin/env python3
"""The mouse wheel in a real terminal, and a resize in the middle of a
form: a wheel step (an SGR report sent into the pane) moves the FMS
editor's window three lines with the cursor kept on its line, and scrolls
the text viewer three lines; the Add File form keeps its typed name
through resizes and goes on taking keys."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402

WHEEL_DOWN = b"\x1b[<65;30;10M"
WHEEL_UP = b"\x1b[<64;30;10M"


def lines(screen):
    return (screen[:-1] if screen.endswith("\n") else screen).split("\n")


def line_number(screen):
    m = re.search(r"Line:\s*(\d+)", lines(screen)[-1])
    return int(m.group(1)) if m else None


def click(row, col):
    return b"\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (col, row, col, row)


class WheelAndFormResize(SampleBoardCase):
    def pane(self, width=80, height=25):
        p = Pane([PROGRAM], cwd=self.board, env=self.env, width=width, height=height)
        self.addCleanup(p.close)
        p.wait_for("CurFile:")
        return p

    def test_the_wheel_scrolls_the_editor_and_the_text_viewer(self):
        p = self.pane()
        p.send_keys("M-f")
        p.wait_for("FMS Editor")
        p.send_keys("E", "Enter")
        p.wait_until(lambda s: line_number(s) == 1, what="the editor on line 1")
        p.send_hex(click(7, 30))
        top = lines(p.wait_until(lambda s: line_number(s) == 6, what="line 6"))
        p.send_hex(WHEEL_DOWN)
        # The whole redraw is waited for (tmux may show a screen half sent):
        # the cursor stays on its line.
        p.wait_until(lambda s: lines(s)[1] == top[4] and line_number(s) == 6,
                     what="the window three lines down, the cursor on line 6")
        p.send_hex(WHEEL_UP)
        p.wait_until(lambda s: lines(s)[1] == top[1] and line_number(s) == 6,
                     what="the window back")
        p.send_keys("Escape")
        p.wait_gone("Line:")

        with open(os.path.join(self.board, "LOG.TXT"), "wb") as f:
            for i in range(1, 101):
                f.write(b"log line %03d\r\n" % i)
        p.send_keys("M-v")
        p.wait_for("AnyFile")
        p.send_keys("a", "Enter")
        p.wait_for("Enter File to View.")
        p.send_text("LOG.TXT")
        p.send_keys("Enter")
        p.wait_until(lambda s: lines(s)[2][5:17] == "log line 001", what="the viewer")
        p.send_hex(WHEEL_DOWN)
        p.wait_until(lambda s: lines(s)[2][5:17] == "log line 004", what="three lines down")
        p.send_keys("q")
        p.wait_gone("log line 004")

    def test_a_form_keeps_its_typed_field_through_resizes(self):
        p = self.pane()
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys("Enter")
        p.wait_for("TARN Manager FMSAdd File")
        p.send_text("NEW.Z")
        p.wait_for("NEW.Z")
        before = lines(p.wait_settled())
        form = [r for r, text in enumerate(before) if "NEW.Z" in text][0]
        p.resize(132, 43)
        p.wait_until(lambda s: len(lines(s)) == 43 and lines(s)[42].startswith("CurFile:")
                     and lines(s)[form][:80] == before[form][:80], what="43 rows, the form as typed")
        p.resize(80, 24)
        p.wait_until(lambda s: len(lines(s)) == 24 and lines(s)[form] == before[form],
                     what="24 rows, the form as typed")
        p.send_text("IP")
        p.wait_for("NEW.ZIP")
        p.send_keys("Escape")


if __name__ == "__main__":
    unittest.main()
