#!/usr/bin/env python3
"""Writes a fixed set of varied, short settings files for comparing two builds.

usage: generate.py [--seed N] DIR

The same seed always gives the same files, byte for byte.  Each file is
DIR/NNN.cfg in Shift_JIS and starts with a comment naming what it exercises.
Files that import a build log name the four sample logs of
tests/fixtures/runs by their bare names; the runner puts them next to the
settings.  A few files are meant to be refused by the settings checks, so
that the refusal messages are compared too; their comment says so.

The tables below are copied from the game's rules on purpose: the set must
not change when the program's sources move around.
"""

import argparse
import os
import random
import sys

# Characters: (name, skill lines the character can take).
CHARACTERS = [
    ("ルシアン", ["火炎系", "疾風系", "電撃系", "共通系", "剣系", "刀系"]),
    ("ボリス", ["氷結系", "大地系", "黒魔法", "共通系", "剣系", "刀系"]),
    ("マキシミン", ["疾風系", "電撃系", "黒魔法", "共通系", "剣系", "刀系"]),
    ("シベリン", ["共通系", "槍系", "打撃系"]),
    ("ジョシュア", ["共通系", "強化系", "変化系", "放出系"]),
    ("ランジエ", ["共通系", "物理系", "魔法系", "補助系"]),
    ("イサック", ["共通系", "近接系", "気孔系", "反撃系"]),
    ("ミラ", ["共通系", "鞭系", "打撃系"]),
    ("ティチエル", ["無属性", "火炎系", "氷結系", "電撃系", "白魔法", "共通系", "打撃系"]),
    ("イスピン", ["火炎系", "大地系", "白魔法", "共通系", "剣系", "刀系"]),
    ("ナヤトレイ", ["氷結系", "電撃系", "黒魔法", "共通系", "剣系", "刀系", "打撃系"]),
    ("クロエ", ["無属性", "疾風系", "大地系", "共通系", "炎術系", "水術系", "雷術系"]),
]
ALL_LINES = ["無属性", "火炎系", "氷結系", "疾風系", "大地系", "電撃系", "白魔法", "黒魔法",
             "共通系", "剣系", "刀系", "槍系", "鞭系", "打撃系", "強化系", "変化系", "放出系",
             "炎術系", "水術系", "雷術系", "物理系", "魔法系", "補助系", "近接系", "気孔系", "反撃系"]
STAT_LETTERS = "SHIFMXA"
STAT_NAMES = ["STAB", "HACK", "INT", "DEF", "MR", "DEX", "AGI"]

# The sample logs: key, file, character, style, level.
LOGS = [
    ("import_varnel", "ispin_report.log", 9, 28, 60),
    ("import_oresim", "lucian.oresim.log", 0, 2, 60),
    ("import_saibunpai", "boris.saibunpai.log", 1, 5, 50),
    ("import_talessimu", "mira.talessimu.log", 7, 21, 50),
]
EXPORTS = [("export_oresim", "out.oresim"), ("export_saibunpai", "out.saibunpai"),
           ("export_talessimu", "out.talessimu")]

# The final polish grows with the cube of the planned levels: a plan of 250
# levels takes seconds where one of 60 takes a few hundredths.  Ordinary
# files stay below this many planned levels; a few long ones go beyond.
ORDINARY_PLAN = 110


class Case:
    """One settings file: its lines, a description and the intended outcome."""

    def __init__(self, kind, note):
        self.kind = kind
        self.note = note
        self.lines = []
        self.refused = False
        self.crlf = False

    def add(self, key, value):
        self.lines.append("%s %s" % (key, value))

    def raw(self, line):
        self.lines.append(line)

    def text(self, number):
        head = ["# %03d %s: %s" % (number, self.kind, self.note)]
        if self.refused:
            head.append("# expected: refused")
        end = "\r\n" if self.crlf else "\n"
        return end.join(head + self.lines) + end


def decimal(rng, low, high, places=2):
    return ("%." + str(places) + "f") % rng.uniform(low, high)


