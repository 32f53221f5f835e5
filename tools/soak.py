#!/usr/bin/env python3
"""Plays many autoplay levels in one process and checks that memory stays flat.

    tools/soak.py [--release-levels 1000] [--asan-levels 200] [--warmup 50]
                  [--release-binary build/release/app/march-fire]
                  [--asan-binary build/test/app/march-fire]

Runs `march-fire run --headless --autoplay --levels N --summary -` once per
binary (the Release build, then the ASan/UBSan build), reads the resident set
(VmRSS in /proc/PID/status) each time a level's summary line arrives, and
after the warm-up levels fits a line through the samples. It fails (exit 1)
when the fitted growth is more than --max-kb-per-level, or when the RSS at the
end is more than --max-growth-mb above the RSS at the end of the warm-up.
Give 0 levels to skip a build. Each run starts from a fresh data folder.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def slope(xs, ys):
    n = len(xs)
    mean_x = sum(xs) / n
    mean_y = sum(ys) / n
    var = sum((x - mean_x) ** 2 for x in xs)
    return sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / var if var else 0.0


def soak(name, binary, levels, args):
    if levels <= 0:
        return True
    if not os.path.exists(binary):
        print(f"{name}: no binary at {binary}; build it first", file=sys.stderr)
        return False
    with tempfile.TemporaryDirectory(prefix="mf-soak-") as data:
        command = [binary, "--quiet", "--data-dir", data, "run", "--headless", "--autoplay",
                   "--levels", str(levels), "--seed", str(args.seed), "--summary", "-"]
        env = dict(os.environ)
        # A small quarantine: ASan's default one (256 MB of freed memory held
        # back) would fill over the first levels and read as growth.
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1:quarantine_size_mb=8")
        started = time.monotonic()
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        samples = []  # (level, rss kB)
        wins = 0
        for line in process.stdout:
            if not line.startswith("{"):
                continue
            samples.append((len(samples) + 1, rss_kb(process.pid)))
            wins += '"result":"win"' in line
            if len(samples) % 100 == 0:
                print(f"{name}: level {len(samples)}: {samples[-1][1] / 1024:.1f} MB", flush=True)
        code = process.wait()
        seconds = time.monotonic() - started
    if code != 0 or len(samples) < levels:
        print(f"{name}: the run ended with exit {code} after {len(samples)} of {levels} levels")
        return False
    after = [s for s in samples if s[0] > args.warmup] or samples
    per_level = slope([s[0] for s in after], [s[1] for s in after])
    at_warmup = after[0][1]
    at_end = samples[-1][1]
    growth_mb = (at_end - at_warmup) / 1024
    ok = per_level <= args.max_kb_per_level and growth_mb <= args.max_growth_mb
    print(f"{name}: {levels} levels ({wins} won) in {seconds:.0f} s; RSS {samples[0][1] / 1024:.1f} MB after level 1, "
          f"{at_warmup / 1024:.1f} MB after the warm-up (level {after[0][0]}), {at_end / 1024:.1f} MB at the end, "
          f"peak {max(s[1] for s in samples) / 1024:.1f} MB; growth after the warm-up {growth_mb:+.2f} MB, "
          f"fitted {per_level:+.2f} kB per level -> {'flat' if ok else 'GROWS'}")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--release-levels", type=int, default=1000)
    parser.add_argument("--asan-levels", type=int, default=200)
    parser.add_argument("--warmup", type=int, default=50, help="levels before the growth is measured")
    parser.add_argument("--max-kb-per-level", type=float, default=2.0)
    parser.add_argument("--max-growth-mb", type=float, default=4.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--release-binary", default="build/release/app/march-fire")
    parser.add_argument("--asan-binary", default="build/test/app/march-fire")
    args = parser.parse_args()
    ok = soak("release", args.release_binary, args.release_levels, args)
    ok = soak("asan", args.asan_binary, args.asan_levels, args) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
