#!/usr/bin/env python3
"""The batch commands of the built tarn-mgr on the sample board, run as cron
runs them: a new session without a terminal (setsid), stdin from /dev/null,
TERM unset. Each command's files are compared byte for byte with those the
same tool writes through the menus in tmux; the exit statuses, --json, the
listing's lock with and without --wait, kill -9 at many moments, and the
README's crontab line under env -i."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Pane  # noqa: E402
from board_setup import PROGRAM, SOURCE, SampleBoardCase, make_board, board_env, new_fms, read, set_ems  # noqa: E402

RUN_DEADLINE = 120


def batch_environment(board_vars, extra=None):
    """The environment of a command: the board's drive mappings, no TERM."""
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "TMUX", "COLUMNS", "LINES")}
    env.update(board_vars)
    env.update(extra or {})
    return env


def run_batch(board, args, env):
    """tarn-mgr ARGS in the board without a terminal: (status, stdout, stderr)."""
    done = subprocess.run([PROGRAM] + args, cwd=board, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                          timeout=RUN_DEADLINE)
    return done.returncode, done.stdout, done.stderr


def without_added(out):
    """The summary without its "Added" lines, one for each entry an import adds."""
    return b"".join(l for l in out.splitlines(True) if not l.startswith(b"Added "))


def added_names(out):
    return [l.split()[1] for l in out.splitlines() if l.startswith(b"Added ")]


def find_file(directory, name):
    """The path of `name` in directory, found without regard to case."""
    for entry in os.listdir(directory):
        if entry.upper() == name.upper():
            return os.path.join(directory, entry)
    return None


def download_files(board):
    return sorted(e.upper() for e in os.listdir(board) if e.upper().startswith("DOWNLOAD."))


def disk_stamps(board):
    """Name, size and modification time of every file under drive_d."""
    stamps = {}
    for top, _dirs, files in os.walk(os.path.join(board, "drive_d")):
        for f in files:
            path = os.path.join(top, f)
            st = os.stat(path)
            stamps[os.path.relpath(path, board)] = (st.st_size, int(st.st_mtime))
    return stamps


# -- the tools through the menus ---------------------------------------------

def tools_menu(p, letters):
    p.send_keys("M-t")
    p.wait_for("Reconcile FMS dsk/dir")
    p.send_keys(*letters, "Enter")


def menu_sort(p):
    new_fms(p, False)
    tools_menu(p, ["s"])
    p.wait_for("Proceed with Sort?")
    p.send_keys("y")
    p.wait_for("SORTED.FMS is On")
    p.send_keys("Enter")
    p.wait_gone("FmsL")


def menu_format(p):
    tools_menu(p, ["f"])
    p.wait_for("Check All Fields ?")
    p.send_keys("Enter")
    p.wait_for("NEWFORM.FMS is On Disk")
    p.send_keys("Enter")


def menu_tagged(p):
    new_fms(p, False)
    tools_menu(p, ["l"])
    p.wait_for("Scan Currently Loaded FMS for Tagged Files")
    p.send_keys("Enter")
    p.wait_for("List Complete.")
    p.send_keys("Enter")


def menu_download(keys):
    def run(p):
        new_fms(p, False)
        p.send_keys("M-t")
        p.wait_for("Make DownLoadable Text")
        p.send_keys("M", "Enter")
        p.wait_for("Create DOWNLOAD.FMS File")
        p.send_keys(*keys)
        p.wait_gone("Create DOWNLOAD.FMS File")
    return run


def menu_datesize(p):
    new_fms(p, False)
    tools_menu(p, ["d"])
    p.wait_for("[A]uto  [P]rompt")
    p.send_keys("a")
    p.wait_for("End Search")
    p.send_keys("Enter")
    p.wait_for("Changes will not be reflected in loaded Fms.")
    p.send_keys("Enter")
    p.wait_gone("Changes will not be reflected in loaded Fms.")


def menu_codes(p):
    new_fms(p, False)
    p.send_keys("M-v")
    p.wait_for("Cat Codes")
    p.send_keys("t", "Enter")
    p.wait_for("TARN Category Codes")
    p.send_keys("M-c")
    p.wait_for("Check Complete.  File CHCKCODE.DAT on disk with results.")
    p.send_keys("Escape")
    p.wait_gone("TARN Category Codes")