def pick_level(rng):
    """Target levels: many small ones, fewer middle ones."""
    roll = rng.random()
    if roll < 0.45:
        return rng.randint(2, 30)
    if roll < 0.80:
        return rng.randint(31, 70)
    return rng.randint(71, ORDINARY_PLAN)


def plan_count(choices, levels, population):
    """Distinct plans, counted only as far as the population."""
    plans = 1
    for _ in range(levels):
        if plans >= population:
            break
        plans *= choices
    return plans


def search_block(rng, case, levels, choices, trials=None, small=False):
    """Offspring counts, generations and trials that the checks accept for a
    plan of `levels` planned levels with `choices` (skill line, stat) pairs."""
    top = 12 if small else 40
    elite = rng.choice([0, 1, 1, 1])
    twice = rng.randint(3, top) if levels >= 3 else 0
    swap = rng.randint(3, top) if levels >= 2 else 0
    unif = rng.randint(3, top)
    if levels >= 3 and rng.random() < 0.08:
        twice = 0
    if levels >= 2 and rng.random() < 0.08:
        swap = 0
    # Fewer distinct plans than builds is refused: shrink the population.
    while elite + twice + unif + swap > plan_count(choices, levels, elite + twice + unif + swap):
        if unif > 1:
            unif -= 1
        elif swap > 0:
            swap -= 1
        elif twice > 0:
            twice -= 1
        else:
            unif -= 1
    population = elite + twice + unif + swap
    if trials is None:
        trials = rng.choice([1, 1, 1, 1, 2, 3, 4]) if levels <= 60 else 1
    trials = min(trials, population)
    generations = rng.choice([2, 3, 10, 40, 80, 150, 200, 300, 400]) if not small else rng.randint(2, 60)
    case.add("ga_unit_elite", elite)
    case.add("ga_unit_twice", twice)
    case.add("ga_unit_unif", unif)
    case.add("ga_unit_swap", swap)
    case.add("ga_generation", generations)
    if trials != 1 or rng.random() < 0.2:
        case.add("ga_try_time", trials)
    if rng.random() < 0.35:
        case.add("ga_rank_param", rng.choice([0, 100, 0, 100, 10, 25, 50, 75, 99]))
    if rng.random() < 0.3:
        case.add("ga_mutate_rate", rng.choice(["0", "0.1", "0.5", "2.5", "10", "33.3", "80", "99.5"]))
    if rng.random() < 0.04:
        case.add("ga_time_limit", rng.choice(["0", "600"]))


def stat_targets(rng, case, level):
    """Targets, maxima and weights on a few stats."""
    reach = max(5, min(255, int(level * 1.1)))
    for s in rng.sample(range(7), rng.choice([0, 1, 1, 2, 2, 3, 4])):
        letter = STAT_LETTERS[s]
        target = rng.randint(1, reach)
        case.add("stat_min_" + letter, target)
        roll = rng.random()
        if roll < 0.3:
            case.add("stat_max_" + letter, min(255, target + rng.randint(0, 40)))
        elif roll < 0.35:
            case.add("stat_max_" + letter, rng.randint(0, target))
        if rng.random() < 0.4:
            case.add("stat_wei_" + letter, rng.choice([0, 2, 3, 5, 10, 50]))
    for s in range(7):
        if rng.random() < 0.06:
            case.add("stat_wei_" + STAT_LETTERS[s], 0)
    if rng.random() < 0.3:
        case.add("stat_wei_hp", rng.choice(["0", "0.05", "0.3", "1.25", "-0.02", decimal(rng, 0, 2, 3)]))
    if rng.random() < 0.3:
        case.add("stat_wei_mp", rng.choice(["0", "0.05", "0.5", "2", "-0.01", decimal(rng, 0, 2, 3)]))


