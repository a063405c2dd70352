#!/usr/bin/env python3
"""The built tarn-mgr on the sample board, in ordinary and in expanded
memory: Tools > Sort FMS Dir writes SORTED.FMS and unloads the listing;
Tools > Format/Structure FMS... writes NewForm.Fms, from the loaded listing
(and unloads it) or from the listing file when none is loaded."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, new_fms, read  # noqa: E402


def lines(data):
    return [l for l in data.split(b"\r\n") if l]


class SortAndFormatOnSampleBoard(SampleBoardCase):
    def tool(self, p, letter):
        p.send_keys("M-t")
        p.wait_for("Shell To DOS")
        p.send_keys(letter, "Enter")

    def run_tools(self, ems):
        listing = os.path.join(self.board, "DIR01.FMS")
        original = read(listing)
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("Allocated" if ems else "Download Directories Listed")

            new_fms(p, ems)
            self.tool(p, "s")
            p.wait_for("Proceed with Sort?")
            self.assertIn("DATED", p.capture())
            p.send_keys("y")
            p.wait_for("SORTED.FMS is On")
            p.send_keys("Enter")
            p.wait_gone("FmsL")
            sorted_lines = lines(read(os.path.join(self.board, "SORTED.FMS")))
            self.assertTrue(sorted_lines[0].startswith(b"\\ TARN Sample Board"))
            entries = [l for l in lines(original) if l[:1] not in (b" ", b"\\")]
            self.assertEqual(sorted(l for l in sorted_lines if l[:1] not in (b" ", b"\\")),
                             sorted(entries))

            # Nothing loaded: the listing file itself is checked.
            self.tool(p, "f")
            p.wait_for("Check All Fields ?")
            p.send_keys("Enter")
            p.wait_for("NEWFORM.FMS is On Disk. You may load")
            p.send_keys("Enter")
            newform = read(os.path.join(self.board, "NewForm.Fms"))
            self.assertEqual(len(lines(newform)), len(lines(original)))
            self.assertTrue(all(len(l) == 80 for l in lines(newform)))

            # Loaded: the loaded lines are checked and the listing unloaded.
            os.remove(os.path.join(self.board, "NewForm.Fms"))
            new_fms(p, ems)
            self.tool(p, "f")
            p.wait_for("Check All Fields ?")
            p.send_keys("n")
            p.wait_for("FMS has been Unloaded. NEWFORM.FMS is On")
            p.send_keys("Enter")
            p.wait_gone("FmsL")
            self.assertEqual(read(os.path.join(self.board, "NewForm.Fms")), original)

            for work in ("SrtWork1.$$$", "ExtWork2.$$$", "SORTED.$$$", "NewForm.$$$"):
                self.assertFalse(os.path.exists(os.path.join(self.board, work)), work)
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("x", "Enter")
            p.wait_dead()
        self.assertEqual(read(listing), original)

    def test_ordinary_memory(self):
        self.run_tools(ems=False)

    def test_expanded_memory(self):
        self.use_ems()
        self.run_tools(ems=True)


if __name__ == "__main__":
    unittest.main()
