#!/usr/bin/env python3
"""Writes the far-apart fixtures and their exact mean squares and epsilons.

Design: within factor 1 (2 levels, fastest), within factor 2 (3 levels),
between factor 3 (2 groups), one DV, 4 subjects per group, subjects of the
two groups interleaved (subject 1 in group 1, subject 2 in group 2, ...).
Scores are integers (exact in the 40-bit stored real): a within-subject
part from 0 to 12, plus
  groups_far_apart:   group 2 lies 10^10 above group 1 (subjects within a
                      group differ by 0..5);
  subjects_far_apart: subject k (k = 0..7) lies k x 10^11 above the first;
  groups_1e12_apart:  the within-subject part only 0 or 1, group 2 10^12
                      above group 1 (still below 2^40, exact).
Every mean square and epsilon is computed here in exact rational arithmetic
(Python's fractions) from the textbook definitions: a source's sum of
squares is n times the squared norm of the cell-mean table projected by the
Kronecker product of centring (factors in the source) and averaging
(the others) projectors; an error term of within subset w is the sum over
subjects of the squared norm of the same within projection of (subject's
scores - its group's cell means); epsilon is tr(P S)^2 / (k tr(P S P S))
with S the pooled within-group cross-product matrix and P the projector of
the within source (k its degrees of freedom), which needs no choice of
contrasts. Values are written with 25 significant digits.

Run: python3 make_far_apart.py   (writes the .RPT and .expected files here)
"""
import os
import random
from fractions import Fraction as Fr
from decimal import Decimal, getcontext

getcontext().prec = 40
HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = [2, 3, 2]  # factor 1 fastest
NWITHIN = 2
N = 4
WC = 6
G = 2


def projector(levels, mask):
    """Kronecker product over the factors (factor 1 fastest) of I - J/L for
    factors in mask and J/L for the others, as a dict-free dense matrix."""
    size = 1
    for l in levels:
        size *= l
    def digits(c):
        out = []
        for l in levels:
            out.append(c % l)
            c //= l
        return out
    P = [[Fr(0)] * size for _ in range(size)]
    for a in range(size):
        da = digits(a)
        for b in range(size):
            db = digits(b)
            v = Fr(1)
            for i, l in enumerate(levels):
                if (mask >> i) & 1:
                    v *= (1 if da[i] == db[i] else 0) - Fr(1, l)
                else:
                    v *= Fr(1, l)
            P[a][b] = v
    return P


def apply(P, v):
    return [sum(P[i][j] * v[j] for j in range(len(v))) for i in range(len(P))]


def sq(v):
    return sum(x * x for x in v)


def df_of(levels, mask):
    d = 1
    for i, l in enumerate(levels):
        if (mask >> i) & 1:
            d *= l - 1
    return d


def make(name, offset, spread=12):
    rng = random.Random(name)
    subjects = []  # (group, scores[6])
    for k in range(2 * N):
        g = k % 2
        base = offset(k, g, rng)
        subjects.append((g, [base + rng.randint(0, spread) for _ in range(WC)]))
    with open(os.path.join(HERE, name + ".RPT"), "w", newline="") as f:
        f.write(" %d %d 1\r\n" % (G, WC))
        for g, scores in subjects:
            for x in scores:
                f.write(" %d\r\n" % x)
    # Cell means (cell = within cell + 6 x group).
    means = [Fr(0)] * (WC * G)
    for g, scores in subjects:
        for c, x in enumerate(scores):
            means[g * WC + c] += Fr(x, N)
    lines = []
    ms = {}
    for s in range(8):
        ss = N * sq(apply(projector(LEVELS, s), means))
        ms[s + 1] = ss / df_of(LEVELS, s)
    dfe_scale = (N - 1) * G
    for w in range(4):
        P = projector(LEVELS[:NWITHIN], w)
        ss = Fr(0)
        for g, scores in subjects:
            dev = [Fr(x) - means[g * WC + c] for c, x in enumerate(scores)]
            ss += sq(apply(P, dev))
        ms[8 + w + 1] = ss / (df_of(LEVELS[:NWITHIN], w) * dfe_scale)
    cov = [[Fr(0)] * WC for _ in range(WC)]
    for g, scores in subjects:
        dev = [Fr(x) - means[g * WC + c] for c, x in enumerate(scores)]
        for i in range(WC):
            for j in range(WC):
                cov[i][j] += dev[i] * dev[j]
    eps = {}
    for s in range(8):
        w = s & 3
        if w == 0 or df_of(LEVELS, s) == 1:
            continue
        P = projector(LEVELS[:NWITHIN], w)
        PS = [[sum(P[i][k] * cov[k][j] for k in range(WC)) for j in range(WC)] for i in range(WC)]
        tr = sum(PS[i][i] for i in range(WC))
        tr2 = sum(PS[i][j] * PS[j][i] for i in range(WC) for j in range(WC))
        eps[s + 1] = tr * tr / (df_of(LEVELS[:NWITHIN], w) * tr2)

    def dec(x):
        return format(Decimal(x.numerator) / Decimal(x.denominator), ".24e")
    with open(os.path.join(HERE, name + ".expected"), "w") as f:
        f.write("# exact values of %s.RPT (make_far_apart.py): ms TERM VALUE, epsilon SOURCE VALUE\n" % name)
        for t in sorted(ms):
            f.write("ms %d %s\n" % (t, dec(ms[t])))
        for s in sorted(eps):
            f.write("epsilon %d %s\n" % (s, dec(eps[s])))


make("groups_far_apart", lambda k, g, rng: g * 10**10 + rng.randint(0, 5))
make("subjects_far_apart", lambda k, g, rng: k * 10**11)
make("groups_1e12_apart", lambda k, g, rng: g * 10**12, spread=1)