def ignored(rng, case, chara, many=False):
    """Ignored skill lines and stats, always leaving some of each.  Returns
    the number of (skill line, stat) choices left."""
    lines = list(CHARACTERS[chara][1])
    stats = list(range(7))
    dropped_lines = rng.sample(lines, rng.randint(1, len(lines) - 1)) if many else \
        rng.sample(lines, rng.choice([0, 0, 0, 1, 1, 2]))
    for name in dropped_lines:
        case.add("ignored_xien", name)
    if rng.random() < 0.1:
        case.add("ignored_xien", rng.choice([n for n in ALL_LINES if n not in lines]))
    dropped_stats = rng.sample(stats, rng.randint(1, 5)) if many else \
        rng.sample(stats, rng.choice([0, 0, 0, 1, 1, 2]))
    for s in dropped_stats:
        case.add("ignored_stat", rng.choice([STAT_LETTERS[s], STAT_NAMES[s]]))
    left_lines = len(lines) - len(dropped_lines)
    left_stats = 7 - len(dropped_stats)
    return left_lines * left_stats


def options(rng, case, exports=0.15, utf8=0.15):
    if rng.random() < 0.25:
        case.add("opt_random_rate", rng.choice([0, 100, 0, 100, 1, 25, 40, 50, 75, 99]))
    if rng.random() < 0.2:
        case.add("opt_penalty_xien", rng.choice(["0", "0.29", "1.5", "3", "-0.2", "0.05"]))
    if rng.random() < 0.2:
        case.add("opt_penalty_stat", rng.choice(["0", "0.29", "0.7", "2", "-0.1"]))
    if rng.random() < exports:
        for key, name in rng.sample(EXPORTS, rng.randint(1, 3)):
            case.add(key, name)
    if rng.random() < utf8:
        case.add("output_encoding", "utf8")
    elif rng.random() < 0.03:
        case.add("output_encoding", "sjis")


def character_line(rng, case, chara, style=None):
    case.add("chara", chara)
    case.add("style", 3 * chara + rng.randint(0, 2) if style is None else style)


def plain_cases(rng):
    """Every style of every character, three times, from level 1."""
    cases = []
    for chara in range(12):
        for k in range(3):
            for variant in range(3):
                level = pick_level(rng)
                case = Case("plain", "%s style %d, level %d" % (CHARACTERS[chara][0], 3 * chara + k, level))
                character_line(rng, case, chara, 3 * chara + k)
                case.add("level", level)
                stat_targets(rng, case, level)
                choices = ignored(rng, case, chara)
                options(rng, case)
                search_block(rng, case, level - 1, choices)
                cases.append(case)
    return cases


def initial_state_cases(rng):
    """init_use with a given level, points and stats; some end near 255."""
    cases = []
    for n in range(48):
        chara = n % 12
        if n % 4 == 3:
            level = rng.randint(235, 255)
            init_level = level - rng.randint(1, 20)
        else:
            level = pick_level(rng) if n % 4 else rng.randint(3, 12)
            level = max(level, 3)
            init_level = rng.randint(1, level - 1)
        case = Case("initial", "%s from level %d to %d" % (CHARACTERS[chara][0], init_level, level))
        character_line(rng, case, chara)
        case.add("level", level)
        case.add("init_use", rng.choice(["1", "1", "1", "7"]))
        case.add("init_level", init_level)
        case.add("init_point", rng.choice([0, 0, 3, 12, rng.randint(0, 400)]))
        for s in range(7):
            if rng.random() < 0.85:
                case.add("init_stat_" + STAT_LETTERS[s], rng.randint(0, min(255, 5 + init_level)))
        stat_targets(rng, case, level)
        choices = ignored(rng, case, chara)
        options(rng, case)
        search_block(rng, case, level - init_level, choices)
        cases.append(case)
    # Start values given but init_use off: they must be ignored.
    for chara in (2, 7):
        case = Case("initial", "start values without init_use")
        character_line(rng, case, chara)
        case.add("level", 25)
        case.add("init_use", 0)
        case.add("init_level", 30)
        case.add("init_stat_S", 300)
        search_block(rng, case, 24, 30)
        cases.append(case)
    return cases


