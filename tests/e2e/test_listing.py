#!/usr/bin/env python3
"""The built tarn-mgr on the sample board, in ordinary and in expanded
memory: New FMS loads the listing, Write File writes it back byte for byte
with its backup copy, Unload says so, and EXit asks while the listing is
unwritten."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, new_fms, read  # noqa: E402


class ListingOnSampleBoard(SampleBoardCase):
    def menu_item(self, p, letter):
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys(letter, "Enter")

    def write_and_exit(self, ems):
        listing = os.path.join(self.board, "DIR01.FMS")
        original = read(listing)
        # The exit status comes from the shell around the program: tmux does
        # not always record a pane's status when its program ends.
        script = '"$0"; echo "STATUS=$?"; sleep 60'
        with Pane(["/bin/sh", "-c", script, PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("Allocated" if ems else "Download Directories Listed")

            new_fms(p, ems)  # New FMS: the prompt starts from CurFile

            self.menu_item(p, "w")
            p.wait_for("[Enter] Retains File in Memory")
            p.send_keys("Enter")
            p.wait_gone("[Enter] Retains File in Memory")
            self.assertEqual(read(listing), original)
            self.assertEqual(read(os.path.join(self.board, "DIR01.BAK")), original)
            self.assertFalse(os.path.exists(os.path.join(self.board, "DIR01.$$$")))

            # The header of line 1 chains to DIR02.FMS, which exists: the
            # retained lines stay with DIR01.FMS, so that writing them again
            # cannot replace DIR02.FMS.
            current = "DIR01.FMS"
            self.assertIn("CurFile: " + current, p.rows()[24])
            self.menu_item(p, "l")
            p.wait_for(current + "Unloaded from Memory")
            p.send_keys("Enter")
            p.wait_gone("FmsL")

            new_fms(p, ems, current)  # loaded again: unwritten since this load

            self.menu_item(p, "x")
            p.wait_for("Files Have NOT been Written To Disk.")
            p.send_keys("n")
            p.wait_gone("Files Have NOT been Written To Disk.")
            self.assertNotIn("STATUS=", p.capture())
            self.assertIn("FmsL", p.rows()[24])

            self.menu_item(p, "x")
            p.wait_for("Files Have NOT been Written To Disk.")
            p.send_keys("Enter")
            self.assertIn("STATUS=0", p.wait_for("STATUS="))
        self.assertEqual(read(listing), original)

    def test_ordinary_memory(self):
        self.write_and_exit(ems=False)

    def test_expanded_memory(self):
        self.use_ems()
        self.write_and_exit(ems=True)


if __name__ == "__main__":
    unittest.main()
