#!/usr/bin/env python3
"""The sample board: every file has the size and record layout of its format.

Builds the board with scripts/make-sample-board.sh into scratch directories
and reads the files back with readers of its own (not the generator's code).
"""

import os
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import time
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import Pane  # noqa: E402

SOURCE = os.environ.get("TARN_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
MAKE = os.path.join(SOURCE, "scripts", "make-sample-board.sh")


def make_board(path):
    return subprocess.run([MAKE, path], capture_output=True, text=True)


def snapshot(top, skip=()):
    """{relative path: (bytes, mtime)} of every file under top."""
    out = {}
    for root, _, names in os.walk(top):
        for n in names:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, top)
            if rel not in skip:
                with open(p, "rb") as f:
                    out[rel] = (f.read(), int(os.stat(p).st_mtime))
    return out


def config_lines(data):
    """The meaningful lines of a configuration file, up to the end marker."""
    lines = []
    for raw in data.decode("ascii").split("\r\n"):
        if raw.startswith(";") or not raw.strip():
            continue
        text = raw.split(";", 1)[0]
        text = re.sub(r' (?=(?:[^"]*"[^"]*")*[^"]*$)', "", text)  # blanks outside quotes
        lines.append(text)
        if text.upper() == "<ENDOFPARAMETERS>":
            break
    return lines


def find_part(directory, name):
    exact = os.path.join(directory, name)
    if os.path.exists(exact):
        return exact
    for n in os.listdir(directory):
        if n.lower() == name.lower():
            return os.path.join(directory, n)
    return None


def host_path(top, drives, dos):
    """The host path of a DOS path (drive letter mapped, parts found in any case)."""
    m = re.match(r"^([A-Za-z]):(.*)$", dos)
    base, rest = (drives[m.group(1).upper()], m.group(2)) if m else (top, dos)
    path = base
    for part in [p for p in rest.split("\\") if p]:
        path = find_part(path, part) if path else None
        if path is None:
            return None
    return path


def category_codes(data):
    """Valid codes of a category file: up to three codes from each code field."""
    codes = set()
    for line in data.decode("ascii").split("\r\n"):
        if not line:
            continue
        m = re.match(r'^([^,]*),("[^"]*"|[^,]*),(.*)$', line)
        assert m, line
        field = m.group(2).strip('"')
        parts = field.split(",")
        assert 1 <= len(parts) <= 3 and all(1 <= len(p) <= 3 for p in parts), line
        codes.add(parts[0])
        codes.update(p for p in parts[1:] if p[1:2].isupper())
    return codes


def mbf(b):
    """Value of a 4-byte Microsoft Binary Format single."""
    if b[3] <= 2:
        return 0.0
    bits = ((b[2] & 0x80) << 24) | ((b[3] - 2) << 23) | ((b[2] & 0x7F) << 16) | (b[1] << 8) | b[0]
    return struct.unpack("<f", struct.pack("<I", bits))[0]


