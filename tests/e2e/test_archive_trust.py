"""The import's archive reader on hostile uploads, run as cron runs it
(env -i, no terminal): no upload starts a program, an encrypted 7z
directory and a 7z whose header would unpack to many MiB are findings,
and the run's memory stays small whatever the count of members."""

import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402

# Every program libarchive could hand a compressed stream to.
PROGRAMS = ["lrzip", "lzop", "grzip", "gzip", "gunzip", "bzip2", "bunzip2", "xz", "unxz", "lzma",
            "unlzma", "lzip", "lz4", "zstd", "unzstd", "compress", "uncompress", "zcat"]

# An upload starting with each stream's magic bytes.
MAGICS = {
    "LRZIP.LRZ": b"LRZI\x00\x06",
    "LZOP.LZO": b"\x89LZO\x00\r\n\x1a\n\x10\x30\x20\x80\x09\x40\x01\x05",
    "GRZIP.GRZ": b"GRZipII\x00\x02\x04:)",
    "GZIP.GZ": b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03",
    "BZIP2.BZ2": b"BZh91AY&SY",
    "XZ.XZ": b"\xfd7zXZ\x00\x00\x04\xe6\xd6\xb4\x46",
    "LZMA.LZM": b"\x5d\x00\x00\x80\x00" + b"\xff" * 8 + b"\x00",
    "LZIP.LZ": b"LZIP\x01\x0c",
    "LZ4.LZ4": b"\x04\x22\x4d\x18\x64\x40\xa7",
    "ZSTD.ZST": b"\x28\xb5\x2f\xfd\x04\x58",
    "COMPRESS.Z": b"\x1f\x9d\x90",
}


def peak_kib_of(args, cwd, env):
    """Runs a child and gives (status, stdout, stderr, its peak resident KiB)."""
    out_path = os.path.join(cwd, ".out"), os.path.join(cwd, ".err")
    with open(out_path[0], "wb") as out, open(out_path[1], "wb") as err:
        child = subprocess.Popen(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=err, start_new_session=True)
        _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    results = []
    for path in out_path:
        with open(path, "rb") as f:
            results.append(f.read())
        os.remove(path)
    return child.returncode, results[0], results[1], usage.ru_maxrss


def sanitized():
    """Whether the program is a sanitizer build."""
    with open(PROGRAM, "rb") as f:
        return b"__asan_init" in f.read()


class ArchiveTrust(SampleBoardCase):
    def setUp(self):
        super().setUp()
        self.uploads = os.path.join(self.board, "drive_d", "HOSTILE")
        os.mkdir(self.uploads)
        self.bin = os.path.join(self.scratch, "bin")
        os.mkdir(self.bin)
        for p in PROGRAMS:
            path = os.path.join(self.bin, p)
            with open(path, "w") as f:
                f.write("#!/bin/sh\ntouch '%s'\ncat >/dev/null\n" % os.path.join(self.scratch, "ran-" + p))
            os.chmod(path, 0o755)
        # As cron runs it: nothing but the board's mapping and a PATH that
        # finds the stand-ins first.
        self.cron_env = {"TARN_DRIVE_D": self.env["TARN_DRIVE_D"],
                         "PATH": self.bin + ":/usr/bin:/bin"}
        if "ASAN_OPTIONS" in os.environ:
            self.cron_env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]

    def run_import(self):
        status, out, err, _ = peak_kib_of([PROGRAM, "import", "D:\\HOSTILE", "--json"], self.board,
                                          self.cron_env)
        return status, json.loads(out) if out else None, err

    def test_no_upload_starts_a_program(self):
        for name, magic in MAGICS.items():
            with open(os.path.join(self.uploads, name), "wb") as f:
                f.write(magic + b"\0" * 4096)
        status, summary, err = self.run_import()
        self.assertEqual(err, b"")
        self.assertIn(status, (0, 1))
        self.assertEqual(summary["written"], ["DIR01.FMS"])
        ran = [p for p in PROGRAMS if os.path.exists(os.path.join(self.scratch, "ran-" + p))]
        self.assertEqual(ran, [])

    def test_sevenzip_findings_and_memory(self):
        if not shutil.which("7z"):
            self.skipTest("7z (p7zip-full) is not installed")
        work = os.path.join(self.scratch, "work")
        many = os.path.join(work, "many")
        os.makedirs(many)
        with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"Secret tool\r\n")
        subprocess.run(["7z", "a", "-bd", "-psecret", "-mhe=on",
                        os.path.join(self.uploads, "HIDDEN.7Z"), "FILE_ID.DIZ"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        # 60,000 empty members with long names: a small file whose header
        # unpacks to many MiB.
        tail = "x" * 120
        for i in range(60000):
            open(os.path.join(many, "F%05d%s" % (i, tail)), "wb").close()
        subprocess.run(["7z", "a", "-bd", os.path.join(self.uploads, "MANY.7Z"), "."], cwd=many,
                       check=True, stdout=subprocess.DEVNULL)
        self.assertLess(os.path.getsize(os.path.join(self.uploads, "MANY.7Z")), 1 << 20)
        status, out, err, peak = peak_kib_of([PROGRAM, "import", "D:\\HOSTILE", "--json"], self.board,
                                             self.cron_env)
        self.assertEqual((status, err), (1, b""))
        summary = json.loads(out)
        self.assertEqual(summary["status"], "findings")
        self.assertEqual(sorted(summary["findings"]),
                         ["HIDDEN.7Z: archive encrypted, passed over",
                          "MANY.7Z: archive directory larger than 2 MiB, passed over"])
        # The library would hold the whole header (about 3.3 times its
        # 17 MiB); the run stays far below. The figure includes what the
        # test's own process held at the fork; a sanitizer build needs more.
        self.assertLess(peak, (96 if sanitized() else 32) * 1024)


if __name__ == "__main__":
    unittest.main()
