#!/usr/bin/env python3
"""The full-screen program loses nothing, in a real terminal: Ctrl-C and
SIGTERM with unwritten changes ask before the program ends, a hangup keeps
the changes in a recovery file beside the listing, Load NewCfg refuses a
faulty file without ending, and a start-up that cannot find a name says
where it looked; the terminal is given back whole on every way out."""

import os
import shlex
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane, _running  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402

QUESTION = "Files Have NOT been Written To Disk."


def row(screen, n):
    rows = screen.split("\n")
    return rows[n - 1] if len(rows) >= n else ""


class SignalsInTerminal(SampleBoardCase):
    def listing(self, name="DIR01.FMS"):
        return os.path.join(self.board, name)

    def start(self, shell=False, env=None):
        e = dict(self.env)
        e.update(env or {})
        p = Pane(shlex.quote(PROGRAM), cwd=self.board, env=e, shell=shell)
        self.addCleanup(p.close)
        return p

    def tag_first_entry(self, p):
        """Opens the editor, tags the listing's first entry off-line and goes
        back to the menu bar: an unwritten change."""
        p.wait_for("CurFile:")
        p.send_keys("M-f")
        p.wait_for("FMS Editor")
        p.send_keys("E", "Enter")
        p.wait_for("Line:")
        p.send_keys("Down", "Down", "Down")
        p.wait_until(lambda s: "Line:4" in s, what="line 4")
        p.send_keys("C-t")
        p.wait_until(lambda s: "{" in row(s, 5), what="the tag")
        p.send_keys("Escape")
        p.wait_gone("Line:")

    def wait_ended(self, pid, deadline=30.0):
        end = time.monotonic() + deadline
        while _running(pid):
            self.assertLess(time.monotonic(), end, "the program did not end")
            time.sleep(0.02)

    def assert_terminal_usable(self, p):
        p.send_line("stty -a; echo prompt-$((20+22))")
        words = p.wait_for("prompt-42").split()
        self.assertIn("echo", words)
        self.assertNotIn("-echo", words)
        self.assertIn("icanon", words)
        self.assertEqual(p.pane_info("#{alternate_on}"), "0")

    def test_ctrl_c_with_a_change_asks_and_any_other_key_goes_on(self):
        before = read(self.listing())
        p = self.start(shell=True)
        self.tag_first_entry(p)
        p.send_keys("C-c")
        p.wait_for(QUESTION)
        p.send_keys("x")
        p.wait_gone(QUESTION)
        self.assertIsNotNone(p.program_pid())
        p.send_keys("C-c")
        p.wait_for(QUESTION)
        p.send_keys("Enter")
        p.wait_gone("CurFile:")
        p.send_line("echo status-$?")
        p.wait_for("status-130")
        self.assertEqual(read(self.listing()), before)
        self.assertFalse(os.path.exists(self.listing("DIR01.FMS.unsaved")))
        self.assert_terminal_usable(p)

    def test_sigterm_asks_with_a_change_and_ends_at_once_without(self):
        p = self.start()
        self.tag_first_entry(p)
        os.kill(p.program_pid(), signal.SIGTERM)
        p.wait_for(QUESTION)
        p.send_keys("Enter")
        self.assertEqual(p.wait_dead(), 128 + signal.SIGTERM)

        p = self.start()
        p.wait_for("CurFile:")
        os.kill(p.program_pid(), signal.SIGTERM)
        self.assertEqual(p.wait_dead(), 128 + signal.SIGTERM)
        self.assertFalse(os.path.exists(self.listing("DIR01.FMS.unsaved")))

    def assert_kept_beside(self, before):
        self.assertEqual(read(self.listing()), before, "the listing is as it was")
        kept = read(self.listing("DIR01.FMS.unsaved"))
        self.assertEqual(len(kept), len(before))
        changed = [i for i, (a, b) in enumerate(zip(kept.split(b"\r\n"), before.split(b"\r\n"))) if a != b]
        self.assertEqual(changed, [3], "only the tagged line differs")
        self.assertIn(b"{", kept.split(b"\r\n")[3])
        self.assertFalse(os.path.exists(self.listing("DIR01.BAK")))

    def test_hangup_keeps_the_changes_and_the_next_start_says_so(self):
        before = read(self.listing())
        p = self.start()
        self.tag_first_entry(p)
        os.kill(p.program_pid(), signal.SIGHUP)
        self.assertEqual(p.wait_dead(), 128 + signal.SIGHUP)
        self.assert_kept_beside(before)

        p = self.start()
        p.wait_for("DIR01.FMS.unsaved holds the changes")
        p.send_keys("Enter")
        p.wait_gone("unsaved")
        p.wait_for("Download Directories Listed")

    def test_the_terminal_going_away_keeps_the_changes(self):
        before = read(self.listing())
        p = self.start()
        self.tag_first_entry(p)
        pid = p.program_pid()
        p._tmux("kill-server", check=False)  # the pane's terminal hangs up
        self.wait_ended(pid)
        self.assert_kept_beside(before)

    def test_load_newcfg_refuses_broken_cfg_and_the_change_stays(self):
        before = read(self.listing())
        p = self.start()
        self.tag_first_entry(p)
        p.send_keys("M-c")
        p.wait_for("Load NewCfg")
        p.send_keys("l", "Enter")
        p.wait_for("BROKEN.CFG")
        p.send_keys("Down", "Enter")  # ALPHA.CFG, then BROKEN.CFG
        screen = p.wait_for("Config FileName does not Match!")
        self.assertIn("Kept TARN-MGR.CFG.", screen.replace("\n", " ").replace("  ", " "))
        p.send_keys("Enter")
        p.wait_gone("does not Match")
        self.assertIsNotNone(p.program_pid())
        p.send_keys("M-f")
        p.wait_for("Exit Save")
        p.send_keys("s", "Enter")  # Exit Save writes the change
        self.assertEqual(p.wait_dead(), 0)
        self.assertNotEqual(read(self.listing()), before)
        self.assertEqual(read(self.listing("DIR01.BAK")), before)

    def test_an_unmapped_drive_is_named_after_the_end(self):
        p = self.start(shell=True, env={"TARN_DRIVE_D": None})
        p.wait_for("D:\\UPLOADSFile Does Not Exist")
        p.send_keys("Enter")
        screen = p.wait_for("is not mapped")
        self.assertIn("D: is not mapped: set TARN_DRIVE_D to the host directory", screen.replace("\n", ""))
        self.assertIn('"DOS paths on the host"', screen.replace("\n", ""))
        self.assert_terminal_usable(p)


if __name__ == "__main__":
    unittest.main()
