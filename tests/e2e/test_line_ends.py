#!/usr/bin/env python3
"""Listings whose lines are not the board's CR LF records, through every
batch command as a night of cron runs them (env -i, no terminal, stdin from
/dev/null), with expanded memory off and on.

The commands that take the listing into the store (sort, tagged, codes,
import) refuse such a listing: status 3, "failed" in the JSON, nothing
written or changed, and the first such line named on stderr. The commands
that read the listing file line by line (download, reconcile, datesize,
format) read it as its lines: their status, their JSON findings and their
result files are those of the same listing with CR LF records. No command
ends with status 0 over a result made from lines cut apart."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, board_env, make_board, read, set_ems  # noqa: E402

RUN_DEADLINE = 120
WIDTH = 80  # the sample board's lines: description length 44

# Each command: its arguments and the file it makes ("" for none).
STORE_COMMANDS = {
    "sort": (["sort"], "SORTED.FMS"),
    "tagged": (["tagged"], "Tagged.Lst"),
    "codes": (["codes"], "CHCKCODE.DAT"),
    "import": (["import", "D:\\IMPORT"], ""),
}
LINE_COMMANDS = {
    "download": (["download", "--single"], "DOWNLOAD.FMS"),
    "reconcile": (["reconcile"], "FILECOMP.DAT"),
    "datesize": (["datesize"], ""),
    "format": (["format"], "NewForm.Fms"),
}


def records(data):
    """The sample listing's lines, each without its CR LF."""
    assert data.endswith(b"\r\n")
    lines = data[:-2].split(b"\r\n")
    assert all(len(line) == WIDTH for line in lines)
    return lines


def variants(data):
    """Name -> (bytes, the refusal's text after "DIR01.FMS line ") for the
    listing's lines joined in other ways; no refusal for a listing the
    store takes."""
    lines = records(data)
    short = next(k for k, line in enumerate(lines) if len(line.rstrip(b" ")) < WIDTH)
    return {
        "no final line end": (data[:-2], None),
        "LF alone": (b"\n".join(lines) + b"\n", "1 ends in LF, not CR LF"),
        "CR alone": (b"\r".join(lines) + b"\r", "1 ends in CR, not CR LF"),
        "mixed": (b"\r\n".join(lines[:20]) + b"\r\n" + b"\n".join(lines[20:]) + b"\n",
                  "21 ends in LF, not CR LF"),
        "short records": (b"".join(line.rstrip(b" ") + b"\r\n" for line in lines),
                          "%d is %d characters, not %d" % (short + 1, len(lines[short].rstrip(b" ")), WIDTH)),
    }


def run(board, args, env):
    """tarn-mgr ARGS --json in the board as cron runs it: (status, JSON, stderr)."""
    done = subprocess.run([PROGRAM] + args + ["--json"], cwd=board, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          start_new_session=True, timeout=RUN_DEADLINE)
    return done.returncode, json.loads(done.stdout.decode()), done.stderr.decode("utf-8", "replace")


