#!/usr/bin/env python3
"""`tarn-mgr datesize --apply` on the sample board as cron runs it (env -i,
no terminal, stdin from /dev/null): a link in a download directory is left
alone, a failure before any change is status 3 with nothing changed, one
after changes is status 4 with the changed files in the JSON."""

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, board_env, make_board, read  # noqa: E402

RUN_DEADLINE = 120


def cron_run(board, args, drive_d):
    """tarn-mgr ARGS under env -i in the board: (status, JSON, stderr)."""
    path = os.path.dirname(os.path.abspath(PROGRAM)) + ":/usr/bin:/bin"
    env = ["env", "-i", "PATH=" + path, "HOME=" + board, "TARN_DRIVE_D=" + drive_d]
    if "ASAN_OPTIONS" in os.environ:
        env.append("ASAN_OPTIONS=" + os.environ["ASAN_OPTIONS"])
    done = subprocess.run(env + [os.path.abspath(PROGRAM)] + args + ["--json"], cwd=board,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          start_new_session=True, timeout=RUN_DEADLINE)
    assert done.stdout, (done.returncode, done.stderr)
    return done.returncode, json.loads(done.stdout.decode()), done.stderr.decode()


def stamps(top):
    """Size and modification time of every file under top, links not followed."""
    found = {}
    for where, _dirs, files in os.walk(top):
        for f in files:
            p = os.path.join(where, f)
            st = os.lstat(p)
            found[os.path.relpath(p, top)] = (st.st_size, st.st_mtime_ns)
    return found


class DateSizeTrust(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-datesize.")
        self.board = os.path.join(self.scratch, "board")
        make_board(self.board)
        self.drive_d = board_env(self.board)["TARN_DRIVE_D"]
        self.uploads = os.path.join(self.drive_d, "UPLOADS")
        self.listing = os.path.join(self.board, "DIR01.FMS")

    def tearDown(self):
        for where, _dirs, files in os.walk(self.scratch):
            for f in files:
                p = os.path.join(where, f)
                if not os.path.islink(p):
                    os.chmod(p, 0o644)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def line_of(self, name):
        return next(l for l in read(self.listing).split(b"\r\n") if l.startswith(name))

    def test_a_link_is_a_finding_and_nothing_behind_it_changes(self):
        outside = os.path.join(self.scratch, "outside")
        os.mkdir(outside)
        target = os.path.join(outside, "COMMTEST.ZIP")
        shutil.move(os.path.join(self.uploads, "COMMTEST.ZIP"), target)
        with open(target, "ab") as f:
            f.write(b"grown outside the board")
        os.symlink(target, os.path.join(self.uploads, "COMMTEST.ZIP"))
        before = os.stat(target).st_mtime_ns
        line = self.line_of(b"COMMTEST.ZIP")
        status, out, err = cron_run(self.board, ["datesize", "--apply"], self.drive_d)
        self.assertEqual(status, 1, err)
        self.assertEqual(out["status"], "findings")
        self.assertIn("D:\\UPLOADS\\COMMTEST.ZIP is a link; left alone", out["findings"])
        self.assertEqual(out["written"], ["DIR01.FMS"])
        self.assertNotIn("D:\\UPLOADS\\COMMTEST.ZIP", out["changed"])
        self.assertEqual(os.stat(target).st_mtime_ns, before)
        self.assertEqual(self.line_of(b"COMMTEST.ZIP"), line)
        self.assertTrue(self.line_of(b"HEXEDIT.ZIP").startswith(b"HEXEDIT.ZIP     18518"))

    def test_an_empty_download_directory_fails_with_nothing_changed(self):
        os.mkdir(os.path.join(self.drive_d, "EMPTY"))
        cfg = os.path.join(self.board, "TARN-MGR.CFG")
        text = read(cfg).replace(b"D:\\GAMES\r\n", b"D:\\GAMES\r\nD:\\EMPTY\r\n")
        with open(cfg, "wb") as f:
            f.write(text)
        before = stamps(self.board)
        listing = read(self.listing)
        status, out, err = cron_run(self.board, ["datesize", "--apply"], self.drive_d)
        self.assertEqual(status, 3, err)
        self.assertEqual(out["status"], "failed")
        self.assertEqual((out["written"], out["changed"]), ([], []))
        self.assertIn("Cannot Find Directory", err)
        self.assertEqual(read(self.listing), listing)
        self.assertEqual(stamps(self.board), before)

    def test_a_failure_after_changes_is_status_4_and_names_them(self):
        # COMMTEST.ZIP's date differs; a read-only file's date is not set.
        commtest = os.path.join(self.uploads, "COMMTEST.ZIP")
        os.chmod(commtest, 0o444)
        before = stamps(self.drive_d)
        status, out, err = cron_run(self.board, ["datesize", "--apply"], self.drive_d)
        self.assertEqual(status, 4, err)
        self.assertEqual(out["status"], "failed after changing")
        self.assertIn("Access denied", err)
        self.assertEqual(out["written"], ["DIR01.FMS"])
        self.assertTrue(self.line_of(b"HEXEDIT.ZIP").startswith(b"HEXEDIT.ZIP     18518"))
        after = stamps(self.drive_d)
        moved = sorted("D:\\" + k.replace("/", "\\") for k in after if after[k] != before[k])
        self.assertEqual(sorted(out["changed"]), moved)
        self.assertNotIn("UPLOADS/COMMTEST.ZIP", [k for k in after if after[k] != before[k]])


if __name__ == "__main__":
    unittest.main()
