#!/usr/bin/env python3
"""Code-for-code comparison of two quenlox-cli builds over a random corpus of sweeps.

    compare_cli_tables.py OLD_CLI NEW_CLI [RANDOM_CASES]

Runs `table --raw` of both programs on the measured-data tables of tests/data and on
RANDOM_CASES (default 400) random characteristics: usual NTC coefficients, C from 1e-16 to
1e-9, small negative C, PTCs with three real roots; random sweeps (at most about 20 000
rows each), resolutions, signedness, result units and three formulas. Prints every case
whose errors or row counts differ and every row whose code rounds (half to even) to a
different integer, then the counts and the largest relative difference of the raw codes
by kind. A build may only replace the other when no rounded code and no error differs.
"""

import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..")

FORMULAS = {
    "Rt / 10": "Nadc = Rt / 10\n",
    "divider": "R1 = 4700\nNadc = NADCMax * R1 / (Rt + R1)\n",
}


def table(cli, args):
    done = subprocess.run([cli, "table", "--raw"] + args, capture_output=True, text=True)
    return done.returncode, done.stdout.split(), done.stderr.strip()


def corpus(count, formula_files):
    random.seed(19)
    cases = []
    for name in ["ntcle100e3103.csv", "ncp15wf104f03rc.csv"]:
        for _ in range(6):
            low = random.uniform(-40, 20)
            high = low + random.uniform(20, 120)
            step = random.choice([0.01, 0.05, 0.1, 0.25, 1, 0.003])
            args = ["--measured", os.path.join(DATA, name), "--tmin", repr(low), "--tmax",
                    repr(high), "--step", repr(step)]
            cases.append(("measured", args))
    kinds = ["usual NTC", "C 1e-16..1e-9", "C < 0", "PTC, three roots"]
    for _ in range(count):
        draw = random.random()
        kind = 0 if draw < 0.6 else 1 if draw < 0.75 else 2 if draw < 0.9 else 3
        A = random.uniform(0.5e-3, 1.5e-3)
        B = random.uniform(1.8e-4, 3.2e-4)
        C = [10 ** random.uniform(-9, -6.3), 10 ** random.uniform(-16, -9),
             -10 ** random.uniform(-10, -8), 10 ** random.uniform(-12, -9)][kind]
        if kind == 3:
            A, B = random.uniform(4e-3, 6e-3), -random.uniform(1.5e-4, 3e-4)
        low = random.uniform(-55, 100)
        high = low + random.uniform(10, 200)
        step = random.choice([0.001, 0.01, 0.02, 0.1, 0.5, 1, 0.0123])
        if (high - low) / step > 20000:
            step = (high - low) / random.uniform(1000, 20000)
        args = ["--coefficients", "%r,%r,%r" % (A, B, C), "--tmin", repr(low), "--tmax",
                repr(high), "--step", repr(step), "--bits",
                random.choice(["8", "10", "12", "16"])]
        args += ["--type", "ptc"] if B < 0 else []
        formula = random.choice([None] + list(formula_files))
        args += ["--formula", formula_files[formula]] if formula else []
        args += random.choice([[], ["--signed"]])
        args += random.choice([[], ["--result-units", "f"]])
        cases.append((kinds[kind], args))
    return cases


def main():
    old, new = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    with tempfile.TemporaryDirectory() as folder:
        formula_files = {}
        for name, text in FORMULAS.items():
            path = os.path.join(folder, "f%d.f" % len(formula_files))
            with open(path, "w") as f:
                f.write(text)
            formula_files[name] = path
        rows = raw = rounded = errors = 0
        largest = {}
        for kind, args in corpus(count, formula_files):
            a, b = table(old, args), table(new, args)
            if a[0] != b[0] or (a[0] != 0 and a[2] != b[2]) or len(a[1]) != len(b[1]):
                errors += 1
                print("DIFFERENT OUTCOME", args, a[0], a[2][:120], "|", b[0], b[2][:120])
                continue
            for x, y in zip(a[1], b[1]):
                (ta, ca), (tb, cb) = x.split(","), y.split(",")
                rows += 1
                if ta != tb:
                    errors += 1
                    print("DIFFERENT TEMPERATURE", args, x, y)
                    break
                if ca == cb:
                    continue
                raw += 1
                fa, fb = float(ca), float(cb)
                if fa != 0:
                    largest[kind] = max(largest.get(kind, 0), abs(fa - fb) / abs(fa))
                if round(fa) != round(fb):
                    rounded += 1
                    print("DIFFERENT CODE", args, ta, ca, cb)
    print("rows %d, raw codes differing %d, rounded codes differing %d, outcomes differing %d"
          % (rows, raw, rounded, errors))
    for kind, value in sorted(largest.items()):
        print("  largest relative raw difference, %s: %.3g" % (kind, value))
    return 1 if rounded or errors else 0


if __name__ == "__main__":
    sys.exit(main())