class SampleBoard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tarn-sample-")
        cls.top = os.path.join(cls.scratch, "board")
        result = make_board(cls.top)
        assert result.returncode == 0, result.stderr
        env = subprocess.run(["sh", "-c", '. ./board.env && printf %s "$TARN_DRIVE_D"'],
                             cwd=cls.top, capture_output=True, text=True, check=True)
        cls.drives = {"D": env.stdout}
        with open(os.path.join(cls.top, "TARN-MGR.CFG"), "rb") as f:
            cls.cfg = config_lines(f.read())
        cls.desc = int(cls.cfg[6])
        cls.record = cls.desc + 38

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def read(self, dos):
        path = host_path(self.top, self.drives, dos)
        self.assertIsNotNone(path, dos)
        with open(path, "rb") as f:
            return f.read()

    def download_dirs(self):
        return [host_path(self.top, self.drives, p) for p in self.cfg[15:-1] if "<" not in p]

    # -- the script ------------------------------------------------------

    def test_refuses_existing_board_and_non_empty_directories(self):
        before = snapshot(self.top)
        result = make_board(self.top)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not empty", result.stderr)
        self.assertEqual(snapshot(self.top), before)

        other = os.path.join(self.scratch, "other")
        os.mkdir(other)
        with open(os.path.join(other, "KEEP.TXT"), "w") as f:
            f.write("mine")
        self.assertNotEqual(make_board(other).returncode, 0)
        self.assertEqual(os.listdir(other), ["KEEP.TXT"])

    def test_output_is_deterministic_and_env_maps_drive_d(self):
        again = os.path.join(self.scratch, "again")
        os.mkdir(again)  # an existing empty directory is accepted
        self.assertEqual(make_board(again).returncode, 0)
        self.assertEqual(snapshot(again, skip={"board.env"}), snapshot(self.top, skip={"board.env"}))
        self.assertEqual(self.drives["D"], os.path.join(self.top, "drive_d"))
        self.assertTrue(os.path.isdir(self.drives["D"]))

    # -- configuration ---------------------------------------------------

    def test_configurations_name_existing_files_and_directories(self):
        cfg = self.cfg
        self.assertEqual(cfg[0].upper(), "TARN-MGR.CFG")
        self.assertIn(self.desc, range(42, 47))
        for n in range(8, 14):
            path = host_path(self.top, self.drives, cfg[n])
            self.assertTrue(path and os.path.isfile(path), cfg[n])
        dirs = self.download_dirs()
        self.assertGreaterEqual(len(dirs), 2)
        self.assertTrue(all(d and os.path.isdir(d) for d in dirs), cfg[15:])
        self.assertTrue(cfg[15].upper().startswith("D:"), "download directories use the mapped drive")

        matching, mismatched = [], []
        for name in os.listdir(self.top):
            if name.upper().endswith(".CFG") and name != "TARN-MGR.CFG":
                with open(os.path.join(self.top, name), "rb") as f:
                    lines = config_lines(f.read())
                (matching if lines[0].upper() == name.upper() else mismatched).append(name)
                if lines[0].upper() == name.upper():
                    self.assertEqual(int(lines[6]), self.desc)
                    for n in list(range(8, 14)) + [15]:
                        self.assertIsNotNone(host_path(self.top, self.drives, lines[n]), (name, n))
        self.assertTrue(matching and mismatched, (matching, mismatched))

    # -- listings --------------------------------------------------------

    def listing_lines(self, dos):
        data = self.read(dos)
        r, w = self.record, self.record - 2
        self.assertEqual(len(data) % r, 0, dos)
        lines = [data[i:i + r] for i in range(0, len(data), r)]
        for line in lines:
            self.assertEqual(line[w:], b"\r\n", (dos, line))
            self.assertNotIn(b"\r", line[:w])
            self.assertNotIn(b"\n", line[:w])
        return [line[:w].decode("ascii") for line in lines]

    def check_listing(self, dos, codes):
        d = self.desc
        lines = self.listing_lines(dos)
        entries = []
        run = 0  # extended lines directly above the current line
        for i, line in enumerate(lines):
            kind = line[0]
            if kind == " ":
                run += 1
                self.assertLessEqual(run, 5, (dos, i))
                self.assertEqual(line[:2], "  ")
                self.assertEqual(line[d + 33:], "  .", (dos, i))
                continue
            if kind in "\\*":
                self.assertEqual(run, 0, "extended lines stand above an entry: %s %d" % (dos, i))
                self.assertEqual(line[d + 33:], "  .", (dos, i))
                continue
            run = 0
            name, size, date, text, code = line[:13], line[13:21], line[23:31], line[33:33 + d], line[33 + d:]
            self.assertRegex(name, r"^=?[A-Z0-9_$~!#%&@^()-]{1,8}(\.[A-Z0-9_$~!#%&@^()-]{0,3})? *$")
            self.assertRegex(size, r"^ *(\d+|\{\d+\})$")
            self.assertEqual(line[21:23] + line[31:33], "    ")
            if date.strip():
                m = re.match(r"^(\d\d)-(\d\d)-(\d\d)$", date)
                self.assertTrue(m and 1 <= int(m.group(1)) <= 12 and 1 <= int(m.group(2)) <= 31, date)
            if name.startswith("="):
                self.assertRegex(text, r"^\d{1,3} ")
            entries.append((name.strip().lstrip("="), int(size.strip(" {}")), date, code, size))
        self.assertEqual(run, 0, "listing ends with extended lines: " + dos)
        unknown = {code for *_, code, _ in entries} - codes
        return lines, entries, unknown

    def test_listings_are_fixed_width_and_well_formed(self):
        codes = category_codes(self.read(self.cfg[9]))
        lines, entries, unknown = self.check_listing(self.cfg[8], codes)
        # One deliberately unknown code and one entry without a code, for the code check.
        self.assertEqual(unknown, {"XYZ", "   "})
        self.assertGreaterEqual(len(entries), 24)
        self.assertGreaterEqual(len({e[2][6:] for e in entries}), 3, "several years")
        self.assertGreaterEqual(len({e[3] for e in entries}), 5, "several categories")
        self.assertGreaterEqual(sum("{" in e[4] for e in entries), 2, "off-line tags")
        self.assertTrue(any(line.startswith("=") for line in lines), "security entries")
        self.assertTrue(any(line.startswith(" ") for line in lines), "extended lines")
        self.assertTrue(any(line.startswith("*") for line in lines), "comments")
        self.assertTrue(any("README" in e[0] for e in entries))
        self.assertTrue(any(e[0] == "README.TXT" for e in entries))
        self.assertEqual([e[2][6:] + e[2][:5] for e in entries if e[2].strip()],
                         sorted(e[2][6:] + e[2][:5] for e in entries if e[2].strip()),
                         "the main listing is in date order for dated inserts")

        # The header of the main listing chains to a second listing.
        chain = re.search(r"\(([^)]*)\)", lines[0])
        self.assertTrue(lines[0].startswith("\\") and chain, lines[0])
        _, chained, unknown2 = self.check_listing(chain.group(1), codes)
        self.assertFalse(unknown2)
        self.assertGreaterEqual(len(chained), 6)

    def test_listing_and_disk_differ_in_a_few_dates_and_sizes(self):
        on_disk = {}
        for d in self.download_dirs():
            for n in os.listdir(d):
                st = os.stat(os.path.join(d, n))
                on_disk.setdefault(n.upper(), (st.st_size, time.strftime("%m-%d-%y", time.localtime(st.st_mtime))))
        _, entries, _ = self.check_listing(self.cfg[8], category_codes(self.read(self.cfg[9])))
        same, other_size, other_date, missing = 0, 0, 0, 0
        for name, size, date, _, _ in entries:
            if name not in on_disk:
                missing += 1
                continue
            disk_size, disk_date = on_disk[name]
            same += disk_size == size and disk_date == date
            other_size += disk_size != size
            other_date += disk_date != date
        self.assertGreaterEqual(same, 15)
        self.assertGreaterEqual(other_size, 2)
        self.assertGreaterEqual(other_date, 2)
        self.assertGreaterEqual(missing, 2)

    # -- archives --------------------------------------------------------

    def test_archives_are_real_zips_with_local_headers_in_a_row(self):
        archives, members, methods, low_crc = 0, [], set(), False
        for d in self.download_dirs() + [host_path(self.top, self.drives, self.cfg[14])]:
            for n in sorted(os.listdir(d)):
                if not n.upper().endswith(".ZIP"):
                    continue
                path = os.path.join(d, n)
                with zipfile.ZipFile(path) as zf:
                    self.assertIsNone(zf.testzip(), path)
                    infos = zf.infolist()
                with open(path, "rb") as f:
                    data = f.read()
                # The member directory must be reachable by walking the local headers.
                off, count = 0, 0
                while data[off:off + 4] == b"PK\x03\x04":
                    flags, method = struct.unpack_from("<HH", data, off + 6)
                    crc, csize = struct.unpack_from("<II", data, off + 14)
                    nlen, elen = struct.unpack_from("<hh", data, off + 26)
                    self.assertFalse(flags & 8, "no trailing data descriptors: " + path)
                    methods.add(method)
                    low_crc |= crc < 0x10000000
                    off += 30 + nlen + elen + csize
                    count += 1
                self.assertEqual(count, len(infos), path)
                if infos:
                    self.assertEqual(data[off:off + 4], b"PK\x01\x02", path)
                archives += 1
                members.append(count)
        self.assertGreaterEqual(archives, 20)
        self.assertIn(0, members, "an archive without members")
        self.assertGreater(max(members), 20, "an archive of more than 20 members")
        self.assertEqual(methods, {0, 8})
        self.assertTrue(low_crc, "a CRC-32 that shows with a leading zero")

    # -- board files -----------------------------------------------------

    def test_users_file_holds_128_byte_records_with_mbf_counters(self):
        data = self.read(self.cfg[13])
        self.assertEqual(len(data) % 128, 0)
        records = [data[i:i + 128] for i in range(0, len(data), 128)]
        self.assertGreaterEqual(len(records), 6)
        deleted = 0
        for rec in records:
            name = rec[0:31].decode("ascii")
            security = struct.unpack_from("<h", rec, 46)[0]
            if name.rstrip() == "deleted user":
                deleted += 1
                self.assertEqual(security, -1000)
                self.assertEqual(rec[89:105], b" " * 16)
                self.assertEqual(rec[58:60], bytes([20, 33]))
                continue
            self.assertTrue(name.strip() and name == name.upper(), name)
            y, m = rec[58] // 2 + 1980, (rec[58] % 2) * 8 + rec[59] // 32
            self.assertTrue(1980 <= y <= 1993 and 1 <= m <= 12 and 1 <= rec[59] % 32 <= 31, name)
            yy, mm, dd = rec[119:122]
            self.assertTrue(yy <= 99 and 1 <= mm <= 12 and 1 <= dd <= 31, name)
            for off in (89, 93, 97, 101):
                value = mbf(rec[off:off + 4])
                self.assertTrue(value >= 0 and value == int(value), (name, off, value))
        self.assertEqual(deleted, 1)
        self.assertEqual(mbf(records[0][97:101]), 1234567.0)  # the sysop's download bytes
        self.assertIn(12345678.0, [mbf(r[97:101]) for r in records])

    def test_message_file_walks_from_checkpoint_to_next_free_record(self):
        data = self.read(self.cfg[10])
        self.assertEqual(len(data) % 128, 0)
        cp = data[:128]
        last_number, first, next_free, last_record = (int(cp[a:b]) for a, b in
                                                      ((0, 8), (67, 74), (74, 81), (81, 88)))
        self.assertEqual(last_record, len(data) // 128)
        rec, numbers, statuses, unread = first, [], set(), 0
        while rec < next_free:
            head = data[(rec - 1) * 128:rec * 128]
            numbers.append(int(head[1:5]))
            statuses.add(head[115])
            unread += head[122:128] == b"\0" * 6
            blocks = int(head[116:120])
            self.assertGreaterEqual(blocks, 2)
            text = data[rec * 128:(rec + blocks - 1) * 128]
            self.assertIn(b"\xe3", text)
            for t in range(0, len(text), 128):
                # Headers are found by the number in bytes 1-4; text records must read as 0 there.
                self.assertIsNone(re.match(rb"[-+]?0*[1-9]", text[t + 1:t + 5].replace(b" ", b"")),
                                  (numbers[-1], text[t:t + 8]))
            rec += blocks
        self.assertEqual(rec, next_free)
        self.assertEqual(numbers, sorted(numbers))
        self.assertEqual(numbers[-1], last_number)
        self.assertEqual(statuses, {225, 226})
        self.assertGreaterEqual(unread, 1)

    def test_callers_log_holds_64_byte_text_records(self):
        data = self.read(self.cfg[11])
        self.assertEqual(len(data) % 64, 0)
        records = [data[i:i + 64].decode("ascii") for i in range(0, len(data), 64)]
        self.assertTrue(all(r.isprintable() for r in records))
        for marker in ("on at", " BAUD", ">> uploaded", "Downloaded", "} "):
            self.assertTrue(any(marker in r for r in records), marker)

    def test_text_files_end_their_lines_with_cr_lf(self):
        for n in (9, 12):
            data = self.read(self.cfg[n])
            self.assertTrue(data.endswith(b"\r\n"))
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), self.cfg[n])


