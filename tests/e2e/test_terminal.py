"""The real tarn-mgr in a terminal: glyphs, colours, keys, resizing, exit.

Runs $TARN_MGR on a fresh sample board (scripts/make-sample-board.sh from
$TARN_SOURCE_DIR) in a private tmux server at 80x25.
"""

import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402

TARN_MGR = os.environ.get("TARN_MGR", "")
SOURCE = os.environ.get("TARN_SOURCE_DIR",
                        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

SGR = re.compile(r"\x1b\[([0-9;]*)m")
COLOUR_PARAMS = set(range(30, 38)) | set(range(40, 48)) | set(range(90, 98)) | set(range(100, 108)) | {38, 48}


def looks(screen):
    """The characters and their colours as a list of (char, fg, bg, flags)
    per cell, so that two ways of sending the same picture compare equal
    (blanks carry no foreground)."""
    cells, fg, bg, flags = [], 39, 49, frozenset()
    for line in screen.split("\n"):
        pos = 0
        for m in list(SGR.finditer(line)) + [None]:
            end = m.start() if m else len(line)
            for ch in line[pos:end]:
                cells.append((ch, fg if ch != " " else None, bg, flags))
            if not m:
                break
            pos = m.end()
            for p in (m.group(1) or "0").split(";"):
                p = int(p or 0)
                if p == 0:
                    fg, bg, flags = 39, 49, frozenset()
                elif 30 <= p <= 39 or 90 <= p <= 97:
                    fg = p
                elif 40 <= p <= 49 or 100 <= p <= 107:
                    bg = p
                else:
                    flags = flags | {p}
        cells.append(("\n", None, None, None))
    return cells


def sgr_params(screen):
    params = set()
    for m in SGR.finditer(screen):
        for p in m.group(1).split(";"):
            if p:
                params.add(int(p))
    return params


class Board:
    """A sample board in a scratch directory, with its drive mapping."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="tarn-e2e-")
        self.dir = os.path.join(self.tmp.name, "board")
        subprocess.run([os.path.join(SOURCE, "scripts", "make-sample-board.sh"), self.dir],
                       check=True, capture_output=True)
        self.env = {}
        with open(os.path.join(self.dir, "board.env")) as f:
            for line in f:
                m = re.match(r"\s*export\s+(\w+)=(.*)$", line)
                if m:
                    self.env[m.group(1)] = shlex.split(m.group(2))[0] if m.group(2) else ""

    def start(self, *args, env=None, **kw):
        e = dict(self.env)
        e.update(env or {})
        return Pane([TARN_MGR] + list(args), cwd=self.dir, env=e, **kw)

    def close(self):
        self.tmp.cleanup()


class TerminalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not TARN_MGR or not os.access(TARN_MGR, os.X_OK):
            raise AssertionError(f"TARN_MGR must name the built tarn-mgr (is {TARN_MGR!r})")
        cls.board = Board()

    @classmethod
    def tearDownClass(cls):
        cls.board.close()

    def started(self, *args, **kw):
        p = self.board.start(*args, **kw)
        self.addCleanup(p.close)
        p.wait_for("CurFile:")
        p.wait_for("TARN-Manager 2.0")
        return p

    def test_title_screen_and_frames_show_their_glyphs(self):
        p = self.started()
        rows = p.rows()
        self.assertEqual(rows[0][3:8], "Files")
        self.assertEqual(rows[0][59:75], "TARN-Manager 2.0")
        for r in (22, 23):  # rows 23 and 24 of the screen: light shade only
            self.assertEqual(rows[r], "\u2591" * 80)
        title = "".join(rows[5:18])
        for glyph in "\u2588\u2592\u2591":  # full block, medium and light shade
            self.assertIn(glyph, title)
        self.assertTrue(rows[24].startswith("CurFile:"))
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        rows = p.rows()
        menu = "\n".join(rows[1:18])
        for glyph in "\u250c\u2510\u2514\u2518\u2500\u2502\u251c\u2524":  # single frame, separator ends
            self.assertIn(glyph, menu)
        self.assertRegex(rows[1], "\u250c\u2500+\u2510")
        self.assertIn("EXit", menu)
        self.assertNotRegex(p.capture(), "[\x00-\x08\x0e-\x1f]")

    def files_menu_colours(self, *args, env=None):
        p = self.started(*args, env=env)
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        return sgr_params(p.capture(colours=True))

    def test_colour_differs_from_monochrome(self):
        red = {31, 91}
        colour = self.files_menu_colours()
        self.assertTrue(colour & red, "hot letters in red on a colour terminal")
        mono_set = self.files_menu_colours("/B")
        self.assertFalse(mono_set & red, "/B draws with the monochrome attribute set")
        no_color = self.files_menu_colours(env={"NO_COLOR": "1"})
        self.assertFalse(no_color & COLOUR_PARAMS, "NO_COLOR: no colours at all")
        self.assertIn(7, no_color, "NO_COLOR: reverse video stands in for the light bar")

    def test_keys_open_and_leave_menus(self):
        p = self.started()
        p.send_keys("F10")  # the tap on Alt: selection mode on the bar
        p.send_keys("Right", "Enter")
        p.wait_for("Return With")
        p.send_keys("Escape")
        p.wait_gone("Return With")
        p.send_keys("M-v")
        p.wait_for("Comments")
        p.send_keys("Escape")
        p.wait_gone("Comments")
        # Keys typed ahead reach the program in one burst: an Esc before a
        # function key is still the Esc key.
        p.send_keys("M-v")
        p.wait_for("Comments")
        p.send_keys("Escape", "F10", "Right", "Enter")
        p.wait_for("Return With")
        self.assertNotIn("Comments", p.capture())

    # What tmux sends for these keys, and raw sequences that other terminals
    # send (GNU screen's Shift-F3, the Linux console's F5, rxvt's Shift-Ins,
    # a bracketed paste mark, a keypad key with no meaning).
    STRAY_KEYS = ["S-Left", "C-Up", "M-Up", "C-Right", "S-Up", "F5", "S-F3", "PageUp",
                  "PageDown", "IC", "DC", "C-Left", "F12"]
    STRAY_BYTES = [b"\x1b[13;2~", b"\x1b[[E", b"\x1b[2$", b"\x1b[200~", b"\x1b[1;2E", b"\x1bOu"]

    def send_stray(self, p):
        for k in self.STRAY_KEYS:
            p.send_keys(k)
        for b in self.STRAY_BYTES:
            p.send_hex(b)

    def test_keys_of_every_terminal_never_leave_the_form_or_the_editor(self):
        for term in ("screen", "linux", "vt100", "xterm-256color"):
            with self.subTest(term):
                p = self.started(term=term)
                p.send_keys("M-f")
                p.wait_for("FMS Add File")
                p.send_keys("Enter")
                p.wait_for("TARN Manager FMSAdd File")
                p.send_text("new.zip")
                self.send_stray(p)
                p.send_text("Q")  # typed after them: seen once they are all read
                p.wait_until(lambda s: "Q" in s.split("\n")[6], what="Q in the name field")
                screen = p.capture()
                self.assertIn("TARN Manager FMSAdd File", screen)
                self.assertNotIn("inserted here", screen)
                p.send_keys("M-c", "Enter")  # cleared name: the form is abandoned
                p.wait_gone("TARN Manager FMSAdd File")

                p.send_keys("M-f")
                p.wait_for("FMS Add File")
                p.send_keys("Down", "Enter")  # FMS Editor
                p.wait_gone("FMS Add File")
                p.send_keys("Down")
                p.wait_for("Line:2")
                self.send_stray(p)
                p.send_keys("M-v")  # the editor's own View menu
                p.wait_for("Zip File")
                self.assertIn("Line:", p.rows()[24], "still in the editor")
                p.send_keys("Escape", "Escape")
                p.wait_gone("Line:")
                p.send_keys("F10", "Right", "Enter")  # F10 works whatever TERM says
                p.wait_for("Return With")
                p.close()

    def test_insert_and_overtype_set_the_cursor_shape(self):
        p = self.started()
        log = os.path.join(p.scratch, "output")
        p._tmux("pipe-pane", "-O", "-t", p.target, "cat >> " + shlex.quote(log))
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        p.send_keys("Enter")
        p.wait_for("TARN Manager FMSAdd File")
        for key, letter in (("IC", "x"), ("IC", "y")):  # insert, then overtype again
            p.send_keys(key)
            p.send_text(letter)
            p.wait_until(lambda s: letter.upper() in s.split("\n")[6], what="the letter in the name field")

        def output():
            with open(log, "rb") as f:
                return f.read()
        p.wait_until(lambda s: b"\x1b[2 q" in output() and b"\x1b[4 q" in output(),
                     what="block and underline cursor shapes")

    def test_an_idle_program_sleeps(self):
        p = self.started()
        pid = p.program_pid()
        self.assert_asleep(pid)  # the title screen
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        self.assert_asleep(pid)  # a menu open
        p.send_keys("Escape")
        p.wait_gone("FMS Add File")
        p.send_keys("F10")
        p.wait_until(lambda s: "\x1b[40m Files " in s, colours=True, what="the bar's light bar")
        self.assert_asleep(pid)  # the bar in selection mode

    def assert_asleep(self, pid):
        """Once it has drawn its screen the program blocks on the terminal:
        every look finds it sleeping, and its processor time stays put."""
        def stat():
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return fields[0], int(fields[11]) + int(fields[12])  # state, utime + stime
        p_end = time.monotonic() + 10
        while stat()[0] != "S" and time.monotonic() < p_end:
            time.sleep(0.01)
        _, before = stat()
        states = []
        for _ in range(40):
            states.append(stat()[0])
            time.sleep(0.01)
        self.assertEqual(set(states), {"S"}, "the program should wait asleep")
        self.assertLessEqual(stat()[1] - before, 1, "an idle program uses no processor time")

    def test_a_small_window_shows_a_notice_and_repaints_when_large_again(self):
        p = self.started()
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
        before = looks(p.wait_settled(colours=True))
        p.resize(70, 20)
        p.wait_for("needs a window of 80 x 24; this one is 70 x 20")
        p.resize(79, 24)
        p.wait_for("this one is 79 x 24")
        p.resize(80, 25)
        p.wait_gone("needs a window")
        p.wait_until(lambda s: looks(s) == before, colours=True, what="the screen as it was")
        p.send_keys("Down")  # still answering keys: the light bar moves
        p.wait_until(lambda s: looks(s) != before, colours=True, what="the light bar to move")

    def assert_terminal_usable(self, p):
        p.send_line("stty -a; echo prompt-$((20+22))")
        screen = p.wait_for("prompt-42")
        words = screen.split()
        self.assertIn("echo", words)
        self.assertNotIn("-echo", words)
        self.assertIn("icanon", words)
        self.assertEqual(p.pane_info("#{cursor_flag}"), "1")
        self.assertEqual(p.pane_info("#{alternate_on}"), "0")

    def shell_with_tarn_mgr(self):
        e = dict(self.board.env)
        cmd = " ".join(shlex.quote(w) for w in [TARN_MGR])
        p = Pane(cmd, cwd=self.board.dir, env=e, shell=True)
        self.addCleanup(p.close)
        p.wait_for("CurFile:")
        return p

    def test_exit_leaves_the_terminal_usable(self):
        p = self.shell_with_tarn_mgr()
        p.send_keys("M-f")
        p.wait_for("EXit")
        p.send_keys("x", "Enter")
        p.wait_gone("CurFile:")
        self.assert_terminal_usable(p)

    def test_exit_clears_a_terminal_without_an_alternate_screen(self):
        e = dict(self.board.env)
        p = Pane(shlex.quote(TARN_MGR), cwd=self.board.dir, env=e, shell=True, term="linux")
        self.addCleanup(p.close)
        p.wait_for("CurFile:")
        p.send_keys("M-f")
        p.wait_for("EXit")
        p.send_keys("x", "Enter")
        p.wait_gone("CurFile:")
        self.assertNotIn("\u2591", p.capture(), "no title image left behind")
        self.assert_terminal_usable(p)

    def test_ctrl_c_ends_cleanly_even_while_the_window_is_too_small(self):
        p = self.shell_with_tarn_mgr()
        p.resize(60, 20)
        p.wait_for("this one is 60 x 20")
        p.send_keys("C-c")
        p.wait_gone("needs a window")
        p.resize(80, 25)
        self.assert_terminal_usable(p)

    def test_signals_end_the_program_with_the_terminal_restored(self):
        for sig, name in ((signal.SIGTERM, "TERM"), (signal.SIGHUP, "HUP"), (signal.SIGQUIT, "QUIT")):
            with self.subTest(name):
                p = self.shell_with_tarn_mgr()
                p.send_keys("M-f")
                p.wait_for("FMS Add File")
                os.kill(p.program_pid(), sig)
                p.wait_gone("CurFile:")
                self.assert_terminal_usable(p)

    def test_dumb_terminal_gets_a_message(self):
        p = self.board.start(env={"TERM": "dumb"})
        self.addCleanup(p.close)
        self.assertNotEqual(p.wait_dead(), 0)
        p.wait_for("cannot place the cursor", history=True)


if __name__ == "__main__":
    unittest.main()