def import_cases(rng):
    """Each log format: as read, overridden, continued, cut, combined."""
    cases = []
    for key, log, chara, style, log_level in LOGS:
        name = CHARACTERS[chara][0]

        def new(note):
            case = Case("import", "%s %s: %s" % (key, log, note))
            case.add(key, log)
            return case

        for n in range(3):
            case = new("as read")
            search_block(rng, case, log_level - 1, 30, small=n == 0)
            if n == 2:
                options(rng, case, exports=1.0)
            cases.append(case)
        for n in range(3):
            level = rng.randint(log_level + 1, log_level + 45)
            case = new("continued to level %d" % level)
            case.add("level", level)
            stat_targets(rng, case, level)
            options(rng, case)
            search_block(rng, case, level - 1, 30)
            cases.append(case)
        level = rng.randint(log_level // 3, log_level - 1)
        case = new("cut to level %d" % level)
        case.add("level", level)
        search_block(rng, case, level - 1, 30)
        cases.append(case)
        case = new("targets, ignores and random rate overridden")
        stat_targets(rng, case, log_level)
        case.add("stat_min_" + rng.choice(STAT_LETTERS), rng.randint(10, 60))
        case.add("opt_random_rate", rng.choice([0, 25, 100]))
        choices = ignored(rng, case, chara)
        options(rng, case, exports=0.5)
        search_block(rng, case, log_level - 1, choices)
        cases.append(case)
        case = new("several trials, only the first ones seeded")
        search_block(rng, case, log_level - 1, 30, trials=rng.randint(2, 4))
        cases.append(case)
        case = new("from an initial state")
        case.add("init_use", 1)
        init_level = rng.randint(10, log_level - 5)
        case.add("init_level", init_level)
        case.add("init_point", rng.randint(0, 8))
        for letter in STAT_LETTERS:
            case.add("init_stat_" + letter, rng.randint(1, init_level))
        search_block(rng, case, log_level - init_level, 30)
        cases.append(case)
        other = (chara + 3) % 12
        case = new("then another style of %s" % name)
        case.add("style", 3 * chara + (style + 1) % 3)
        search_block(rng, case, log_level - 1, 18)
        cases.append(case)
        case = new("then another character, %s" % CHARACTERS[other][0])
        case.add("chara", other)
        case.add("style", 3 * other)
        search_block(rng, case, log_level - 1, 21)
        cases.append(case)
        case = Case("import", "settings before %s %s are overridden by it" % (key, log))
        case.add("level", 120)
        case.add("chara", 5)
        case.add("style", 16)
        case.add("stat_min_S", 90)
        case.add("opt_random_rate", 10)
        case.add(key, log)
        search_block(rng, case, log_level - 1, 30)
        cases.append(case)
    # Logs read as the wrong format, a missing log, two imports in a row.
    wrong = [("import_oresim", "mira.talessimu.log"), ("import_talessimu", "boris.saibunpai.log"),
             ("import_saibunpai", "ispin_report.log"), ("import_varnel", "lucian.oresim.log")]
    for key, log in wrong:
        case = Case("import", "%s of %s, another format" % (key, log))
        case.add("chara", 3)
        case.add("style", 10)
        case.add("level", 40)
        case.add(key, log)
        search_block(rng, case, 39, 21, small=True)
        cases.append(case)
    for key, _, chara, _, _ in LOGS:
        case = Case("import", "%s of a missing file" % key)
        case.add("chara", chara)
        case.add("style", 3 * chara)
        case.add("level", 30)
        case.add(key, "missing.log")
        search_block(rng, case, 29, 30, small=True)
        cases.append(case)
    for first, second in ((LOGS[1], LOGS[2]), (LOGS[3], LOGS[0])):
        case = Case("import", "%s, then %s" % (first[1], second[1]))
        case.add(first[0], first[1])
        case.add(second[0], second[1])
        search_block(rng, case, second[4] - 1, 30)
        cases.append(case)
    return cases


def short_plan_cases(rng):
    """Levels 2 to 5, where the operators need enough planned levels."""
    cases = []
    for n in range(20):
        chara = rng.randrange(12)
        level = 2 + n % 4
        case = Case("short", "%s to level %d" % (CHARACTERS[chara][0], level))
        character_line(rng, case, chara)
        case.add("level", level)
        choices = ignored(rng, case, chara, many=n % 5 == 0)
        stat_targets(rng, case, level)
        options(rng, case)
        search_block(rng, case, level - 1, choices, small=True)
        cases.append(case)
    return cases


def search_knob_cases(rng):
    """Trials, elite, ranking strength and mutation rates, each end included."""
    cases = []
    knobs = [("ga_try_time", t) for t in (1, 2, 3, 4)] + \
            [("ga_unit_elite", e) for e in (0, 1)] + \
            [("ga_rank_param", r) for r in (0, 100, 1, 33, 50, 67)] + \
            [("ga_mutate_rate", m) for m in ("0", "0.01", "1", "5", "25", "50", "95", "99.9")]
    for key, value in knobs * 2:
        chara = rng.randrange(12)
        level = rng.randint(4, 60)
        case = Case("search", "%s %s" % (key, value))
        character_line(rng, case, chara)
        case.add("level", level)
        stat_targets(rng, case, level)
        options(rng, case)
        search_block(rng, case, level - 1, 21)
        case.add(key, value)
        cases.append(case)
    return cases


def ignore_cases(rng):
    """Many skill lines and stats left out, also by odd names."""
    cases = []
    for n in range(20):
        chara = n % 12
        level = rng.randint(5, 70)
        case = Case("ignored", "%s with skill lines and stats left out" % CHARACTERS[chara][0])
        character_line(rng, case, chara)
        case.add("level", level)
        choices = ignored(rng, case, chara, many=True)
        stat_targets(rng, case, level)
        options(rng, case)
        search_block(rng, case, level - 1, choices)
        cases.append(case)
    odd = [("ignored_xien", "ルシアン"), ("ignored_xien", "unknown"), ("ignored_stat", "Q"),
           ("ignored_stat", "agi")]
    for key, value in odd:
        case = Case("ignored", "%s %s: a name that is no skill line or stat" % (key, value))
        character_line(rng, case, 8)
        case.add("level", 35)
        case.add(key, value)
        search_block(rng, case, 34, 20, small=True)
        cases.append(case)
    return cases


def output_cases(rng):
    """Exports and encodings, including an export that cannot be written."""
    cases = []
    for n in range(16):
        chara = rng.randrange(12)
        level = rng.randint(2, 90)
        case = Case("output", "exports and encoding, %s level %d" % (CHARACTERS[chara][0], level))
        character_line(rng, case, chara)
        case.add("level", level)
        stat_targets(rng, case, level)
        for key, name in EXPORTS if n % 2 == 0 else rng.sample(EXPORTS, rng.randint(1, 2)):
            case.add(key, name)
        if n % 3 == 0:
            case.add("output_encoding", "utf8")
        search_block(rng, case, level - 1, 21, small=True)
        cases.append(case)
    for encoding in ("sjis", "utf8"):
        case = Case("output", "an export into a missing folder, %s" % encoding)
        character_line(rng, case, 4)
        case.add("level", 20)
        case.add("export_talessimu", "nofolder/out.talessimu")
        case.add("export_oresim", "out.oresim")
        case.add("output_encoding", encoding)
        search_block(rng, case, 19, 20, small=True)
        cases.append(case)
    case = Case("output", "an export over one of the logs")
    character_line(rng, case, 0)
    case.add("level", 30)
    case.add("export_oresim", "lucian.oresim.log")
    search_block(rng, case, 29, 30, small=True)
    cases.append(case)
    return cases


def file_form_cases(rng):
    """How lines are read: CR LF, tabs, remarks, numbers with tails, keys
    without values, unknown keys, later lines overriding earlier ones."""
    cases = []
    for n in range(12):
        chara = rng.randrange(12)
        level = rng.randint(8, 50)
        case = Case("form", "line forms, %s level %d" % (CHARACTERS[chara][0], level))
        case.crlf = n % 2 == 0
        case.raw("")
        case.raw("chara\t%d\t# remark after the value" % chara)
        case.raw("style  %d  and more words" % (3 * chara + n % 3))
        case.raw("level 999")
        case.raw("level %dabc" % level)
        case.raw("  # after blanks this is a key, so an unknown one")
        case.raw("stat_min_Z %d" % rng.randint(5, 30))
        case.raw("stat_wei_S")
        case.raw("Level 200")
        case.raw("no_such_key 5")
        case.raw("opt_random_rate %s" % rng.choice(["40.9", "+30", " 60", "abc"]))
        case.raw("stat_wei_hp %s" % rng.choice(["1e-2", ".05", "2.5e-1x"]))
        case.raw("init_use on")
        case.raw("init_level 3")
        case.raw("#level 3")
        search_block(rng, case, level - 1, 20, small=True)
        case.raw("")
        cases.append(case)
    return cases


def long_plan_cases(rng):
    """A few long plans from level 1, where the final polish dominates."""
    cases = []
    for chara, level in ((6, 150), (1, 190), (10, 230), (11, 255)):
        case = Case("long", "%s to level %d" % (CHARACTERS[chara][0], level))
        character_line(rng, case, chara)
        case.add("level", level)
        stat_targets(rng, case, level)
        options(rng, case, exports=0.5)
        search_block(rng, case, level - 1, 30, trials=1, small=True)
        cases.append(case)
    case = Case("long", "%s continued to level 240" % LOGS[0][1])
    case.add(LOGS[0][0], LOGS[0][1])
    case.add("level", 240)
    search_block(rng, case, 239, 30, trials=1, small=True)
    cases.append(case)
    return cases


def refused_cases(rng):
    """One setting out of range on otherwise valid settings."""
    bad = [
        ("level 1", [("level", 1)]),
        ("level 256", [("level", 256)]),
        ("level not a number", [("level", "abc")]),
        ("chara 12", [("chara", 12)]),
        ("chara -1", [("chara", -1)]),
        ("style of another character", [("chara", 3), ("style", 2)]),
        ("style one past the character's", [("chara", 5), ("style", 18)]),
        ("stat_min_H 256", [("stat_min_H", 256)]),
        ("stat_max_A -1", [("stat_max_A", -1)]),
        ("stat_wei_I -2", [("stat_wei_I", -2)]),
        ("stat_wei_S too large for the score", [("stat_wei_S", 200000)]),
        ("stat_wei_hp too large for the score", [("stat_wei_hp", "100000")]),
        ("stat_wei_mp not finite", [("stat_wei_mp", "nan")]),
        ("opt_penalty_xien too large", [("opt_penalty_xien", "1e9")]),
        ("init_level at the target", [("init_use", 1), ("init_level", 30)]),
        ("init_level 0", [("init_use", 1), ("init_level", 0)]),
        ("init_point -3", [("init_use", 1), ("init_level", 10), ("init_point", -3)]),
        ("init_stat_F 256", [("init_use", 1), ("init_level", 10), ("init_stat_F", 256)]),
        ("init_point too large for the score", [("init_use", 1), ("init_level", 10), ("init_point", 300000000)]),
        ("opt_random_rate 101", [("opt_random_rate", 101)]),
        ("ga_try_time 0", [("ga_try_time", 0)]),
        ("ga_try_time above the population", [("ga_try_time", 500)]),
        ("ga_generation 1", [("ga_generation", 1)]),
        ("ga_unit_elite 2", [("ga_unit_elite", 2)]),
        ("ga_unit_swap -1", [("ga_unit_swap", -1)]),
        ("ga_rank_param 101", [("ga_rank_param", 101)]),
        ("ga_mutate_rate 100", [("ga_mutate_rate", "100")]),
        ("ga_time_limit -1", [("ga_time_limit", "-1")]),
        ("output_encoding euc", [("output_encoding", "euc")]),
        ("every stat ignored", [("ignored_stat", n) for n in STAT_NAMES]),
        ("ga_unit_twice at the largest int", [("ga_unit_twice", 2147483647)]),
        ("population beyond the int range", [("ga_unit_twice", 2147483646), ("ga_unit_unif", 5)]),
        ("ranking table too large", [("ga_unit_unif", 50000), ("ga_rank_param", 0)]),
    ]
    cases = []
    for n, (note, settings) in enumerate(bad):
        case = Case("refused", note)
        case.refused = True
        character_line(rng, case, 3)
        case.add("level", 30)
        search_block(rng, case, 29, 21, trials=1, small=True)
        if n % 3 == 0:
            case.add("output_encoding", "utf8")
        for key, value in settings:
            case.add(key, value)
        cases.append(case)
    # The checks that depend on the plan's length and the choices left.
    case = Case("refused", "two-point crossover with two planned levels")
    case.refused = True
    for key, value in (("chara", 0), ("style", 0), ("level", 3), ("ga_unit_twice", 5), ("ga_generation", 5)):
        case.add(key, value)
    cases.append(case)
    case = Case("refused", "relocation with one planned level")
    case.refused = True
    for key, value in (("chara", 1), ("style", 4), ("level", 2), ("ga_unit_twice", 0), ("ga_unit_swap", 3),
                       ("ga_unit_unif", 3), ("ga_generation", 5)):
        case.add(key, value)
    cases.append(case)
    case = Case("refused", "more builds than distinct plans")
    case.refused = True
    for key, value in (("chara", 7), ("style", 22), ("level", 2), ("ga_unit_twice", 0), ("ga_unit_swap", 0),
                       ("ga_unit_unif", 6), ("ignored_xien", "鞭系"), ("ignored_xien", "打撃系"),
                       ("ignored_stat", "H"), ("ignored_stat", "I"), ("ignored_stat", "F"),
                       ("ignored_stat", "M"), ("ignored_stat", "X"), ("ga_generation", 5)):
        case.add(key, value)
    cases.append(case)
    case = Case("refused", "every skill line of the character ignored")
    case.refused = True
    character_line(rng, case, 6)
    case.add("level", 20)
    for name in CHARACTERS[6][1]:
        case.add("ignored_xien", name)
    search_block(rng, case, 19, 28, small=True)
    cases.append(case)
    case = Case("refused", "style of another character after an import")
    case.refused = True
    case.add("import_oresim", "lucian.oresim.log")
    case.add("style", 30)
    search_block(rng, case, 59, 30, small=True)
    cases.append(case)
    return cases


def all_cases(seed):
    rng = random.Random(seed)
    # The long plans come first, so that a runner taking the files in order
    # starts them early.
    groups = [long_plan_cases, plain_cases, initial_state_cases, import_cases, short_plan_cases,
              search_knob_cases, ignore_cases, output_cases, file_form_cases, refused_cases]
    cases = []
    for group in groups:
        cases.extend(group(rng))
    return cases


def main(argv):
    parser = argparse.ArgumentParser(description="Write the comparison settings files NNN.cfg into DIR.")
    parser.add_argument("--seed", type=int, default=1, help="seed of the variations (default 1)")
    parser.add_argument("dir", help="directory to write into (created if missing)")
    args = parser.parse_args(argv)
    os.makedirs(args.dir, exist_ok=True)
    cases = all_cases(args.seed)
    for number, case in enumerate(cases, start=1):
        with open(os.path.join(args.dir, "%03d.cfg" % number), "wb") as f:
            f.write(case.text(number).encode("cp932"))
    refused = sum(case.refused for case in cases)
    print("%d settings files in %s (%d meant to be refused)" % (len(cases), args.dir, refused))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
