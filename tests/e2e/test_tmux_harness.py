"""The tmux helper itself, against small shell commands."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane, TmuxError, _running  # noqa: E402


class TmuxHarnessTest(unittest.TestCase):
    def test_keys_reach_the_program_and_the_screen_is_read(self):
        script = 'printf "name? "; read x; printf "\\033[31mgot %s\\033[0m\\n" "$x"; read y'
        with Pane(["sh", "-c", script]) as p:
            p.wait_for("name?")
            p.send_text("sysop")
            p.send_keys("Enter")
            screen = p.wait_for("got sysop")
            self.assertEqual(screen.split("\n")[0], "name? sysop")
            self.assertIn("\x1b[31mgot sysop", p.capture(colours=True))
            self.assertNotIn("\x1b[", screen)
            p.send_keys("Enter")
            self.assertEqual(p.wait_dead(), 0)

    def test_size_environment_directory_and_exit_status(self):
        here = os.path.dirname(os.path.abspath(__file__))
        script = 'stty size; echo "v=$TARN_X dir=$(pwd)"; read x; stty size; exit 7'
        with Pane(["sh", "-c", script], cwd=here, env={"TARN_X": "seen"}) as p:
            p.wait_for(f"v=seen dir={here}")
            self.assertEqual(p.rows()[0], "25 80")
            p.resize(70, 20)
            p.send_keys("Enter")
            p.wait_for("20 70")
            self.assertEqual(p.wait_dead(), 7)

    def test_ctrl_c_ends_the_command_and_its_status_is_kept(self):
        with Pane(["sh", "-c", "echo running; exec sleep 100"]) as p:
            p.wait_for("running")
            pid = p.program_pid()
            with open(f"/proc/{pid}/cmdline") as f:
                self.assertIn("sleep", f.read())
            self.assertIsNone(p.exit_status())
            p.send_keys("C-c")
            self.assertEqual(p.wait_dead(), 130)

    def test_waiting_gives_up_with_the_screen(self):
        with Pane(["sh", "-c", "echo hello; read x"]) as p:
            p.wait_for("hello")
            with self.assertRaises(TmuxError) as e:
                p.wait_for("never shown", deadline=0.3)
            self.assertIn("hello", str(e.exception))

    def test_an_interactive_shell_runs_the_command(self):
        with Pane("echo typed-in-the-shell", shell=True) as p:
            p.wait_until(lambda s: "typed-in-the-shell" in s.split("\n"), what="the command's output")

    def test_closing_leaves_no_program_behind(self):
        # One that shrugs off the hangup of its terminal, and one that will
        # not end when asked either: close() waits for the first and kills
        # the second.
        for traps in ("HUP", "HUP TERM"):
            with self.subTest(traps):
                p = Pane(["sh", "-c", f'trap "" {traps}; echo running; while :; do sleep 1; done'])
                p.end_deadline = 1.0
                p.wait_for("running")
                pid = p.program_pid()
                p.close()
                self.assertFalse(_running(pid), "the program outlived close()")


if __name__ == "__main__":
    unittest.main()
