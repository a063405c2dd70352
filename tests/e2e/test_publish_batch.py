#!/usr/bin/env python3
"""tarn-mgr publish as cron runs it: env -i (no TERM, no HOME), a new session
without a terminal, stdin from /dev/null. The exit statuses and the JSON
say exactly what happened: the site in place, findings, usage errors,
refusals that change nothing, and another run holding the parent with and
without --wait."""

import fcntl
import json
import os
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_setup import PROGRAM, SampleBoardCase  # noqa: E402

RUN_DEADLINE = 120


class PublishAsCron(SampleBoardCase):
    def setUp(self):
        super().setUp()
        self.www = os.path.join(self.scratch, "www")
        os.mkdir(self.www)
        self.site = os.path.join(self.www, "board")

    def run_cron(self, *args):
        """The command under env -i: (status, JSON object or None, stderr)."""
        env = {"PATH": "/usr/bin:/bin", "ASAN_OPTIONS": "detect_leaks=0"}
        env.update(self.env)
        done = subprocess.run(["env", "-i"] + ["%s=%s" % kv for kv in env.items()] + [PROGRAM] + list(args),
                              cwd=self.board, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=RUN_DEADLINE)
        out = done.stdout.decode()
        return done.returncode, json.loads(out) if "--json" in args else out, done.stderr.decode()

    def site_files(self):
        return sorted(os.listdir(self.site))

    def parent_holds_only_the_site(self):
        self.assertEqual(os.listdir(self.www), ["board"] if os.path.exists(self.site) else [])

    def test_publishes_the_site_and_says_so_in_its_json(self):
        status, js, err = self.run_cron("publish", self.site, "--json")
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        self.assertEqual((js["command"], js["status"], js["written"], js["changed"], js["findings"], js["error"]),
                         ("publish", "ok", [self.site], [], [], ""))
        self.assertEqual(js["listing"], "DIR01.FMS")
        self.assertGreater(js["lines"], 0)
        files = self.site_files()
        for name in ("index.html", "stats.html", "files.json", ".tarn-site", "area-001.html"):
            self.assertIn(name, files)
        with open(os.path.join(self.site, "files.json"), encoding="utf-8") as f:
            entries = json.load(f)
        self.assertTrue(all(set(e) >= {"name", "size", "date", "description", "code", "category", "offline"}
                            for e in entries))
        self.assertTrue(any(e["offline"] for e in entries))
        # Again: the site is replaced whole, nothing is left beside it.
        with open(os.path.join(self.site, "index.html"), "rb") as f:
            old_index = f.read()
        status, out, err = self.run_cron("publish", self.site, "--title", "<b>Board</b> & more")
        self.assertEqual(status, 0, err)
        self.assertIn(self.site, out)
        with open(os.path.join(self.site, "index.html"), encoding="utf-8") as f:
            index = f.read()
        self.assertNotEqual(index.encode(), old_index)
        self.assertIn("<h1>&lt;b&gt;Board&lt;/b&gt; &amp; more</h1>", index)
        self.parent_holds_only_the_site()

    def test_usage_errors_are_status_2_and_touch_nothing(self):
        for args in (["publish", "--json"], ["publish", self.site, "--days", "x", "--json"],
                     ["publish", self.site, "--level", "1000", "--json"], ["publish", self.site, "--title=", "--json"]):
            status, js, _err = self.run_cron(*args)
            self.assertEqual(status, 2, args)
            self.assertEqual(js["status"], "usage error", args)
        self.parent_holds_only_the_site()
        self.assertFalse(os.path.exists(self.site))

    def test_a_missing_chained_listing_is_a_finding_and_the_site_is_made(self):
        os.remove(os.path.join(self.board, "DIR02.FMS"))
        status, js, _err = self.run_cron("publish", self.site, "--json")
        self.assertEqual(status, 1)
        self.assertEqual(js["status"], "findings")
        self.assertEqual(js["findings"], ["DIR02.FMS Can Not be Opened"])
        self.assertEqual(js["written"], [self.site])
        self.assertTrue(os.path.exists(os.path.join(self.site, "index.html")))

    def test_a_link_or_a_directory_of_other_files_fails_with_nothing_changed(self):
        elsewhere = os.path.join(self.scratch, "elsewhere")
        os.mkdir(elsewhere)
        with open(os.path.join(elsewhere, "keep.html"), "w") as f:
            f.write("keep")
        os.symlink(elsewhere, self.site)
        status, js, err = self.run_cron("publish", self.site, "--json")
        self.assertEqual(status, 3)
        self.assertEqual((js["status"], js["written"], js["changed"]), ("failed", [], []))
        self.assertIn("is a link", js["error"])
        self.assertIn("is a link", err)
        self.assertEqual(os.listdir(elsewhere), ["keep.html"])
        os.remove(self.site)
        os.rename(elsewhere, self.site)
        status, js, _err = self.run_cron("publish", self.site, "--json")
        self.assertEqual(status, 3)
        self.assertIn("did not publish", js["error"])
        self.assertEqual(self.site_files(), ["keep.html"])
        self.parent_holds_only_the_site()

    def test_another_run_holding_the_parent_is_waited_for_with_wait(self):
        held = os.open(self.www, os.O_RDONLY)
        fcntl.flock(held, fcntl.LOCK_EX)
        try:
            status, js, _err = self.run_cron("publish", self.site, "--json")
            self.assertEqual(status, 3)
            self.assertIn("another run is publishing", js["error"])
            self.assertFalse(os.path.exists(self.site))
            timer = threading.Timer(1.0, lambda: os.close(held))
            timer.start()
            status, js, err = self.run_cron("publish", self.site, "--json", "--wait", "20")
            timer.join()
            held = -1
        finally:
            if held >= 0:
                os.close(held)
        self.assertEqual(status, 0, err)
        self.assertEqual(js["written"], [self.site])
        self.assertEqual(err, "")  # a wait that worked leaves the cron mail empty


if __name__ == "__main__":
    unittest.main()
