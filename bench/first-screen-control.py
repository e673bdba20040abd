#!/usr/bin/env python3
"""Time to kez's first complete screen in a tmux pane of 160 x 50, read
through one tmux client in control mode instead of polling the pane.

    bench/first-screen-control.py [lines] [runs]

bench/first-screen.sh polls the pane: each poll starts a tmux client and grep
(about 13 ms here), and the start of each run includes tmux starting a
server, so its times hold some 40 ms of the poller's own work. Here one
client stays attached and tmux sends it every byte the program writes as it
is written: a run's time goes from asking tmux to start kez in the pane to
the bytes that complete the screen's last row (the menu's "ESC/ENTER"),
within a millisecond. The same pane is checked afterwards with capture-pane.

It also times `wc -l` on the same two files (both files, one process), the
yardstick of the first screen, and prints the ratio of the best times.

Builds kez and align_gen in Release into build-bench/ unless BUILD_DIR names
a build that has them.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
READY = b"ESC/ENTER"
GIVE_UP_SECONDS = 120


def build(build_dir):
    kez = os.path.join(build_dir, "kez")
    gen = os.path.join(build_dir, "bench", "align_gen")
    if not (os.access(kez, os.X_OK) and os.access(gen, os.X_OK)):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                        "-DKEZ_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "-j1", "--target", "kez", "align_gen"],
                       check=True, stdout=subprocess.DEVNULL)
    return kez, gen


def unescape(octal_text):
    """The bytes of a %output line: tmux writes bytes below 32 and the
    backslash as a backslash and three octal digits."""
    out = bytearray()
    k = 0
    while k < len(octal_text):
        c = octal_text[k]
        if c == 0x5C and k + 4 <= len(octal_text) and octal_text[k + 1:k + 4].isdigit():
            out.append(int(octal_text[k + 1:k + 4], 8))
            k += 4
        else:
            out.append(c)
            k += 1
    return bytes(out)


# The text of a terminal stream without its control sequences: what a search
# for the menu's words finds however the colours split them.
CONTROLS = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]|[\x00-\x1f]")


class ControlClient:
    def __init__(self, socket):
        self.socket = socket
        self.process = subprocess.Popen(["tmux", "-S", socket, "-C", "attach"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""
        self.send("refresh-client -C 160x50")

    def send(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()

    def lines(self, deadline):
        """Yields the client's lines as they come, until the deadline."""
        fd = self.process.stdout.fileno()
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                yield line
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                return
            chunk = os.read(fd, 1 << 16)
            if not chunk:
                return
            self.pending += chunk

    def close(self):
        try:
            self.process.stdin.close()
        except OSError:
            pass
        self.process.kill()
        self.process.wait()


def tmux(socket, *args):
    return subprocess.run(["tmux", "-S", socket, *args], check=True, capture_output=True).stdout


def first_screen(client, socket, command):
    """Starts `command` in the pane and returns the milliseconds until its
    output holds the menu's last words."""
    # Whatever the pane said before is read and dropped first.
    for _ in client.lines(time.monotonic() + 0.2):
        pass
    text = b""
    start = time.monotonic()
    client.send("respawn-pane -k -t 0 " + shell_quote(command))
    for line in client.lines(start + GIVE_UP_SECONDS):
        if not line.startswith(b"%output "):
            continue
        _, _pane, data = line.split(b" ", 2)
        text += unescape(data)
        # The words are looked for in what has just come, with enough before
        # it to hold them and the control sequences that may cut through
        # them.
        if READY in CONTROLS.sub(b"", text[-(len(data) + 4096):]):
            elapsed = (time.monotonic() - start) * 1000
            break
    else:
        raise SystemExit("first-screen-control: no complete screen after %d s" % GIVE_UP_SECONDS)
    time.sleep(0.05)
    shown = tmux(socket, "capture-pane", "-p", "-t", "0")
    if READY not in shown:
        raise SystemExit("first-screen-control: the menu was written but is not on the screen")
    client.send("respawn-pane -k -t 0 'sleep 100000'")
    # kez ends and hands its memory back before anything else is timed.
    time.sleep(0.5)
    return elapsed


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def wc_lines(files, runs):
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(["wc", "-l", *files], check=True, stdout=subprocess.DEVNULL)
        times.append((time.monotonic() - start) * 1000)
    return times


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    build_dir = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build-bench"))
    kez, gen = build(build_dir)
    work = tempfile.mkdtemp()
    socket = os.path.join(work, "tmux")
    client = None
    try:
        files = [os.path.join(work, name) for name in ("base.txt", "changed.txt")]
        subprocess.run([gen, str(lines), *files, os.path.join(work, "different.txt")],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["sync"], check=True)
        shutil.copy(kez, os.path.join(work, "kez"))
        open(os.path.join(work, "kez.ini"), "w").close()  # never the user's settings
        tmux(socket, "-f", "/dev/null", "new-session", "-d", "-x", "160", "-y", "50",
             "sleep 100000", ";", "set-option", "-g", "status", "off")
        client = ControlClient(socket)
        command = "cd %s && ./kez %s base.txt changed.txt" % (work, os.environ.get("KEZ_ARGS", ""))
        kez_times = []
        wc_times = []
        # Interleaved, so that both see the machine in the same state.
        for _ in range(runs):
            kez_times.append(first_screen(client, socket, command))
            wc_times += wc_lines(files, 3)
        kez_best = min(kez_times)
        wc_best = min(wc_times)
        print("first screen, 160 x 50, %d lines: kez best %.0f ms, median %.0f ms (%d runs)"
              % (lines, kez_best, sorted(kez_times)[len(kez_times) // 2], runs))
        print("  each run, in order: " + " ".join("%.0f" % t for t in kez_times))
        print("wc -l of both files: best %.0f ms, median %.0f ms; first screen / wc -l %.2f"
              % (wc_best, sorted(wc_times)[len(wc_times) // 2], kez_best / wc_best))
    finally:
        if client:
            client.close()
        subprocess.run(["tmux", "-S", socket, "kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
