#!/usr/bin/env python3
"""Two tarn-mgr processes on one sample board: both load DIR01.FMS, the
first writes it, and the second is asked before it writes over what the
first wrote; by default it writes nothing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402


class TwoCopiesOnOneBoard(SampleBoardCase):
    def menu_item(self, p, letter):
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys(letter, "Enter")

    def load(self, p):
        p.wait_for("Download Directories Listed")
        self.menu_item(p, "n")
        p.wait_for("Enter New FMS at CurFile Prompt")
        p.send_keys("Enter")
        p.wait_for("DIR01.FMS Loaded")
        p.send_keys("Enter")
        p.wait_for("FmsL")

    def test_second_writer_is_asked(self):
        listing = os.path.join(self.board, "DIR01.FMS")
        original = read(listing)
        with Pane([PROGRAM], cwd=self.board, env=self.env) as a, \
                Pane([PROGRAM], cwd=self.board, env=self.env) as b:
            self.load(a)
            self.load(b)
            self.menu_item(a, "w")
            a.wait_for("[Enter] Retains File in Memory")
            a.send_keys("Enter")
            a.wait_gone("[Enter] Retains File in Memory")
            written = os.stat(listing)

            self.menu_item(b, "w")
            b.wait_for("DIR01.FMS Changed on Disk Since Loaded.  Y Writes Over It")
            b.send_keys("Enter")
            b.wait_for("DIR01.FMS Not Written")
            b.send_keys("Enter")
            b.wait_gone("DIR01.FMS Not Written")
            self.assertEqual(os.stat(listing).st_ino, written.st_ino)
            self.assertEqual(read(listing), original)
            self.assertEqual(read(os.path.join(self.board, "DIR01.BAK")), original)
            self.assertEqual(sorted(n for n in os.listdir(self.board) if n.startswith("DIR01")),
                             ["DIR01.BAK", "DIR01.FMS"])


if __name__ == "__main__":
    unittest.main()
