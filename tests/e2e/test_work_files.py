#!/usr/bin/env python3
"""The built tarn-mgr on the sample board with symbolic links planted at
the work names of the sort (in expanded memory, which uses SrtWork1.$$$ and
ExtWork2.$$$ beside SORTED.$$$), the format check and Write File: the file
outside the board the links point to stays as it was, and each result is a
regular file in the board."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, new_fms, read  # noqa: E402

CANARY = b"outside the board: never written\r\n"
WORK_NAMES = ("SORTED.$$$", "SrtWork1.$$$", "ExtWork2.$$$", "NewForm.$$$", "DIR01.$$$")


class PlantedWorkFileLinks(SampleBoardCase):
    def tool(self, p, letter):
        p.send_keys("M-t")
        p.wait_for("Shell To DOS")
        p.send_keys(letter, "Enter")

    def test_links_at_work_names_are_never_followed(self):
        self.use_ems()
        canary = os.path.join(self.scratch, "canary")
        with open(canary, "wb") as f:
            f.write(CANARY)
        for name in WORK_NAMES:
            os.symlink(canary, os.path.join(self.board, name))
        listing = os.path.join(self.board, "DIR01.FMS")
        original = read(listing)
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("Allocated")

            new_fms(p, True)
            self.tool(p, "s")
            p.wait_for("Proceed with Sort?")
            p.send_keys("y")
            p.wait_for("SORTED.FMS is On")
            p.send_keys("Enter")
            p.wait_gone("FmsL")

            self.tool(p, "f")
            p.wait_for("Check All Fields ?")
            p.send_keys("Enter")
            p.wait_for("NEWFORM.FMS is On Disk. You may load")
            p.send_keys("Enter")

            # Write File of the loaded listing, unchanged.
            new_fms(p, True)
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("w", "Enter")
            p.wait_for("[Enter] Retains File in Memory")
            p.send_keys("Enter")
            p.wait_gone("[Enter] Retains File in Memory")
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("x", "Enter")
            p.wait_dead()

        self.assertEqual(read(canary), CANARY)
        for result in ("SORTED.FMS", "NewForm.Fms", "DIR01.FMS"):
            path = os.path.join(self.board, result)
            self.assertFalse(os.path.islink(path), result)
            self.assertTrue(os.path.isfile(path), result)
        self.assertEqual(read(listing), original)
        for name in WORK_NAMES:
            self.assertFalse(os.path.lexists(os.path.join(self.board, name)), name)


if __name__ == "__main__":
    unittest.main()
