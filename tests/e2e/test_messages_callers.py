#!/usr/bin/env python3
"""The built tarn-mgr on the sample board: the message editor kills a
message by changing that header's status byte and nothing else, and the
callers log viewer pages through every view."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402


class MessagesAndCallers(SampleBoardCase):
    def start(self):
        p = Pane([PROGRAM], cwd=self.board, env=self.env)
        p.wait_for("CurFile:")
        return p

    def test_kill_changes_only_the_status_byte(self):
        path = os.path.join(self.board, "BBS", "MESSAGES")
        before = read(path)
        with self.start() as p:
            p.send_keys("M-f")
            p.wait_for("Message Edit")
            p.send_keys("m", "Enter")
            p.wait_for("Message CheckPoint Record")
            p.send_keys("Down", "Down", "Down", "Down", "Enter")  # Search
            p.wait_for("Record Number to Locate ?")
            p.send_text("104")
            p.send_keys("Enter")
            screen = p.wait_for("Message Number: 104")
            self.assertIn("PassWord: ********", screen)  # RATIO is not shown
            self.assertNotIn("RATIO", screen)
            self.assertIn("Bytes.  Your uploads were credited", screen)
            p.send_keys("Escape")
            p.wait_gone("Esc quits")
            p.send_keys("Down", "Down", "Enter")  # Delete
            p.wait_for("Really Kill?")
            p.send_keys("y")
            p.wait_for("Indicator: Killed")
            p.send_keys("Escape")
            p.wait_gone("Esc quits")
            p.send_keys("Escape")
            p.wait_gone("Message CheckPoint Record")
            after = read(path)
        self.assertEqual(len(after), len(before))
        changed = [i for i in range(len(before)) if before[i] != after[i]]
        self.assertEqual(len(changed), 1)
        at = changed[0]
        self.assertEqual(at % 128, 115)
        self.assertEqual(before[at - 115 + 1:at - 115 + 5], b"104 ")
        self.assertEqual((before[at], after[at]), (225, 226))

    def test_callers_every_view_pages_to_its_end(self):
        expected = {
            1: "BOB WILLIAMS: 14 min, security ok",
            2: "COMMTEST.ZIP >> uploaded",
            3: "SPELL.ZIP Downloaded Zmodem",
            4: "COMMTEST.ZIP >> uploaded",
            5: "WORDPAD.ZIP Downloaded Zmodem",
            6: "BOB WILLIAMS                   03-21-93 08:01:44 9600 BAUD,N,8,1",
        }
        with self.start() as p:
            for view in range(1, 7):
                p.send_keys("M-v")
                p.wait_for("Callers")
                p.send_keys("Home", "Down", "Enter")  # the menu opens on its last item
                p.wait_for("Statistics of Callers")
                p.send_keys(*(["Down"] * (view - 1)), "Enter")
                if view in (4, 5):
                    p.wait_for("Enter Name to Search in Prompt Field")
                    p.send_text("john smith")
                    p.send_keys("Enter")
                p.wait_until(
                    lambda s: expected[view] in s and ("Continue?" in s or "End Search" in s),
                    what="the first page of view %d" % view)
                # Each page is taken whole: a page half sent to tmux could
                # pass for the next one.
                screen = p.wait_settled()
                pages = 1
                while "End Search" not in screen:
                    p.send_keys("Enter")
                    pages += 1
                    p.wait_until(
                        lambda s: "End Search" in s or ("Continue?" in s and s != screen),
                        what="the next page of view %d" % view)
                    screen = p.wait_settled()
                self.assertEqual(pages, 3 if view == 1 else 1, view)  # 45 records
                p.send_keys("Enter")
                p.wait_gone("End Search")


if __name__ == "__main__":
    unittest.main()
