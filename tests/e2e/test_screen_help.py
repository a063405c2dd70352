#!/usr/bin/env python3
"""F1 in a real terminal on the sample board: on six screens it opens the
box of that screen's keys, and Esc (or F1) gives the screen back as it was.
Also scripts/run.sh: it reuses a board given with --board, makes a sample
board in a new directory, and says where the board is when tarn-mgr ends."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SOURCE, SampleBoardCase  # noqa: E402

RUN = os.path.join(SOURCE, "scripts", "run.sh")


def steady(screen):
    """The screen with row 25's free-memory figure left out: it follows the
    host's memory, which other programs change meanwhile."""
    rows = screen.split("\n")
    rows[-1] = re.sub(r"\d+[KM]?(?= \d\d )", "#", rows[-1])
    return "\n".join(rows)


class HelpInTerminal(SampleBoardCase):
    def look(self, p, title, key_line, close="Escape"):
        """F1 on the screen in front: the box with `title` and `key_line`,
        then `close` and the same screen as before."""
        before = steady(p.wait_settled())
        p.send_keys("F1")
        p.wait_until(lambda s: " %s " % title in s and key_line in s and "Esc or F1 closes" in s,
                     what="the help of " + title)
        p.send_keys(close)
        p.wait_until(lambda s: steady(s) == before, what="the screen under the help of " + title)

    def test_six_screens(self):
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-f")  # the configuration summary goes with the first menu
            p.wait_for("FMS Add File")
            p.send_keys("Escape")
            p.wait_gone("FMS Add File")
            self.look(p, "Main Menu and Status Row", "Free memory: bytes, or K or M")

            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            self.look(p, "Files Menu", "Drops the loaded listing", close="F1")

            p.send_keys("Enter")  # FMS Add File
            p.wait_for("TARN Manager FMSAdd File")
            self.look(p, "Add File Form", "inserts a security level")
            p.send_keys("Escape")  # an empty name adds nothing
            p.wait_gone("TARN Manager FMSAdd File")

            p.send_keys("M-f")
            p.wait_for("FMS Editor")
            p.send_keys("e", "Enter")
            p.wait_for("Line:")
            self.look(p, "FMS Editor", "Tags the entry off-line")
            p.send_keys("Escape")
            p.wait_gone("Line:")

            p.send_keys("M-v")
            p.wait_for("AnyFile")
            p.send_keys("Enter")  # Comments
            p.wait_for("From: JOHN SMITH")
            self.look(p, "Text Viewer", "Goes to the top/end of the file")
            p.send_keys("Escape")
            p.wait_gone("From: JOHN SMITH")

            p.send_keys("M-f")
            p.wait_for("Users Edit")
            p.send_keys("u", "Enter")
            p.wait_for("First/Last Name")
            self.look(p, "Users Edit", "Marks the user deleted")
            p.send_keys("Escape")
            p.wait_gone("First/Last Name")


class RunScript(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-run.")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_script(self, *args):
        env = dict(os.environ, TARN_RUN_BINARY=PROGRAM)
        env.pop("TARN_DRIVE_D", None)
        return subprocess.run([RUN, *args], capture_output=True, text=True, env=env,
                              stdin=subprocess.DEVNULL, timeout=120)

    def test_board_made_reused_and_told(self):
        board = os.path.join(self.scratch, "my board")
        first = self.run_script("--board", board, "--version")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("tarn-mgr 2.", first.stdout)
        self.assertTrue(os.path.isfile(os.path.join(board, "TARN-MGR.CFG")))
        self.assertIn("sample board made in " + board, first.stdout)
        last = first.stdout.rstrip("\n").split("\n")[-2:]
        self.assertEqual(last[0], "The board is in " + board)
        self.assertIn("--board", last[1])

        # The second run uses the board as it is: a change there survives.
        marker = os.path.join(board, "KEEP.ME")
        with open(marker, "w") as f:
            f.write("mine")
        second = self.run_script("--board=" + board, "--version")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn("board in " + board, second.stdout)
        self.assertNotIn("sample board made", second.stdout)
        self.assertTrue(os.path.isfile(marker))

        # tarn-mgr's status is the script's, and the board is still told.
        wrong = self.run_script("--board", board, "--colour")
        self.assertEqual(wrong.returncode, 2)
        self.assertIn("The board is in " + board, wrong.stdout)

    def test_board_that_is_a_file_is_refused(self):
        path = os.path.join(self.scratch, "plain")
        with open(path, "w") as f:
            f.write("x")
        done = self.run_script("--board", path)
        self.assertEqual(done.returncode, 2)
        self.assertIn("not a directory", done.stderr)
        with open(path) as f:
            self.assertEqual(f.read(), "x")


if __name__ == "__main__":
    unittest.main()
