#!/usr/bin/env python3
"""The text viewer's search in a real terminal: / finds a line far into a
large log, the frame shows its line number, n and N move between matches,
? searches back, a UTF-8 file shows its characters, and q leaves."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402


def row(screen, n):
    rows = screen.split("\n")
    return rows[n - 1] if len(rows) >= n else ""


class ViewerSearchInTerminal(SampleBoardCase):
    def open_file(self, p, name):
        p.send_keys("M-v")
        p.wait_for("AnyFile")
        p.send_keys("a", "Enter")
        p.wait_for("Enter File to View.")
        p.send_text(name)
        p.send_keys("Enter")

    def test_search_a_large_log(self):
        with open(os.path.join(self.board, "BIG.LOG"), "wb") as f:
            for i in range(1, 200001):
                tail = b" CRC Error" if i % 50000 == 0 else b""
                f.write(b"log line %d: caller on at 2400 baud%s\r\n" % (i, tail))
        with open(os.path.join(self.board, "NOTES.TXT"), "wb") as f:
            f.write("caf\u00e9 \u2500\u2500 \u00fcber\r\n\tindented\r\n".encode("utf-8"))
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            self.open_file(p, "BIG.LOG")
            p.wait_for("log line 1: caller")
            p.send_text("/crc error")
            p.send_keys("Enter")
            p.wait_until(lambda s: "log line 50000: caller" in row(s, 3) and "Line 50000" in row(s, 23),
                         what="the first match and its line number")
            p.send_keys("n")
            p.wait_until(lambda s: "log line 100000:" in row(s, 3) and "Line 100000" in row(s, 23),
                         what="the next match")
            p.send_keys("N")
            p.wait_until(lambda s: "log line 50000:" in row(s, 3), what="the match before")
            p.send_keys("G")
            p.wait_until(lambda s: "log line 200000:" in row(s, 20) and "100%" in row(s, 23),
                         what="the end")
            p.send_text("?line 150000:")
            p.send_keys("Enter")
            p.wait_until(lambda s: "log line 150000: caller" in row(s, 3), what="a search back")
            p.send_keys("q")
            p.wait_gone("log line 150000")

            # At 80x25 the bytes show as their glyphs until a key of the new set.
            self.open_file(p, "NOTES.TXT")
            p.wait_until(lambda s: "caf├⌐ ΓöÇΓöÇ ├╝ber" in row(s, 3) and row(s, 4)[5:14] == "○indented",
                         what="the bytes as CP437 glyphs")
            p.send_keys("g")
            p.wait_until(lambda s: "café ── über" in row(s, 3) and row(s, 4)[5:21] == "        indented",
                         what="UTF-8 and a tab")
            p.send_keys("Escape")
            p.wait_gone("indented")


if __name__ == "__main__":
    unittest.main()
