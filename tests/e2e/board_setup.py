"""Where the end-to-end tests find the program and the sample-board
generator, and how they read a board's drive mapping."""

import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("TARN_SOURCE_DIR") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROGRAM = os.environ.get("TARN_MGR") or os.path.join(SOURCE, "build", "tarn-mgr")
MAKE = os.path.join(SOURCE, "scripts", "make-sample-board.sh")


def make_board(path):
    """A fresh sample board in path (a new or empty directory)."""
    subprocess.run([MAKE, path], check=True, stdout=subprocess.DEVNULL)


def board_env(board):
    """The exports of the board's board.env as a dict."""
    env = {}
    with open(os.path.join(board, "board.env")) as f:
        for line in f:
            line = line.strip()
            if line.startswith("export "):
                name, _, value = line[len("export "):].partition("=")
                env[name] = value.strip("'\"")
    return env


def read(path):
    """The bytes of a file."""
    with open(path, "rb") as f:
        return f.read()


def new_fms(p, ems, listing="DIR01.FMS"):
    """Files > New FMS with the prompt's name (CurFile) taken as it stands;
    waits until the listing is loaded (expanded memory shows no notice)."""
    p.send_keys("M-f")
    p.wait_for("FMS Add File")
    p.send_keys("n", "Enter")
    p.wait_for("Enter New FMS at CurFile Prompt")
    p.send_keys("Enter")
    if not ems:
        p.wait_for(listing + " Loaded")
        p.send_keys("Enter")
    p.wait_for("FmsL")


def set_ems(board):
    """Turns expanded memory on in the TARN-MGR.CFG of the board in `board`."""
    cfg = os.path.join(board, "TARN-MGR.CFG")
    with open(cfg, "rb") as f:
        lines = f.read().split(b"\r\n")
    at = next(i for i, l in enumerate(lines) if b"expanded memory" in l)
    lines[at] = b"YES" + lines[at][3:]
    with open(cfg, "wb") as f:
        f.write(b"\r\n".join(lines))


class SampleBoardCase(unittest.TestCase):
    """A test case with a fresh sample board in self.board and its drive
    mapping in self.env, removed after each test."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tarn-e2e.")
        self.board = os.path.join(self.scratch, "board")
        make_board(self.board)
        self.env = board_env(self.board)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def use_ems(self):
        """Turns expanded memory on in the board's TARN-MGR.CFG."""
        set_ems(self.board)