def menu_reconcile(p):
    new_fms(p, False)
    tools_menu(p, [])
    screen = p.wait_until(lambda s: "Currently Loaded FMS Must be Written" in s
                          or "Write Result File To Disk ?" in s, what="reconcile's first question")
    if "Currently Loaded FMS Must be Written" in screen:
        p.send_keys("Enter")
        p.wait_for("Write Result File To Disk ?")
    p.send_keys("Enter", "y")  # a report, with the chained listings
    p.wait_for("Continue and Cross Check")
    p.send_keys("Enter")
    p.wait_for("Check Complete.  View FILECOMP.DAT for Results")
    p.send_keys("Enter")


def menu_import(p):
    new_fms(p, False)
    tools_menu(p, ["i", "i"])
    p.wait_for("Use Default Import Dir?")
    p.send_keys("y")
    p.wait_for("Descriptions from FILE_ID.DIZ?")
    p.send_keys("y")  # as the command takes them
    for _ in range(3):  # D:\IMPORT holds three files
        p.wait_for("TARN Manager FMSAdd File")
        p.send_keys("Escape")  # the form as it was filled
        p.wait_for("Continue and Import?")
        p.send_keys("y")
        p.wait_gone("Continue and Import?")
    p.send_keys("M-f")
    p.wait_for("FMS Add File")
    p.send_keys("w", "Enter")
    p.wait_for("[Enter] Retains File in Memory")
    p.send_keys("x")
    p.wait_gone("[Enter] Retains File in Memory")


# command word, its options, the menu flow, what to compare
CASES = [
    ("sort", [], menu_sort, ["SORTED.FMS"]),
    ("format", [], menu_format, ["NewForm.Fms"]),
    ("tagged", [], menu_tagged, ["Tagged.Lst"]),
    ("download", ["--single"],
     menu_download(["Enter", "Enter", "Enter", "Enter", "Enter", "Enter"]), ["DOWNLOAD.*"]),
    ("download", [], menu_download(["Enter", "M", "Enter", "Enter", "Enter", "Enter"]), ["DOWNLOAD.*"]),
    ("datesize", ["--apply"], menu_datesize, ["DIR01.FMS", "drive_d"]),
    ("codes", [], menu_codes, ["CHCKCODE.DAT"]),
    ("reconcile", ["--chained"], menu_reconcile, ["FILECOMP.DAT"]),
]


class BoardPair(unittest.TestCase):
    """Two fresh sample boards: one for the menus, one for the command."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-batch.")
        self.menu_board = os.path.join(self.scratch, "menu")
        self.batch_board = os.path.join(self.scratch, "batch")
        make_board(self.menu_board)
        make_board(self.batch_board)
        self.menu_env = board_env(self.menu_board)
        self.batch_env = batch_environment(board_env(self.batch_board))

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def through_menus(self, flow):
        with Pane([PROGRAM], cwd=self.menu_board, env=self.menu_env) as p:
            p.wait_for("Download Directories Listed")
            flow(p)
            p.send_keys("M-f")
            p.wait_for("FMS Add File")
            p.send_keys("x", "Enter")
            # A tool that keeps the listing loaded leaves it to be let go.
            p.wait_until(lambda s: p.exit_status() is not None or "Files Have NOT been Written" in s,
                         what="the end or the unwritten-listing question")
            if p.exit_status() is None:
                p.send_keys("Enter")
            p.wait_dead()


class SameFilesAsTheMenus(BoardPair):
    def compare(self, what):
        if what == "drive_d":
            self.assertEqual(disk_stamps(self.batch_board), disk_stamps(self.menu_board))
        elif what == "DOWNLOAD.*":
            names = download_files(self.menu_board)
            self.assertTrue(names)
            self.assertEqual(download_files(self.batch_board), names)
            for n in names:
                self.assertEqual(read(find_file(self.batch_board, n)), read(find_file(self.menu_board, n)), n)
        else:
            menu_file = find_file(self.menu_board, what)
            self.assertIsNotNone(menu_file, what)
            batch_file = find_file(self.batch_board, what)
            self.assertIsNotNone(batch_file, what)
            self.assertEqual(read(batch_file), read(menu_file), what)

    def test_each_command_writes_what_its_menu_item_writes(self):
        for command, options, flow, files in CASES:
            with self.subTest(command=command, options=options):
                self.tearDown()
                self.setUp()
                self.through_menus(flow)
                status, out, err = run_batch(self.batch_board, [command] + options, self.batch_env)
                self.assertIn(status, (0, 1), err)
                self.assertNotIn(b"\x1b", out + err)
                for what in files:
                    self.compare(what)

    def test_import_makes_the_entries_the_menu_import_makes(self):
        self.through_menus(menu_import)
        status, out, err = run_batch(self.batch_board, ["import", "D:\\IMPORT"], self.batch_env)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(without_added(out), b"DIR01.FMS now on Disk\n")
        self.assertEqual(len(added_names(out)), 3, out)
        menu_lines = read(os.path.join(self.menu_board, "DIR01.FMS")).split(b"\r\n")
        batch_lines = read(os.path.join(self.batch_board, "DIR01.FMS")).split(b"\r\n")
        # Both take the description from FILE_ID.DIZ, its further lines as
        # extended lines above the entry: the two listings are the same.
        self.assertTrue(any(l.startswith(b"PROMPT.ZIP ") and b"DOS prompt editor" in l
                            for l in batch_lines), batch_lines)
        self.assertEqual(batch_lines, menu_lines)
        self.assertEqual(read(os.path.join(self.batch_board, "DIR01.BAK")),
                         read(os.path.join(self.menu_board, "DIR01.BAK")))


def broken_zip(path):
    """A ZIP whose FILE_ID.DIZ fails its check."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        z.writestr("FILE_ID.DIZ", "A description that will not survive\r\n")
    data = bytearray(read(path))
    at = data.find(b"A description")
    data[at] ^= 0x20
    with open(path, "wb") as f:
        f.write(data)


