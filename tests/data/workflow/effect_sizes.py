#!/usr/bin/env python3
"""Reference values of partial and generalized eta squared, computed from the
raw scores with exact rational arithmetic (fractions), independently of
QuorvB and quorv. Run from this folder:  python3 effect_sizes.py > effect_sizes.csv

Every case is reduced to one table: for each subject, its group (a tuple of
between levels) and its score in each within cell (a tuple of within levels).
Sums of squares are sums over all scores of squared effects, each effect built
by inclusion-exclusion over marginal means; the error terms are the subjects
within groups and the subjects-by-within-factor interactions within groups.
partial = SS / (SS + SS of the effect's error term);
generalized = SS / (SS + sum of the SS of all error terms)  (all factors
manipulated; Olejnik & Algina 2003)."""
import csv
import itertools
import math
from fractions import Fraction as Fr

HERE = __import__("os").path.dirname(__import__("os").path.abspath(__file__))
EX = HERE + "/../../../examples/"


def subsets(xs):
    for k in range(len(xs) + 1):
        yield from itertools.combinations(xs, k)


def analyse(case, between, within, dvs, subjects):
    """between/within: factor names in design-file order; subjects: list of
    (group tuple, {within tuple: [value per DV]})."""
    out = []
    nb = len(between)
    for d, dv in enumerate(dvs):
        # scores: (between levels + within levels, subject index, value)
        obs = []
        for si, (g, cells) in enumerate(subjects):
            for w, vals in cells.items():
                obs.append((tuple(g) + tuple(w), si, Fr(vals[d])))
        factors = list(range(nb + len(within)))

        def marg(keyfn):
            sums, counts = {}, {}
            for lv, si, v in obs:
                k = keyfn(lv, si)
                sums[k] = sums.get(k, 0) + v
                counts[k] = counts.get(k, 0) + 1
            return {k: sums[k] / counts[k] for k in sums}

        cache = {}

        def m(sub, with_subject):
            key = (sub, with_subject)
            if key not in cache:
                cache[key] = marg(lambda lv, si: (tuple(lv[f] for f in sub), si if with_subject else None))
            return cache[key]

        def effect_ss(fs, with_subject):
            total = 0
            for lv, si, _ in obs:
                e = 0
                for sub in subsets(fs):
                    sign = (-1) ** (len(fs) - len(sub))
                    e += sign * m(sub, with_subject)[(tuple(lv[f] for f in sub), si if with_subject else None)]
                total += e * e
            return total

        bfac = tuple(range(nb))
        err = {}
        for w in subsets(tuple(range(nb, nb + len(within)))):
            # subject x W within groups: the subject's effect minus its group's
            total = 0
            for lv, si, _ in obs:
                e = 0
                for sub in subsets(w):
                    sign = (-1) ** (len(w) - len(sub))
                    e += sign * (m(sub, True)[(tuple(lv[f] for f in sub), si)]
                                 - m(bfac + sub, False)[(tuple(lv[f] for f in bfac + sub), None)])
                total += e * e
            err[w] = total
        all_err = sum(err.values())
        names = between + within
        for fs in subsets(tuple(factors)):
            if not fs:
                continue
            ss = effect_ss(fs, False)
            w = tuple(f for f in fs if f >= nb)
            partial = ss / (ss + err[w]) if ss + err[w] else None
            general = ss / (ss + all_err) if ss + all_err else None
            out.append((case, dv, ":".join(names[f] for f in fs),
                        "" if partial is None else repr(float(partial)),
                        "" if general is None else repr(float(general))))
    return out


def read_rpt_values(path):
    """The numbers of a data file after its comment lines and header, as
    written (comment and other lines not starting with a blank skipped)."""
    lines = open(path).read().splitlines()
    i = 0
    while lines[i].startswith("*"):
        i += 1
    head = lines[i].split()
    nums = []
    for line in lines[i + 1:]:
        if line.startswith(" "):
            nums.extend(Fr(x) for x in line.split())
    return [int(x) for x in head], nums


def arcsin_pc(v):
    if v == 100:
        return Fr("3.14159")
    t = math.sqrt(float(v) / 100)
    return Fr(2 * math.atan(t / math.sqrt(1 - t * t)))


