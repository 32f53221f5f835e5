#!/usr/bin/python3
"""The Python content tools on a small fixture, through the real binary:

    python_tools_test.py report BINARY CONTENT WORKDIR   # the balance report, 2 levels x 2 seeds
    python_tools_test.py draft BINARY CONTENT WORKDIR    # the drafter on a tiny target

Fails (exit 1, with the reason) when a tool breaks.
"""

import csv
import json
import os
import shutil
import subprocess
import sys

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
PNG = b"\x89PNG\r\n\x1a\n"


def fail(why):
    print(f"FAIL: {why}", file=sys.stderr)
    sys.exit(1)


def run(command):
    done = subprocess.run([sys.executable] + command, capture_output=True, text=True)
    print(done.stdout + done.stderr)
    return done


def report(binary, content, work):
    out = os.path.join(work, "report")
    done = run([os.path.join(TOOLS, "balance_report.py"), "--binary", binary, "--content", content, "--out", out,
                "--seeds", "1-2", "--levels", "2", "--jobs", "2", "--trace-levels", "1,2"])
    if done.returncode != 0:
        fail(f"balance_report exited with {done.returncode}")
    page = open(os.path.join(out, "index.html")).read()
    for image in ("winrate.png", "crowd.png", "economy.png", "funnel.png"):
        if f'src="{image}"' not in page:
            fail(f"the page does not show {image}")
        with open(os.path.join(out, image), "rb") as picture:
            if picture.read(8) != PNG:
                fail(f"{image} is not a PNG")
    data = json.load(open(os.path.join(out, "report.json")))
    played = sum(group["played"] for group in data["win_rate"])
    if played != 4:
        fail(f"2 seeds x 2 levels should be 4 levels in the win table, found {played}")
    if len([c for c in data["coins_earned_median"] if c is not None]) != 2:
        fail(f"coins earned should cover 2 levels: {data['coins_earned_median']}")
    if data["coins_earned_median"][1] <= data["coins_earned_median"][0] and data["win_rate"][0]["won"]:
        fail("the coins earned do not add up over the levels")
    if data["funnel"].get("fn_ap") != 2:
        fail(f"both new players should reach the menu (fn_ap): {data['funnel']}")
    if not data["upgrade_prices"].get("soldiers"):
        fail("no soldier upgrade prices read")
    # A binary that fails is reported, not turned into an empty page.
    broken = run([os.path.join(TOOLS, "balance_report.py"), "--binary", "/bin/false", "--content", content, "--out",
                  os.path.join(work, "broken"), "--seeds", "1", "--levels", "1"])
    if broken.returncode == 0 or os.path.exists(os.path.join(work, "broken", "index.html")):
        fail("a failing game binary still gave a report")


def draft(binary, content, work):
    out = os.path.join(work, "drafts.csv")
    done = run([os.path.join(TOOLS, "draft_levels.py"), "--binary", binary, "--content", content, "--row", "2",
                "--target", "0.5", "--tolerance", "0.5", "--keep", "1", "--tries", "2", "--seeds", "1-2",
                "--retries", "1", "--jobs", "2", "--out", out])
    if done.returncode != 0:
        fail(f"draft_levels exited with {done.returncode}")
    rows = list(csv.reader(open(out)))
    if len(rows) != 1:
        fail(f"one draft kept, found {len(rows)} rows")
    with open(os.path.join(content, "tables", "levels.csv"), newline="") as table:
        shipped = list(csv.reader(table))[3]  # row 2, after the two header lines
    row = rows[0]
    if len(row) != len(shipped):
        fail(f"a draft row has {len(row)} fields, the table {len(shipped)}")
    if row[:6] != shipped[:6]:
        fail(f"the draft changed the row's fixed fields: {row[:6]} vs {shipped[:6]}")
    if row[6] != "Start" or "End" not in row or not any(cell.startswith("Gate:") for cell in row):
        fail(f"the draft is not a level: {row}")
    # The draft passes the real checker in a table of its own.
    table_dir = os.path.join(work, "checked")
    shutil.rmtree(table_dir, ignore_errors=True)
    shutil.copytree(content, table_dir, symlinks=False)
    with open(os.path.join(content, "tables", "levels.csv"), newline="") as table:
        lines = list(csv.reader(table))
    lines[3] = row
    with open(os.path.join(table_dir, "tables", "levels.csv"), "w", newline="") as table:
        csv.writer(table, lineterminator="\n").writerows(lines)
    check = subprocess.run([binary, "check-tables", "--content", table_dir], capture_output=True, text=True)
    if check.returncode != 0:
        fail(f"check-tables refuses the kept draft: {check.stdout}{check.stderr}")
    unknown = run([os.path.join(TOOLS, "draft_levels.py"), "--binary", binary, "--content", content, "--row", "2",
                   "--target", "0.5", "--kinds", "gate,dragon"])
    if unknown.returncode != 2 or "dragon" not in unknown.stderr:
        fail("an unknown object kind was not refused")


def main():
    mode, binary, content, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    {"report": report, "draft": draft}[mode](binary, os.path.abspath(content), work)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
