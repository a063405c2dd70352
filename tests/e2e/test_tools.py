#!/usr/bin/env python3
"""The built tarn-mgr on the sample board, in ordinary and in expanded
memory: List Offline Tagged writes Tagged.Lst from the loaded listing;
after an edit, Reconcile asks about the unwritten change, runs with the
chained listing to its final notices, leaves FILECOMP.DAT and unloads the
listing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, new_fms, read  # noqa: E402


class ToolsOnSampleBoard(SampleBoardCase):
    def tagged_list(self, p):
        p.send_keys("M-t")
        p.wait_for("List Offline Tagged")
        p.send_keys("l", "Enter")
        p.wait_for("Scan Currently Loaded FMS for Tagged Files")
        p.send_keys("Enter")
        p.wait_for("List Complete.  File TAGGED.LST on disk.")
        p.send_keys("Enter")
        p.wait_gone("List Complete.")
        listing = read(os.path.join(self.board, "Tagged.Lst"))
        self.assertTrue(listing.startswith(b" -- TARN Manager Tagged File Listing. --\r\n"))
        self.assertIn(b"TAPEBAK.ZIP   {48213}", listing)
        self.assertNotIn(b"BBSLIST.TXT", listing)

    def tag_first_entry(self, p):
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys("Down", "Enter")
        p.wait_for("Line:1")
        p.send_keys("Down", "Down", "Down", "C-t")
        p.wait_for("BBSLIST.TXT    {1508}")
        p.send_keys("Escape")
        p.wait_gone("Line:")

    def reconcile(self, p):
        p.send_keys("M-t")
        p.wait_for("Reconcile FMS dsk/dir")
        p.send_keys("Enter")
        p.wait_for("Currently Loaded FMS Must be Written")
        p.send_keys("Enter")
        p.wait_for("Write Result File To Disk ?")
        p.send_keys("Enter", "y")  # a report, with the chained listing
        p.wait_for("Continue and Cross Check")
        screen = p.capture()
        self.assertIn("FILES IN FMS LISTINGS THAT APPEAR MORE THAN ONCE", screen)
        self.assertIn("PKZ110.EXE has been found in D:\\GENERAL as a Multiple Filename.", screen)
        self.assertIn("File PKZ110.EXE has Multiple Copies in FMS directories", screen)
        p.send_keys("Enter")
        p.wait_for("Check Complete.  View FILECOMP.DAT for Results")
        p.wait_for("DIR01.FMS Unloaded from Memory")
        p.send_keys("Enter")
        p.wait_gone("Unloaded from Memory")
        self.assertNotIn("FmsL", p.rows()[24])
        report = read(os.path.join(self.board, "FILECOMP.DAT")).decode("cp437")
        self.assertIn("     FILES IN SUB DIRECTORIES THAT ARE NOT IN FMS LISTINGS\r\n", report)
        self.assertIn("ABC.ZIP      in D:\\UPLOADS does NOT appear in FMS listings\r\n", report)
        # With the chain followed, DIR02.FMS's games are listed.
        self.assertNotIn("CHESS.ZIP    in D:\\GAMES", report)
        self.assertFalse(os.path.exists(os.path.join(self.board, "FILECOMP.$$$")))

    def run_tools(self, ems):
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("Allocated" if ems else "Download Directories Listed")
            new_fms(p, ems)
            self.tagged_list(p)
            self.tag_first_entry(p)
            self.reconcile(p)

    def test_ordinary_memory(self):
        self.run_tools(ems=False)

    def test_expanded_memory(self):
        self.use_ems()
        self.run_tools(ems=True)


if __name__ == "__main__":
    unittest.main()
