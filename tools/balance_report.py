#!/usr/bin/python3
"""Plays the shipped levels with the autoplay bot over several seeds and writes
an HTML balance report with plots:

    tools/balance_report.py [--binary PATH] [--content DIR] [--out docs/report]
                            [--seeds 1-8] [--levels 100] [--jobs 8]
                            [--trace-levels 1,10,25,50] [--events FILE ...]
                            [--bot-skill player|exact]

- the bot's win rate per level group (every attempt of every seed counts);
- the crowd size over the distance run, for a few levels (the first attempt
  at each of --trace-levels, seed by seed, from `run --trace`);
- the coins earned over the first --levels levels (median and range over the
  seeds) against the upgrade prices: what buying the first upgrades of each
  kind costs in all;
- the first-time-user funnel: how many players sent each "fn_*" event, from
  the runs' --events files (each seed is a new player) or from the --events
  files given.

Every seed runs `march-fire run --headless --autoplay` in its own fresh data
folder, --jobs at a time; use a Release build, the report then takes a few
minutes. The page is OUT/index.html, the plots OUT/*.png beside it, and the
numbers behind them OUT/report.json.
"""

import argparse
import collections
import csv
import html
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bot_win_table import ROOT, parse_seeds, read_groups  # noqa: E402

# The first-time-user events in the order a new player meets them.
FUNNEL = ["fn_ap", "fn_ap_10s", "fn_ap_20s", "fn_ap_30s", "fn_ap_result", "fn_ap_fail", "fn_level_unlock_1",
          "fn_level_unlock_2"]
UPGRADES = [("upgrade_character.csv", "soldiers"), ("upgrade_coins.csv", "coin income"),
            ("upgrade_damage.csv", "damage"), ("upgrade_rate_of_fire.csv", "rate of fire")]


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as source:
        return [json.loads(line) for line in source if line.strip()]


def run_seed(binary, content, levels, seed, skill="player"):
    """One new player: the summary, trace and event lines of a bot run."""
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="mf-report-") as data:
        files = {name: os.path.join(data, name + ".jsonl") for name in ("summary", "trace", "events")}
        command = [binary, "--quiet", "--content", content, "--data-dir", os.path.join(data, "save"), "run",
                   "--headless", "--autoplay", "--bot-skill", skill, "--levels", str(levels), "--seed", str(seed),
                   "--summary", files["summary"], "--trace", files["trace"], "--events", files["events"]]
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        result = {name: read_lines(path) for name, path in files.items()}
    if done.returncode != 0:
        raise RuntimeError(f"seed {seed}: {' '.join(command)} exited with {done.returncode}: "
                           f"{done.stderr.strip()[-400:]}")
    print(f"seed {seed}: {len(result['summary'])} levels in {time.monotonic() - started:.0f} s", file=sys.stderr)
    return seed, result


def read_prices(content):
    """Upgrade name -> prices of upgrade levels 2, 3, ... in order."""
    prices = {}
    for file, name in UPGRADES:
        path = os.path.join(content, "tables", file)
        if not os.path.exists(path):
            continue
        with open(path, newline="") as table:
            rows = list(csv.reader(table))[2:]  # two header lines
        prices[name] = [int(row[2]) for row in rows if len(row) >= 3 and row[2].strip().isdigit() and int(row[0]) > 1]
    return prices


def group_key(group):
    return (0, int(group[1:])) if group[1:].isdigit() else (1, group)


def win_rates(results, groups):
    played = collections.Counter()
    won = collections.Counter()
    for _, result in results:
        for line in result["summary"]:
            group = groups.get(line["row"], ("?", ""))[0]
            played[group] += 1
            won[group] += line["result"] == "win"
    return [(group, won[group], played[group]) for group in sorted(played, key=group_key)]


def coins_by_level(results, levels):
    """Per level number 1..levels: the coins earned so far, one list entry per seed that got there."""
    totals = [[] for _ in range(levels)]
    for _, result in results:
        earned = 0
        for index, line in enumerate(result["summary"][:levels]):
            earned += line["coins"]
            totals[index].append(earned)
    return totals


def funnel(event_sets):
    """(fn_* event name, players (event files) that sent it), the funnel's steps first, then any others."""
    reached = collections.Counter()
    for events in event_sets:
        for name in {event.get("name", "") for event in events}:
            if name.startswith("fn_"):
                reached[name] += 1
    return [(name, reached[name]) for name in FUNNEL] + sorted((n, c) for n, c in reached.items() if n not in FUNNEL)


