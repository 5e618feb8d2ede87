#!/usr/bin/env python3
"""Reference resistances of the Steinhart-Hart cubic, printed as a C++ table.

For each characteristic (A, B, C) and temperature t in degrees Celsius this prints the
exact root y = ln R of

    C*y^3 + B*y = 1/T - A,    T = t + 273.15 (rounded to double, as the solver computes it)

and R = exp(y) to 21 significant digits. A, B and C are the 80-bit extended values of
their decimal texts (64-bit significand, round to nearest), which is what the C++ literal
with the L suffix gives. The root is found in 60-digit arithmetic by Newton's method from
the two-term root (1/T - A)/B; for B, C >= 0 that root is the only real one, and for the
PTC rows (B < 0, small C > 0) it is the root near the two-term one, the only one whose
resistance rises with temperature.

Run once offline (python3-mpmath); its output is
tests/core/model/ResistanceReference.inc, included by the
solver test inside the initialiser of its reference table.
"""

import mpmath
from mpmath import mp, mpf

CHARACTERISTICS = [
    # A, B, C
    ("1.009249522e-3", "2.378405444e-4", "2.019202697e-7"),  # a common 10 kOhm NTC
    ("1.009249522e-3", "2.378405444e-4", "0"),
    ("1.009249522e-3", "2.378405444e-4", "1e-15"),
    ("1.009249522e-3", "2.378405444e-4", "1e-12"),
    ("1.009249522e-3", "2.378405444e-4", "1e-9"),
    ("1.129148e-3", "2.34125e-4", "8.76741e-8"),  # another 10 kOhm NTC
    ("8.271e-4", "2.088e-4", "8.059e-8"),  # a 100 kOhm NTC
    ("7.8e-4", "2.1e-4", "1e-6"),  # a large C
    # beta 3950 K, 10 kOhm at 25 degC: A = 1/298.15 - ln(10000)/3950, B = 1/3950
    ("1.0222846949397242e-3", "2.5316455696202532e-4", "0"),
    ("5.6e-3", "-2.5e-4", "0"),  # a two-term PTC
    ("5.6e-3", "-2.5e-4", "1e-9"),  # a PTC with three real roots
]

TEMPERATURES = [-55, -40, -20, 0, 25, 50, 85, 125, 150, 200, 250, 300]


def extended(text):
    with mp.workprec(64):
        return +mpf(text)


def root(A, B, C, T):
    with mp.workdps(60):
        d = 1 / mpf(T) - A
        y = d / B
        for _ in range(200):
            step = (C * y**3 + B * y - d) / (3 * C * y**2 + B)
            y -= step
            if abs(step) < mpf(10) ** -55 * (1 + abs(y)):
                break
        return y


def main():
    print("// Printed by tests/data/reference/resistance_reference.py: do not edit.")
    print("// {A, B, C, t in degC, R in ohms}")
    for a, b, c in CHARACTERISTICS:
        A, B, C = extended(a), extended(b), extended(c)
        for t in TEMPERATURES:
            T = float(t) + 273.15
            R = mpmath.exp(root(A, B, C, T))
            print("{%sL, %sL, %sL, %d, %sL}," % (a, b, c, t, mpmath.nstr(R, 21, min_fixed=-1, max_fixed=1)))


if __name__ == "__main__":
    main()
