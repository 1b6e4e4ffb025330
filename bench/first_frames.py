#!/usr/bin/env python3
"""Start-up to the first drawn frame: the landing screen and every packaged stage, side by side.

Each run is one process of `first_frame_bench SCENE`: the game boots, opens the scene and draws its
first frame into pixels; the process's CPU time (user + system, every thread) and peak resident
memory are read at that frame, and again once the background workers have decoded the rest of the
art. Scenes are run in turns, round after round, so a busy machine weighs on all of them alike; the
medians are printed with each stage's ratio to the landing screen, and the load average before and
after. --whole keeps textures whole (the plain decode) for comparison.

    bench/first_frames.py [--bin build/bin/first_frame_bench] [--rounds 7] [--whole]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

SCENES = [
    ("landing screen", "ui/landing_screen.scene.json"),
    ("stage 01", "stages/swamp_walk_01/swamp_walk_01.scene.json"),
    ("stage 02", "stages/swamp_walk_02/swamp_walk_02.scene.json"),
    ("bonus run", "stages/blackwater_bonus_run_01/blackwater_bonus_run_01.scene.json"),
    ("gauntlet 04", "stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json"),
    ("mire 05", "stages/mire_crossing_05/mire_crossing_05.scene.json"),
]


def run_once(binary, scene, user_dir, whole):
    args = [binary, scene, f"--user-dir={user_dir}"] + (["--whole"] if whole else [])
    out = subprocess.run(args, capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"{scene}: exit status {out.returncode}\n{out.stderr}")
    figures = {}
    for line in out.stdout.splitlines():
        what, *pairs = line.split()
        figures[what] = {k: float(v) for k, v in (p.split("=") for p in pairs)}
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "first_frame_bench"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--whole", action="store_true")
    opts = parser.parse_args()
    load_before = os.getloadavg()
    runs = {name: [] for name, _ in SCENES}
    with tempfile.TemporaryDirectory() as user:
        for _ in range(opts.rounds):
            for name, scene in SCENES:
                runs[name].append(run_once(opts.bin, scene, user, opts.whole))
    load_after = os.getloadavg()

    def median(name, stage, key):
        return statistics.median(r[stage][key] for r in runs[name] if stage in r)

    land = SCENES[0][0]
    print(f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after; {opts.rounds} rounds, medians"
          + ("; textures whole" if opts.whole else ""))
    print(f"{'':16} {'first frame':^38} | {'all art decoded':^20}")
    print(f"{'scene':16} {'CPU ms':>8} {'x landing':>9} {'peak MiB':>9} {'x landing':>9} | {'CPU ms':>8} {'peak MiB':>9}")
    for name, _ in SCENES:
        c, m = median(name, "first_frame", "cpu_ms"), median(name, "first_frame", "peak_mib")
        ca, ma = median(name, "all_art_decoded", "cpu_ms"), median(name, "all_art_decoded", "peak_mib")
        print(f"{name:16} {c:8.1f} {c / median(land, 'first_frame', 'cpu_ms'):9.2f} {m:9.1f} "
              f"{m / median(land, 'first_frame', 'peak_mib'):9.2f} | {ca:8.1f} {ma:9.1f}")


if __name__ == "__main__":
    main()