class LineEnds(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-line-ends.")
        self.template = os.path.join(self.scratch, "template")
        make_board(self.template)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def board(self, name, listing, ems):
        """A copy of the sample board holding `listing` as DIR01.FMS, and
        the environment of a cron run in it."""
        board = os.path.join(self.scratch, name)
        shutil.rmtree(board, ignore_errors=True)
        shutil.copytree(self.template, board, symlinks=True)
        with open(os.path.join(board, "DIR01.FMS"), "wb") as f:
            f.write(listing)
        if ems:
            set_ems(board)
        env = {"PATH": "/usr/bin:/bin"}
        env.update(board_env(board))
        if "ASAN_OPTIONS" in os.environ:
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
        return board, env

    def outcome(self, name, listing, ems, command, args, result):
        """What the command did: status, JSON, stderr, its result file's
        bytes (None when it made none) and the listing's bytes after it."""
        board, env = self.board(name, listing, ems)
        status, out, err = run(board, args, env)
        made = os.path.join(board, result) if result else None
        made = read(made) if made and os.path.exists(made) else None
        return status, out, err, made, read(os.path.join(board, "DIR01.FMS"))

    def test_every_command_reads_or_refuses(self):
        original = read(os.path.join(self.template, "DIR01.FMS"))
        for ems in (False, True):
            commands = dict(STORE_COMMANDS, **LINE_COMMANDS)
            baseline = {c: self.outcome("base", original, ems, c, *commands[c]) for c in commands}
            for c, (status, out, _err, made, _after) in baseline.items():
                self.assertIn(status, (0, 1), (c, ems, out))
                self.assertEqual(out["status"], "ok" if status == 0 else "findings", (c, ems))
            for kind, (listing, refusal) in variants(original).items():
                for c, (args, result) in commands.items():
                    where = "%s, %s, expanded memory %s" % (kind, c, "on" if ems else "off")
                    status, out, err, made, after = self.outcome(kind, listing, ems, c, args, result)
                    b_status, b_out, _b_err, b_made, b_after = baseline[c]
                    if refusal and c in STORE_COMMANDS:
                        self.assertEqual(status, 3, where)
                        self.assertEqual(out["status"], "failed", where)
                        self.assertEqual(out["written"], [], where)
                        self.assertEqual(out["changed"], [], where)
                        self.assertIn("DIR01.FMS line %s: the format check rewrites it" % refusal,
                                      err, where)
                        self.assertIsNone(made, where)
                        self.assertEqual(after, listing, where)
                        continue
                    # Read as its lines: what the CR LF listing gives.
                    self.assertEqual(status, b_status, (where, out, err))
                    self.assertEqual(out["status"], b_out["status"], where)
                    self.assertEqual(out["lines"], b_out["lines"], where)
                    self.assertEqual(made, b_made, where)
                    if c == "format":
                        self.assertEqual(len(out["findings"]), 1, where)
                    else:
                        self.assertEqual(out["findings"], b_out["findings"], where)
                    if c == "import":
                        # Written with its new entries, the last line made
                        # a whole record.
                        self.assertEqual(after, b_after, where)
                    else:
                        self.assertEqual(after, listing, where)

    def test_large_listing_with_short_later_lines(self):
        # 13,000 records (past 1 MiB), then 20,000 lines without their
        # trailing blanks: a record's width would hold two and more of them.
        lines = []
        for k in range(1, 33001):
            line = b"F%07d.ZIP" % k + b" " * 3 + b"%8d" % (k * 10) + b"  01-02-93  line %d" % k
            lines.append(line.ljust(WIDTH) if k <= 13000 else line)
        listing = b"".join(line + b"\r\n" for line in lines)
        self.assertGreater(len(listing[:13000 * (WIDTH + 2)]), 1 << 20)
        for ems in (False, True):
            for c, (args, result) in STORE_COMMANDS.items():
                if c == "import":
                    continue  # it reads the listing only with new uploads
                status, out, err, made, after = self.outcome("big", listing, ems, c, args, result)
                self.assertEqual(status, 3, (c, ems, out))
                self.assertIn("DIR01.FMS line 13001 is %d characters, not %d" % (len(lines[13000]), WIDTH),
                              err, (c, ems))
                self.assertIsNone(made, (c, ems))
            for c in ("download", "datesize", "format"):
                args, result = LINE_COMMANDS[c]
                status, out, err, made, after = self.outcome("big", listing, ems, c, args, result)
                self.assertIn(status, (0, 1), (c, ems, err))
                self.assertEqual(out["lines"], 33000, (c, ems))
                self.assertEqual(after, listing, (c, ems))
            # The format check rewrites it: every line a whole record.
            self.assertEqual(len(made), 33000 * (WIDTH + 2), ems)
            self.assertEqual(made.count(b"\r\n"), 33000, ems)
            self.assertTrue(all(made[k * (WIDTH + 2) + WIDTH:(k + 1) * (WIDTH + 2)] == b"\r\n"
                                for k in range(33000)), ems)


if __name__ == "__main__":
    unittest.main()
