#!/usr/bin/env python3
"""`tarn-mgr datesize --apply` on the sample board as cron runs it (env -i,
no terminal, stdin from /dev/null): a link in a download directory is left
alone, a failure before any change is status 3 with nothing changed, one
after changes is status 4 with the changed files in the JSON. And every
batch command with its large allocations refused: a clean status 3 with
the memory notice, never an abort."""

import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, board_env, make_board, read  # noqa: E402

RUN_DEADLINE = 120


def cron_run(board, args, drive_d, asan_options=None, address_space=None):
    """tarn-mgr ARGS under env -i in the board: (status, JSON, stderr).
    With address_space, under an RLIMIT_AS of that many bytes."""
    path = os.path.dirname(os.path.abspath(PROGRAM)) + ":/usr/bin:/bin"
    env = ["env", "-i", "PATH=" + path, "HOME=" + board, "TARN_DRIVE_D=" + drive_d]
    options = asan_options or os.environ.get("ASAN_OPTIONS")
    if options:
        env.append("ASAN_OPTIONS=" + options)

    def limit():
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

    done = subprocess.run(env + [os.path.abspath(PROGRAM)] + args + ["--json"], cwd=board,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          start_new_session=True, timeout=RUN_DEADLINE, preexec_fn=limit)
    assert done.returncode >= 0 and done.stdout, (done.returncode, done.stderr[-2000:])
    return done.returncode, json.loads(done.stdout.decode()), done.stderr.decode()


def sanitized():
    """True for a build with AddressSanitizer, which cannot run under RLIMIT_AS."""
    with open(PROGRAM, "rb") as f:
        return b"__asan_init" in f.read()


def smallest_address_space():
    """The smallest RLIMIT_AS (in 4 MiB steps) under which the program starts."""
    for mib in range(16, 1024, 4):
        limit = mib << 20
        done = subprocess.run([PROGRAM, "--help"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=RUN_DEADLINE,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        if done.returncode == 0:
            return limit
    raise AssertionError("the program does not start under any limit tried")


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


# Every batch command and whether it holds the whole listing in memory
# (the others read it line by line).
COMMANDS = [
    (["reconcile"], False), (["sort"], True), (["format"], False), (["tagged"], True),
    (["download"], False), (["datesize", "--apply"], True), (["codes"], True),
    (["import", "D:\\IMPORT"], True),
]
MEMORY_TEXT = re.compile(r"Not Enough (Available|Free) Memory")


class LargeAllocationsRefused(unittest.TestCase):
    """A listing of 32 MiB, and the program's large allocations refused: by
    an address-space limit 16 MiB above what the program needs to start,
    or, in a sanitizer build (which cannot run under one), by the
    sanitizer's allocator refusing any single allocation over 8 MiB."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-memory.")
        self.board = os.path.join(self.scratch, "board")
        make_board(self.board)
        self.drive_d = board_env(self.board)["TARN_DRIVE_D"]
        self.listing = os.path.join(self.board, "DIR01.FMS")
        entries = [l + b"\r\n" for l in read(self.listing).split(b"\r\n") if l[:1].isalnum()]
        block = b"".join(entries)
        self.big = block * ((32 << 20) // len(block) + 1)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def test_every_command_refuses_cleanly_and_changes_nothing(self):
        if sanitized():
            limits = {"asan_options": "detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=8"}
        else:
            limits = {"address_space": smallest_address_space() + (16 << 20)}
        for args, in_memory in COMMANDS:
            with open(self.listing, "wb") as f:
                f.write(self.big)
            status, out, err = cron_run(self.board, args, self.drive_d, **limits)
            self.assertIn(status, (0, 1, 3), f"{args}: {err[-500:]}")
            if status == 3:
                self.assertRegex(err, MEMORY_TEXT, args)
                self.assertEqual((out["written"], out["changed"]), ([], []), args)
                self.assertEqual(read(self.listing), self.big, args)
            # The check reads the listing whole into its heap, and without a
            # sanitizer every command that holds the listing meets the limit.
            if args[0] == "datesize" or (in_memory and "address_space" in limits):
                self.assertEqual(status, 3, f"{args}: {err[-500:]}")


if __name__ == "__main__":
    unittest.main()
