#!/usr/bin/python3
"""Drafts level rows for one place in the level table and keeps the ones the
bot wins about as often as the target says:

    tools/draft_levels.py --row 30 --target 0.8 [--tolerance 0.1] [--keep 3]
                          [--tries 12] [--seeds 1-8] [--kinds gate,enemy,trap,...]
                          [--binary PATH] [--content DIR] [--draft-seed 1] [--jobs 8]
                          [--out drafts.csv]

Each candidate keeps the row's Level, Loop, LevelType, ThemeID, GroupID and
CoinEarn and gets new cells S1 ... S30, laid out from the grammar's object
kinds (gates, enemies, trucks, barrels, bridges, traps, neutral soldiers, gun
pick-ups) at a difficulty between 0 (easy) and 1 (hard). The candidate
replaces the row in a copy of the content, `march-fire check-tables` must
pass on it, and the bot then plays that table from level 1 over every seed
until it is past the row, so the row is met with the crowd, coins and
upgrades a player brings there. The win rate is every attempt at the row.
The difficulty moves toward the target after each measurement (halving the
step), and the candidates within --tolerance of the target are kept: printed
with their rates and written, ready to paste into levels.csv, to --out.
"""

import argparse
import csv
import io
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bot_win_table import ROOT, parse_seeds, run_seed  # noqa: E402

KINDS = ["gate", "enemy", "truck", "barrel", "bridge", "trap", "neutral", "gun"]
CELLS = 30


def read_table(content):
    with open(os.path.join(content, "tables", "levels.csv"), newline="") as table:
        rows = list(csv.reader(table))
    return rows[:2], rows[2:]


def ids(content, table, keep):
    """The ids of a table's rows (two header lines) that `keep` accepts."""
    with open(os.path.join(content, "tables", table), newline="") as source:
        return [row[0] for row in list(csv.reader(source))[2:] if row and keep(row)]


class Catalogue:
    """What the grammar can name in this content."""

    def __init__(self, content):
        units = ids(content, "units.csv", lambda row: True)
        # Plain soldiers by strength, and the kinds that kill many at once (ninjas, giants, bomb carriers).
        self.soldiers = sorted(u for u in units if u.startswith("C"))
        self.specials = sorted(u for u in units if u.startswith(("S", "D")))
        self.trucks = sorted(u for u in units if u.startswith("V"))
        self.barrels = sorted(u for u in units if u.startswith("N"))
        obstacles = ids(content, "obstacles.csv", lambda row: True)
        self.bridges = [o for o in obstacles if o.startswith("ObsBridge")]
        self.traps = [o for o in obstacles if not o.startswith("ObsBridge")]
        self.guns = ids(content, "guns.csv", lambda row: not row[0].startswith("GT"))


def scaled(low, high, amount):
    return int(round(low + (high - low) * amount))


