#!/usr/bin/env python3
"""Plays the shipped levels with the autoplay bot over several seeds and prints
the bot's win rate per level group, as a markdown table.

    tools/bot_win_table.py [--binary PATH] [--content DIR] [--seeds 1-8]
                           [--levels 90] [--jobs 4] [--rows]
                           [--bot-skill player|exact]

Every seed runs `march-fire run --headless --autoplay` in its own fresh data
folder, so saved progress never leaks from one run into the next. A lost level
is replayed by the game, so a row can be played more than once in a run; the
table counts every attempt ("won / played") and, apart from that, how many
runs won the row at their first try. "ended by the timeout" counts the levels
whose end fight only the last-guard timeout ended (0 on sound content).
"""

import argparse
import collections
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            low, high = part.split("-", 1)
            seeds.extend(range(int(low), int(high) + 1))
        elif part:
            seeds.append(int(part))
    return seeds


def read_groups(content):
    """Row number -> (group id, level type) from the level table."""
    groups = {}
    with open(os.path.join(content, "tables", "levels.csv"), newline="") as table:
        for index, fields in enumerate(csv.reader(table)):
            if index < 2 or len(fields) < 6:
                continue  # two header lines
            try:
                groups[int(fields[0])] = (fields[4].strip(), fields[2].strip())
            except ValueError:
                continue
    return groups


def run_seed(binary, content, levels, seed, skill="player"):
    with tempfile.TemporaryDirectory(prefix="mf-bot-") as data:
        summary = os.path.join(data, "summary.jsonl")
        command = [binary, "--quiet", "--content", content, "--data-dir", data, "run", "--headless",
                   "--autoplay", "--bot-skill", skill, "--levels", str(levels), "--seed", str(seed),
                   "--summary", summary]
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        lines = []
        if os.path.exists(summary):
            with open(summary) as source:
                lines = [json.loads(line) for line in source if line.strip()]
        if done.returncode != 0:
            print(f"seed {seed}: exit code {done.returncode}: {done.stderr.strip()[-300:]}", file=sys.stderr)
        return seed, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "march-fire"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--seeds", default="1-8", help="e.g. 1-8 or 1,4,9")
    parser.add_argument("--levels", type=int, default=90, help="finished levels per seed")
    parser.add_argument("--jobs", type=int, default=4, help="seeds run at once")
    parser.add_argument("--rows", action="store_true", help="also print one line per row")
    parser.add_argument("--bot-skill", default="player", choices=["player", "exact"],
                        help="how the bot steers (default: like a player)")
    parser.add_argument("--save", help="write every summary line, with its seed, to this JSON-lines file")
    args = parser.parse_args()

    content = os.path.abspath(args.content)
    groups = read_groups(content)
    seeds = parse_seeds(args.seeds)
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda s: run_seed(args.binary, content, args.levels, s, args.bot_skill), seeds))

    if args.save:
        with open(args.save, "w") as out:
            for seed, lines in results:
                for line in lines:
                    out.write(json.dumps(dict(line, seed=seed)) + "\n")

    # Per group and per row: attempts, wins, first tries won, crowd at the end of won levels.
    played = collections.Counter()
    won = collections.Counter()
    first_tries = collections.Counter()
    first_wins = collections.Counter()
    crowd_end = collections.defaultdict(list)
    timeouts = collections.Counter()
    row_played = collections.Counter()
    row_won = collections.Counter()
    for seed, lines in results:
        seen = set()
        for line in lines:
            row = line["row"]
            group = groups.get(row, ("?", ""))[0]
            win = line["result"] == "win"
            played[group] += 1
            row_played[row] += 1
            if line.get("fight_timeout"):
                timeouts[group] += 1
            if win:
                won[group] += 1
                row_won[row] += 1
                crowd_end[group].append(line["crowd_end"])
            if row not in seen:
                seen.add(row)
                first_tries[group] += 1
                first_wins[group] += 1 if win else 0

    def group_key(group):
        return (0, int(group[1:])) if group[1:].isdigit() else (1, group)

    total = sum(len(lines) for _, lines in results)
    print(f"{len(seeds)} seeds ({args.seeds}), {args.levels} levels each, {total} levels played\n")
    print("| group | won / played | win rate | first try won | crowd at a win (median) | ended by the timeout |")
    print("|---|---|---|---|---|---|")
    for group in sorted(played, key=group_key):
        rate = 100.0 * won[group] / played[group]
        median = statistics.median(crowd_end[group]) if crowd_end[group] else 0
        print(f"| {group} | {won[group]} / {played[group]} | {rate:.0f} % | "
              f"{first_wins[group]} / {first_tries[group]} | {median:g} | {timeouts[group]} |")
    if args.rows:
        print("\n| row | group | type | won / played |")
        print("|---|---|---|---|")
        for row in sorted(row_played):
            group, kind = groups.get(row, ("?", "?"))
            print(f"| {row} | {group} | {kind} | {row_won[row]} / {row_played[row]} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
