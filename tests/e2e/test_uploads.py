#!/usr/bin/env python3
"""The import of a night's uploads as cron runs it (env -i, no terminal,
stdin from /dev/null): links, a FIFO, a directory, names that are not DOS
names and a size too large for the field are passed over with a finding
each, nothing behind a link reaches the listing, the entries added get the
code asked for and are listed in the summary, and the status and the JSON
say so."""

import json
import os
import subprocess
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, SampleBoardCase, read  # noqa: E402

RUN_DEADLINE = 60
D = 44  # the sample board's description length


def write_zip(path, diz):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("FILE_ID.DIZ", diz)


def entry_lines(listing):
    return [l for l in read(listing).split(b"\r\n") if l and not l.startswith((b" ", b"\\", b"*"))]


class UploadsAsCronRunsThem(SampleBoardCase):
    def setUp(self):
        super().setUp()
        self.listing = os.path.join(self.board, "DIR01.FMS")
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home)
        outside = os.path.join(self.scratch, "outside")
        os.mkdir(outside)
        write_zip(os.path.join(outside, "OUT.ZIP"), "Published from outside\r\n")
        up = os.path.join(self.board, "drive_d", "INCOMING")
        os.mkdir(up)
        os.symlink("/etc/passwd", os.path.join(up, "PASSWD.ZIP"))
        os.symlink(os.path.join(outside, "OUT.ZIP"), os.path.join(up, "LINKED.ZIP"))
        os.mkfifo(os.path.join(up, "PIPE.ZIP"))
        os.mkdir(os.path.join(up, "SUB"))
        for name in ("My Upload v2.zip", "lower_case_long_name.zip", "A.B.C.ZIP", "two\nlines.zip"):
            with open(os.path.join(up, name), "wb") as f:
                f.write(b"not a DOS name")
        with open(os.path.join(up, "BIG.ZIP"), "wb") as f:
            f.truncate(123456789)
        write_zip(os.path.join(up, "GOOD.ZIP"), "A good upload\r\nits second line\r\n")
        noon = time.mktime((1993, 3, 23, 12, 0, 0, 0, 0, -1))
        os.utime(os.path.join(up, "GOOD.ZIP"), (noon, noon))
        self.good_size = os.path.getsize(os.path.join(up, "GOOD.ZIP"))

    def run_import(self, *args):
        """tarn-mgr import D:\\INCOMING ARGS as cron runs it: (status, stdout, stderr)."""
        env = ["PATH=/usr/bin:/bin", "HOME=" + self.home] + [k + "=" + v for k, v in self.env.items()]
        done = subprocess.run(["env", "-i"] + env + [os.path.abspath(PROGRAM), "import", "D:\\INCOMING"] + list(args),
                              cwd=self.board, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=RUN_DEADLINE)
        return done.returncode, done.stdout, done.stderr

    FINDINGS = [
        "BIG.ZIP: 123456789 bytes do not fit the size field",
        "LINKED.ZIP: is a link; passed over",
        "PASSWD.ZIP: is a link; passed over",
        "PIPE.ZIP: is not a regular file (a FIFO, device or socket); passed over",
        "SUB: is a directory; passed over",
        "A.B.C.ZIP: has no DOS name of its own; passed over",
        "My Upload v2.zip: has no DOS name of its own; passed over",
        "lower_case_long_name.zip: has no DOS name of its own; passed over",
        "two?lines.zip: has no DOS name of its own; passed over",
    ]

    def test_json_tells_each_upload_passed_over_and_each_entry_added(self):
        before = entry_lines(self.listing)
        status, out, err = self.run_import("--code", "UPL", "--json")
        self.assertEqual((status, err), (1, b""))
        summary = json.loads(out)
        self.assertEqual(summary["status"], "findings")
        self.assertEqual(summary["findings"], self.FINDINGS)
        self.assertEqual(summary["written"], ["DIR01.FMS"])
        good = [l for l in entry_lines(self.listing) if l not in before]
        self.assertEqual(len(good), 1, good)
        line = good[0].decode("cp437")
        self.assertEqual(line[:31], "GOOD.ZIP     %8d  03-23-93" % self.good_size)
        self.assertEqual(line[33:33 + D].rstrip(), "A good upload")
        self.assertEqual(line[33 + D:36 + D], "UPL")
        self.assertEqual(summary["added"], [line.rstrip()])
        text = read(self.listing)
        self.assertNotIn(b"Published from outside", text)
        for name in (b"PASSWD.ZIP", b"LINKED.ZIP", b"PIPE.ZIP", b"BIG.ZIP", b"SUB "):
            self.assertNotIn(name, text)

        # The next night: the same uploads are told again, nothing is added.
        listing = read(self.listing)
        status, out, err = self.run_import("--code", "UPL", "--json")
        self.assertEqual((status, err), (1, b""))
        summary = json.loads(out)
        self.assertEqual((summary["findings"], summary["added"], summary["written"]), (self.FINDINGS, [], []))
        self.assertEqual(read(self.listing), listing)

    def test_the_mailed_summary_is_one_line_each(self):
        status, out, err = self.run_import("--code", "UPL")
        self.assertEqual((status, err), (1, b""))
        lines = out.decode("utf-8").splitlines()
        self.assertEqual(lines[:len(self.FINDINGS)], self.FINDINGS)
        self.assertTrue(lines[len(self.FINDINGS)].startswith("Added GOOD.ZIP "), lines)
        self.assertTrue(lines[len(self.FINDINGS)].endswith("UPL"), lines)
        self.assertEqual(lines[len(self.FINDINGS) + 1:], ["DIR01.FMS now on Disk"])

    def test_a_code_the_code_columns_cannot_hold_is_a_usage_error(self):
        listing = read(self.listing)
        for args in (["--code"], ["--code", ""], ["--code", "LONG"], ["--code", "A B"], ["--code", "A,B"],
                     ["--code", "\u00e9"], ["--code=\t"]):
            status, out, err = self.run_import(*args)
            self.assertEqual((status, out), (2, b""), args)
            self.assertIn(b"Usage: tarn-mgr import DIR [--code CODE]", err, args)
        self.assertEqual(read(self.listing), listing)
        self.assertFalse(os.path.exists(os.path.join(self.board, "DIR01.BAK")))


if __name__ == "__main__":
    unittest.main()