def object_text(kind, difficulty, rng, catalogue, cell, progress):
    """One object of the kind at the difficulty, or None when the content has none of it. The enemies
    grow along the level (`progress` 0 ... 1), so the crowd has met gates before the big groups."""
    hard = difficulty * (0.35 + 0.65 * progress)
    easy = 1.0 - difficulty
    if kind == "gate":
        good = f"Add-Blue-{scaled(3, 12, easy) + rng.randint(0, 2)}"
        other = rng.choice([f"Mul-Blue-{rng.choice([2, 2, 3])}" if rng.random() < easy else
                            f"Add-Red-{scaled(2, 10, hard)}", f"Mul-Red-{rng.choice([2, 3])}"])
        left, right = (good, other) if rng.random() < 0.5 else (other, good)
        return f"Gate:0.5;{left};{right}"
    if kind == "enemy" and catalogue.specials and rng.random() < 2.0 * (difficulty - 0.5):
        # Hard drafts meet a few of the special kinds too: the losses the static check cannot see.
        return f"Enemy:{rng.choice(catalogue.specials)}-{scaled(1, 4, hard)}"
    if kind == "enemy" and catalogue.soldiers:
        tier = catalogue.soldiers[min(len(catalogue.soldiers) - 1, scaled(0, len(catalogue.soldiers) - 1, hard))]
        return f"Enemy:{tier}-{scaled(3, 18, hard) + rng.randint(0, 3)}"
    if kind == "truck" and catalogue.trucks and catalogue.soldiers:
        return f"Enemy:{catalogue.trucks[0]}|{catalogue.soldiers[0]}-{scaled(6, 12, hard)}"
    if kind == "barrel" and catalogue.barrels and cell > 3:
        return f"EnemyBarrel:{rng.choice(catalogue.barrels)}-0.5-2-{rng.randint(3, 5)}"
    if kind == "bridge" and catalogue.bridges and catalogue.soldiers:
        return f"{rng.choice(catalogue.bridges)}:{catalogue.soldiers[0]}-{scaled(2, 8, hard)}"
    if kind == "trap" and catalogue.traps:
        return f"Obstacle:{rng.choice(catalogue.traps)}"
    if kind == "neutral":
        return f"Neutral:{scaled(2, 8, easy)}"
    if kind == "gun" and catalogue.guns:
        return f"Gun:{rng.choice(catalogue.guns)}-{rng.choice([0.25, 0.5, 0.75])}"
    return None


def draft_cells(difficulty, rng, catalogue, kinds):
    """S1 ... S30: the start, a gate every few cells with other objects between, the finish."""
    cells = [""] * CELLS
    cells[0] = "Start"
    end = rng.randint(22, 27)
    others = [kind for kind in kinds if kind != "gate"] or ["gate"]
    cell = 3
    since_gate = 99
    while cell < end - 1:
        kind = "gate" if "gate" in kinds and since_gate >= 2 else rng.choice(others)
        text = object_text(kind, difficulty, rng, catalogue, cell, cell / end)
        if text is not None:
            cells[cell - 1] = text
            since_gate = 0 if kind == "gate" else since_gate + 1
        cell += rng.choice([2, 2, 3])
    cells[end - 1] = "End"
    return cells


def row_text(fields):
    out = io.StringIO()
    csv.writer(out, lineterminator="").writerow(fields)
    return out.getvalue()


def content_with_row(content, header, rows, index, fields, folder):
    """A copy of the content (links to the shipped files) whose level table has `fields` as row index+1."""
    root = os.path.join(folder, "content")
    os.makedirs(os.path.join(root, "tables"))
    for name in os.listdir(content):
        if name != "tables":
            os.symlink(os.path.join(content, name), os.path.join(root, name))
    for name in os.listdir(os.path.join(content, "tables")):
        if name != "levels.csv":
            os.symlink(os.path.join(content, "tables", name), os.path.join(root, "tables", name))
    table = rows[:index] + [fields] + rows[index + 1:]
    with open(os.path.join(root, "tables", "levels.csv"), "w", newline="") as out:
        csv.writer(out, lineterminator="\n").writerows(header + table)
    return root


