#!/usr/bin/env python3
"""The built tarn-mgr on the sample board: View > Cat Codes shows the
category file and Alt-C checks the loaded listing into CHCKCODE.DAT; Tools >
Make DownLoadable Text writes DOWNLOAD.FMS for the selected codes and one
file per code on a second run."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402


class CategoryAndDownloadOnSampleBoard(SampleBoardCase):
    def path(self, name):
        return os.path.join(self.board, name)

    def load_listing(self, p):
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys("n", "Enter")  # New FMS, from CurFile
        p.wait_for("Enter New FMS at CurFile Prompt")
        p.send_keys("Enter")
        p.wait_for("DIR01.FMS Loaded")
        p.send_keys("Enter")
        p.wait_for("FmsL")

    def make_downloadable(self, p, keys):
        p.send_keys("M-t")
        p.wait_for("Make DownLoadable Text")
        p.send_keys("M", "Enter")
        p.wait_for("Create DOWNLOAD.FMS File")
        p.send_keys(*keys)
        p.wait_gone("Create DOWNLOAD.FMS File")

    def test_viewer_check_and_downloadable_files(self):
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("Download Directories Listed")
            self.load_listing(p)

            p.send_keys("M-v")
            p.wait_for("Cat Codes")
            p.send_keys("t", "Enter")
            p.wait_for("TARN Category Codes")
            p.wait_for("UTILS   UTL,DSK     Utilities and disk tools")
            p.send_keys("M-c")
            p.wait_for("Check Complete.  File CHCKCODE.DAT on disk with results.")
            report = read(self.path("CHCKCODE.DAT")).split(b"\r\n")
            self.assertIn(b"CATAGOREY CODES IN FMS NOT LISTED IN DIR.CAT FILE", report[1])
            self.assertTrue(any(line.endswith(b"XYZ") for line in report[3:]), report)
            self.assertTrue(any(b"XYZ" in row for row in map(str.encode, p.rows()[17:24])))
            p.send_keys("Escape")
            p.wait_gone("TARN Category Codes")

            # Selected codes GEN and UTL, one file, extended lines included.
            self.make_downloadable(p, ["S", "Space", "Space", "Enter", "Enter", "Enter", "Enter",
                                       "Enter", "Enter"])
            text = read(self.path("DOWNLOAD.FMS"))
            self.assertIn(b"Code: GEN Description: General files\r\n", text)
            self.assertIn(b"Code:     Description: Communications and modems\r\n", text)
            self.assertIn(b"-TARN Manager 1.9-GEN Code", text)
            self.assertIn(b"-TARN Manager 1.9-UTL Code", text)
            self.assertNotIn(b"-TARN Manager 1.9-TXT Code", text)
            self.assertFalse(os.path.exists(self.path("WorkTxt.$$$")))

            # Every code, one file per code.
            self.make_downloadable(p, ["Enter", "M", "Enter", "Enter", "Enter", "Enter"])
            txt = read(self.path("DOWNLOAD.TXT"))
            self.assertTrue(txt.startswith(b"\r\n-TARN Manager 1.9-TXT Code"))
            self.assertIn(b"BBSLIST.TXT", txt)
            for code in ("GEN", "UTL", "DSK", "COM", "BBS", "SYS", "GAM", "ARC", "SIM", "GRA"):
                self.assertTrue(os.path.exists(self.path("DOWNLOAD." + code)), code)
            self.assertFalse(os.path.exists(self.path("WorkTxt.$$$")))
            self.assertFalse(os.path.exists(self.path("DOWNLOAD.$$$")))


if __name__ == "__main__":
    unittest.main()