class SampleBoardRun(unittest.TestCase):
    """The README's way in: source board.env in the board and start tarn-mgr."""

    def test_tarn_mgr_starts_on_the_board_with_board_env_and_exits(self):
        program = os.environ.get("TARN_MGR")
        if not program:
            self.skipTest("TARN_MGR names the built program")
        scratch = tempfile.mkdtemp(prefix="tarn-sample-run-")
        try:
            top = os.path.join(scratch, "board")
            self.assertEqual(make_board(top).returncode, 0)
            # The shell records the exit status itself: tmux can be slow to reap.
            status = os.path.join(scratch, "status")
            command = ["sh", "-c", '. ./board.env && "$0"; echo $? > "$1"', program, status]
            with Pane(command, cwd=top, env={"TARN_DRIVE_D": None}) as pane:
                screen = pane.wait_for("3 Download Directories Listed")
                self.assertIn("D:\\UPLOADS", screen)
                self.assertNotIn("File Does Not Exist", screen)
                pane.send_keys("M-f")
                pane.wait_for("EXit")
                pane.send_keys("x", "Enter")
                pane.wait_until(lambda s: os.path.exists(status) and os.path.getsize(status) > 0,
                                what="the program to end")
                with open(status) as f:
                    self.assertEqual(f.read().strip(), "0")
        finally:
            shutil.rmtree(scratch)


if __name__ == "__main__":
    unittest.main()