def plot_win_rates(rates, path):
    figure, axes = plt.subplots(figsize=(max(6, 0.45 * len(rates) + 2), 3.6))
    names = [group for group, _, _ in rates]
    values = [100.0 * won / played for _, won, played in rates]
    axes.bar(names, values, color="#3b7dd8")
    for x, (_, won, played) in enumerate(rates):
        axes.text(x, 2, f"{won}/{played}", ha="center", va="bottom", fontsize=7, rotation=90, color="white")
    axes.set_ylim(0, 105)
    axes.set_ylabel("levels won (%)")
    axes.set_xlabel("level group")
    axes.set_title("Bot win rate per group (every attempt)")
    axes.tick_params(axis="x", labelrotation=90, labelsize=8)
    axes.grid(axis="y", alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


def pick_traces(results, wanted):
    """(label, points) of the first attempt at each wanted level number, per seed."""
    picked = []
    for level in wanted:
        for seed, result in results:
            trace = next((line for line in result["trace"] if line["level"] == level), None)
            if trace is not None and trace["trace"]:
                picked.append((level, seed, trace))
    return picked


def plot_traces(picked, path):
    levels = sorted({level for level, _, _ in picked})
    figure, panels = plt.subplots(1, max(1, len(levels)), figsize=(3.4 * max(1, len(levels)), 3.4), squeeze=False)
    for panel, level in zip(panels[0], levels):
        for _, seed, trace in (p for p in picked if p[0] == level):
            distance = [point[0] for point in trace["trace"]]
            crowd = [point[1] for point in trace["trace"]]
            style = "-" if trace["result"] == "win" else ":"
            panel.step(distance, crowd, style, where="post", linewidth=1, label=f"seed {seed} ({trace['result']})")
        first = next(p[2] for p in picked if p[0] == level)
        panel.set_title(f"level {level} (row {first['row']}, {first['type']})", fontsize=9)
        panel.set_xlabel("distance run")
        panel.grid(alpha=0.3)
        panel.legend(fontsize=5, loc="upper left")
    panels[0][0].set_ylabel("crowd size")
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


def plot_economy(totals, prices, path):
    figure, axes = plt.subplots(figsize=(8, 4))
    levels = [index + 1 for index, seeds in enumerate(totals) if seeds]
    medians = [statistics.median(totals[level - 1]) for level in levels]
    lows = [min(totals[level - 1]) for level in levels]
    highs = [max(totals[level - 1]) for level in levels]
    axes.fill_between(levels, lows, highs, color="#f2c14e", alpha=0.35, label="coins earned (range over seeds)")
    axes.plot(levels, medians, color="#c98a00", label="coins earned (median)")
    colours = ["#3b7dd8", "#d8553b", "#4caf50", "#8e44ad"]
    top = max(highs) if highs else 0
    last = levels[-1] if levels else 1
    for kind, ((name, ladder), colour) in enumerate(zip(prices.items(), colours)):
        spent = 0
        # Each kind's marks in a column of its own, so the labels stay apart.
        left = 1 + (last - 1) * kind / max(1, len(prices))
        right = 1 + (last - 1) * (kind + 1) / max(1, len(prices))
        for count, price in enumerate(ladder, start=1):
            spent += price
            if spent > top * 1.05:
                break
            if count in (5, 10, 20, 30, 40, 50) or count == len(ladder):
                axes.hlines(spent, left, right, color=colour, linewidth=1, linestyle="--")
                axes.text(right, spent, f"{name} x{count}", color=colour, fontsize=7, ha="right", va="bottom")
    axes.set_xlabel("levels played")
    axes.set_ylabel("coins")
    axes.set_title("Coins earned against upgrade prices (dashed: the first N upgrades of a kind, in all)", fontsize=10)
    axes.legend(fontsize=8, loc="upper left")
    axes.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


def plot_funnel(steps, players, path):
    figure, axes = plt.subplots(figsize=(7, 3.4))
    names = [name for name, _ in steps]
    counts = [count for _, count in steps]
    axes.barh(names[::-1], counts[::-1], color="#4caf50")
    axes.set_xlim(0, max(1, players))
    axes.xaxis.set_major_locator(matplotlib.ticker.MaxNLocator(integer=True))
    axes.set_xlabel(f"players who sent it (of {players})")
    axes.set_title("First-time-user funnel")
    axes.grid(axis="x", alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


def write_page(out, args, results, rates, totals, prices, steps, players):
    def table(header, rows):
        head = "".join(f"<th>{html.escape(str(cell))}</th>" for cell in header)
        body = "".join("<tr>" + "".join(f"<td>{html.escape(str(cell))}</td>" for cell in row) + "</tr>" for row in rows)
        return f"<table><tr>{head}</tr>{body}</table>"

    reached = [(level, statistics.median(seeds), min(seeds), max(seeds)) for level, seeds in
               ((index + 1, seeds) for index, seeds in enumerate(totals)) if seeds and level in (1, 5, 10, 25, 50, 75, 100)]
    command = "tools/balance_report.py --seeds {} --levels {} --trace-levels {}".format(
        args.seeds, args.levels, args.trace_levels)
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>March Fire balance report</title>
<style>body{{font-family:sans-serif;max-width:1100px;margin:2em auto;color:#222}}
table{{border-collapse:collapse;margin:1em 0}}td,th{{border:1px solid #ccc;padding:2px 8px;text-align:right}}
img{{max-width:100%;border:1px solid #ddd}}code{{background:#f4f4f4;padding:1px 4px}}</style></head>
<body>
<h1>March Fire balance report</h1>
<p>The autoplay bot (skill: {html.escape(args.bot_skill)}) over seeds {html.escape(args.seeds)}, {args.levels} levels each, every seed a new player in
a fresh data folder ({sum(len(r["summary"]) for _, r in results)} levels played).
Made by <code>{html.escape(command)}</code>.</p>
<h2>Win rate per group</h2>
<img src="winrate.png" alt="win rate per group">
{table(["group", "won", "played", "win rate"], [(g, w, p, f"{100.0 * w / p:.0f} %") for g, w, p in rates])}
<h2>Crowd size over a level's distance</h2>
<p>The first attempt at each of levels {html.escape(args.trace_levels)}, one line per seed (dotted: lost).</p>
<img src="crowd.png" alt="crowd size over distance">
<h2>Coins earned against upgrade prices</h2>
<img src="economy.png" alt="coins against upgrade prices">
{table(["after level", "coins earned (median)", "least", "most"], reached)}
{table(["upgrade", "price of levels 2, 3, 4, 5, 6"], [(name, ", ".join(map(str, ladder[:5]))) for name, ladder in prices.items()])}
<h2>First-time-user funnel</h2>
<p>{players} players ({"the --events files given" if args.events else "one per seed"}).</p>
<img src="funnel.png" alt="first-time-user funnel">
{table(["event", "players"], steps)}
</body></html>
"""
    with open(os.path.join(out, "index.html"), "w") as file:
        file.write(page)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "march-fire"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "report"))
    parser.add_argument("--seeds", default="1-8", help="e.g. 1-8 or 1,4,9")
    parser.add_argument("--levels", type=int, default=100, help="finished levels per seed")
    parser.add_argument("--jobs", type=int, default=8, help="seeds run at once")
    parser.add_argument("--trace-levels", default="1,10,25,50", help="level numbers whose crowd trace is plotted")
    parser.add_argument("--events", nargs="*", default=[], help="--events files for the funnel (default: the runs')")
    parser.add_argument("--bot-skill", default="player", choices=["player", "exact"],
                        help="how the bot steers (default: like a player)")
    args = parser.parse_args()

    if not os.access(args.binary, os.X_OK):
        print(f"balance_report: no game binary at {args.binary}; build it or pass --binary", file=sys.stderr)
        return 2
    content = os.path.abspath(args.content)
    seeds = parse_seeds(args.seeds)
    wanted = [int(level) for level in args.trace_levels.split(",") if level.strip()]
    os.makedirs(args.out, exist_ok=True)

    started = time.monotonic()
    try:
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(lambda seed: run_seed(args.binary, content, args.levels, seed, args.bot_skill), seeds))
    except RuntimeError as error:
        print(f"balance_report: {error}", file=sys.stderr)
        return 1
    seconds = time.monotonic() - started

    groups = read_groups(content)
    rates = win_rates(results, groups)
    picked = pick_traces(results, wanted)
    totals = coins_by_level(results, args.levels)
    prices = read_prices(content)
    event_sets = [read_lines(path) for path in args.events] if args.events else [r["events"] for _, r in results]
    steps = funnel(event_sets)

    plot_win_rates(rates, os.path.join(args.out, "winrate.png"))
    plot_traces(picked, os.path.join(args.out, "crowd.png"))
    plot_economy(totals, prices, os.path.join(args.out, "economy.png"))
    plot_funnel(steps, len(event_sets), os.path.join(args.out, "funnel.png"))
    write_page(args.out, args, results, rates, totals, prices, steps, len(event_sets))
    with open(os.path.join(args.out, "report.json"), "w") as file:
        json.dump({"seeds": seeds, "levels": args.levels,
                   "win_rate": [{"group": g, "won": w, "played": p} for g, w, p in rates],
                   "coins_earned_median": [statistics.median(s) if s else None for s in totals],
                   "upgrade_prices": prices, "funnel": dict(steps)}, file, indent=1)
        file.write("\n")
    print(f"balance_report: {os.path.join(args.out, 'index.html')} ({seconds:.0f} s of runs)", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
