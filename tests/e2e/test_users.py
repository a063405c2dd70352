#!/usr/bin/env python3
"""The user editor in a real terminal on the sample board: a changed
security level is saved in exactly its two bytes, a deleted caller gets the
deleted record in place, and nothing else in the users file changes."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402


def deleted_record():
    rec = b"deleted user".ljust(31) + b" " * 15 + (-1000).to_bytes(2, "little", signed=True)
    rec += b"\0\0\0\0" + b" " * 6 + bytes([20, 33]) + b"  "
    rec += b" " * (24 + 3 + 16 + 14) + b"\0" * 9
    assert len(rec) == 128
    return rec


class UsersOnSampleBoard(SampleBoardCase):
    def test_edit_security_then_delete(self):
        users = os.path.join(self.board, "BBS", "USERS")
        original = read(users)
        saved = os.path.join(self.scratch, "USERS.orig")
        with open(saved, "wb") as f:
            f.write(original)
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-f")
            p.wait_for("Users Edit")
            p.send_keys("u", "Enter")
            p.wait_for("Rec #  1")
            screen = p.wait_for("TARN SYSOP")
            self.assertNotIn("ORCHID", screen)  # the password is masked

            p.send_keys("E", "Enter")
            p.send_keys("Tab", "Tab")
            p.wait_for("ORCHID")  # in clear while its field is edited
            p.send_keys("Tab")
            p.wait_gone("ORCHID")
            p.send_text("300")
            p.send_keys("Escape")
            p.wait_for("Save Any Changes")
            p.send_keys("Enter")
            p.wait_gone("Save Any Changes")

            cmp = subprocess.run(["cmp", "-l", saved, users], capture_output=True, text=True)
            changed = [line.split() for line in cmp.stdout.splitlines()]
            # Security 100 (0x64 0x00) became 300 (0x2C 0x01): bytes 47-48, in octal.
            self.assertEqual(changed, [["47", "144", "54"], ["48", "0", "1"]])

            p.send_keys("N", "Enter")
            p.wait_for("Rec #  2")
            p.send_keys("D", "Enter")
            p.wait_for("Really Delete Record?")
            p.send_keys("Enter")  # only Y deletes
            p.wait_gone("Really Delete Record?")
            self.assertEqual(read(users)[128:256], original[128:256])
            p.send_keys("D", "Enter")
            p.wait_for("Really Delete Record?")
            p.send_keys("y")
            p.wait_for("deleted user")
            p.wait_for("-1000")

            now = read(users)
            self.assertEqual(len(now), len(original))
            self.assertEqual(now[128:256], deleted_record())
            self.assertEqual(now[256:], original[256:])

            p.send_keys("Escape")
            p.wait_gone("Rec #")
            p.wait_for("CurFile:")


if __name__ == "__main__":
    unittest.main()
