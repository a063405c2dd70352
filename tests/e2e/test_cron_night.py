#!/usr/bin/env python3
"""A night of cron on boards an uploader has tampered with: every batch
command, one after the other, under an empty environment (env -i: only PATH
and the drive mapping), without a terminal, over a table of boards
(expanded memory on and off, a listing with LF line ends, an empty download
directory). Whatever the uploader put in the upload and download
directories (links out of the board, a FIFO, archives whose first bytes
name an outside decompressor, names that are no DOS names), every command:

- ends in time, with a status that agrees with its JSON;
- changes nothing when it says it failed (3), and changes only files its
  JSON names (or the listing's backup) otherwise;
- writes no result file with mixed line ends (a garbled listing);
- changes nothing outside the board and starts no program."""

import hashlib
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, make_board, board_env, set_ems  # noqa: E402

RUN_DEADLINE = 60

NIGHT = [
    ["import", "D:\\UPLOADS"],
    ["sort"],
    ["datesize", "--apply"],
    ["download"],
    ["download", "--single"],
    ["tagged"],
    ["codes"],
    ["format"],
    ["reconcile", "--chained"],
]

# Decompressors that a reader of archives could start from PATH.
OUTSIDE_PROGRAMS = ["lrzip", "lzop", "grzip", "lz4", "zstd", "lzip", "xz", "lzma", "gzip",
                    "bzip2", "uudecode", "compress", "gunzip", "bunzip2", "unzstd", "lzcat",
                    "lrunzip", "7z", "unrar", "lha", "arj", "unarj", "zoo", "arc"]

# Uploads beginning with the magic bytes of decompressors that are not
# built into every reader.
MAGIC_UPLOADS = {
    "LRZ.ZIP": b"LRZI\x00\x06" + b"\x00" * 64,
    "LZO.ZIP": b"\x89LZO\x00\r\n\x1a\n" + b"\x00" * 64,
    "GRZ.ZIP": b"GRZipII\x00\x02\x04:)" + b"\x00" * 64,
    "LZ4.ZIP": b"\x04\x22\x4d\x18" + b"\x00" * 64,
    "ZST.ZIP": b"\x28\xb5\x2f\xfd" + b"\x00" * 64,
    "LZIP.ZIP": b"LZIP\x01" + b"\x00" * 64,
    "UUE.ZIP": b"begin 644 FILE_ID.DIZ\n" + b"M" * 61 + b"\n`\nend\n",
}

STATUS_OF = {"ok": 0, "findings": 1, "failed": 3, "failed after changing": 4}


def snapshot(top):
    """Path -> (kind, size, mtime_ns, sha1) of everything under top, links not followed."""
    seen = {}
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            digest = ""
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
            elif stat.S_ISLNK(st.st_mode):
                digest = os.readlink(path)
            seen[os.path.relpath(path, top)] = (stat.S_IFMT(st.st_mode), st.st_size,
                                                st.st_mtime_ns, digest)
    return seen


def changed_paths(before, after):
    return sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))


def mixed_line_ends(data):
    crlf = data.count(b"\r\n")
    lone_lf = data.count(b"\n") - crlf
    lone_cr = data.count(b"\r") - crlf
    return sum(1 for n in (crlf, lone_lf, lone_cr) if n) > 1