def measure(args, content, header, rows, index, fields):
    """(win rate at the row, wins, attempts) or (None, problems) when check-tables refuses it."""
    with tempfile.TemporaryDirectory(prefix="mf-draft-") as folder:
        root = content_with_row(content, header, rows, index, fields, folder)
        check = subprocess.run([args.binary, "check-tables", "--content", root], capture_output=True, text=True)
        if check.returncode != 0:
            return None, (check.stdout + check.stderr).strip()
        row = index + 1
        levels = row + args.retries
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(lambda seed: run_seed(args.binary, root, levels, seed), parse_seeds(args.seeds)))
    attempts = [line for _, lines in results for line in lines if line["row"] == row]
    wins = sum(line["result"] == "win" for line in attempts)
    if not attempts:
        return None, f"no seed reached row {row} in {levels} levels"
    return (wins / len(attempts), wins, len(attempts)), None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "march-fire"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--row", type=int, required=True, help="the level table row the drafts replace")
    parser.add_argument("--target", type=float, required=True, help="the bot's win rate wanted at the row (0 ... 1)")
    parser.add_argument("--tolerance", type=float, default=0.1, help="how far from the target a kept draft may be")
    parser.add_argument("--keep", type=int, default=3, help="stop once this many drafts are kept")
    parser.add_argument("--tries", type=int, default=12, help="drafts measured at most")
    parser.add_argument("--start", type=float, default=0.5, help="the first draft's difficulty (0 ... 1)")
    parser.add_argument("--seeds", default="1-8", help="e.g. 1-8 or 1,4,9")
    parser.add_argument("--retries", type=int, default=3, help="levels played past the row, for the lost attempts")
    parser.add_argument("--kinds", default=",".join(KINDS), help="object kinds to use: " + ",".join(KINDS))
    parser.add_argument("--draft-seed", type=int, default=1, help="seed of the layouts (the same seed drafts the same)")
    parser.add_argument("--jobs", type=int, default=8, help="bot runs at once")
    parser.add_argument("--out", help="write the kept rows (CSV, ready for levels.csv) to this file")
    args = parser.parse_args()

    kinds = [kind.strip() for kind in args.kinds.split(",") if kind.strip()]
    unknown = [kind for kind in kinds if kind not in KINDS]
    if unknown or not kinds:
        print(f"draft_levels: unknown kinds {', '.join(unknown) or '(none given)'}; the grammar knows "
              f"{', '.join(KINDS)}", file=sys.stderr)
        return 2
    if not 0.0 <= args.target <= 1.0:
        print("draft_levels: --target is a win rate from 0 to 1", file=sys.stderr)
        return 2
    if not os.access(args.binary, os.X_OK):
        print(f"draft_levels: no game binary at {args.binary}; build it or pass --binary", file=sys.stderr)
        return 2
    content = os.path.abspath(args.content)
    header, rows = read_table(content)
    if not 1 <= args.row <= len(rows):
        print(f"draft_levels: --row {args.row} is not in the table (rows 1 ... {len(rows)})", file=sys.stderr)
        return 2
    index = args.row - 1
    base = rows[index][:6]
    if "Bonus" in base[2] or "Boss" in base[2]:
        print(f"draft_levels: row {args.row} is a {base[2]} row; drafts are for normal rows", file=sys.stderr)
        return 2

    catalogue = Catalogue(content)
    rng = random.Random(args.draft_seed)
    difficulty = min(1.0, max(0.0, args.start))
    step = 0.25
    kept = []
    print(f"Row {args.row} ({base[4]}), target {args.target:.0%} +- {args.tolerance:.0%}, seeds {args.seeds}",
          file=sys.stderr)
    for attempt in range(1, args.tries + 1):
        fields = base + draft_cells(difficulty, rng, catalogue, kinds)
        measured, problem = measure(args, content, header, rows, index, fields)
        if measured is None:
            print(f"draft {attempt} (difficulty {difficulty:.2f}): dropped: {problem}", file=sys.stderr)
            if "cannot be won" in problem:  # the checker's word for too hard
                difficulty = max(0.0, difficulty - step)
            continue
        rate, wins, played = measured
        keep = abs(rate - args.target) <= args.tolerance
        print(f"draft {attempt} (difficulty {difficulty:.2f}): won {wins} / {played} = {rate:.0%}"
              f"{', kept' if keep else ''}", file=sys.stderr)
        if keep:
            kept.append((rate, difficulty, fields))
            if len(kept) >= args.keep:
                break
        elif rate > args.target:
            difficulty = min(1.0, difficulty + step)
            step /= 2
        else:
            difficulty = max(0.0, difficulty - step)
            step /= 2
        step = max(step, 0.03)

    for rate, difficulty, fields in kept:
        print(f"# win rate {rate:.0%}, difficulty {difficulty:.2f}\n{row_text(fields)}")
    if args.out:
        with open(args.out, "w") as out:
            for _, _, fields in kept:
                out.write(row_text(fields) + "\n")
    if not kept:
        print(f"draft_levels: no draft landed within {args.tolerance:.0%} of {args.target:.0%} in {args.tries} tries",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
