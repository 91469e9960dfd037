#!/usr/bin/python3
"""Acceptance tests of the real demo program: the program and the demo course
site each run as a process of their own on an X display (CTest starts these
under xvfb-run), and the program is driven through its controls as a user
drives it, with xdotool. Only what is visible from outside is judged: files
and their bytes, the site's request log, exit codes and the screen's pixels.

The paths come from the environment: LUMIQ_PROGRAM, LUMIQ_DEMO_SITE,
LUMIQ_DEMO_CA (the folder with ca.pem, site.pem and site.key), LUMIQ_DEMO_MEDIA,
LUMIQ_DEMO_PORT, and LUMIQ_SHOTS (where screenshots are kept)."""
import os
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.request

import x11

PORT = int(os.environ.get("LUMIQ_DEMO_PORT", "18443"))
SITE = "https://127.0.0.1:%d" % PORT
MEDIA = os.environ.get("LUMIQ_DEMO_MEDIA", "")
SHOTS = os.environ.get("LUMIQ_SHOTS", tempfile.gettempdir())

MAIN_WINDOW = "Lumiq课堂全站解析工具"
NOTICE = "发现新版本"
COURSE_TITLE = "演示课程：八节课学会剪辑"
LESSONS = ["第1课 认识剪辑软件", "第2课 导入与整理素材", "第3课 剪切/拼接的基本功", "第4课 转场与节奏",
           "第5课 字幕和配乐 🎵", "第6课 调色入门", "第7课 导出设置", "第8课 作品点评"]

# Where the controls are, from the window's top left corner.
FETCH = (321, 32)
EXPORT = (420, 32)
DOWNLOAD_ALL = (368, 66)
QUALITY_RADIO = {"audio": (60, 68), "standard": (140, 68), "high": (233, 68)}
PANEL = (470, 89, 550, 390)  # the media panel: left, top, width, height
YES_FROM_RIGHT = 140  # the version notice's "是", from its right edge


def row_point(row):
    """The middle of a lesson row's name cell (rows from 1)."""
    return (174, 118 + 20 * (row - 1))


# What each quality means to a user: the file the site serves, the extension
# saved, the export's suffix and first line.
QUALITIES = {
    "audio": ("v.f1020.mp3", ".mp3", "]【音频】.txt", "【Brevant·每日分享】\r\n"),
    "standard": ("v.f20.mp4", ".mp4", "]【普清】.txt", "【Brevant·每日分享】\r\n"),
    "high": ("v.f30.mp4", ".mp4", "]【高清】.txt", "【Brevant·每日分享\r\n"),
}


def gbk(text):
    """GBK bytes; a character GBK lacks as its four-byte GB18030 code."""
    return b"".join(c.encode("gbk") if _in_gbk(c) else c.encode("gb18030") for c in text)


def _in_gbk(character):
    try:
        character.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False


def export_bytes(quality, lessons):
    rendition, _, _, first_line = QUALITIES[quality]
    block = "".join("\r\n\r\n%s\r\n 课程下载地址：%s/media/demo-course/%d/%s" % (LESSONS[n - 1], SITE, n, rendition)
                    for n in lessons)
    return gbk(first_line + block.strip(" ") + "\r\n\r\n【Brevant·每日分享】")


def xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True,
                          text=True).stdout