class StatusesAndJson(SampleBoardCase):
    def setUp(self):
        super().setUp()
        self.benv = batch_environment(self.env)
        self.listing = os.path.join(self.board, "DIR01.FMS")
        bad = os.path.join(self.board, "drive_d", "BAD")
        os.mkdir(bad)
        broken_zip(os.path.join(bad, "BROKEN.ZIP"))

    def batch(self, *args):
        return run_batch(self.board, list(args), self.benv)

    def test_exit_statuses(self):
        original = read(self.listing)
        # 2: usage errors, nothing read or written.
        for args in (["import"], ["import", "D:\\IMPORT", "--colour"], ["import", "A", "B"],
                     ["frobnicate"], ["import", "D:\\IMPORT", "--wait", "soon"]):
            status, out, err = self.batch(*args)
            self.assertEqual(status, 2, args)
            self.assertEqual(out, b"", args)
            self.assertIn(b"Usage: tarn-mgr", err, args)
        # 3: failed, nothing changed.
        for args, text in ((["--config", "NONE.CFG"], b"No Valid Config\n"),
                           (["--config", "BROKEN.CFG"], None),
                           (["--listing", "NOPE.FMS"], b"NOPE.FMSFile Does Not Exist\n"),
                           ([], None)):
            where = "D:\\NOWHERE" if not args else "D:\\IMPORT"
            status, out, err = self.batch("import", where, *args)
            self.assertEqual(status, 3, args)
            if text:
                self.assertEqual(err, text)
            self.assertNotEqual(err, b"")
            self.assertEqual(read(self.listing), original)
        self.assertFalse(os.path.exists(os.path.join(self.board, "DIR01.BAK")))
        # 1: a description member passed over.
        status, out, err = self.batch("import", "D:\\BAD")
        self.assertEqual((status, err), (1, b""))
        self.assertEqual(without_added(out), b"BROKEN.ZIP: FILE_ID.DIZ damaged, passed over\nDIR01.FMS now on Disk\n")
        self.assertEqual(added_names(out), [b"BROKEN.ZIP"])
        # 0: done, nothing to report; then nothing left to do.
        status, out, err = self.batch("import", "D:\\IMPORT")
        self.assertEqual((status, without_added(out), err), (0, b"DIR01.FMS now on Disk\n", b""))
        self.assertEqual(self.batch("import", "D:\\IMPORT"), (0, b"", b""))

    def test_json_summary(self):
        status, out, err = self.batch("import", "d:\\bad\\", "--json")
        self.assertEqual((status, err), (1, b""))
        summary = json.loads(out)
        self.assertEqual(summary["command"], "import")
        self.assertEqual(summary["status"], "findings")
        self.assertEqual(summary["listing"], "DIR01.FMS")
        self.assertEqual(summary["written"], ["DIR01.FMS"])
        self.assertEqual(summary["findings"], ["BROKEN.ZIP: FILE_ID.DIZ damaged, passed over"])
        self.assertEqual(summary["lines"], len(read(self.listing).split(b"\r\n")) - 1)
        self.assertIsInstance(summary["seconds"], float)
        status, out, _ = self.batch("import", "D:\\NOWHERE", "--json")
        self.assertEqual(status, 3)
        self.assertEqual(json.loads(out)["status"], "failed")

    def test_help_is_the_manual_page(self):
        status, listing, _ = self.batch("help")
        self.assertEqual(status, 0)
        self.assertIn(b"import", listing)
        status, help_import, _ = self.batch("help", "import")
        self.assertEqual(status, 0)
        self.assertEqual(self.batch("import", "--help"), (0, help_import, b""))
        manual = subprocess.run(["man", "-l", os.path.join(SOURCE, "man", "tarn-mgr.1")],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, MANWIDTH="200", MAN_KEEP_FORMATTING="")).stdout
        if manual:
            words = b" ".join(re.sub(rb".\x08", b"", manual).split())
            paragraph = help_import.split(b"\n\n")[1]
            self.assertIn(b" ".join(paragraph.replace(b"\xe2\x80\x90", b"-").split()), words.replace(b"\xe2\x80\x90", b"-"))


