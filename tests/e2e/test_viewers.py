#!/usr/bin/env python3
"""The viewers in a real terminal on the sample board: View > Zip File from
the FMS editor lists the archive of the entry at the cursor, View > Comments
shows the comments file, and AnyFile pages a large log to its end and back.
Archives beyond ZIP, made by their own tools, show the rows bsdtar -tvf
lists; an ARJ made by arj lists its members."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402


def row(screen, n):
    rows = screen.split("\n")
    return rows[n - 1] if len(rows) >= n else ""


class ViewersInTerminal(SampleBoardCase):
    def test_zip_file_from_the_editor(self):
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-f")
            p.wait_for("FMS Editor")
            p.send_keys("E", "Enter")
            p.wait_for("Line:")
            for _ in range(7):
                p.send_keys("Down")
            p.wait_until(lambda s: re.search(r"Line:8\b", s) and row(s, 9).startswith("LISTVIEW.ZIP"),
                         what="line 8, LISTVIEW.ZIP")
            p.send_keys("M-v")
            p.wait_for("Zip File")
            p.send_keys("z", "Enter")
            # The screen is drawn in pieces: wait for every part of it.
            p.wait_until(lambda s: "═[FileName]════════[Size]" in row(s, 2)
                         and "LISTVIEW.EXE" in row(s, 3) and "FILE_ID.DIZ" in row(s, 5)
                         and "D:\\GENERAL\\LISTVIEW.ZIP" in row(s, 25), what="the archive's members")
            p.send_keys("Escape")
            p.wait_until(lambda s: "[FileName]" not in s and row(s, 9).startswith("LISTVIEW.ZIP"),
                         what="the editor again")
            p.send_keys("Escape")
            p.wait_gone("Line:")

    def test_comments_and_a_large_log(self):
        log = os.path.join(self.board, "BIG.LOG")
        with open(log, "wb") as f:
            for i in range(1, 200001):
                f.write(b"log line %d: caller on at 2400 baud\r\n" % i)
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-v")
            p.wait_for("AnyFile")
            p.send_keys("Enter")  # Comments, the first item
            p.wait_for("From: JOHN SMITH")
            p.send_keys("Escape")
            p.wait_gone("From: JOHN SMITH")

            p.send_keys("M-v")
            p.wait_for("AnyFile")
            p.send_keys("a", "Enter")
            p.wait_for("Enter File to View.")
            p.send_text("BIG.LOG")
            p.send_keys("Enter")
            p.wait_for("log line 1: caller")
            p.send_keys("End")
            p.wait_until(lambda s: "log line 200000:" in row(s, 20) and "log line 199983:" in row(s, 3),
                         what="the end of the log")
            p.send_keys("PgUp")
            p.wait_until(lambda s: "log line 199963:" in row(s, 3), what="a page up")
            p.send_keys("Home")
            p.wait_until(lambda s: "log line 1: caller" in row(s, 3) and "log line 20:" in row(s, 22),
                         what="the start of the log")
            p.send_keys("PgDn")
            p.wait_until(lambda s: "log line 21:" in row(s, 3), what="the second page")
            p.send_keys("Escape")
            p.wait_gone("log line")


MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
BSDTAR_ROW = re.compile(r"^\S+\s+\d+\s+\S+\s+\S+\s+(\d+)\s+(\w{3})\s+(\d+)\s+(\d{4}|\d\d:\d\d) (.*)$")


def bsdtar_rows(path):
    """(name cut to 12, size, month, day, year or HH:MM) of each member."""
    out = subprocess.run(["bsdtar", "-tvf", path], check=True, capture_output=True, text=True,
                         env=dict(os.environ, TZ="UTC")).stdout
    rows = []
    for line in out.splitlines():
        m = BSDTAR_ROW.match(line)
        assert m, line
        size, month, day, when, name = m.groups()
        rows.append((name[:12], int(size), MONTHS.index(month) + 1, int(day), when))
    return rows


def screen_row(line):
    """The same fields of a listing row on the screen."""
    name = line[7:19].rstrip()
    size = int(line[19:30])
    hhmm = line[32:37]
    month, day, year = line[42:44], line[45:47], line[48:52]
    return name, size, int(month), int(day), year, hhmm


class OtherArchivesInTerminal(SampleBoardCase):
    def make_archives(self):
        work = os.path.join(self.board, "work")
        os.makedirs(os.path.join(work, "sub"))
        with open(os.path.join(work, "a.txt"), "wb") as f:
            f.write(b"hello\r\n")
        with open(os.path.join(work, "big.txt"), "wb") as f:
            for i in range(5000):
                f.write(b"line %d\r\n" % i)
        with open(os.path.join(work, "sub", "deep-name.txt"), "wb") as f:
            f.write(b"deep\r\n")
        # One member old (bsdtar shows its year), the others this month.
        subprocess.run(["touch", "-d", "1993-01-01 23:59:58", "a.txt"], cwd=work, check=True)
        members = ["a.txt", "big.txt", "sub/deep-name.txt"]
        tools = {
            "T.LZH": ["lha", "-aq", "../T.LZH"] + members,
            "T.7Z": ["7z", "a", "-bd", "-bso0", "../T.7Z"] + members,
            "T.CAB": ["gcab", "-cz", "../T.CAB"] + members,
            "t.tar.gz": ["tar", "czf", "../t.tar.gz"] + members,
        }
        for name, command in tools.items():
            subprocess.run(command, cwd=work, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        return list(tools)

    def test_rows_match_bsdtar(self):
        names = self.make_archives()
        env = dict(self.env, TZ="UTC")
        with Pane([PROGRAM], cwd=self.board, env=env) as p:
            p.wait_for("CurFile:")
            for name in names:
                expected = bsdtar_rows(os.path.join(self.board, name))
                p.send_keys("M-v")
                p.wait_for("Zip File")
                p.send_keys("z", "Enter")
                p.wait_for("Enter ZIP File to View")
                p.send_text(name)
                p.send_keys("Enter")
                last = 2 + len(expected)
                p.wait_until(lambda s: "[FileName]" in row(s, 2) and row(s, last)[7:19].strip()
                             and " archive]" in row(s, 23), what="the rows of " + name)
                screen = p.capture()
                for i, (bname, bsize, bmonth, bday, bwhen) in enumerate(expected):
                    got = screen_row(row(screen, 3 + i))
                    want_when = got[4] if ":" not in bwhen else got[5]
                    self.assertEqual(got[:4], (bname.rstrip(), bsize, bmonth, bday), name)
                    self.assertEqual(want_when, bwhen, name)
                self.assertEqual(row(screen, last + 1)[7:19].strip(), "", name)
                p.send_keys("Escape")
                p.wait_gone("[FileName]")

            with open(os.path.join(self.board, "OLD.ARJ"), "wb") as f:
                f.write(b"\x60\xea\x29\x00" + bytes(60))  # no header whose CRC checks: no archive
            p.send_keys("M-v")
            p.wait_for("Zip File")
            p.send_keys("z", "Enter")
            p.wait_for("Enter ZIP File to View")
            p.send_text("OLD.ARJ")
            p.send_keys("Enter")
            p.wait_for("File Does Not Exist")
            p.wait_gone("File Does Not Exist")

            # A real ARJ, made by arj: its members in the same window, with
            # their CRCs and methods.
            for n, text in (("ONE.TXT", b"one\r\n" * 50), ("TWO.TXT", b"two\r\n")):
                with open(os.path.join(self.board, n), "wb") as f:
                    f.write(text)
            subprocess.run(["arj", "a", "-y", "NEW.ARJ", "ONE.TXT", "TWO.TXT"], cwd=self.board,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            p.send_keys("M-v")
            p.wait_for("Zip File")
            p.send_keys("z", "Enter")
            p.wait_for("Enter ZIP File to View")
            p.send_text("NEW.ARJ")
            p.send_keys("Enter")
            s = p.wait_until(lambda s: "ARJ archive" in row(s, 23), what="the ARJ's rows")
            self.assertEqual(screen_row(row(s, 3))[:2], ("ONE.TXT", 250))
            self.assertEqual(screen_row(row(s, 4))[:2], ("TWO.TXT", 5))
            p.send_keys("Escape")
            p.wait_gone("ARJ archive")

    def test_an_lzh_in_a_download_directory_from_the_editor(self):
        """Line 8 names LISTVIEW.LZH, which stands in D:\\GENERAL."""
        general = os.path.join(self.env["TARN_DRIVE_D"], "GENERAL")
        with open(os.path.join(general, "VIEW.DOC"), "wb") as f:
            f.write(b"how to use it\r\n")
        subprocess.run(["lha", "-aq", "LISTVIEW.LZH", "VIEW.DOC"], cwd=general, check=True,
                       stdout=subprocess.DEVNULL)
        listing = os.path.join(self.board, "DIR01.FMS")
        with open(listing, "rb") as f:
            data = f.read()
        with open(listing, "wb") as f:
            f.write(data.replace(b"LISTVIEW.ZIP", b"LISTVIEW.LZH", 1))
        with Pane([PROGRAM], cwd=self.board, env=self.env) as p:
            p.wait_for("CurFile:")
            p.send_keys("M-f")
            p.wait_for("FMS Editor")
            p.send_keys("E", "Enter")
            p.wait_for("Line:")
            for _ in range(7):
                p.send_keys("Down")
            p.wait_until(lambda s: re.search(r"Line:8\b", s) and row(s, 9).startswith("LISTVIEW.LZH"),
                         what="line 8, LISTVIEW.LZH")
            p.send_keys("M-v")
            p.wait_for("Zip File")
            p.send_keys("z", "Enter")
            p.wait_until(lambda s: "VIEW.DOC" in row(s, 3) and "[LZH archive]" in row(s, 23)
                         and "D:\\GENERAL\\LISTVIEW.LZH" in row(s, 25), what="the LZH's members")
            p.send_keys("Escape")
            p.wait_until(lambda s: "[FileName]" not in s and row(s, 9).startswith("LISTVIEW.LZH"),
                         what="the editor again")


if __name__ == "__main__":
    unittest.main()
