#!/usr/bin/env python3
"""The built tarn-mgr on the sample board, in a real terminal (tmux):
start-up with the configuration summary, the Files menu from Alt-F and from
F10, and EXit giving the terminal back."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402


class ShellOnSampleBoard(SampleBoardCase):
    def run_then_report(self):
        """tarn-mgr, then its exit status and the terminal's echo setting."""
        script = ('"$0"; echo "STATUS=$?"; '
                  'stty -a | tr " ;" "\\n\\n" | grep -x -e echo -e -echo | sed "s/^/TTY=/"; '
                  'sleep 60')
        return Pane(["/bin/sh", "-c", script, PROGRAM], cwd=self.board, env=self.env)

    def test_starts_opens_files_and_exits(self):
        with self.run_then_report() as p:
            screen = p.wait_for("Download Directories Listed")
            self.assertIn("3 Download Directories Listed", screen)
            self.assertIn("TARN-MGR.CFG", screen)
            self.assertTrue(p.rows()[0].startswith("   Files  Record  Edit"))
            self.assertTrue(p.rows()[24].startswith("CurFile:"))

            p.send_keys("M-f")
            screen = p.wait_for("FMS Add File")
            self.assertIn("Unload Curr File", screen)
            self.assertIn("\u2500", screen)  # separators as box-drawing lines
            self.assertNotIn("Download Directories Listed", screen)  # title screen back
            p.send_keys("Escape")
            p.wait_gone("FMS Add File")

            p.send_keys("F10")  # the tap on Alt: selection mode on the bar
            p.send_keys("Left", "Enter")
            p.wait_for("Load NewCfg...")
            p.send_keys("Escape")
            p.wait_gone("Load NewCfg...")

            p.send_keys("M-f")
            p.wait_for("EXit")
            p.send_keys("x", "Enter")
            screen = p.wait_for("TTY=")
            self.assertIn("STATUS=0", screen)
            self.assertIn("TTY=echo", screen)

    def test_without_configuration_says_so(self):
        os.remove(os.path.join(self.board, "TARN-MGR.CFG"))
        with self.run_then_report() as p:
            screen = p.wait_for("TTY=")
            self.assertIn("No Valid Config", screen)
            self.assertRegex(screen, r"STATUS=[1-9]")
            self.assertIn("TTY=echo", screen)


if __name__ == "__main__":
    unittest.main()