HOLDER = r"""
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
lock = struct.pack("hh4xqqi4x", fcntl.F_RDLCK, 0, 0, 0, 0)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, lock)
print("locked", flush=True)
sys.stdin.readline()
os.close(fd)
print("released", flush=True)
sys.stdin.readline()
"""


class ListingHeldByAnotherProgram(SampleBoardCase):
    def setUp(self):
        super().setUp()
        self.benv = batch_environment(self.env)
        self.listing = os.path.join(self.board, "DIR01.FMS")
        self.holder = subprocess.Popen([sys.executable, "-c", HOLDER, self.listing], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        self.assertEqual(self.holder.stdout.readline().strip(), "locked")

    def tearDown(self):
        self.holder.kill()
        self.holder.communicate()
        super().tearDown()

    def release(self):
        self.holder.stdin.write("\n")
        self.holder.stdin.flush()
        self.assertEqual(self.holder.stdout.readline().strip(), "released")

    def test_refused_at_once_and_nothing_changed(self):
        original = read(self.listing)
        status, out, err = run_batch(self.board, ["import", "D:\\IMPORT"], self.benv)
        self.assertEqual(status, 3)
        self.assertEqual(out, b"")
        self.assertIn(b"Error 86 occurred - Sharing conflict", err)
        self.assertEqual(read(self.listing), original)
        self.assertFalse(os.path.exists(os.path.join(self.board, "DIR01.BAK")))

    def test_wait_outlasts_the_holder(self):
        original = read(self.listing)
        command = subprocess.Popen([PROGRAM, "import", "D:\\IMPORT", "--wait", "10"], cwd=self.board,
                                   env=self.benv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        try:
            time.sleep(0.5)
            self.assertIsNone(command.poll(), "the command waits while the listing is held")
            self.assertEqual(read(self.listing), original)
            self.release()
            out, err = command.communicate(timeout=RUN_DEADLINE)
        finally:
            if command.poll() is None:
                command.kill()
                command.communicate()
        # A wait that worked leaves nothing on stderr for the cron mail.
        self.assertEqual((command.returncode, without_added(out), err), (0, b"DIR01.FMS now on Disk\n", b""))
        self.assertEqual(read(os.path.join(self.board, "DIR01.BAK")), original)

    def test_wait_in_vain_says_so(self):
        original = read(self.listing)
        status, out, err = run_batch(self.board, ["import", "D:\\IMPORT", "--wait", "0.5", "--json"], self.benv)
        self.assertEqual(status, 3)
        refusal = "Error 86 occurred - Sharing conflict.  DIR01.FMS Can Not be Opened"
        self.assertEqual(err, (refusal + "; waited 0.5 s\n" + refusal + "\n").encode())
        summary = json.loads(out)
        self.assertEqual((summary["status"], summary["error"]), ("failed", refusal))
        self.assertEqual(read(self.listing), original)


# Every command of a night, as cron runs them.
NIGHT = [["reconcile", "--chained"], ["sort"], ["format"], ["tagged"], ["download"], ["datesize"], ["codes"],
         ["import", "D:\\IMPORT"]]
STATUS_WORDS = {0: "ok", 1: "findings", 3: "failed", 4: "failed after changing"}


def cron_env(board, extra=None):
    """The almost empty environment of a cron job, with the board's drive."""
    env = {"PATH": "/usr/bin:/bin", "HOME": board}
    env.update(board_env(board))
    if "ASAN_OPTIONS" in os.environ:
        env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
    env.update(extra or {})
    return env


def listing_lines(path):
    return len(read(path).split(b"\r\n")) - 1


class NightOfCron(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-night.")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def board(self, name, ems):
        board = os.path.join(self.scratch, name)
        make_board(board)
        if ems:
            set_ems(board)
        return board

    def test_status_findings_json_and_lines_agree_in_both_memory_modes(self):
        for ems in (False, True):
            board = self.board("ems" if ems else "plain", ems)
            listing = os.path.join(board, "DIR01.FMS")
            # An extended line above no entry: the sort leaves it out and says so.
            stray = next(l for l in read(listing).split(b"\r\n") if l.startswith(b"  "))
            with open(listing, "ab") as f:
                f.write(stray + b"\r\n")
            for args in NIGHT:
                with self.subTest(ems=ems, command=args[0]):
                    status, out, err = run_batch(board, args + ["--json"], cron_env(board))
                    self.assertIn(status, (0, 1), err)
                    self.assertEqual(err, b"")
                    summary = json.loads(out)
                    self.assertEqual(summary["status"], STATUS_WORDS[status])
                    self.assertEqual(bool(summary["findings"]), status == 1, summary["findings"])
                    self.assertEqual(summary["error"], "")
                    self.assertEqual(summary["lines"], listing_lines(listing), args)
                    if args[0] == "sort":
                        self.assertEqual(status, 1)
                        self.assertTrue(any("left out" in f for f in summary["findings"]), summary)

    def test_expanded_memory_refused_fails_every_command_and_changes_nothing(self):
        board = self.board("refused", True)
        before = {e: read(os.path.join(board, e)) for e in os.listdir(board)
                  if os.path.isfile(os.path.join(board, e))}
        for pages, text in (("0", "Error 53 occurred - File not found  Must Have EMS Memory"),
                            ("2", "EMM: Insuficient memory pages")):
            for args in NIGHT:
                with self.subTest(pages=pages, command=args[0]):
                    env = cron_env(board, {"TARN_EMS_PAGES": pages})
                    status, out, err = run_batch(board, args + ["--json"], env)
                    self.assertEqual(status, 3)
                    self.assertEqual(err, text.encode() + b"\n")
                    summary = json.loads(out)
                    self.assertEqual((summary["status"], summary["error"]), ("failed", text))
                    self.assertEqual((summary["written"], summary["changed"]), ([], []))
                    status, out, err = run_batch(board, args, env)
                    self.assertEqual((status, out, err), (3, b"", text.encode() + b"\n"))
        after = {e: read(os.path.join(board, e)) for e in os.listdir(board)
                 if os.path.isfile(os.path.join(board, e))}
        self.assertEqual(after, before)

    def test_usage_error_prints_its_object_with_json(self):
        board = self.board("usage", False)
        status, out, err = run_batch(board, ["sort", "--json", "--by", "size"], cron_env(board))
        self.assertEqual(status, 2)
        self.assertIn(b"Usage: tarn-mgr sort", err)
        summary = json.loads(out)
        self.assertEqual(summary["status"], "usage error")
        self.assertEqual(summary["error"], "option --by does not take size")

    def test_two_imports_at_once_both_land_with_wait(self):
        pristine = self.board("pristine", False)
        for attempt in range(10):
            board = os.path.join(self.scratch, "round%d" % attempt)
            shutil.copytree(pristine, board, symlinks=True)
            env = cron_env(board)
            runs = [subprocess.Popen([PROGRAM, "import", d, "--wait", "30"], cwd=board, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     start_new_session=True)
                    for d in ("D:\\IMPORT", "D:\\UPLOADS")]
            results = [r.communicate(timeout=RUN_DEADLINE) + (r.returncode,) for r in runs]
            # The uploads hold a name with no DOS form: a finding, status 1.
            for (out, err, status), want in zip(results, (0, 1)):
                self.assertEqual((status, err), (want, b""), (attempt, out))
            names = {l[:12].strip() for l in read(os.path.join(board, "DIR01.FMS")).split(b"\r\n")}
            for name in (b"PROMPT.ZIP", b"UNDELETE.ZIP", b"ABC.ZIP", b"ZIPCODE.ZIP"):
                self.assertIn(name, names, attempt)
            shutil.rmtree(board)


class KilledAtAnyMoment(unittest.TestCase):
    """kill -9 at increasing delays: the listing and the result file are
    always whole, the old or the new."""

    CASES = [("sort", [], "SORTED.FMS"), ("datesize", ["--apply"], None), ("import", ["D:\\IMPORT"], None)]
    ATTEMPTS = 40

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-kill.")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def fresh_board(self, name):
        board = os.path.join(self.scratch, name)
        make_board(board)
        return board

    def test_kill_leaves_files_whole(self):
        for command, options, result in self.CASES:
            with self.subTest(command=command):
                self.check_command(command, options, result)

    def check_command(self, command, options, result):
        reference = self.fresh_board(command + "-ref")
        env = batch_environment(board_env(reference))
        listing_old = read(os.path.join(reference, "DIR01.FMS"))
        status, _, err = run_batch(reference, [command] + options, env)
        self.assertIn(status, (0, 1), err)
        listing_new = read(os.path.join(reference, "DIR01.FMS"))
        result_new = read(os.path.join(reference, result)) if result else None

        board = self.fresh_board(command)
        env = batch_environment(board_env(board))
        pristine = os.path.join(self.scratch, command + "-pristine")
        shutil.copytree(board, pristine, symlinks=True)
        finished = 0
        for attempt in range(self.ATTEMPTS):
            shutil.rmtree(board)
            shutil.copytree(pristine, board, symlinks=True)
            process = subprocess.Popen([PROGRAM, command] + options, cwd=board, env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(attempt * 0.004)
            try:
                os.kill(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
            if process.returncode >= 0:
                finished += 1
            listing = read(os.path.join(board, "DIR01.FMS"))
            self.assertIn(listing, (listing_old, listing_new), f"attempt {attempt}")
            backup = os.path.join(board, "DIR01.BAK")
            if os.path.exists(backup):
                self.assertEqual(read(backup), listing_old, f"attempt {attempt}")
            if result:
                path = find_file(board, result)
                if path:
                    self.assertEqual(read(path), result_new, f"attempt {attempt}")
            if finished >= 3:
                break


class CrontabLineFromTheReadme(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-cron.")
        self.board = os.path.join(self.scratch, "board")
        make_board(self.board)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def crontab(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            text = f.read()
        section = text[text.index("## Nightly maintenance"):]
        line = next(l.strip() for l in section.splitlines() if l.strip().startswith("10 3 * * *"))
        return line.split(None, 5)[5]

    def test_runs_with_only_path_and_home_and_says_only_the_summary(self):
        command = self.crontab().replace("/srv/board", self.board)
        kept = [s.strip() for s in command.split(";")]
        home = os.path.join(self.scratch, "home")
        os.mkdir(home)
        path = os.path.dirname(os.path.abspath(PROGRAM)) + ":/usr/bin:/bin"
        before = read(os.path.join(self.board, "DIR01.FMS"))
        done = subprocess.run(["env", "-i", "PATH=" + path, "HOME=" + home, "/bin/sh", "-c", "; ".join(kept)],
                              cwd=home, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=RUN_DEADLINE)
        self.assertEqual(done.stderr, b"")
        self.assertTrue(done.stdout, "the summary")
        for line in done.stdout.decode("utf-8").splitlines():
            self.assertTrue(line and line.isprintable(), repr(line))
        self.assertIn("DIR01.FMS now on Disk", done.stdout.decode())
        self.assertNotEqual(read(os.path.join(self.board, "DIR01.FMS")), before)


if __name__ == "__main__":
    unittest.main()
