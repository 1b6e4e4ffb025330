#!/usr/bin/env python3
"""The windowed game's pacing and CPU under Xvfb: the landing screen, and stage 01 in a fight.

Starts Xvfb (a 1920x1080 virtual screen on a free display), then, round after round, runs
`kelvaro` in its 1280x720 window with SDL's dummy audio driver (so the mixer runs at its real
pace) for each scenario:
  - landing: the landing screen, untouched;
  - stage 01 fight: stage 01 with the keyboard driven by xdotool: right held, a jump every 0.75 s
    (over the logs), an attack every 1/3 s; the hero meets the first wave after about 10 s.
After a warm-up the CPU time of the game process (every thread) is read from /proc over the
measuring window, and the time of every present comes from KELVARO_FRAME_TIMES. Printed: the
medians over the rounds of the CPU share of one core, the median and 95th-percentile interval
between presents and the share of intervals within 16.67 +/- 2 ms, with the load average.

    bench/window_pacing.py [--bin build/bin/kelvaro] [--rounds 3] [--seconds 10]

Needs Xvfb and xdotool (Debian: apt-get install -y xvfb xdotool). Not part of the test command.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def free_display():
    for n in range(90, 140):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit("no free X display number")


def keys(display, stop_at):
    """Drives the hero: right held, jumps and attacks, until stop_at (monotonic seconds)."""
    env = dict(os.environ, DISPLAY=display)
    xdo = lambda *a: subprocess.run(["xdotool", *a], env=env, check=False,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # No window manager: the keyboard goes to the window under the pointer.
    xdo("search", "--sync", "--name", "kelvaro")
    xdo("mousemove", "960", "540")
    xdo("keydown", "Right")
    start = time.monotonic()
    next_jump, next_attack = start + 0.5, start + 5.0
    while time.monotonic() < stop_at:
        now = time.monotonic()
        if now >= next_jump:
            xdo("key", "--delay", "120", "space")
            next_jump += 0.75
        if now >= next_attack:
            xdo("key", "j")
            next_attack += 1.0 / 3.0
        time.sleep(0.02)
    xdo("keyup", "Right")


def run(binary, display, scenario, warmup, seconds, work):
    frame_file = os.path.join(work, "frames.txt")
    user = os.path.join(work, "user")
    args = [binary, f"--user-dir={user}"]
    if scenario == "stage 01 fight":
        args.append("--scene=stages/swamp_walk_01/swamp_walk_01.scene.json")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", KELVARO_FRAME_TIMES=frame_file)
    game = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    driver = None
    if scenario == "stage 01 fight":
        import threading
        driver = threading.Thread(target=keys, args=(display, start + warmup + seconds + 0.5))
        driver.start()
    time.sleep(warmup)
    t0, c0 = time.monotonic(), cpu_seconds(game.pid)
    time.sleep(seconds)
    t1, c1 = time.monotonic(), cpu_seconds(game.pid)
    if driver:
        driver.join()
    game.send_signal(signal.SIGTERM)
    game.wait(timeout=10)
    if not os.path.exists(frame_file):  # a build that does not record its presents: CPU alone
        return {"cpu": (c1 - c0) / (t1 - t0) * 100.0, "median": float("nan"), "p95": float("nan"),
                "within": float("nan"), "fps": float("nan"), "mode": "presents not recorded"}
    with open(frame_file) as f:
        lines = f.read().split("\n")
    os.remove(frame_file)
    mode = lines[0].lstrip("# ").strip()
    presents = [int(l) / 1e6 for l in lines[1:] if l]
    inside = [p for p in presents if t0 <= p <= t1]
    gaps = [(b - a) * 1000.0 for a, b in zip(inside, inside[1:])]
    return {
        "cpu": (c1 - c0) / (t1 - t0) * 100.0,
        "median": statistics.median(gaps),
        "p95": sorted(gaps)[int(len(gaps) * 0.95)],
        "within": sum(1 for g in gaps if abs(g - 1000.0 / 60.0) <= 2.0) / len(gaps) * 100.0,
        "fps": len(gaps) / (inside[-1] - inside[0]),
        "mode": mode,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "kelvaro"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    opts = parser.parse_args()
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    scenarios = [("landing", 3.0), ("stage 01 fight", 12.0)]
    results = {name: [] for name, _ in scenarios}
    load_before = os.getloadavg()
    try:
        with tempfile.TemporaryDirectory() as work:
            for _ in range(opts.rounds):
                for name, warmup in scenarios:
                    results[name].append(run(opts.bin, display, name, warmup, opts.seconds, work))
    finally:
        xvfb.terminate()
        xvfb.wait()
    load_after = os.getloadavg()
    print(f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after; {opts.rounds} rounds of "
          f"{opts.seconds:.0f} s, medians")
    print(f"{'scenario':16} {'CPU % core':>10} {'fps':>6} {'median ms':>10} {'95th ms':>8} {'in 16.67+-2':>12}  pacing")
    for name, _ in scenarios:
        rs = results[name]
        med = lambda k: statistics.median(r[k] for r in rs)
        print(f"{name:16} {med('cpu'):10.1f} {med('fps'):6.1f} {med('median'):10.2f} {med('p95'):8.2f} "
              f"{med('within'):11.1f}%  {rs[0]['mode']}")


if __name__ == "__main__":
    main()
