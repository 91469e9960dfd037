"""The rounds of bench/first-frame: ours and mpv, each started once, timed from
the load command to the first frame. Usage: first_frame.py URL ROUNDS ROOT."""
import atexit, json, os, re, select, signal, socket, statistics, subprocess, sys, time
url, rounds, root = sys.argv[1], int(sys.argv[2]), sys.argv[3]
sock_path = f"{root}/mpv.sock"
WIDTH, HEIGHT, DURATION = 1280, 720, 20
WAIT = 30  # seconds any answer of either player may take before the run fails

# Every player started is ended on any exit: a failed round, an exception, a signal.
children = []

def end_children():
    for child in children:
        if child.poll() is None:
            child.kill()
            child.wait()

atexit.register(end_children)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
signal.signal(signal.SIGHUP, lambda *_: sys.exit(1))

def fail(message):
    print(f"round failed: {message}", file=sys.stderr)
    sys.exit(1)

class Mpv:
    def __init__(self):
        # The options of ours (player/PlayerSession.cpp) that change the work done.
        self.process = subprocess.Popen(["mpv", "--no-config", "--idle=yes", "--vo=null", "--ao=null",
                                         "--ytdl=no", "--load-scripts=no", "--force-window=yes", "--osc=yes",
                                         "--script-opts=osc-idlescreen=no", "--keep-open=no", "--terminal=no",
                                         f"--input-ipc-server={sock_path}", f"--log-file={root}/mpv.log"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        children.append(self.process)
        for _ in range(200):
            if os.path.exists(sock_path): break
            time.sleep(0.05)
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.settimeout(WAIT)
        try:
            self.sock.connect(sock_path)
        except OSError as error:
            fail(f"mpv's socket: {error}")
        self.buffer = b""
        self.request = 0
        if not self.get("mpv-version"): fail("mpv does not answer")

    def message(self):
        while b"\n" not in self.buffer:
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                fail(f"mpv sent nothing for {WAIT} s")
            if not chunk: fail("mpv closed its socket")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def send(self, *command):
        self.request += 1
        self.sock.sendall(json.dumps({"command": list(command), "request_id": self.request}).encode() + b"\n")
        return self.request

    def wait_event(self, name):
        while True:
            m = self.message()
            if m.get("event") == name: return m
            if m.get("event") == "end-file" and m.get("reason") == "error": fail("mpv could not open the file")

    def get(self, prop):
        rid = self.send("get_property", prop)
        while True:
            m = self.message()
            if m.get("request_id") == rid: return m.get("data")

    def round(self):
        start = time.perf_counter()
        self.send("loadfile", url, "replace")
        self.wait_event("playback-restart")
        elapsed = time.perf_counter() - start
        seen = (self.get("width"), self.get("height"), int(self.get("duration") or 0))
        if seen != (WIDTH, HEIGHT, DURATION): fail(f"mpv opened {seen}")
        self.send("stop")
        self.wait_event("end-file")
        return elapsed

    def close(self):
        self.send("quit")
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("mpv did not quit")

class Ours:
    def __init__(self):
        self.process = subprocess.Popen(["build/bench/first_frame_bench", f"{root}/ours.log"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        children.append(self.process)
        self.buffer = b""
        if self.line().strip() != "ready": fail("ours made no player")

    # One line of ours' output; the run fails when none comes in time.
    def line(self):
        fd = self.process.stdout.fileno()
        deadline = time.monotonic() + WAIT
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]: fail(f"ours said nothing for {WAIT} s")
            chunk = os.read(fd, 65536)
            if not chunk: fail("ours closed its output")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def round(self):
        self.process.stdin.write(url + "\n")
        self.process.stdin.flush()
        line = self.line().split()
        if len(line) != 4: fail("ours did not start playing")
        seen = tuple(int(v) for v in line[1:])
        if seen != (WIDTH, HEIGHT, DURATION): fail(f"ours opened {seen}")
        return float(line[0])

    def close(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        try:
            code = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("ours did not end")
        if code != 0: fail("ours ended with an error")

sides = {"ours": Ours(), "mpv": Mpv()}
times = {"ours": [], "mpv": []}
for r in range(rounds):
    for name in (["ours", "mpv"] if r % 2 == 0 else ["mpv", "ours"]):
        times[name].append(sides[name].round())
        time.sleep(0.2)  # each player settles idle (ours redraws its idle window) before the next load
for side in sides.values(): side.close()

def in_player(log):
    spans, start = [], None
    for line in open(log, errors="replace"):
        stamp = re.match(r"\[\s*([\d.]+)\]", line)
        if not stamp: continue
        if "Run command: loadfile" in line: start = float(stamp.group(1))
        elif "playback restart complete" in line and start is not None:
            spans.append(float(stamp.group(1)) - start)
            start = None
    if len(spans) != rounds: fail(f"{log}: {len(spans)} starts logged for {rounds} rounds")
    return spans

def show(label, v):
    print(f"{label:52} median {statistics.median(v)*1e3:7.1f} ms   min {min(v)*1e3:7.1f}   max {max(v)*1e3:7.1f}")
print(f"load command to first frame, 1280x720 H.264 mp4 from nginx on loopback, {rounds} interleaved rounds")
show("ours: Url() to playbackStarted (in process)", times["ours"])
show("mpv --idle --vo=null --ao=null: loadfile to playback-restart (IPC)", times["mpv"])
ratio = statistics.median(times["ours"]) / statistics.median(times["mpv"])
print(f"ratio ours/mpv (median): {ratio:.2f}   (goal: at most 1.2)")
core = {"ours": in_player(f"{root}/ours.log"), "mpv": in_player(f"{root}/mpv.log")}
print("inside each player, from its log: loadfile run to playback restart complete")
show("ours", core["ours"])
show("mpv", core["mpv"])
print(f"ratio ours/mpv inside the player (median): {statistics.median(core['ours']) / statistics.median(core['mpv']):.2f}")