class CronNight(unittest.TestCase):

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-night.")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def make_case(self, name, ems, lf_listing, empty_dir):
        top = os.path.join(self.scratch, name)
        board = os.path.join(top, "board")
        outside = os.path.join(top, "outside")
        marks = os.path.join(top, "marks")
        tools = os.path.join(top, "bin")
        for d in (outside, marks, tools):
            os.makedirs(d)
        make_board(board)
        drive_vars = board_env(board)
        drive_d = drive_vars["TARN_DRIVE_D"]

        # Stand-ins for every outside decompressor: each leaves a mark.
        for prog in OUTSIDE_PROGRAMS:
            path = os.path.join(tools, prog)
            with open(path, "w") as f:
                f.write("#!/bin/sh\ntouch '%s/%s'\ncat >/dev/null\nexit 1\n" % (marks, prog))
            os.chmod(path, 0o755)

        # What lies outside the board, for links to point at.
        with open(os.path.join(outside, "secret.txt"), "w") as f:
            f.write("root:x:0:0:root:/root:/bin/sh\n")
        with zipfile.ZipFile(os.path.join(outside, "real.zip"), "w") as z:
            z.writestr("FILE_ID.DIZ", "SECRET DESCRIPTION FROM OUTSIDE\r\n")
        with open(os.path.join(outside, "victim.zip"), "wb") as f:
            f.write(b"PK\x05\x06" + b"\x00" * 18)
        os.utime(os.path.join(outside, "victim.zip"), (1e9, 1e9))

        uploads = os.path.join(drive_d, "UPLOADS")
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(uploads, "PASSWD.ZIP"))
        os.symlink(os.path.join(outside, "real.zip"), os.path.join(uploads, "LINKED.ZIP"))
        os.symlink(outside, os.path.join(uploads, "OUTDIR"))
        os.mkfifo(os.path.join(uploads, "PIPE.ZIP"))
        for upload, data in MAGIC_UPLOADS.items():
            with open(os.path.join(uploads, upload), "wb") as f:
                f.write(data)
        shutil.copy(os.path.join(uploads, "ABC.ZIP"), os.path.join(uploads, "My Upload v2.zip"))

        # A link among the downloads that the listing names, with another date.
        general = os.path.join(drive_d, "GENERAL")
        os.symlink(os.path.join(outside, "victim.zip"), os.path.join(general, "LINKDL.ZIP"))
        listing = os.path.join(board, "DIR01.FMS")
        with open(listing, "rb") as f:
            data = f.read()
        first = next(l for l in data.split(b"\r\n") if l[:12].strip() == b"BBSLIST.TXT")
        data += b"LINKDL.ZIP".ljust(12) + first[12:].replace(b"01-05-91", b"03-02-93") + b"\r\n"

        if lf_listing:
            data = data.replace(b"\r\n", b"\n")
        with open(listing, "wb") as f:
            f.write(data)
        if empty_dir:
            games = os.path.join(drive_d, "GAMES")
            for n in os.listdir(games):
                os.remove(os.path.join(games, n))
        if ems:
            set_ems(board)

        env = {"PATH": tools + ":/usr/bin:/bin"}
        env.update(drive_vars)
        return board, outside, marks, env

    def run_command(self, board, env, args):
        done = subprocess.run([PROGRAM] + args + ["--json"], cwd=board, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True,
                              timeout=RUN_DEADLINE)
        return done.returncode, done.stdout.decode("utf-8", "replace"), \
            done.stderr.decode("utf-8", "replace")

    def check_command(self, case, board, env, args):
        what = "%s: tarn-mgr %s" % (case, " ".join(args))
        before = snapshot(board)
        status, out, err = self.run_command(board, env, args)
        after = snapshot(board)
        self.assertIn(status, (0, 1, 3, 4), "%s exited %d: %s" % (what, status, err))
        lines = [l for l in out.splitlines() if l.strip()]
        self.assertEqual(len(lines), 1, "%s: stdout is not one JSON object: %r" % (what, out))
        summary = json.loads(lines[0])
        self.assertEqual(STATUS_OF.get(summary["status"]), status,
                         "%s: JSON status %r under exit %d" % (what, summary["status"], status))
        if status == 1:
            self.assertTrue(summary["findings"], what + ": findings status without findings")
        if status in (3, 4):
            self.assertTrue(err.strip(), what + ": failure without a word on stderr")

        changed = changed_paths(before, after)
        if status == 3:
            self.assertEqual(changed, [], what + ": failed, nothing changed, yet these did")
        named = {os.path.basename(n.replace("\\", "/")).upper()
                 for n in summary.get("written", []) + summary.get("changed", [])}
        for path in changed:
            base = os.path.basename(path).upper()
            if base.endswith(".BAK") or base in named:
                continue
            if path not in after:  # a work file that the command made and removed
                continue
            self.fail("%s changed %s without naming it in its JSON %r" % (what, path, summary))
        for path in changed:
            full = os.path.join(board, path)
            # The listings and result files, in the board's own directory.
            if os.path.dirname(path) == "" and os.path.isfile(full) and not os.path.islink(full):
                with open(full, "rb") as f:
                    self.assertFalse(mixed_line_ends(f.read()),
                                     "%s wrote %s with mixed line ends" % (what, path))
        return status, summary

    def test_a_night_on_tampered_boards(self):
        cases = [
            ("plain", False, False, False),
            ("ems", True, False, False),
            ("lf", False, True, False),
            ("lf-ems", True, True, False),
            ("empty-dir", False, False, True),
            ("empty-dir-ems", True, False, True),
        ]
        for name, ems, lf, empty in cases:
            with self.subTest(case=name):
                board, outside, marks, env = self.make_case(name, ems, lf, empty)
                outside_before = snapshot(outside)
                for args in NIGHT:
                    status, summary = self.check_command(name, board, env, args)
                    if args[0] == "import" and status in (0, 1):
                        text = json.dumps(summary)
                        for hostile in ("PASSWD.ZIP", "LINKED.ZIP", "PIPE.ZIP", "OUTDIR",
                                        "My Upload v2.zip"):
                            self.assertIn(hostile, text, "%s: import did not report %s"
                                          % (name, hostile))
                        with open(os.path.join(board, "DIR01.FMS"), "rb") as f:
                            listing = f.read()
                        self.assertNotIn(b"SECRET DESCRIPTION", listing)
                        self.assertNotIn(b"PASSWD.ZIP", listing)
                        self.assertNotIn(b"LINKED.ZIP", listing)
                    if args == ["datesize", "--apply"] and status in (0, 1):
                        self.assertIn("LINKDL.ZIP", json.dumps(summary),
                                      name + ": the link among the downloads was not reported")
                self.assertEqual(changed_paths(outside_before, snapshot(outside)), [],
                                 name + ": something outside the board changed")
                self.assertEqual(os.listdir(marks), [],
                                 name + ": an outside program was started")


if __name__ == "__main__":
    unittest.main()
