#!/usr/bin/python3
"""Times whole processes reading the benchmark's generated files: our
cursorcat (CSV out to /dev/null) against Python's csv module (CSV files),
dbfread (dBase tables) and GDAL's ogr2ogr converting to CSV, best of a few
interleaved rounds, and prints a table of throughput and ratios.

Also runs as the Python readers themselves: --read-csv FILE, --read-dbf
FILE and --read-dbf-raw FILE read every row and return.
"""
import argparse
import os
import platform
import subprocess
import sys
import time

KINDS = [
    ("mixed20.dbf", "dBase, 20 mixed columns"),
    ("narrow254.dbf", "dBase, 254 narrow columns"),
    ("plain.csv", "CSV, unquoted"),
    ("quoted.csv", "CSV, mostly quoted"),
    ("long.csv", "CSV, 4 KB lines"),
]
PYTHON = "/usr/bin/python3"  # Debian's, which has python3-dbfread


def read_csv(path):
    """Every row through Python's csv module."""
    import csv
    with open(path, newline="", encoding="latin-1") as f:
        for _ in csv.reader(f):
            pass


def read_dbf(path, raw):
    """Every record through dbfread, parsed, or as raw bytes."""
    from dbfread import DBF
    for _ in DBF(path, raw=raw):
        pass


def readers(path, cursorcat):
    """(name, command) for each reader of this file, ours first."""
    me = os.path.abspath(__file__)
    out = [("cursorcat", [cursorcat, path])]
    if path.endswith(".csv"):
        out.append(("python csv", [PYTHON, me, "--read-csv", path]))
    else:
        out.append(("dbfread", [PYTHON, me, "--read-dbf", path]))
        out.append(("dbfread raw=True", [PYTHON, me, "--read-dbf-raw", path]))
    out.append(("ogr2ogr -f CSV", ["ogr2ogr", "-f", "CSV", "/vsistdout/", path]))
    return out


def run(command):
    """Seconds the command takes, its output thrown away."""
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                   check=True)
    return time.perf_counter() - start


def cpu_model():
    """The processor's model name as lscpu gives it."""
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True,
                                   check=True).stdout.splitlines():
            if line.startswith("Model name:"):
                return line.split(":", 1)[1].strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    return platform.processor() or "unknown"


def compare(directory, mb, cursorcat, rounds):
    """Prints the table for every kind of file."""
    print(f"Machine: {cpu_model()}, {os.cpu_count()} CPUs, "
          f"{platform.system()} {platform.release()}; "
          f"best of {rounds} interleaved rounds per reader.\n")
    print("| file | reader | seconds | MB/s | cursorcat is x times faster |")
    print("|---|---|---:|---:|---:|")
    for name, what in KINDS:
        path = os.path.join(directory, f"{mb}mb-{name}")
        size = os.path.getsize(path) / 1048576
        cases = readers(path, cursorcat)
        best = {reader: float("inf") for reader, _ in cases}
        for reader, command in cases:  # warm-up: page cache and libraries
            run(command)
        for _ in range(rounds):
            for reader, command in cases:
                best[reader] = min(best[reader], run(command))
        ours = best["cursorcat"]
        for reader, _ in cases:
            ratio = "-" if reader == "cursorcat" else f"{best[reader] / ours:.1f}"
            print(f"| {what} | {reader} | {best[reader]:.3f} | "
                  f"{size / best[reader]:.0f} | {ratio} |")
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", help="folder of the generated files")
    parser.add_argument("--mb", type=int, default=64)
    parser.add_argument("--cursorcat", default="build/bin/cursorcat")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--read-csv", metavar="FILE")
    parser.add_argument("--read-dbf", metavar="FILE")
    parser.add_argument("--read-dbf-raw", metavar="FILE")
    args = parser.parse_args()
    if args.read_csv:
        read_csv(args.read_csv)
    elif args.read_dbf:
        read_dbf(args.read_dbf, raw=False)
    elif args.read_dbf_raw:
        read_dbf(args.read_dbf_raw, raw=True)
    else:
        compare(args.dir, args.mb, os.path.abspath(args.cursorcat), args.rounds)


if __name__ == "__main__":
    main()
