#!/usr/bin/env python3
"""The viewers in a real terminal on the sample board: View > Zip File from
the FMS editor lists the archive of the entry at the cursor, View > Comments
shows the comments file, and AnyFile pages a large log to its end and back."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402


def row(screen, n):
    rows = screen.split("\n")
    return rows[n - 1] if len(rows) >= n else ""


class ViewersInTerminal(SampleBoardCase):
    def test_zip_file_from_the_editor(self):
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-f")
            p.wait_for("FMS Editor")
            p.send_keys("E", "Enter")
            p.wait_for("Line:")
            for _ in range(7):
                p.send_keys("Down")
            p.wait_until(lambda s: re.search(r"Line:8\b", s) and row(s, 9).startswith("LISTVIEW.ZIP"),
                         what="line 8, LISTVIEW.ZIP")
            p.send_keys("M-v")
            p.wait_for("Zip File")
            p.send_keys("z", "Enter")
            # The screen is drawn in pieces: wait for every part of it.
            p.wait_until(lambda s: "═[FileName]════════[Size]" in row(s, 2)
                         and "LISTVIEW.EXE" in row(s, 3) and "FILE_ID.DIZ" in row(s, 5)
                         and "D:\\GENERAL\\LISTVIEW.ZIP" in row(s, 25), what="the archive's members")
            p.send_keys("Escape")
            p.wait_until(lambda s: "[FileName]" not in s and row(s, 9).startswith("LISTVIEW.ZIP"),
                         what="the editor again")
            p.send_keys("Escape")
            p.wait_gone("Line:")

    def test_comments_and_a_large_log(self):
        log = os.path.join(self.board, "BIG.LOG")
        with open(log, "wb") as f:
            for i in range(1, 200001):
                f.write(b"log line %d: caller on at 2400 baud\r\n" % i)
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-v")
            p.wait_for("AnyFile")
            p.send_keys("Enter")  # Comments, the first item
            p.wait_for("From: JOHN SMITH")
            p.send_keys("Escape")
            p.wait_gone("From: JOHN SMITH")

            p.send_keys("M-v")
            p.wait_for("AnyFile")
            p.send_keys("a", "Enter")
            p.wait_for("Enter File to View.")
            p.send_text("BIG.LOG")
            p.send_keys("Enter")
            p.wait_for("log line 1: caller")
            p.send_keys("End")
            p.wait_until(lambda s: "log line 200000:" in row(s, 20) and "log line 199983:" in row(s, 3),
                         what="the end of the log")
            p.send_keys("PgUp")
            p.wait_until(lambda s: "log line 199963:" in row(s, 3), what="a page up")
            p.send_keys("Home")
            p.wait_until(lambda s: "log line 1: caller" in row(s, 3) and "log line 20:" in row(s, 22),
                         what="the start of the log")
            p.send_keys("PgDn")
            p.wait_until(lambda s: "log line 21:" in row(s, 3), what="the second page")
            p.send_keys("Escape")
            p.wait_gone("log line")


if __name__ == "__main__":
    unittest.main()
