#!/usr/bin/env python3
"""The built tarn-mgr on the sample board: the date and size check corrects
the listing file in columns 14-21 only and stamps the disk files with the
listing's dates at 12:00; Import Dir to FMSAdd offers a file of the default
directory in the Add File form and appends it."""

import datetime
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402

RECORD = 82  # 44-character descriptions: 80 columns and CR LF


def stamp(path):
    return datetime.datetime.fromtimestamp(os.stat(path).st_mtime).strftime("%m-%d-%Y %H:%M")


class DateSizeAndImport(SampleBoardCase):
    def start(self, p):
        p.wait_for("Download Directories Listed")
        p.send_keys("Enter")
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys("n", "Enter")  # New FMS: the listing named by the configuration
        p.wait_for("Enter New FMS at CurFile Prompt")
        p.send_keys("Enter")
        p.wait_for("DIR01.FMS Loaded")
        p.send_keys("Enter")
        p.wait_for("FmsL")

    def tools_item(self, p, *letters):
        p.send_keys("M-t")
        p.wait_for("Reconcile FMS dsk/dir")
        p.send_keys(*letters, "Enter")

    def test_date_size_check_corrects_in_place(self):
        listing = os.path.join(self.board, "DIR01.FMS")
        commtest = os.path.join(self.board, "drive_d", "UPLOADS", "COMMTEST.ZIP")
        original = read(listing)
        script = '"$0"; echo "STATUS=$?"; sleep 60'
        with Pane(["/bin/sh", "-c", script, PROGRAM], cwd=self.board, env=self.env) as p:
            self.start(p)
            self.tools_item(p, "d")
            p.wait_for("[A]uto  [P]rompt")
            p.send_keys("a")
            p.wait_for("End Search")
            p.send_keys("Enter")
            p.wait_for("Changes will not be reflected in loaded Fms.")
            p.send_keys("Enter")
            p.wait_gone("Changes will not be reflected in loaded Fms.")
            self.assertNotIn("FmsL", p.rows()[24])  # unloaded at the start
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("x", "Enter")  # EXit: nothing loaded, nothing asked
            self.assertIn("STATUS=0", p.wait_for("STATUS="))
        after = read(listing)
        self.assertEqual(len(after), len(original))
        changed = [i for i in range(len(after)) if after[i] != original[i]]
        self.assertTrue(changed)
        for i in changed:
            self.assertIn(i % RECORD + 1, range(14, 22))
        lines = {after[i // RECORD * RECORD:][:21] for i in changed}
        self.assertEqual(lines, {b"HEXEDIT.ZIP     18518", b"COMMTEST.ZIP    12532"})
        self.assertEqual(stamp(commtest), "03-02-1993 12:00")

    def test_import_dir_appends_the_offered_entry(self):
        listing = os.path.join(self.board, "DIR01.FMS")
        script = '"$0"; echo "STATUS=$?"; sleep 60'
        with Pane(["/bin/sh", "-c", script, PROGRAM], cwd=self.board, env=self.env) as p:
            self.start(p)
            self.tools_item(p, "i", "i")
            p.wait_for("Use Default Import Dir?")
            p.send_keys("y")
            p.wait_for("Descriptions from FILE_ID.DIZ?")  # an upload holds one
            p.send_keys("Enter")  # none, as before
            p.wait_for("TARN Manager FMSAdd File")
            self.assertIn("NOTES.TXT", p.capture())
            p.send_keys("Escape")
            p.wait_for("Continue and Import?")
            self.assertIn("Cmplt: 1 of 3", p.rows()[24])
            p.send_keys("n")
            p.wait_gone("Continue and Import?")
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("x", "Enter")
            p.wait_for("Files Have NOT been Written To Disk.")
            p.send_keys("Escape")  # stay, and write the listing
            p.wait_gone("Files Have NOT been Written To Disk.")
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("w", "Enter")
            p.wait_for("[Enter] Retains File in Memory")
            p.send_keys("x")
            p.wait_gone("[Enter] Retains File in Memory")
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("x", "Enter")
            self.assertIn("STATUS=0", p.wait_for("STATUS="))
        last = read(listing).split(b"\r\n")[-2]
        self.assertTrue(last.startswith(b"NOTES.TXT          94  03-21-93"), last)


if __name__ == "__main__":
    unittest.main()
