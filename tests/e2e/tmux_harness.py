"""Drives a program in a private tmux server, as a user at a terminal would.

Each Pane starts its own tmux server (tmux -L <unique name> -f /dev/null), so
tests never touch the user's tmux or each other. Reading the screen is
capture-pane; waiting is polling capture-pane until the text appears or a
generous deadline passes. Nothing here sleeps for correctness: the short
pause between polls only saves processor time.

    with Pane("/path/to/tarn-mgr", cwd=board, env={"LANG": "C.UTF-8"}) as p:
        p.wait_for("CurFile:")
        p.send_keys("M-f")
        p.wait_for("FMS Add File")
"""

import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

DEFAULT_DEADLINE = 30.0


class TmuxError(AssertionError):
    pass


def _running(pid):
    """True while the process exists and has not ended (a zombie has)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state not in ("Z", "X")


class Pane:
    def __init__(self, command, cwd=None, env=None, width=80, height=25,
                 term="xterm-256color", shell=False):
        """Starts `command` (a string for the shell, or a list of words) in a
        fresh server at width x height. With shell=True the pane runs an
        interactive /bin/sh and `command` is typed into it."""
        self.socket = "tarn-e2e-" + uuid.uuid4().hex[:12]
        self.target = "main"
        self.end_deadline = 10.0  # for close(): how long the program may take to end
        self.cwd = cwd or os.getcwd()
        # A value of None removes the variable (the tester's own NO_COLOR, say).
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": term, "NO_COLOR": None}
        environment.update(env or {})
        self.env = environment
        if isinstance(command, (list, tuple)):
            command = " ".join(shlex.quote(w) for w in command)
        unset = [k for k, v in environment.items() if v is None]
        sets = [f"{k}={shlex.quote(v)}" for k, v in environment.items() if v is not None]
        prefix = "env " + " ".join([f"-u {k}" for k in unset] + sets) + " "
        # The command's exit status goes to a file: tmux may take its time to
        # reap a pane's process, and its own pane_dead_status waits for that.
        # The wrapping shell survives the keyboard's Ctrl-C and Ctrl-\ (a
        # trap, not an ignore: the command gets the default handling).
        self.scratch = tempfile.mkdtemp(prefix="tarn-e2e-")
        self.status_file = os.path.join(self.scratch, "status")
        wrapper = (f"trap : INT QUIT\n{command}\n"
                   f"s=$?; echo $s > {shlex.quote(self.status_file)}; exit $s")
        started = prefix + ("/bin/sh -i" if shell else "/bin/sh -c " + shlex.quote(wrapper))
        self._tmux("-f", "/dev/null", "start-server", ";",
                   "set-option", "-g", "remain-on-exit", "on", ";",
                   "set-option", "-g", "status", "off", ";",
                   "set-option", "-g", "default-terminal", term, ";",
                   "new-session", "-d", "-s", self.target, "-x", str(width), "-y", str(height),
                   "-c", self.cwd, started)
        self.resize(width, height)
        if shell:
            self.wait_until(lambda s: s.strip() != "", what="a shell prompt")
            self.send_line(prefix + command)

    # -- plumbing -----------------------------------------------------------

    def _tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-L", self.socket] + list(args),
                           capture_output=True, text=True)
        if check and r.returncode != 0:
            raise TmuxError(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def close(self):
        # The program is ended and gone before the server goes: a program
        # that is still ending (a sanitizer's leak check at exit) when the
        # terminal hangs up under it can be left stuck, spinning, with no
        # one to reap it.
        self.end_program(self.end_deadline)
        self._tmux("kill-server", check=False)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def end_program(self, deadline=10.0):
        """Asks a still-running command to end (SIGTERM) and waits until it
        has; one that does not end in time is killed."""
        try:
            pid = self.program_pid()
        except TmuxError:
            return
        if pid is None:
            return
        for sig, wait in ((signal.SIGTERM, deadline), (signal.SIGKILL, deadline)):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                return
            end = time.monotonic() + wait
            while _running(pid) and time.monotonic() < end:
                time.sleep(0.02)
            if not _running(pid):
                return

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- input --------------------------------------------------------------

    def send_keys(self, *keys):
        """tmux key names: "M-f" (Alt-F), "Enter", "Escape", "Up", "F10",
        "C-PageUp", "BTab" (Shift-Tab), or plain text."""
        self._tmux("send-keys", "-t", self.target, *keys)

    def send_text(self, text):
        """Types `text` literally, character by character."""
        self._tmux("send-keys", "-t", self.target, "-l", text)

    def send_line(self, text):
        self.send_text(text)
        self.send_keys("Enter")

    def send_hex(self, data):
        """Sends raw bytes as the terminal would (an escape sequence)."""
        self._tmux("send-keys", "-t", self.target, "-H", *[f"{b:02x}" for b in data])

    def resize(self, width, height):
        self._tmux("resize-window", "-t", self.target, "-x", str(width), "-y", str(height))

    # -- output -------------------------------------------------------------

    def capture(self, colours=False, history=False):
        """The visible screen as text, one line per row (with colours=True
        the lines carry the terminal's SGR escape sequences; with
        history=True the lines scrolled off the top come first)."""
        args = ["capture-pane", "-p", "-t", self.target]
        if colours:
            args.append("-e")
        if history:
            args += ["-S", "-"]
        return self._tmux(*args)

    def rows(self):
        return self.capture().split("\n")

    def pane_info(self, fmt):
        return self._tmux("display-message", "-p", "-t", self.target, fmt).strip()

    def pane_pid(self):
        return int(self.pane_info("#{pane_pid}"))

    def program_pid(self):
        """The command's process: the child of the pane's shell (None once
        it has ended)."""
        pid = self.pane_pid()
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def dead(self):
        """True once the command (not started with shell=True) has ended."""
        return os.path.exists(self.status_file) or self.pane_info("#{pane_dead}") == "1"

    def exit_status(self):
        """The command's exit status (128 + the signal when one ended it);
        None while it runs."""
        try:
            with open(self.status_file) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            status = self.pane_info("#{pane_dead_status}")
            return int(status) if status else None

    # -- waiting ------------------------------------------------------------

    def wait_until(self, predicate, deadline=DEFAULT_DEADLINE, what="a condition",
                   colours=False, history=False):
        end = time.monotonic() + deadline
        screen = ""
        while True:
            screen = self.capture(colours=colours, history=history)
            if predicate(screen):
                return screen
            if time.monotonic() > end:
                raise TmuxError(f"gave up waiting for {what}; the screen:\n{screen}")
            time.sleep(0.05)

    def _program_waits(self):
        """True while the program sleeps in the kernel (for a key) and has
        nothing left unread by the terminal."""
        pid = self.program_pid()
        if pid is None:
            return True
        try:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return True
        return state == "S"

    def wait_settled(self, deadline=DEFAULT_DEADLINE, colours=False):
        """The screen once the program waits and the terminal shows all it
        was sent: the same capture twice in a row while the program sleeps.
        For comparing a screen with a later one: a capture taken while a
        redraw is on its way would show half of it."""
        end = time.monotonic() + deadline
        last = None
        while True:
            screen = self.capture(colours=colours)
            if self._program_waits() and screen == last:
                return screen
            if time.monotonic() > end:
                raise TmuxError(f"gave up waiting for a settled screen; the screen:\n{screen}")
            last = screen if self._program_waits() else None
            time.sleep(0.1)

    def wait_for(self, text, deadline=DEFAULT_DEADLINE, history=False):
        return self.wait_until(lambda s: text in s, deadline, what=repr(text), history=history)

    def wait_gone(self, text, deadline=DEFAULT_DEADLINE):
        return self.wait_until(lambda s: text not in s, deadline, what=f"{text!r} to go")

    def wait_dead(self, deadline=DEFAULT_DEADLINE):
        """Waits until the program has ended; returns its exit status."""
        self.wait_until(lambda s: self.exit_status() is not None, deadline,
                        what="the program to end")
        return self.exit_status()
