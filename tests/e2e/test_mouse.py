#!/usr/bin/env python3
"""The mouse in a real terminal (tmux): the program asks for SGR mouse
reports, a click on a title opens its menu and a click on an item runs it;
the modes are off in the shell it starts, after it ends, and never on with
TARN_MOUSE=0."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402


def click(row, col):
    """What an xterm sends for a press and release of the left button."""
    return f"\x1b[<0;{col};{row}M\x1b[<0;{col};{row}m".encode()


class MouseOnSampleBoard(SampleBoardCase):
    def start(self, env=None):
        e = dict(self.env)
        e.update(env or {})
        e["SHELL"] = "/bin/sh"
        script = '"$0"; echo "STATUS=$?"; sleep 60'
        p = Pane(["/bin/sh", "-c", script, PROGRAM], cwd=self.board, env=e)
        self.addCleanup(p.close)
        p.wait_for("Download Directories Listed")
        return p

    def mouse_modes(self, p):
        """The pane's button-report and SGR-form modes, as "11" when on."""
        return p.pane_info("#{mouse_standard_flag}#{mouse_sgr_flag}")

    def wait_modes(self, p, want):
        p.wait_until(lambda s: self.mouse_modes(p) == want, what=f"mouse modes {want}")

    def test_clicks_open_a_menu_and_run_an_item(self):
        p = self.start()
        self.wait_modes(p, "11")
        p.send_hex(click(1, 5))  # Files
        p.wait_for("Unload Curr File")
        p.send_hex(click(20, 70))  # outside: closes it
        p.wait_gone("Unload Curr File")
        p.send_hex(click(1, 5))
        p.wait_for("Unload Curr File")
        p.send_hex(click(3, 6))  # FMS Add File
        p.wait_for("TARN Manager FMSAdd File")
        self.assertNotIn("Unload Curr File", p.capture())
        p.send_keys("Escape")
        p.wait_gone("TARN Manager FMSAdd File")

        # A malformed report and a wheel step leak nothing onto the screen.
        p.send_hex(b"\x1b[<0;5M\x1b[<65;5;5M")
        p.send_hex(click(1, 40))  # Tools
        screen = p.wait_for("Shell To DOS")
        # Row 25's free-memory figure may itself end in "5M": only the rows
        # above it are looked at.
        self.assertNotIn("5M", "\n".join(screen.split("\n")[:24]))
        p.send_hex(click(12, 42))  # Shell To DOS: the shell gets the mouse back
        self.wait_modes(p, "00")
        p.send_line("exit")
        p.wait_for("TARN-Manager 2.0")
        self.wait_modes(p, "11")

        p.send_keys("M-f")
        p.wait_for("EXit")
        p.send_keys("x", "Enter")
        p.wait_for("[Enter] Exits")  # the listing the Add File form loaded is unwritten
        p.send_keys("Enter")
        p.wait_for("STATUS=0")
        self.assertEqual(self.mouse_modes(p), "00")

    def test_tarn_mouse_0_never_turns_the_modes_on(self):
        p = self.start(env={"TARN_MOUSE": "0"})
        p.send_keys("M-f")
        p.wait_for("Unload Curr File")
        self.assertEqual(self.mouse_modes(p), "00")
        p.send_keys("Escape")
        p.wait_gone("Unload Curr File")
        self.assertEqual(self.mouse_modes(p), "00")


if __name__ == "__main__":
    unittest.main()