def mixed():
    (groups, lines, per), nums = read_rpt_values(EX + "MIXED.RPT")
    subjects = []
    rec = lines * per
    for s in range(len(nums) // rec):
        r = nums[s * rec:(s + 1) * rec]
        cells = {}
        for li in range(lines):
            v = r[li * per:(li + 1) * per]
            vals = [v[0], Fr(math.sqrt(float(v[1]) + 0.5)), arcsin_pc(v[2])]
            cells[(li // 2, li % 2)] = vals
        subjects.append(((s // 8,), cells))
    return analyse("MIXED", ["AGE"], ["VALIDITY", "FIELD"], ["RT", "ERRORS", "CONF"], subjects)


def recall():
    (groups, lines, per), nums = read_rpt_values(EX + "RECALL.RPT")
    subjects = []
    for s in range(len(nums) // lines):
        r = nums[s * lines:(s + 1) * lines]
        subjects.append(((), {(li // 2, li % 2): [r[li]] for li in range(lines)}))
    return analyse("RECALL", [], ["DELAY", "CUE"], ["WORDS"], subjects)


def priming():
    """Each line holds RT related, RT unrelated, errors related, errors
    unrelated; the analysis takes the priming effects (unrelated minus
    related). The first 10 subjects are monolingual, the next 10 bilingual."""
    (groups, lines, per), nums = read_rpt_values(EX + "PRIMING.RPT")
    subjects = []
    rec = lines * per
    for s in range(len(nums) // rec):
        r = nums[s * rec:(s + 1) * rec]
        cells = {}
        for li in range(lines):
            v = r[li * per:(li + 1) * per]
            cells[(li,)] = [v[1] - v[0], v[3] - v[2]]
        subjects.append(((s // 10,), cells))
    return analyse("PRIMING", ["LANGUAGE"], ["SOA"], ["RT_PRIMING", "ERR_PRIMING"], subjects)


def cueing():
    """The trial-level CSV, each cell the mean of its trials (NA left out)."""
    trials = {}
    groups = {}
    order = {"cue": [], "field": [], "age group": []}
    for row in csv.DictReader(open(EX + "CUEING.csv", newline="")):
        for k in order:
            if row[k] not in order[k]:
                order[k].append(row[k])
        groups[row["subject"]] = order["age group"].index(row["age group"])
        cell = (order["cue"].index(row["cue"]), order["field"].index(row["field"]))
        t = trials.setdefault(row["subject"], {}).setdefault(cell, ([], []))
        for i, col in enumerate(["rt", "confidence"]):
            if row[col] not in ("", "NA", "NaN"):
                t[i].append(Fr(row[col]))
    subjects = []
    for s, cells in trials.items():
        subjects.append(((groups[s],), {c: [sum(v) / len(v) for v in lists] for c, lists in cells.items()}))
    return analyse("CUEING", ["age_group"], ["cue", "field"], ["rt", "confidence"], subjects)


def reference(case, names, dvs):
    """A long table of the reference experiments: F1.. in the analysis's
    factor order (factor 1 first); `names` in that order with the within
    flag."""
    rows = list(csv.DictReader(open(HERE + "/reference/" + case + ".long.csv", newline="")))
    k = len(names)
    file_order = list(reversed(range(k)))  # design-file order: last factor first
    between = [i for i in file_order if not names[i][1]]
    within = [i for i in file_order if names[i][1]]
    subj = {}
    for r in rows:
        lv = [int(r["F%d" % (i + 1)]) for i in range(k)]
        g = tuple(lv[i] for i in between)
        w = tuple(lv[i] for i in within)
        s = subj.setdefault(r["subj"], (g, {}))
        s[1].setdefault(w, [None] * len(dvs))[int(r["dv"]) - 1] = Fr(r["y"])
    return analyse(case, [names[i][0] for i in between], [names[i][0] for i in within], dvs, list(subj.values()))


if __name__ == "__main__":
    rows = mixed() + recall() + priming() + cueing()
    rows += reference("PUBMIX", [("BLOCK", True), ("COND", True), ("GROUP", False)], ["RT", "ACC"])
    rows += reference("PUBWIT", [("SOA", True)], ["RT"])
    rows += reference("PUBBET", [("LEVEL", False), ("METHOD", False)], ["SCORE"])
    rows += reference("PUBTR", [("COND", True), ("GROUP", False)], ["RT", "NERR"])
    print("case,dv,factors,eta2_partial,eta2_generalized")
    for r in rows:
        print(",".join(r))
