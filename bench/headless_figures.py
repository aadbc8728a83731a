#!/usr/bin/env python3
"""The headless process's figures, each run as a process of its own:

  - the shared libraries a one-frame headless run maps (LD_DEBUG=files), and which of them
    belong to the window, OpenGL or sound;
  - the CPU (user + system, from the kernel's accounting of the child) of a
    `--headless --frames 1` run from a fresh data directory, the median of RUNS;
  - a level-1 autoplay (`--headless --autoplay` from a fresh data directory: consent, menus,
    level 1 to the win) as a process: its played time (frames / 60) over its wall time, the
    median of RUNS, and its CPU.

  bench/headless_figures.py CONVOY_EXECUTABLE [RUNS] [CPU]

CPU pins every run to that core (taskset), so that two builds measured in turns on the same
core compare. Prints the load average first: the machine is shared.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

FRONT_END = ("libSDL2", "libGL", "libEGL", "libOpenGL", "libX11", "libxcb", "libwayland", "libpulse",
             "libasound")


def run(cmd, env=None):
    """Runs cmd; returns (wall seconds, CPU seconds, stdout)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, done.stdout


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    pin = ["taskset", "-c", sys.argv[3]] if len(sys.argv) > 3 else []
    print("load average: %.2f %.2f %.2f" % os.getloadavg())

    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, LD_DEBUG="files", LD_DEBUG_OUTPUT=os.path.join(d, "ld"))
        run([exe, "--headless", "--frames", "1", "--data-dir", os.path.join(d, "data")], env)
        libs = set()
        for name in os.listdir(d):
            if name.startswith("ld."):
                for line in open(os.path.join(d, name)):
                    if "file=" in line and " [" in line:
                        libs.add(os.path.basename(line.split("file=")[1].split(" [")[0]))
        front = sorted(l for l in libs if l.startswith(FRONT_END))
        print("one-frame headless run: %d shared libraries mapped; window/GL/sound: %s"
              % (len(libs), ", ".join(front) or "none"))

    cpus = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as d:
            cpus.append(run(pin + [exe, "--headless", "--frames", "1", "--data-dir", d])[1])
    print("one-frame headless run: %.1f ms CPU (median of %d; min %.1f, max %.1f)"
          % (statistics.median(cpus) * 1e3, runs, min(cpus) * 1e3, max(cpus) * 1e3))

    speeds, walls, autoplay_cpus = [], [], []
    for _ in range(max(3, runs // 4)):
        with tempfile.TemporaryDirectory() as d:
            wall, cpu, out = run(pin + [exe, "--headless", "--autoplay", "--data-dir", d])
            frames = int(out.split('"frames":')[1].split(",")[0])
            speeds.append(frames / 60.0 / wall)
            walls.append(wall)
            autoplay_cpus.append(cpu)
    print("level-1 autoplay as a process: %.0fx real time (median of %d; %.0f ms wall, %.0f ms CPU for %.1f s of play)"
          % (statistics.median(speeds), len(speeds), statistics.median(walls) * 1e3,
             statistics.median(autoplay_cpus) * 1e3, frames / 60.0))


if __name__ == "__main__":
    main()