def wait_until(condition, what, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("waited %.0f s for %s" % (timeout, what))


class DemoSite:
    """The demo course site as a process, with its request log."""

    def __init__(self, *options):
        if self._answers():
            raise AssertionError("port %d is taken by another program: the site cannot start" % PORT)
        self.log = []
        self.process = subprocess.Popen(
            [os.environ["LUMIQ_DEMO_SITE"], os.path.join(os.environ["LUMIQ_DEMO_CA"], "site.pem"),
             os.path.join(os.environ["LUMIQ_DEMO_CA"], "site.key"), MEDIA, str(PORT), *options],
            stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read_log, daemon=True).start()
        wait_until(lambda: self._answers() or self.process.poll() is not None, "the demo site to listen", 10)
        if self.process.poll() is not None:
            raise AssertionError("the demo site ended with %d" % self.process.returncode)

    def _read_log(self):
        for line in self.process.stdout:
            self.log.append(line.strip())

    @staticmethod
    def _answers():
        try:
            socket.create_connection(("127.0.0.1", PORT), timeout=0.2).close()
            return True
        except OSError:
            return False

    def count(self, request):
        return sum(1 for line in list(self.log) if line.startswith(request))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(10)


# The desktop's opener as the program finds it first on its PATH: it only
# records the addresses it is given, one a line.
OPENER = """#!/bin/sh
printf '%%s\\n' "$*" >> '%s'
"""


class DemoProgram:
    """A copy of the demo program in a program directory of its own, started
    on the display; its window is found by its title. What it hands to the
    desktop's opener (xdg-open) is recorded, never opened."""

    def __init__(self, folder):
        self.directory = os.path.join(folder, "program")
        os.makedirs(self.directory)
        shutil.copy2(os.environ["LUMIQ_PROGRAM"], self.directory)
        # With the build tree's mark beside it, the copy saves beside itself as the demo does.
        shutil.copy2(os.path.join(os.path.dirname(os.environ["LUMIQ_PROGRAM"]), "lumiq.build-tree"), self.directory)
        home = os.path.join(folder, "home")
        self.runtime = os.path.join(folder, "runtime")
        os.makedirs(home)
        os.makedirs(self.runtime, mode=0o700)
        tools = os.path.join(folder, "tools")
        os.makedirs(tools)
        self.opener_record = os.path.join(folder, "opened.txt")
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w") as script:
            script.write(OPENER % self.opener_record)
        os.chmod(opener, 0o755)
        environment = {key: value for key, value in os.environ.items() if not key.startswith("QT_")}
        environment.update(HOME=home, XDG_RUNTIME_DIR=self.runtime,
                           PATH=tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))
        # What the program says on its way is kept beside the screenshots.
        self.output = open(os.path.join(SHOTS, "program-%d.log" % os.getpid()), "ab")
        self.process = subprocess.Popen([os.path.join(self.directory, os.path.basename(os.environ["LUMIQ_PROGRAM"]))],
                                        cwd=folder, env=environment, stdout=self.output,
                                        stderr=subprocess.STDOUT)
        self.window = int(wait_until(lambda: self.find_window(MAIN_WINDOW), "the main window").split()[0])
        time.sleep(1)  # a click before the window has drawn itself may be lost

    @staticmethod
    def find_window(name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                               text=True)
        return found.stdout.strip()

    def click(self, point, button=1, repeat=1):
        xdotool("mousemove", "--window", self.window, point[0], point[1])
        xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def origin(self):
        lines = xdotool("getwindowgeometry", "--shell", self.window).splitlines()
        values = dict(line.split("=") for line in lines)
        return int(values["X"]), int(values["Y"])

    def close(self):
        """Closes the window as its close button does, and waits for the program to end.
        Without a window manager the message is now and then never delivered
        (Qt's own event log shows no client message arriving), so it is sent
        again while the window still stands."""
        for _ in range(3):
            x11.send_delete_window(self.window)
            try:
                return self.process.wait(5)
            except subprocess.TimeoutExpired:
                if not self.find_window(MAIN_WINDOW):
                    return self.process.wait(10)  # closed, still ending
        return self.process.wait(5)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()

    def opened(self):
        """The addresses handed to the desktop's opener so far."""
        if not os.path.exists(self.opener_record):
            return []
        with open(self.opener_record) as record:
            return record.read().splitlines()

    def course_folder(self):
        return os.path.join(self.directory, COURSE_TITLE)

    def course_files(self):
        folder = self.course_folder()
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def site_bytes(path):
    """What the demo site serves at the path, fetched over HTTPS with the demo CA."""
    context = ssl.create_default_context(cafile=os.path.join(os.environ["LUMIQ_DEMO_CA"], "ca.pem"))
    with urllib.request.urlopen(SITE + path, context=context, timeout=30) as answer:
        return answer.read()


def read_bytes(path):
    with open(path, "rb") as stored:
        return stored.read()


class DemoAcceptance(unittest.TestCase):
    def start(self, *site_options, site=True):
        folder = tempfile.mkdtemp(prefix="lumiq-acceptance-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.site = DemoSite(*site_options) if site else None
        if self.site:
            self.addCleanup(self.site.stop)
        self.program = DemoProgram(folder)
        self.addCleanup(self.program.kill)
        return self.program

    def fetch(self):
        self.wait_for_commands()
        before = self.site.count("GET /api/lesson/series/lessons 200")
        self.program.click(FETCH)
        wait_until(lambda: self.site.count("GET /api/lesson/series/lessons 200") > before, "the lesson list")
        time.sleep(0.5)  # eight rows fill in one step; the window draws them meanwhile

    def wait_for_commands(self):
        """The commands wait for the version gate: until it has passed, "获取列表"
        is drawn disabled, its caption grey; enabled, the caption is dark."""
        left, top = self.program.origin()

        def enabled():
            pixels = x11.grab_rgb(left + FETCH[0] - 30, top + FETCH[1] - 8, 60, 16)
            return any(max(pixel) < 60 for row in pixels for pixel in row)

        wait_until(enabled, "the commands to be enabled", 20)

    def screenshot(self, name, left, top, width, height):
        pixels = x11.grab_rgb(left, top, width, height)
        x11.write_ppm(os.path.join(SHOTS, name + ".ppm"), pixels)
        return pixels

    def test_lists_plays_downloads_every_quality_and_exports(self):
        program = self.start()
        self.fetch()

        # A double-click on the first lesson plays it in the panel.
        program.click(row_point(1), repeat=2)
        wait_until(lambda: self.site.count("GET /media/demo-course/1/v.f20.mp4"), "the player to ask for lesson 1")
        left, top = program.origin()

        def video_shown():
            pixels = self.screenshot("playing", left + PANEL[0], top + PANEL[1], PANEL[2], PANEL[3])
            colours = {pixel for row in pixels[::8] for pixel in row[::8]}
            lit = sum(1 for row in pixels[::8] for pixel in row[::8] if max(pixel) > 40)
            return len(colours) > 20 and lit > len(pixels[::8]) * len(pixels[0][::8]) // 3

        wait_until(video_shown, "video in the panel", 20)

        # Every quality in turn, into the same course folder: the files of the
        # earlier qualities stay, and the high-definition files meet the
        # standard ones of the same names and are saved under numbered names.
        # Each lesson's bytes are its own, so a lesson saved under another's
        # name fails.
        expected = {}  # name: bytes, of every file the folder holds
        for quality, suffix in (("audio", ""), ("standard", ""), ("high", "(1)")):
            with self.subTest(quality=quality):
                rendition, extension, export_suffix, _ = QUALITIES[quality]
                served = {n: site_bytes("/media/demo-course/%d/%s" % (n, rendition)) for n in range(1, 9)}
                self.assertEqual(len(set(served.values())), 8, "the site serves each lesson its own bytes")
                asked = {n: self.site.count("GET /media/demo-course/%d/%s" % (n, rendition)) for n in range(1, 9)}
                for n in range(1, 9):
                    expected[LESSONS[n - 1].replace("/", "_") + suffix + extension] = served[n]
                program.click(QUALITY_RADIO[quality])
                self.fetch()
                program.click(DOWNLOAD_ALL)

                def all_saved():
                    return set(program.course_files()) == set(expected) and all(
                        read_bytes(os.path.join(program.course_folder(), name)) == content
                        for name, content in expected.items())

                wait_until(all_saved, "every %s lesson saved, and nothing else" % quality, 60)
                for n in range(1, 9):
                    self.assertGreater(self.site.count("GET /media/demo-course/%d/%s" % (n, rendition)), asked[n])

                program.click(EXPORT)
                export = os.path.join(program.directory, "[" + COURSE_TITLE + export_suffix)
                wait_until(lambda: os.path.exists(export), "the %s export" % quality, 10)
                self.assertEqual(read_bytes(export), export_bytes(quality, range(1, 9)))

        # Rows deleted from the list are gone from the next export, which replaces the last.
        for row in (2, 4):  # lesson 2, then lesson 5 (the fourth row once lesson 2 is gone)
            program.click(row_point(row))
            program.click(row_point(row), button=3)
            time.sleep(0.3)
            xdotool("key", "Down", "Down", "Return")  # the menu's second entry: 删除选中项
            time.sleep(0.3)
        export = os.path.join(program.directory, "[" + COURSE_TITLE + QUALITIES["high"][2])
        program.click(EXPORT)
        wait_until(lambda: read_bytes(export) == export_bytes("high", [1, 3, 4, 6, 7, 8]),
                   "the export without the deleted rows", 10)

        def trust_files():
            return [name for name in os.listdir(program.runtime) if name.startswith("lumiq-")]

        self.assertTrue(trust_files(), "the player's trust file while the program runs")
        self.assertEqual(program.close(), 0)
        self.assertEqual(trust_files(), [], "the player's trust file is gone with the program")

    def test_closing_during_a_download_ends_the_program_and_leaves_no_partial_file(self):
        program = self.start("--slow", "20000")
        self.fetch()
        program.click(DOWNLOAD_ALL)
        wait_until(lambda: any(name.endswith(";") for name in program.course_files()), "a download under way")
        self.assertEqual(program.close(), 0)
        self.assertEqual(program.course_files(), [])

    def test_download_all_rides_out_an_outage_of_the_site(self):
        # From the third media request on, the site answers no media for 40 s:
        # longer than the engine's own retries of one lesson. The queue waits
        # for the network and every lesson ends saved whole.
        program = self.start("--slow", "100000", "--outage", "3", "40")
        self.fetch()
        program.click(DOWNLOAD_ALL)
        rendition, extension, _, _ = QUALITIES["standard"]
        expected = {LESSONS[n - 1].replace("/", "_") + extension: n for n in range(1, 9)}

        wait_until(lambda: self.site.count("GET /media/demo-course/") >= 2, "two lessons before the outage", 60)
        wait_until(lambda: set(program.course_files()) == set(expected), "every lesson saved after the outage", 240)
        # The outage is over once every lesson is saved: the site's own bytes of
        # each lesson, fetched now, are what each file must hold.
        for name, n in expected.items():
            served = site_bytes("/media/demo-course/%d/%s" % (n, rendition))
            self.assertEqual(read_bytes(os.path.join(program.course_folder(), name)), served, name)
        self.assertEqual(set(program.course_files()), set(expected), "no partial or numbered file left")
        self.assertEqual(program.close(), 0)

    def test_starts_when_the_announcement_is_missing_or_the_site_unreachable(self):
        with self.subTest("no announcement page"):
            program = self.start("--no-announcement")
            wait_until(lambda: self.site.count("GET /notice.html 404"), "the announcement asked for")
            self.fetch()  # the list works as ever
            self.assertEqual(program.process.poll(), None)
            self.assertEqual(program.close(), 0)
            self.doCleanups()
        with self.subTest("no site at all"):
            program = self.start(site=False)
            time.sleep(3)  # the announcement's exchanges fail meanwhile
            self.assertEqual(program.process.poll(), None)
            self.assertTrue(program.find_window(MAIN_WINDOW))
            self.assertEqual(program.close(), 0)

    def test_a_different_announced_version_asks_and_ends_after_no(self):
        program = self.start("--version", "9.9.9.9")
        notice = int(wait_until(lambda: program.find_window(NOTICE), "the version notice").split()[0])
        lines = xdotool("getwindowgeometry", "--shell", notice).splitlines()
        geometry = {key: int(value) for key, value in (line.split("=") for line in lines)}
        self.screenshot("version-notice", geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"])
        # The notice blocks the window: a click on "获取列表" reaches no site.
        program.click(FETCH)
        time.sleep(1)
        self.assertFalse(self.site.count("GET /api/lesson/series/lessons"))
        # "否" is the right one of the two buttons at the bottom right.
        xdotool("mousemove", "--window", notice, geometry["WIDTH"] - 45, geometry["HEIGHT"] - 25)
        xdotool("click", 1)
        self.assertEqual(program.process.wait(15), 0)
        self.assertFalse(self.site.count("GET /media/"))
        self.assertFalse(self.site.count("GET /api/lesson/series/lessons"))
        time.sleep(2)  # an opener started on the way out has written by now
        self.assertEqual(program.opened(), [], "nothing handed to the desktop after 否")

    def test_a_different_announced_version_opens_the_update_address_after_yes(self):
        program = self.start("--version", "9.9.9.9")
        notice = int(wait_until(lambda: program.find_window(NOTICE), "the version notice").split()[0])
        lines = xdotool("getwindowgeometry", "--shell", notice).splitlines()
        geometry = {key: int(value) for key, value in (line.split("=") for line in lines)}
        self.assertEqual(program.opened(), [], "nothing opened before the answer")
        # "是" is the left one of the two buttons at the bottom right.
        xdotool("mousemove", "--window", notice, geometry["WIDTH"] - YES_FROM_RIGHT, geometry["HEIGHT"] - 25)
        xdotool("click", 1)
        self.assertEqual(program.process.wait(15), 0)
        self.assertFalse(self.site.count("GET /media/"))
        self.assertEqual(wait_until(program.opened, "the update address handed to the desktop", 10), [SITE + "/"])


if __name__ == "__main__":
    unittest.main()
