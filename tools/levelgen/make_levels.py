#!/usr/bin/env python3
"""Writes the shipped catalogue: data/level/level.dat, the rules file of every
variant (data/level/<variant>.var) and the catalogue's texts
(data/level/texte.lng, German and English), and the campaign map that shows
the catalogue's chapters and levels (data/gui/levelselect.gui).

The files are generated once and committed; this script is their source.
Run it from anywhere:  python3 tools/levelgen/make_levels.py
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "data", "level")
MAP_FILE = os.path.join(ROOT, "data", "gui", "levelselect.gui")

# ---------------------------------------------------------------- piles


def names(tag, items):
    if not items:
        return ""
    return "<%s> %s </%s>" % (tag, " ".join('"|%s|"' % n for n in items), tag)


COLUMN_LOOK = '<ANORDNUNG DELTA_VISIBLE="0 0.25" DELTA_INVISIBLE="0 0.12"/>'
ROW_LOOK = '<ANORDNUNG DELTA_VISIBLE="0.22 0" DELTA_INVISIBLE="0.1 0"/>'
HEAP_LOOK = '<ANORDNUNG DELTA_VISIBLE="0 0" DELTA_INVISIBLE="0 0"/>'
FAN_LOOK = '<ANORDNUNG DELTA_VISIBLE="0.25 0" DELTA_INVISIBLE="0.25 0"/>'
CELL_LOOK = '<ANORDNUNG MAX_CARDS="1" DELTA_VISIBLE="0 0"/>'


def pile_text(name, pos, attrs, src=(), dst=(), link=(), look=HEAP_LOOK, lists=()):
    text = '\t<STAPEL NAME="%s" POSITION_REL="%.2f %.2f"' % (name, pos[0], pos[1])
    for key, value in attrs:
        text += ' %s="%s"' % (key, value)
    text += ">\n"
    for tag, items in (("QUELLSTAPEL", src), ("ZIELSTAPEL", dst), ("VERKNÜPFT", link)) + tuple(lists):
        if items:
            text += "\t\t%s\n" % names(tag, items)
    text += "\t\t%s\n\t</STAPEL>\n" % look
    return text


class Table:
    """The piles of one variant in deal order (the deal fills them in file order)."""

    def __init__(self):
        self.piles = []  # (order, text-producing closure)

    def add(self, order, name, pos, attrs, src=(), dst=(), link=(), look=HEAP_LOOK, lists=()):
        self.piles.append([order, name, pos, list(attrs), list(src), list(dst), list(link), look, list(lists)])

    def pile(self, name):
        """The pile's entry: [order, name, place, attributes, sources, targets, links, look, other lists]."""
        for p in self.piles:
            if p[1] == name:
                return p
        raise KeyError(name)

    def names(self):
        return [p[1] for p in self.piles]

    def text(self):
        ordered = sorted(self.piles, key=lambda p: p[0])
        return "".join(pile_text(*p[1:]) for p in ordered)


# The game tutorial (data\\loctutorials.tut) a variant starts with.
START_TUTORIALS = {"Klondike1": "KLONDIKE"}

# The extended tutorial (data\\exttutorial.tut) of each free category, on the first variant the category
# offers (Klondike's on Klondike3, as Klondike1 starts its game tutorial). Its arrows find the piles by their
# USERNAME, which these variants give every pile: its pile type.
EXTENDED_TUTORIALS = {"Klondike3": "EXT_KLONDIKE", "Yukon": "EXT_YUKON", "FreeCell": "EXT_FREECELL",
                      "Spider1": "EXT_SPIDER", "GolfRund": "EXT_GOLF", "Canfield": "EXT_RESERVE",
                      "Belagerung": "EXT_BURG"}


# The card count from which each column of a variant closes up
# (MAX_ANZ_FILL_KARTEN): the longest column the variant can hold in play then
# ends above the in-game button bar at every display mode the options offer.
# Measured on the real layout by game/app/tests/column_fit_gl_test.cpp, which
# names the largest count that fits when a column runs under the bar.
COLUMN_FILL_LIMITS = {
    "Klondike1": 5, "Klondike3": 5, "KlondikeOffen": 10, "KlondikeVegas": 5, "KlondikeFrei": 5, "KlondikeOffen3": 10,
    "Whitehead": 10, "Gargantua": 6, "FreeCell": 10, "FreeCell3": 10, "BakersGame": 10, "EightOff": 9,
    "Seahaven": 7, "Spider1": 6, "Spider2": 6, "Spider4": 6, "SpinneOffen": 8, "EinfacherSimon": 11,
    "Spiderette1": 5, "Scorpion": 10, "Wespe": 10, "Canfield": 7, "Canfield3": 7, "Lagerhaus": 7,
    "CanfieldOffen": 7, "VierzigRaeuber": 6, "Lucas": 7, "Begrenzt": 6, "Strassen": 6, "NummerZehn": 5,
    "ReiheUndGlied": 5, "VierzigUndAcht": 7, "FleissigeAsse": 5, "LuftschloesserSpanien": 8, "Baeckerdutzend": 8, "KlondikeSterne": 3,
    "Klondike3Joker": 5, "CanfieldAuto": 7, "KlondikeZweiRunden": 5, "FreeCellSchloss": 10, "KlondikeSchloss": 5, "EightOffSchloss": 9,
    "FreeCellKoenige": 10, "LagerhausMischen": 7,
}


def is_column_look(look):
    """Whether the pile's arrangement lays its face-up cards down the table, more than one."""
    m = re.search(r'DELTA_VISIBLE="([-0-9.]+) ([-0-9.]+)', look)
    return m is not None and float(m.group(2)) > 0 and 'MAX_CARDS="1"' not in look


def variant_file(name, table, attrs):
    if name in COLUMN_FILL_LIMITS:
        for p in table.piles:
            takes = dict(p[3]).get("ACCEPT_KARTEN_WERT") != "NICHTS"
            if takes and is_column_look(p[7]) and "MAX_ANZ_FILL_KARTEN" not in dict(p[3]):
                p[3].append(("MAX_ANZ_FILL_KARTEN", str(COLUMN_FILL_LIMITS[name])))
    if name in EXTENDED_TUTORIALS:
        for p in table.piles:
            kinds = [i for i, (k, _) in enumerate(p[3]) if k == "STAPELTYP"]
            if kinds and "USERNAME" not in dict(p[3]):
                p[3].insert(kinds[0] + 1, ("USERNAME", p[3][kinds[0]][1]))
    head = '<SOLITAER NAME="%s"' % name
    for key, value in attrs:
        head += ' %s="%s"' % (key, value)
    return head + ">\n" + table.text() + "</SOLITAER>\n"


def seq(prefix, count):
    return ["%s%d" % (prefix, i + 1) for i in range(count)]


# Rule sets, as attribute lists.
def foundation_rules(suit="VORHERIGE", rank="VORHERIGE_PLUS", empty_rank="ASS", back=False, wrap=False,
                     init_rank=None, empty_suit=None):
    rules = [("STAPELTYP", "BASIS"), ("IS_ZIELSTAPEL", "1"), ("ACCEPT_KARTEN_FARBE", suit),
             ("ACCEPT_KARTEN_WERT", rank), ("ACCEPT_KARTEN_WERT_LEER", empty_rank), ("ACCEPT_STAPEL_SIZE", "1")]
    if empty_suit:
        rules.append(("ACCEPT_KARTEN_FARBE_LEER", empty_suit))
    rules += [("MOVE_STAPEL", "-1")] if back else [("CAN_MOVE_STAPEL", "0")]
    if wrap:
        rules.append(("WRAP_AROUND", "1"))
    if init_rank:
        rules += [("INIT_KARTEN_WERT", init_rank), ("INIT_KARTEN_SICHTBAR", "1")]
    return rules


def run_foundation_rules():
    """Takes a whole suit from king down to ace at once onto an empty place."""
    return [("STAPELTYP", "BASIS"), ("IS_ZIELSTAPEL", "1"), ("ACCEPT_KARTEN_FARBE", "VORHERIGE"),
            ("ACCEPT_KARTEN_WERT", "VORHERIGE_MINUS"), ("ACCEPT_KARTEN_FARBE_LEER", "ALLES"),
            ("ACCEPT_KARTEN_WERT_LEER", "STAPEL_MINUS"), ("MIN_ACCEPT_STAPEL_SIZE", "13"), ("CAN_MOVE_STAPEL", "0")]


def column_rules(suit, rank="VORHERIGE_MINUS", empty="ALLES", runs=True, move_suit=None, any_run=False,
                 down=0, up=1, wrap=False):
    rules = [("STAPELTYP", "TABLEAU"), ("ACCEPT_KARTEN_FARBE", suit), ("ACCEPT_KARTEN_WERT", rank),
             ("ACCEPT_KARTEN_WERT_LEER", empty)]
    if any_run:
        # Any face-up card moves with everything lying on it.
        rules += [("MOVE_STAPEL_CHECK", "0"), ("ACCEPT_STAPEL_CHECK", "0")]
    elif runs:
        rules += [("MOVE_STAPEL_FARBE", move_suit or suit), ("MOVE_STAPEL_WERT", rank)]
    else:
        rules.append(("MOVE_STAPEL", "-1"))
    if wrap:
        rules.append(("WRAP_AROUND", "1"))
    if down:
        rules.append(("INIT_KARTEN_VERDECKT", str(down)))
    if up:
        rules.append(("INIT_KARTEN_SICHTBAR", str(up)))
    return rules


def stock_rules(cards, draw=1, redeal=True, passes=None):
    click = "MOVE_VERKN_STAPEL AUFDECKEN" + (" xMULT" if draw > 1 else "")
    rules = [("STAPELTYP", "VORRAT"), ("CAN_MOVE_STAPEL", "0"), ("INIT_KARTEN_VERDECKT", str(cards)),
             ("CLICK_ON_VERDECKT", click)]
    if draw > 1:
        rules.append(("ANZAHL_AUFDECKEN", str(draw)))
    if redeal:
        fetch = "HOLEN_VERKN_ALLE STAPEL_VERDECKEN"
        if passes is not None:
            fetch += " HOLEN_xMULT"
            rules.append(("REST_COUNT_HOLEN", str(passes - 1)))
        rules.append(("CLICK_ON_LEER", fetch))
    return rules


def dealer_rules(cards):
    """A stock that deals one card onto each linked pile per click."""
    return [("STAPELTYP", "VORRAT"), ("CAN_MOVE_STAPEL", "0"), ("INIT_KARTEN_VERDECKT", str(cards)),
            ("CLICK_ON_VERDECKT", "MOVE_VERKN_STAPEL AUFDECKEN")]


WASTE_RULES = [("STAPELTYP", "MUELL"), ("MOVE_STAPEL", "-1"), ("ACCEPT_KARTEN_WERT", "NICHTS"),
               ("ACCEPT_KARTEN_WERT_LEER", "NICHTS")]

# ---------------------------------------------------------------- games


def klondike(name, draw=1, open_deal=False, passes=None, suit="ROT/SCHWARZ", empty="KÖNIG", redeal=True, columns=7,
             foundations=4, cards=52):
    t = Table()
    cols, founds = seq("T", columns), seq("F", foundations)
    for i, c in enumerate(cols):
        down, up = (0, i + 1) if open_deal else (i, 1)
        t.add(0, c, (1 + 1.2 * i, 3), column_rules(suit, empty=empty, down=down, up=up),
              src=cols + founds + ["WASTE"], dst=cols + founds, look=COLUMN_LOOK)
    for i, f in enumerate(founds):
        t.add(1, f, (1.2 * (columns - foundations) + 1 + 1.2 * i, 1), foundation_rules(back=True),
              src=cols + ["WASTE"], dst=cols)
    stock = cards - columns * (columns + 1) // 2
    t.add(2, "STOCK", (1, 1), stock_rules(stock, draw, redeal, passes), link=["WASTE"])
    t.add(3, "WASTE", (2.2, 1), WASTE_RULES, dst=cols + founds)
    return t


def yukon(name, suit="ROT/SCHWARZ", rank="VORHERIGE_MINUS", cells=0, open_deal=False):
    t = Table()
    cols, founds, free = seq("T", 7), seq("F", 4), seq("Z", cells)
    for i, c in enumerate(cols):
        down, up = (0, 1) if i == 0 else (i, 5)
        if open_deal:
            down, up = 0, down + up
        t.add(0, c, (1 + 1.2 * i, 1), column_rules(suit, rank, "KÖNIG", any_run=True, down=down, up=up),
              src=cols + founds + free, dst=cols + founds + free, look=COLUMN_LOOK)
    for i, f in enumerate(founds):
        t.add(1, f, (9.6, 1 + 1.6 * i), foundation_rules(back=True), src=cols + free, dst=cols)
    for i, z in enumerate(free):
        t.add(2, z, (10.8, 1 + 1.6 * i), [("STAPELTYP", "RESERVE"), ("MOVE_STAPEL", "-1")], src=cols,
              dst=cols + founds, look=CELL_LOOK)
    return t


def freecell(name, cells=4, suit="ROT/SCHWARZ", columns=(7, 7, 7, 7, 6, 6, 6, 6), filled_cells=0,
             empty="ALLES"):
    t = Table()
    cols, founds, free = seq("T", len(columns)), seq("F", 4), seq("Z", cells)
    for i, (c, n) in enumerate(zip(cols, columns)):
        rules = column_rules(suit, empty=empty, up=n) + [("MOVE_STAPEL_MAX_SIZE_ANZ_VERKN_LEER", "1")]
        t.add(0, c, (1 + 1.2 * i, 3), rules, src=cols + free + founds, dst=cols + free + founds, link=free,
              look=COLUMN_LOOK)
    for i, z in enumerate(free):
        rules = [("STAPELTYP", "RESERVE"), ("MOVE_STAPEL", "-1")]
        if i < filled_cells:
            rules.append(("INIT_KARTEN_SICHTBAR", "1"))
        t.add(1, z, (1 + 1.1 * i, 1), rules, src=cols, dst=cols + founds, look=CELL_LOOK)
    x0 = 1 + 1.1 * cells + 0.5
    for i, f in enumerate(founds):
        t.add(2, f, (x0 + 1.1 * i, 1), foundation_rules(back=True), src=cols + free, dst=cols + free)
    return t


def spider(name, columns, stock, foundations, deal_to=None, scorpion=False, empty="KÖNIG"):
    """columns: (face down, face up) per column."""
    t = Table()
    cols, founds = seq("T", len(columns)), seq("F", foundations)
    for i, (c, (down, up)) in enumerate(zip(cols, columns)):
        if scorpion:
            rules = column_rules("VORHERIGE", empty=empty, any_run=True, down=down, up=up)
        else:
            rules = column_rules("ALLES", empty="ALLES", move_suit="VORHERIGE", down=down, up=up)
        t.add(0, c, (1 + 1.2 * i, 3), rules, src=cols, dst=cols + founds, look=COLUMN_LOOK)
    for i, f in enumerate(founds):
        t.add(1, f, (1 + 1.2 * (len(cols) - foundations + i), 1), run_foundation_rules(), src=cols)
    if stock:
        t.add(2, "STOCK", (1, 1), dealer_rules(stock), link=deal_to or cols)
    return t


def castle(name, rows, aces=True, suit="ALLES", rank="VORHERIGE_MINUS", empty="ALLES", cells=0, filled=0):
    t = Table()
    rnames, founds, free = seq("R", len(rows)), seq("F", 4), seq("Z", cells)
    half = (len(rows) + 1) // 2
    for i, (r, n) in enumerate(zip(rnames, rows)):
        pos = (1, 1 + 1.2 * i) if i < half else (6.2, 1 + 1.2 * (i - half))
        look = ROW_LOOK if i < half else '<ANORDNUNG DELTA_VISIBLE="-0.22 0" DELTA_INVISIBLE="-0.1 0"/>'
        t.add(1, r, pos, column_rules(suit, rank, empty, runs=False, up=n), src=rnames + founds + free,
              dst=rnames + founds + free, look=look)
    for i, f in enumerate(founds):
        t.add(0, f, (3.6, 1 + 1.2 * i), foundation_rules(back=True, init_rank="ASS" if aces else None),
              src=rnames + free, dst=rnames + free)
    for i, z in enumerate(free):
        rules = [("STAPELTYP", "RESERVE"), ("MOVE_STAPEL", "-1")]
        if i < filled:
            rules.append(("INIT_KARTEN_SICHTBAR", "1"))
        t.add(2, z, (3.6 + 1.2 * (i % 2), 1 + 1.2 * (4 + i // 2)), rules, src=rnames, dst=rnames + founds,
              look=CELL_LOOK)
    return t


def golf(name, columns, stock, wrap=False, hole=None, empty_hole=False):
    t = Table()
    cols = seq("T", len(columns))
    for i, (c, n) in enumerate(zip(cols, columns)):
        rules = column_rules("ALLES", "NICHTS", "NICHTS", runs=False, up=n)
        pos = (1 + 1.2 * (i % 9), 3 + 2.2 * (i // 9)) if len(columns) > 9 else (1 + 1.2 * i, 3)
        t.add(1, c, pos, rules, dst=["ZIEL"], look=COLUMN_LOOK if n > 3 or len(columns) < 14 else FAN_LOOK)
    rules = [("STAPELTYP", "BASIS"), ("IS_ZIELSTAPEL", "1"), ("ACCEPT_KARTEN_FARBE", "ALLES"),
             ("ACCEPT_KARTEN_WERT", "PLUS_MINUS"), ("CAN_MOVE_STAPEL", "0"), ("ACCEPT_STAPEL_SIZE", "1")]
    if wrap:
        rules.append(("WRAP_AROUND", "1"))
    if hole:
        rules += [("INIT_KARTEN_FARBE", hole[0]), ("INIT_KARTEN_WERT", hole[1]), ("INIT_KARTEN_SICHTBAR", "1")]
        order = 0
    elif empty_hole:
        rules.append(("ACCEPT_KARTEN_WERT_LEER", "ALLES"))
        order = 2
    else:
        rules += [("INIT_KARTEN_SICHTBAR", "1"), ("ACCEPT_KARTEN_WERT_LEER", "NICHTS")]
        order = 2
    t.add(order, "ZIEL", (3.4, 1), rules, src=cols)
    if stock:
        t.add(3, "STOCK", (1, 1), [("STAPELTYP", "VORRAT"), ("CAN_MOVE_STAPEL", "0"),
                                   ("INIT_KARTEN_VERDECKT", str(stock)),
                                   ("CLICK_ON_VERDECKT", "MOVE_VERKN_STAPEL AUFDECKEN")], link=["ZIEL"])
    return t


def canfield(name, base="ASS", suit="ROT/SCHWARZ", draw=3, stock=35, open_reserve=False):
    t = Table()
    cols, founds = seq("T", 4), seq("F", 4)
    prefilled = base != "ASS"
    for i, f in enumerate(founds):
        rules = foundation_rules(back=True, wrap=prefilled, init_rank=base if prefilled else None,
                                 empty_rank="NICHTS" if prefilled else "ASS")
        t.add(0, f, (3.4 + 1.2 * i, 1), rules, src=cols + ["RESERVE", "WASTE"], dst=cols)
    t.add(1, "RESERVE", (1, 3), [("STAPELTYP", "RESERVE"), ("MOVE_STAPEL", "-1"), ("INIT_KARTEN_VERDECKT", "0" if open_reserve else "12"),
                                 ("INIT_KARTEN_SICHTBAR", "13" if open_reserve else "1"), ("ACCEPT_KARTEN_WERT", "NICHTS"),
                                 ("ACCEPT_KARTEN_WERT_LEER", "NICHTS")],
          dst=cols + founds, look='<ANORDNUNG DELTA_VISIBLE="0 0.08" DELTA_INVISIBLE="0 0.08"/>')
    for i, c in enumerate(cols):
        t.add(2, c, (3.4 + 1.2 * i, 3), column_rules(suit, wrap=True), src=cols + founds + ["RESERVE", "WASTE"],
              dst=cols + founds, look=COLUMN_LOOK)
    t.add(3, "STOCK", (1, 1), stock_rules(stock, draw), link=["WASTE"])
    t.add(4, "WASTE", (2.2, 1), WASTE_RULES, dst=cols + founds)
    return t


def forty(name, columns, up, suit="VORHERIGE", foundations=8, stock=64, aces=False, runs=False, down=0,
          passes=None):
    t = Table()
    cols, founds = seq("T", columns), seq("F", foundations)
    for i, c in enumerate(cols):
        t.add(0, c, (1 + 1.2 * i, 3), column_rules(suit, runs=runs, up=up, down=down), src=cols + founds + ["WASTE"],
              dst=cols + founds, look=COLUMN_LOOK)
    for i, f in enumerate(founds):
        t.add(-1 if aces else 1, f, (3.4 + 1.2 * i, 1), foundation_rules(init_rank="ASS" if aces else None),
              src=cols + ["WASTE"])
    t.add(2, "STOCK", (1, 1), stock_rules(stock, 1, redeal=passes is not None, passes=passes), link=["WASTE"])
    t.add(3, "WASTE", (2.2, 1), WASTE_RULES, dst=cols + founds)
    return t


# ---------------------------------------------------------------- the table's features
# The campaign meets the card table's features one by one: each helper below
# adds one to a table built above and returns the root keys it needs.


def set_attr(attrs, key, value):
    for i, (k, _) in enumerate(attrs):
        if k == key:
            attrs[i] = (key, value)
            return
    attrs.append((key, value))


def attr_of(attrs, key, default="0"):
    return dict(attrs).get(key, default)


def with_wishes(look, wishes):
    """The arrangement `look` (one ANORDNUNG tag) with card wishes, each a list of (key, value)."""
    inner = "".join("<WUNSCH %s/>" % " ".join('%s="%s"' % kv for kv in w) for w in wishes)
    return look.replace("/>", "><WUENSCHE>%s</WUENSCHE></ANORDNUNG>" % inner, 1)


def add_wish(t, name, wish):
    p = t.pile(name)
    if "<WUENSCHE>" in p[7]:
        p[7] = p[7].replace("</WUENSCHE>", "<WUNSCH %s/></WUENSCHE>" % " ".join('%s="%s"' % kv for kv in wish), 1)
    else:
        p[7] = with_wishes(p[7], [wish])


def with_stars(t, columns):
    """A face-up star card in each column, on its face-down cards and under its face-up card: the star is
    found as soon as the cards on it have left."""
    for name in columns:
        attrs = t.pile(name)[3]
        down = int(attr_of(attrs, "INIT_KARTEN_VERDECKT"))
        set_attr(attrs, "INIT_KARTEN_SICHTBAR", str(int(attr_of(attrs, "INIT_KARTEN_SICHTBAR")) + 1))
        add_wish(t, name, [("FARBE", "EXTRA"), ("POSITION", str(down)), ("VISIBLE", "1")])
    return [("ANZAHL_STERNE", str(len(columns))), ("STERNETYP", "0")]


def with_lock(t, key_pile, locked, channel=0):
    """Locks and their key of one colour (channel 0 gold, 1 silver, 2 red, 3 blue), dealt by wishes: the
    uncovered card of key_pile is an ace that carries the key; each (pile, place) of locked carries a lock of
    that colour, which opens once the ace lies on a foundation."""
    top = int(attr_of(t.pile(key_pile)[3], "INIT_KARTEN_VERDECKT")) + \
        int(attr_of(t.pile(key_pile)[3], "INIT_KARTEN_SICHTBAR")) - 1
    colour = " ".join("1" if k == channel else "0" for k in range(4))
    add_wish(t, key_pile, [("WERT", "ASS"), ("POSITION", str(top)), ("VISIBLE", "1"), ("KEY", colour),
                           ("USERNAME", "SCHLUESSEL")])
    for name, place in locked:
        add_wish(t, name, [("POSITION", str(place)), ("LOCK", colour)])
    return []


def with_auto_fill(t, source, targets):
    """The source's uncovered card moves by itself onto each of the targets that is empty."""
    p = t.pile(source)
    p[8].append(("AUTO_FILL", list(targets)))
    set_attr(p[3], "AUTO_FILL_MAKE_VISIBLE", "1")
    return []


def with_joker_pile(t, pos, targets):
    """The pile "JOKER" where the wildcards and jokers bought in the shop lie; from it they go onto any of the
    targets, whatever the target's rules. A joker comes back to it once it lies free again; a wildcard laid
    out plays as the card it shows, and the copy of that card that no foundation can take any more comes
    back to it as a used card. It counts as a goal, so that a card there never stands between the player
    and the win."""
    t.add(9, "JOKER", pos, [("STAPELTYP", "WILDCARD_JOKER"), ("IS_ZIELSTAPEL", "1"), ("MOVE_STAPEL", "-1"),
                            ("ACCEPT_KARTEN_WERT", "NICHTS"), ("ACCEPT_KARTEN_WERT_LEER", "NICHTS")], dst=targets)
    for name in targets:
        t.pile(name)[4].append("JOKER")
    return []


def with_removal_pile(t, pos):
    """The pile "STAPEL_ABLAGE" that the remove gift (god 3) lays a face-up card of a column on: a goal whose
    cards count at the win, which the player cannot lay cards on nor take them from."""
    t.add(9, "STAPEL_ABLAGE", pos, [("STAPELTYP", "ABLAGE"), ("IS_ZIELSTAPEL", "2"), ("CAN_MOVE_STAPEL", "0"),
                                    ("ACCEPT_KARTEN_WERT", "NICHTS"), ("ACCEPT_KARTEN_WERT_LEER", "NICHTS")])
    return [("REMOVE_QUELLSTAPEL_TYP", "TABLEAU"), ("REMOVE_ZIELSTAPEL_NAME", "STAPEL_ABLAGE")]


def with_shuffled_stock(t, bottom):
    """The stock in two arrangements, its bottom cards and the rest on them, so that the shuffle gift
    (god 2) mixes them: it trades the bottom cards for cards of the rest."""
    t.pile("STOCK")[7] = (
        '<ANORDNUNG NAME="UNTEN" MAX_CARDS="%d" DELTA_VISIBLE="0 0" DELTA_INVISIBLE="0 0"><NEXT> "|OBEN|" </NEXT>'
        '</ANORDNUNG><ANORDNUNG NAME="OBEN" DELTA_VISIBLE="0 0" DELTA_INVISIBLE="0 0"/>' % bottom)
    return [("SHUFFLE_STAPEL_NAME", "STOCK")]


def pairs(name, columns=(7, 7, 7, 7, 6, 6, 6, 6), cells=2):
    """Pairs: every card face up in columns that take nothing; two cards of the same rank laid one on the
    other on the pair pile "PAAR" leave together for the goal "ABLAGE". Two cells hold a card each."""
    t = Table()
    cols, free = seq("T", len(columns)), seq("Z", cells)
    for i, (c, n) in enumerate(zip(cols, columns)):
        t.add(0, c, (1 + 1.2 * i, 3), column_rules("ALLES", "NICHTS", "NICHTS", runs=False, up=n),
              dst=["PAAR"] + free, look=COLUMN_LOOK)
    t.add(1, "PAAR", (1, 1), [("STAPELTYP", "ABLAGE"), ("PAIRS", "1"), ("ACCEPT_KARTEN_WERT", "VORHERIGE"),
                              ("ACCEPT_STAPEL_SIZE", "1"), ("MOVE_STAPEL", "-1")],
          src=cols + free, dst=free, lists=[("PAIR_GOAL", ["ABLAGE"])])
    for i, z in enumerate(free):
        t.add(2, z, (2.4 + 1.2 * i, 1), [("STAPELTYP", "RESERVE"), ("MOVE_STAPEL", "-1")], src=cols + ["PAAR"],
              dst=["PAAR"], look=CELL_LOOK)
    t.add(3, "ABLAGE", (9.4, 1), [("STAPELTYP", "BASIS"), ("IS_ZIELSTAPEL", "1"), ("CAN_MOVE_STAPEL", "0"),
                                  ("ACCEPT_KARTEN_WERT", "NICHTS"), ("ACCEPT_KARTEN_WERT_LEER", "NICHTS")])
    return t


def featured(table, *features):
    """The table and the root keys its features need; each feature is (helper, its arguments)."""
    attrs = []
    for helper, *args in features:
        attrs += helper(table, *args)
    return table, attrs


def bakers_dozen(name):
    """Thirteen columns of four, every king at the bottom of a column."""
    t = Table()
    cols, founds = seq("T", 13), seq("F", 4)
    king = ('<ANORDNUNG DELTA_VISIBLE="0 0.25" DELTA_INVISIBLE="0 0.12"><WUENSCHE>'
            '<WUNSCH WERT="KÖNIG" POSITION="0"/></WUENSCHE></ANORDNUNG>')
    for i, c in enumerate(cols):
        t.add(0, c, (1 + 1.2 * i, 3), column_rules("ALLES", empty="NICHTS", runs=False, up=4),
              src=cols + founds, dst=cols + founds, look=king if i % 4 == 0 else COLUMN_LOOK)
    for i, f in enumerate(founds):
        t.add(1, f, (5.8 + 1.2 * i, 1), foundation_rules(back=True), src=cols, dst=cols)
    return t


def castles_in_spain(name):
    """Thirteen columns of three face-down cards and one face-up, built down in alternating colours."""
    t = Table()
    cols, founds = seq("T", 13), seq("F", 4)
    for i, c in enumerate(cols):
        t.add(0, c, (1 + 1.2 * i, 3), column_rules("ROT/SCHWARZ", runs=False, down=3, up=1),
              src=cols + founds, dst=cols + founds, look=COLUMN_LOOK)
    for i, f in enumerate(founds):
        t.add(1, f, (5.8 + 1.2 * i, 1), foundation_rules(back=True), src=cols, dst=cols)
    return t


def fan(name):
    """Seventeen fans of three cards and one of one, built down in suit one card at a time."""
    t = Table()
    fans, founds = seq("T", 18), seq("F", 4)
    for i, c in enumerate(fans):
        t.add(0, c, (1 + 1.9 * (i % 6), 3 + 1.3 * (i // 6)),
              column_rules("VORHERIGE", empty="KÖNIG", runs=False, up=3 if i < 17 else 1),
              src=fans + founds, dst=fans + founds, look=FAN_LOOK)
    for i, f in enumerate(founds):
        t.add(1, f, (3.85 + 1.9 * i, 1), foundation_rules(back=True), src=fans, dst=fans)
    return t


TWO_DECKS = [("ANZAHL_KARTEN", "104")]

# (category, game, variant, table, root attributes, German title, English title, German text, English text)
VARIANTS = [
    ("Klondike", "Klondike", "Klondike1", klondike("Klondike1"), [],
     "Klondike – eine Karte", "Klondike – draw one",
     "Der Klassiker: absteigend in wechselnden Farben bauen, Asse auf die Ablagen. Der Stapel gibt eine Karte.",
     "The classic: build down in alternating colours, aces to the foundations. The stock gives one card."),
    ("Klondike", "Klondike", "Klondike3", klondike("Klondike3", draw=3), [],
     "Klondike – drei Karten", "Klondike – draw three",
     "Wie Klondike, doch der Stapel gibt drei Karten auf einmal.",
     "Like Klondike, but the stock gives three cards at a time."),
    ("Klondike", "Klondike", "KlondikeOffen", klondike("KlondikeOffen", open_deal=True), [],
     "Klondike – offen", "Klondike – open",
     "Klondike mit offen ausgeteilten Spalten: jeder Zug lässt sich planen.",
     "Klondike with every column dealt face up: every move can be planned."),
    ("Klondike", "Klondike", "KlondikeVegas", klondike("KlondikeVegas", draw=3, passes=3), [],
     "Klondike – drei Runden", "Klondike – three passes",
     "Drei Karten auf einmal, und der Stapel darf nur dreimal durchgespielt werden.",
     "Three cards at a time, and the stock may be played through three times only."),
    ("Klondike", "Klondike", "KlondikeFrei", klondike("KlondikeFrei", empty="ALLES"), [],
     "Klondike – freie Spalten", "Klondike – open spaces",
     "Klondike, doch eine leere Spalte nimmt jede Karte, nicht nur einen König.",
     "Klondike, but an empty column takes any card, not only a king."),
    ("Klondike", "Klondike", "KlondikeOffen3", klondike("KlondikeOffen3", draw=3, open_deal=True), [],
     "Klondike – offen, drei Karten", "Klondike – open, draw three",
     "Offen ausgeteilte Spalten, und der Stapel gibt drei Karten auf einmal.",
     "Columns dealt face up, and the stock gives three cards at a time."),
    ("Klondike", "Whitehead", "Whitehead",
     klondike("Whitehead", open_deal=True, suit="ALLE_SELBE", empty="ALLES", redeal=False), [],
     "Whitehead", "Whitehead",
     "Alle Karten liegen offen. Gebaut wird absteigend in gleicher Farbe (Rot auf Rot, Schwarz auf Schwarz); "
     "der Stapel wird nur einmal durchgespielt.",
     "All cards lie face up. Build down in the same colour (red on red, black on black); the stock is played "
     "through once."),
    ("Klondike", "Gargantua", "Gargantua",
     klondike("Gargantua", passes=2, columns=9, foundations=8, cards=104), TWO_DECKS,
     "Gargantua", "Gargantua",
     "Klondike mit zwei Spielen: neun Spalten, acht Ablagen. Der Stapel gibt eine Karte und darf zweimal "
     "durchgespielt werden; leere Spalten nehmen nur Könige.",
     "Klondike with two decks: nine columns, eight foundations. The stock gives one card and may be played "
     "through twice; empty columns take kings only."),
    ("Yukon", "Yukon", "Yukon", yukon("Yukon"), [],
     "Yukon", "Yukon",
     "Ohne Stapel: jede offene Karte darf mit allem, was auf ihr liegt, bewegt werden. Absteigend in wechselnden "
     "Farben bauen.",
     "No stock: any face-up card may move together with everything on it. Build down in alternating colours."),
    ("Yukon", "Yukon", "Russisch", yukon("Russisch", suit="VORHERIGE"), [],
     "Russische Patience", "Russian Solitaire",
     "Wie Yukon, doch gebaut wird absteigend in derselben Farbe.",
     "Like Yukon, but build down in suit."),
    ("Yukon", "Yukon", "Alaska", yukon("Alaska", suit="VORHERIGE", rank="PLUS_MINUS"), [],
     "Alaska", "Alaska",
     "Wie die Russische Patience, doch in derselben Farbe auf- oder absteigend bauen.",
     "Like Russian Solitaire, but build up or down in suit."),
    ("Yukon", "Yukon", "YukonOffen", yukon("YukonOffen", open_deal=True), [],
     "Yukon – offen", "Yukon – open",
     "Yukon mit offen ausgeteilten Karten.",
     "Yukon with every card dealt face up."),
    ("Yukon", "YukonZellen", "YukonZellen", yukon("YukonZellen", cells=2), [],
     "Yukon mit Zellen", "Yukon Cells",
     "Yukon mit zwei freien Zellen für je eine Karte.",
     "Yukon with two free cells for one card each."),
    ("Yukon", "YukonZellen", "RussischZellen", yukon("RussischZellen", suit="VORHERIGE", cells=2), [],
     "Russische Patience mit Zellen", "Russian Cells",
     "Die Russische Patience mit zwei freien Zellen.",
     "Russian Solitaire with two free cells."),
    ("FreeCell", "FreeCell", "FreeCell", freecell("FreeCell"), [],
     "FreeCell", "FreeCell",
     "Alle Karten offen, vier freie Zellen für je eine Karte. Absteigend in wechselnden Farben bauen.",
     "All cards face up, four free cells for one card each. Build down in alternating colours."),
    ("FreeCell", "FreeCell", "FreeCell3", freecell("FreeCell3", cells=3), [],
     "FreeCell – drei Zellen", "FreeCell – three cells",
     "FreeCell mit nur drei freien Zellen.",
     "FreeCell with three free cells only."),
    ("FreeCell", "BakersGame", "BakersGame", freecell("BakersGame", suit="VORHERIGE"), [],
     "Bäckerspiel", "Baker's Game",
     "Wie FreeCell, doch gebaut wird absteigend in derselben Farbe.",
     "Like FreeCell, but build down in suit."),
    ("FreeCell", "EightOff", "EightOff",
     freecell("EightOff", cells=8, suit="VORHERIGE", columns=(6,) * 8, filled_cells=4, empty="KÖNIG"), [],
     "Acht frei", "Eight Off",
     "Acht Zellen, vier davon schon belegt. Absteigend in derselben Farbe bauen; freie Spalten nehmen nur Könige.",
     "Eight cells, four of them already taken. Build down in suit; empty columns take kings only."),
    ("FreeCell", "Seahaven", "Seahaven",
     freecell("Seahaven", cells=4, suit="VORHERIGE", columns=(5,) * 10, filled_cells=2, empty="KÖNIG"), [],
     "Seehafen", "Seahaven Towers",
     "Zehn Spalten zu fünf Karten, zwei der vier Zellen belegt. Absteigend in derselben Farbe; freie Spalten "
     "nehmen nur Könige.",
     "Ten columns of five cards, two of the four cells taken. Build down in suit; empty columns take kings only."),
    ("Spider", "Spider", "Spider1", spider("Spider1", [(5, 1)] * 4 + [(4, 1)] * 6, 50, 8),
     [("KARTEN_FARBE", "PIK")] + TWO_DECKS,
     "Spinne – eine Farbe", "Spider – one suit",
     "Zwei Spiele, nur Pik. Absteigend bauen; eine volle Folge vom König bis zum Ass geht auf die Ablage. Der "
     "Stapel gibt jeder Spalte eine Karte.",
     "Two decks, spades only. Build down; a full run from king to ace goes to the foundations. The stock deals "
     "one card to every column."),
    ("Spider", "Spider", "Spider2", spider("Spider2", [(5, 1)] * 4 + [(4, 1)] * 6, 50, 8),
     [("KARTEN_FARBE", "SCHWARZ")] + TWO_DECKS,
     "Spinne – zwei Farben", "Spider – two suits",
     "Zwei Spiele, nur Pik und Kreuz. Absteigend bauen, als Folge ziehen nur in derselben Farbe; eine volle "
     "Folge vom König bis zum Ass geht auf die Ablage. Der Stapel gibt jeder Spalte eine Karte.",
     "Two decks, spades and clubs only. Build down; only runs in suit move together; a full run from king to "
     "ace goes to the foundations. The stock deals one card to every column."),
    ("Spider", "Spider", "Spider4", spider("Spider4", [(5, 1)] * 4 + [(4, 1)] * 6, 50, 8), TWO_DECKS,
     "Spinne – vier Farben", "Spider – four suits",
     "Zwei Spiele in allen vier Farben. Absteigend bauen, als Folge ziehen nur in derselben Farbe; eine volle "
     "Folge vom König bis zum Ass in einer Farbe geht auf die Ablage. Der Stapel gibt jeder Spalte eine Karte.",
     "Two decks in all four suits. Build down; only runs in suit move together; a full run from king to ace "
     "in one suit goes to the foundations. The stock deals one card to every column."),
    ("Spider", "EinfacherSimon", "EinfacherSimon",
     spider("EinfacherSimon", [(0, 8)] * 3 + [(0, n) for n in range(7, 0, -1)], 0, 4), [],
     "Einfacher Simon", "Simple Simon",
     "Ein Spiel, alle Karten offen auf zehn Spalten. Absteigend bauen, als Folge ziehen nur in derselben "
     "Farbe; eine volle Folge vom König bis zum Ass geht auf die Ablage. Freie Spalten nehmen jede Karte.",
     "One deck, every card face up on ten columns. Build down; only runs in suit move together; a full run "
     "from king to ace goes to the foundations. Empty columns take any card."),
    ("Spider", "Spider", "SpinneOffen",
     spider("SpinneOffen", [(0, 6)] * 4 + [(0, 5)] * 6, 50, 8), [("KARTEN_FARBE", "PIK")] + TWO_DECKS,
     "Spinne – eine Farbe, offen", "Spider – one suit, open",
     "Die Spinne mit einer Farbe, alle Spalten offen ausgeteilt.",
     "One-suit Spider with every column dealt face up."),
    ("Spider", "Spiderette", "Spiderette1", spider("Spiderette1", [(i, 1) for i in range(7)], 24, 4),
     [("KARTEN_FARBE", "PIK")],
     "Kleine Spinne – eine Farbe", "Spiderette – one suit",
     "Spinne mit einem Spiel aus viermal Pik auf sieben Spalten, ausgeteilt wie Klondike.",
     "Spider with one deck of four times spades on seven columns, dealt like Klondike."),
    ("Spider", "Scorpion", "Scorpion",
     spider("Scorpion", [(3, 4)] * 4 + [(0, 7)] * 3, 3, 4, deal_to=["T1", "T2", "T3"], scorpion=True), [],
     "Skorpion", "Scorpion",
     "Absteigend in derselben Farbe bauen; jede offene Karte zieht alles mit, was auf ihr liegt. Freie Spalten "
     "nehmen nur Könige; die letzten drei Karten verteilt der Stapel.",
     "Build down in suit; any face-up card takes everything on it along. Empty columns take kings only; the "
     "stock deals the last three cards."),
    ("Spider", "Scorpion", "Wespe",
     spider("Wespe", [(0, 7)] * 7, 3, 4, deal_to=["T1", "T2", "T3"], scorpion=True, empty="ALLES"), [],
     "Wespe", "Wasp",
     "Skorpion mit allen Karten offen; freie Spalten nehmen jede Karte.",
     "Scorpion with every card face up; empty columns take any card."),
    ("Golf", "Golf", "GolfRund", golf("GolfRund", [5] * 7, 16, wrap=True), [],
     "Golf – rundherum", "Golf – round the corner",
     "Golf, bei dem auf den König wieder das Ass folgt.",
     "Golf in which the ace follows the king again."),
    ("Golf", "Golf", "Golf", golf("Golf", [5] * 7, 16), [],
     "Golf", "Golf",
     "Eine Karte auf die Ablage legen, die um eins höher oder niedriger ist, gleich welche Farbe; auf den König "
     "folgt nichts. Der Stapel gibt eine neue Karte auf die Ablage.",
     "Play a card one higher or lower onto the discard, whatever its suit; nothing follows a king. The stock "
     "turns a new card onto the discard."),
    ("Golf", "SchwarzesLoch", "SchwarzesLoch", golf("SchwarzesLoch", [3] * 17, 0, wrap=True, hole=("PIK", "ASS")), [],
     "Schwarzes Loch", "Black Hole",
     "Alles muss ins Loch, das mit dem Pik-Ass beginnt: je eine Karte um eins höher oder niedriger, rundherum.",
     "Everything goes into the hole, which starts with the ace of spades: one higher or lower each time, "
     "round the corner."),
    ("Reserve", "Canfield", "Canfield", canfield("Canfield", draw=1), [],
     "Canfield – eine Karte", "Canfield – draw one",
     "Dreizehn Karten in der Reserve, vier Spalten, eine Karte vom Stapel. Auf den Ablagen von Ass bis König in "
     "derselben Farbe.",
     "Thirteen cards in the reserve, four columns, one card from the stock. Foundations from ace to king "
     "in suit."),
    ("Reserve", "Canfield", "Canfield3", canfield("Canfield3", draw=3), [],
     "Canfield – drei Karten", "Canfield – draw three",
     "Dreizehn Karten in der Reserve, vier Spalten, drei Karten vom Stapel. Auf den Ablagen von Ass bis König "
     "in derselben Farbe; in den Spalten absteigend in wechselnden Farben, auf das Ass folgt der König.",
     "Thirteen cards in the reserve, four columns, three cards from the stock. Foundations from ace to king in "
     "suit; the columns build down in alternating colours, the king following the ace."),
    ("Reserve", "Canfield", "Lagerhaus", canfield("Lagerhaus", base="2", suit="VORHERIGE", draw=1, stock=31), [],
     "Lagerhaus", "Storehouse",
     "Die Zweien liegen auf den Ablagen, das Ass kommt zuletzt. In derselben Farbe absteigend bauen, eine Karte "
     "vom Stapel.",
     "The twos lie on the foundations, the ace comes last. Build down in suit, one card from the stock."),
    ("Reserve", "Canfield", "CanfieldOffen", canfield("CanfieldOffen", draw=1, open_reserve=True), [],
     "Canfield – offene Reserve", "Canfield – open reserve",
     "Canfield mit offen ausgelegter Reserve und einer Karte vom Stapel.",
     "Canfield with the reserve laid out face up and one card from the stock."),
    ("Reserve", "VierzigRaeuber", "VierzigRaeuber", forty("VierzigRaeuber", 10, 4), TWO_DECKS,
     "Vierzig Räuber", "Forty Thieves",
     "Zwei Spiele, zehn Spalten zu vier offenen Karten. Einzeln und absteigend in derselben Farbe bauen; freie "
     "Spalten nehmen jede Karte. Der Stapel wird nur einmal durchgespielt.",
     "Two decks, ten columns of four face-up cards. Build down in suit one card at a time; empty columns take "
     "any card. The stock is played through once."),
    ("Reserve", "VierzigRaeuber", "Lucas", forty("Lucas", 13, 3, stock=57, aces=True), TWO_DECKS,
     "Lucas", "Lucas",
     "Zwei Spiele; die acht Asse liegen schon auf den Ablagen, dreizehn Spalten zu drei Karten. Einzeln und in "
     "derselben Farbe bauen; der Stapel wird nur einmal durchgespielt.",
     "Two decks; the eight aces already lie on the foundations, thirteen columns of three cards. Build one card "
     "at a time in suit; the stock is played through once."),
    ("Reserve", "VierzigRaeuber", "Begrenzt", forty("Begrenzt", 12, 3, stock=68), TWO_DECKS,
     "Begrenzt", "Limited",
     "Zwei Spiele, zwölf Spalten zu drei Karten. Einzeln und in derselben Farbe bauen; der Stapel wird nur "
     "einmal durchgespielt.",
     "Two decks, twelve columns of three cards. Build one card at a time in suit; the stock is played through "
     "once."),
    ("Reserve", "VierzigRaeuber", "Strassen", forty("Strassen", 10, 4, suit="ROT/SCHWARZ"), TWO_DECKS,
     "Straßen", "Streets",
     "Wie Vierzig Räuber, doch absteigend in wechselnden Farben bauen.",
     "Like Forty Thieves, but build down in alternating colours."),
    ("Reserve", "VierzigRaeuber", "NummerZehn",
     forty("NummerZehn", 10, 2, suit="ROT/SCHWARZ", runs=True, down=2), TWO_DECKS,
     "Nummer Zehn", "Number Ten",
     "Zwei Spiele, zehn Spalten zu zwei verdeckten und zwei offenen Karten. Absteigend in wechselnden Farben "
     "bauen, Folgen dürfen als Ganzes gezogen werden; freie Spalten nehmen jede Karte. Der Stapel wird nur "
     "einmal durchgespielt.",
     "Two decks, ten columns of two face-down and two face-up cards. Build down in alternating colours; runs "
     "may be moved as a whole, empty columns take any card. The stock is played through once."),
    ("Reserve", "VierzigRaeuber", "ReiheUndGlied",
     forty("ReiheUndGlied", 10, 1, suit="ROT/SCHWARZ", runs=True, down=3), TWO_DECKS,
     "Reih und Glied", "Rank and File",
     "Wie Nummer Zehn, doch liegen in jeder Spalte drei Karten verdeckt und eine offen.",
     "Like Number Ten, but every column holds three face-down cards and one face-up."),
    ("Reserve", "VierzigRaeuber", "VierzigUndAcht", forty("VierzigUndAcht", 8, 5, passes=2), TWO_DECKS,
     "Vierzig und Acht", "Forty and Eight",
     "Zwei Spiele, acht Spalten zu fünf offenen Karten. Einzeln und absteigend in derselben Farbe bauen; freie "
     "Spalten nehmen jede Karte. Der Stapel darf zweimal durchgespielt werden.",
     "Two decks, eight columns of five face-up cards. Build down in suit one card at a time; empty columns "
     "take any card. The stock may be played through twice."),
    ("Reserve", "VierzigRaeuber", "FleissigeAsse", forty("FleissigeAsse", 12, 1, stock=92), TWO_DECKS,
     "Fleißige Asse", "Busy Aces",
     "Wie Vierzig Räuber, doch mit zwölf Spalten zu einer Karte.",
     "Like Forty Thieves, but with twelve columns of one card."),
    ("Burg", "Belagerung", "Belagerung", castle("Belagerung", [6] * 8), [],
     "Belagerte Burg", "Beleaguered Castle",
     "Die Asse liegen schon auf den Ablagen, die übrigen Karten offen in acht Reihen. Einzeln bewegen, "
     "absteigend ohne Rücksicht auf die Farbe bauen; freie Reihen nehmen jede Karte.",
     "The aces already lie on the foundations, the other cards face up in eight rows. Move one card at a time, "
     "build down regardless of suit; empty rows take any card."),
    ("Burg", "Belagerung", "Gassen", castle("Gassen", [7] * 4 + [6] * 4, aces=False), [],
     "Straßen und Gassen", "Streets and Alleys",
     "Wie die Belagerte Burg, doch die Asse liegen mitten in den Reihen.",
     "Like Beleaguered Castle, but the aces lie among the rows."),
    ("Burg", "Festung", "Festung",
     castle("Festung", [6, 6] + [5] * 8, aces=False, suit="VORHERIGE", rank="PLUS_MINUS"), [],
     "Festung", "Fortress",
     "Zehn offene Reihen; einzeln bewegen, in derselben Farbe auf- oder absteigend bauen. Freie Reihen nehmen "
     "jede Karte.",
     "Ten open rows; move one card at a time, build up or down in suit. Empty rows take any card."),
    ("Burg", "Bastion", "Bastion",
     castle("Bastion", [5] * 10, aces=False, suit="VORHERIGE", rank="PLUS_MINUS", cells=2, filled=2), [],
     "Bastion", "Bastion",
     "Zehn Reihen zu fünf Karten, die letzten zwei Karten in zwei Zellen. Einzeln bewegen, in derselben Farbe "
     "auf- oder absteigend bauen; freie Reihen nehmen jede Karte.",
     "Ten rows of five cards, the last two cards in two cells. Move one card at a time, build up or down in "
     "suit; empty rows take any card."),
    ("Burg", "Baeckerdutzend", "SpanischePatience", castle("SpanischePatience", [4] * 13, aces=False), [],
     "Spanische Patience", "Spanish Patience",
     "Dreizehn offene Reihen zu vier Karten. Einzeln bewegen, absteigend ohne Rücksicht auf die Farbe bauen; "
     "freie Reihen nehmen jede Karte.",
     "Thirteen open rows of four cards. Move one card at a time, build down regardless of suit; empty rows "
     "take any card."),
    ("Burg", "Baeckerdutzend", "LuftschloesserSpanien", castles_in_spain("LuftschloesserSpanien"), [],
     "Luftschlösser in Spanien", "Castles in Spain",
     "Dreizehn Spalten zu drei verdeckten Karten und einer offenen. Einzeln bewegen, absteigend in wechselnden "
     "Farben bauen; freie Spalten nehmen jede Karte.",
     "Thirteen columns of three face-down cards and one face-up. Move one card at a time, build down in "
     "alternating colours; empty columns take any card."),
    ("Burg", "Baeckerdutzend", "Baeckerdutzend", bakers_dozen("Baeckerdutzend"), [],
     "Bäckerdutzend", "Baker's Dozen",
     "Dreizehn offene Spalten zu vier Karten, die Könige zuunterst. Einzeln bewegen, absteigend ohne Rücksicht "
     "auf die Farbe bauen; leere Spalten bleiben leer.",
     "Thirteen open columns of four cards, the kings at the bottom. Move one card at a time, build down "
     "regardless of suit; empty columns stay empty."),
    ("Burg", "Faecher", "Faecher", fan("Faecher"), [],
     "Fächer", "Fan",
     "Achtzehn offene Fächer zu drei Karten. Einzeln bewegen, absteigend in derselben Farbe bauen; leere "
     "Fächer nehmen nur Könige.",
     "Eighteen open fans of three cards. Move one card at a time, build down in suit; empty fans take kings "
     "only."),
]

CATEGORIES = [
    ("Klondike", "Klondike", "Klondike"),
    ("Yukon", "Yukon", "Yukon"),
    ("FreeCell", "FreeCell", "FreeCell"),
    ("Spider", "Spinnen", "Spiders"),
    ("Golf", "Golf", "Golf"),
    ("Reserve", "Reserve und Stapel", "Reserve and stock"),
    ("Burg", "Burgen", "Castles"),
]

GAMES = {
    "Klondike": ("Klondike", "Klondike"), "Whitehead": ("Whitehead", "Whitehead"), "Yukon": ("Yukon", "Yukon"),
    "FreeCell": ("FreeCell", "FreeCell"), "BakersGame": ("Bäckerspiel", "Baker's Game"),
    "EightOff": ("Acht frei", "Eight Off"), "Seahaven": ("Seehafen", "Seahaven Towers"),
    "Spider": ("Spinne", "Spider"), "EinfacherSimon": ("Einfacher Simon", "Simple Simon"),
    "Scorpion": ("Skorpion", "Scorpion"), "YukonZellen": ("Yukon mit Zellen", "Yukon Cells"),
    "Spiderette": ("Kleine Spinne", "Spiderette"), "Belagerung": ("Belagerte Burg", "Beleaguered Castle"), "Bastion": ("Bastion", "Bastion"),
    "Festung": ("Festung", "Fortress"), "Baeckerdutzend": ("Bäckerdutzend", "Baker's Dozen"),
    "Faecher": ("Fächer", "Fan"), "Gargantua": ("Gargantua", "Gargantua"),
    "Golf": ("Golf", "Golf"), "SchwarzesLoch": ("Schwarzes Loch", "Black Hole"),
    "AlleInReihe": ("Alle in einer Reihe", "All in a Row"), "Canfield": ("Canfield", "Canfield"),
    "VierzigRaeuber": ("Vierzig Räuber", "Forty Thieves"),
}

# Rules files of the campaign only (not offered as free games): harder
# relatives of the free games for the later chapters.
CAMPAIGN_VARIANTS = [
    ("KlondikeZweiRunden", klondike("KlondikeZweiRunden", passes=2), []),
    ("YukonEineZelle", yukon("YukonEineZelle", cells=1), []),
]


def campaign_variant(name, table_and_attrs):
    table, attrs = table_and_attrs
    CAMPAIGN_VARIANTS.append((name, table, attrs))


# The levels that bring in a feature of the table, each on a rules file of
# its own: stars to find, a pile for the shop's wildcards and jokers, a
# reserve that fills empty columns, locks with their key (laid by card
# wishes), a pair pile, and the piles the shuffle and remove gifts act on.
campaign_variant("KlondikeSterne", featured(klondike("KlondikeSterne"), (with_stars, ["T2", "T3", "T4"])))
campaign_variant("Klondike3Joker", featured(klondike("Klondike3Joker", draw=3),
                                            (with_joker_pile, (3.4, 1), seq("T", 7))))
campaign_variant("CanfieldAuto", featured(canfield("CanfieldAuto", draw=1, open_reserve=True),
                                          (with_auto_fill, "RESERVE", seq("T", 4))))
campaign_variant("FreeCellSchloss", featured(freecell("FreeCellSchloss", cells=3),
                                             (with_lock, "T1", [("T6", 5), ("T3", 3)])))
campaign_variant("Paare", (pairs("Paare"), []))
# The castle's doors keep the other three colours of lock, one to a level:
# silver at the gate, blue in the courtyard, red in the guardroom.
campaign_variant("KlondikeSchloss", featured(klondike("KlondikeSchloss", draw=3, passes=3),
                                                  (with_lock, "T7", [("T5", 2), ("T6", 4)], 1)))
campaign_variant("RussischEineZelle", featured(yukon("RussischEineZelle", suit="VORHERIGE", cells=1),
                                               (with_lock, "T2", [("T5", 3), ("T7", 5)], 2)))
campaign_variant("EightOffSchloss", featured(freecell("EightOffSchloss", cells=8, suit="VORHERIGE", columns=(6,) * 8,
                                                      filled_cells=4, empty="KÖNIG"),
                                             (with_lock, "T8", [("T2", 2), ("T4", 4)], 3)))
campaign_variant("FreeCellKoenige", featured(freecell("FreeCellKoenige", empty="KÖNIG"),
                                             (with_removal_pile, (10.6, 1))))
campaign_variant("LagerhausMischen", featured(canfield("LagerhausMischen", base="2", suit="VORHERIGE", draw=1,
                                                       stock=31), (with_shuffled_stock, 15)))

# The campaign: four chapters of six levels, from the easiest games of the
# village to the hardest of the castle. A chapter is (German title, English
# title, its levels); a level is (rules file's variant, German title, English
# title, game tutorial started with it or None[, the gift it grants]).
#
# The features of the table come one by one, each with its game tutorial:
# stars to find (chapter 1, "STERNE"), the pile the shop's wildcards and
# jokers lie on ("JOKERSTAPEL") and a reserve that fills empty columns by
# itself (the Canfield tutorial's last page) in chapter 2, locks and their
# key ("SCHLOSS") and pairs ("PAARE") in chapter 3. The four gifts (the
# profile's unlocks "GOD0" to "GOD3") are granted when a level starts, their
# bars then shown in every campaign game; each explains itself the first time
# its bar is full ("GOD_<n>_READY"): the reveal gift in chapter 3, the free
# undo there too, remove and shuffle in chapter 4 on the tables that have the
# piles they act on.
#
# What a level grants: the first level of every chapter shows the chapter's
# building on the map when it starts ("BUILDING_<cc>", UNLOCKS_PRE); the last
# level of a chapter, once passed, lifts the fog over the next chapter's part
# of the map ("LA_ANI_OBJ_NEBEL_<c+1>"), and the last of the campaign lights
# the fireworks ("FIREWORKS"). The chapters themselves open as the game
# decides: the last level passed gives the chapter its medal and opens the
# first level of the next one.
CHAPTERS = [
    ("Kapitel 1: Das Dorf", "Chapter 1: The village", [
        ("GolfRund", "Auf dem Dorfplatz", "On the village green", "GOLF"),
        ("KlondikeOffen", "Beim Bäcker", "At the baker's", "KLONDIKE"),
        ("KlondikeSterne", "Markttag", "Market day", "STERNE"),
        ("FreeCell", "Vier leere Körbe", "Four empty baskets", "FREECELL"),
        ("YukonOffen", "Am Brunnen", "By the well", "YUKON"),
        ("Spider1", "Die alte Scheune", "The old barn", "SPIDER"),
    ]),
    ("Kapitel 2: Der Wald", "Chapter 2: The forest", [
        ("Klondike3Joker", "Der Waldweg", "The forest path", "JOKERSTAPEL"),
        ("Russisch", "Die Köhlerhütte", "The charcoal hut", "RUSSISCH"),
        ("BakersGame", "Pilze sammeln", "Gathering mushrooms", "BAKERSGAME"),
        ("Spiderette1", "Im Dickicht", "In the thicket", "SPIDERETTE"),
        ("CanfieldAuto", "Die Lichtung", "The clearing", "CANFIELD"),
        ("Wespe", "Das Wespennest", "The wasps' nest", "SCORPION"),
    ]),
    ("Kapitel 3: Die Berge", "Chapter 3: The mountains", [
        ("KlondikeZweiRunden", "Der steile Pfad", "The steep path", None),
        ("FreeCellSchloss", "Die Hängebrücke", "The rope bridge", "SCHLOSS"),
        ("YukonEineZelle", "Die Berghütte", "The mountain hut", "YUKONZELLEN", "GOD0"),
        ("Paare", "Über den Pass", "Over the pass", "PAARE"),
        ("Seahaven", "Der Bergsee", "The mountain lake", "SEAHAVEN", "GOD1"),
        ("Scorpion", "Die Skorpionschlucht", "Scorpion gorge", None),
    ]),
    ("Kapitel 4: Die Burg", "Chapter 4: The castle", [
        ("KlondikeSchloss", "Vor dem Tor", "Before the gate", None),
        ("EightOffSchloss", "Der Burghof", "The courtyard", "EIGHTOFF"),
        ("RussischEineZelle", "Die Wachstube", "The guardroom", None),
        ("FreeCellKoenige", "Die Burgküche", "The castle kitchen", None, "GOD3"),
        ("LagerhausMischen", "Die Schatzkammer", "The treasury", "LAGERHAUS", "GOD2"),
        ("Begrenzt", "Der Thronsaal", "The throne room", "VIERZIGRAEUBER"),
    ]),
]

# Chapter medals (gold, silver, bronze chapter): levels with gold, levels
# with silver or better, levels with bronze or better. A chapter is rated
# only once every level has a medal, so bronze asks for all six.
# Stars ask for nothing (they only show on the chapter's star bar, whose
# total the key gives).
CHAPTER_MEDALS = 'GOLD="6 3 0" SILVER="6 6 0" BRONZE="6 6 6" EXTRA_CARDS="0 0 0"'


def building(chapter):
    return "BUILDING_%02d" % chapter


def fog(chapter):
    return "LA_ANI_OBJ_NEBEL_%d" % chapter


def level_unlocks(chapter, level):
    """(UNLOCKS_PRE, UNLOCKS) of a level."""
    entry = CHAPTERS[chapter][2][level]
    pre = building(chapter) if level == 0 else (entry[4] if len(entry) > 4 else None)
    post = None
    if level == len(CHAPTERS[chapter][2]) - 1:
        post = fog(chapter + 1) if chapter + 1 < len(CHAPTERS) else "FIREWORKS"
    return pre, post


def points(cards, step=0):
    """Gold, silver and bronze score. A game starts at 1000, a card on a goal pays 100 and a win 500, and the
    score falls by one a second: gold asks for a quick win, bronze for most cards home. A campaign chapter
    asks a little more with every step (two points a card), never more than a quick win gives."""
    per_card = (90 + 2 * step, 70 + 2 * step, 50 + 2 * step)
    return "%d %d %d" % tuple(1000 + p * cards for p in per_card)


def deck_size(attrs):
    for key, value in attrs:
        if key == "ANZAHL_KARTEN":
            return int(value)
    return 52


def stars_of(attrs):
    for key, value in attrs:
        if key == "ANZAHL_STERNE":
            return int(value)
    return 0


def file_of(variant):
    return "data\\level\\%s.var" % variant.lower()


def preview_of(variant):
    return "data\\level\\previews\\%s.png" % variant.lower()


# ---------------------------------------------------------------- the map

# The map lies in the frame "LA_AuswahlFrame" (976 x 560 at 1024 x 768);
# every place below is in those units. One column per chapter: its building
# on top (with the chapter's name and medal flag), its level buttons below in
# a zigzag, and over the buttons of a chapter not yet reached a drifting fog.
# tools/mapart/make_map_art.py draws the map picture from the same places.
MAP_SIZE = (976, 560)
MAP_INSET = (14, 14, 948, 532)
COLUMN_WIDTH = 228
BUILDING_HEIGHT = 168
BUTTON_SIZE = 60
WINDMILL = (146, 190, 56, 56)  # in chapter 0's column


def column_x(chapter):
    return 20 + 236 * chapter


def building_rect(chapter):
    return (column_x(chapter), 16, COLUMN_WIDTH, BUILDING_HEIGHT)


def button_rect(chapter, level):
    return (column_x(chapter) + (30 if level % 2 == 0 else 138), 194 + 57 * level, BUTTON_SIZE, BUTTON_SIZE)


def fog_rect(chapter):
    return (column_x(chapter), 188, COLUMN_WIDTH, 358)


def windmill_rect():
    return (column_x(0) + WINDMILL[0], WINDMILL[1], WINDMILL[2], WINDMILL[3])


def rect_xml(rect, parent):
    x, y, w, h = rect
    pw, ph = parent
    return ('<GUIRECT><POS_TL X_REL="%d %d" Y_REL="%d %d"/><SIZE X_REL="%d %d" Y_REL="%d %d"/></GUIRECT>' %
            (x, pw, y, ph, w, pw, h, ph))


def goal(name, alpha, visible, textures="", extra=""):
    return ('<ANIMATION_GOAL NAME="%s" SPEED="4" INTERPOLATE_GUIRECTS="0"%s><DRAWOPTIONS ALPHA="%s"%s/>'
            '<OPTIONS VISIBLE="%d"%s/></ANIMATION_GOAL>' %
            (name, ' INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL"' if textures else "", alpha, textures.rstrip(),
             visible, extra))


def medal_textures(picture, keys=("TEX_NORMAL",)):
    return "".join(' %s="%s"' % (key, picture) for key in keys)


MEDAL_GOALS = (("BRONZE", "GUI_MEDAL_BRONZE"), ("SILBER", "GUI_MEDAL_SILVER"), ("GOLD", "GUI_MEDAL_GOLD"))
BUTTON_KEYS = ("TEX_NORMAL", "TEX_MARK", "TEX_PRESS", "TEX_PRESS_MARK")


def level_button(chapter, level, indent):
    t = "\t" * indent
    name = "LA_KAP_%d_LEVEL_%d" % (chapter, level)
    none = medal_textures("GUI_MEDAL_NONE", BUTTON_KEYS)
    goals = [goal("AUS", "0", 0, " ", ""), goal("LOCKED", "0.45", 1, none), goal("UNLOCKED", "1", 1, none)]
    goals += [goal(g, "1", 1, medal_textures(pic, BUTTON_KEYS)) for g, pic in MEDAL_GOALS]
    lines = [
        '%s<WINDOW NAME="%s" TYPE="BUTTON" VORLAGE_PRE="V_MEDAL ALL">' % (t, name),
        '%s\t<WINDOW_PARAMS INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL">' % t,
        '%s\t\t%s' % (t, rect_xml(button_rect(chapter, level), MAP_SIZE)),
        '%s\t\t<DRAWOPTIONS%s/>' % (t, none),
        '%s\t\t<TOOLTIP NAME="LEVEL_TOOLTIP" TEXT_ID="LA_LEVEL_TIPP"/>' % t,
    ]
    lines += ["%s\t\t%s" % (t, g) for g in goals]
    lines += [
        '%s\t</WINDOW_PARAMS>' % t,
        '%s\t<BUTTON_PARAMS><LABEL_PARAMS TEXT="%d" FONT_NAME="MenuButton" FONT_STYLENAME="MenuButton" '
        'FLAGS="CENTER VCENTER"/></BUTTON_PARAMS>' % (t, level + 1),
        '%s</WINDOW>' % t,
    ]
    return lines


def building_window(chapter, indent):
    t = "\t" * indent
    size = (COLUMN_WIDTH, BUILDING_HEIGHT)
    flag_goals = [goal("AUS", "0", 0, " ")] + [goal("UNLOCKED", "1", 1, medal_textures("GUI_MEDAL_NONE"))]
    flag_goals += [goal(g, "1", 1, medal_textures(pic)) for g, pic in MEDAL_GOALS]
    lines = [
        '%s<WINDOW NAME="%s">' % (t, building(chapter)),
        '%s\t<WINDOW_PARAMS>' % t,
        '%s\t\t%s' % (t, rect_xml(building_rect(chapter), MAP_SIZE)),
        '%s\t\t<DRAWOPTIONS ALPHA="0" TEX_NORMAL="MAP_BUILDING_%d"/>' % (t, chapter),
        '%s\t\t<OPTIONS VISIBLE="0"/>' % t,
        '%s\t\t<TOOLTIP NAME="KAPITEL_TOOLTIP" TEXT_ID="LA_KAPITEL_TIPP"/>' % t,
        '%s\t\t%s' % (t, goal("AN", "1", 1)),
        '%s\t\t%s' % (t, goal("AUS", "0", 0)),
        '%s\t</WINDOW_PARAMS>' % t,
        '%s\t<WINDOW NAME="LA_KapitelName_%d" TYPE="LABEL" VORLAGE_PRE="V_LABEL ALL">' % (t, chapter),
        '%s\t\t<WINDOW_PARAMS>%s</WINDOW_PARAMS>' % (t, rect_xml((8, 6, 164, 34), size)),
        '%s\t\t<LABEL_PARAMS TEXT_ID="LA_KAPITEL_%d" FLAGS="LEFT VCENTER" INPUT_IGNORE="1"/>' % (t, chapter),
        '%s\t</WINDOW>' % t,
        '%s\t<WINDOW NAME="LA_FLAGGE" VORLAGE_PRE="V_MEDAL ALL">' % t,
        '%s\t\t<WINDOW_PARAMS INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL">' % t,
        '%s\t\t\t%s' % (t, rect_xml((178, 4, 44, 44), size)),
        '%s\t\t\t<DRAWOPTIONS TEX_NORMAL="GUI_MEDAL_NONE" ALPHA="0"/>' % t,
        '%s\t\t\t<OPTIONS VISIBLE="0"/>' % t,
        '%s\t\t\t<TOOLTIP NAME="KAPITEL_TOOLTIP" TEXT_ID="LA_KAPITEL_TIPP"/>' % t,
    ]
    lines += ["%s\t\t\t%s" % (t, g) for g in flag_goals]
    lines += ['%s\t\t</WINDOW_PARAMS>' % t, '%s\t</WINDOW>' % t, '%s</WINDOW>' % t]
    return lines


def map_object(name, rect, picture, indent):
    """An animated object of the map: the game draws the animation of the same name into it; its unlock
    (of the same name) hides it."""
    t = "\t" * indent
    return [
        '%s<WINDOW NAME="%s">' % (t, name),
        '%s\t<WINDOW_PARAMS>' % t,
        '%s\t\t%s' % (t, rect_xml(rect, MAP_SIZE)),
        '%s\t\t<DRAWOPTIONS TEX_NORMAL="%s"/>' % (t, picture),
        '%s\t\t<OPTIONS INPUT_IGNORE="1"/>' % t,
        '%s\t\t%s' % (t, goal("AN", "1", 1, "", ' INPUT_IGNORE="1"')),
        '%s\t\t%s' % (t, goal("AUS", "0", 0, "", ' INPUT_IGNORE="1"')),
        '%s\t</WINDOW_PARAMS>' % t,
        '%s</WINDOW>' % t,
    ]


def map_objects():
    """(window name, place, picture) of every animated map object."""
    objects = [("LA_ANI_OBJ_MUEHLE", windmill_rect(), "MAP_MUEHLE")]
    objects += [(fog(c), fog_rect(c), "MAP_NEBEL") for c in range(1, len(CHAPTERS))]
    return objects


MAP_HEAD = """<!-- Written by tools/levelgen/make_levels.py from its campaign; edit the
     script, not this file. The campaign map ("LEVELAUSWAHLMENU"): one
     building per chapter, named "BUILDING_" and the chapter with two digits
     (the game counts the chapters by the sorted names), each with its medal
     flag "LA_FLAGGE"; the level buttons "LA_KAP_<chapter>_LEVEL_<level>" (one
     digit while a chapter has at most ten levels) lie on the map beside the
     buildings, so that a chapter's levels can be played before its building
     is shown. No other window name may contain "BUILDING_". The animated map
     objects "LA_ANI_OBJ_..." show the animation of their name
     (data\\gui\\map.ani) until the profile holds the unlock of their name.
     The panel "LA_LEVELAUSWAHL" shows the chapter's medal and the line about
     the level under the mouse. -->
<GUI>
	<TEXTURES FILE="data\\gui\\mapart.tex"/>
	<ANIMATION FILE="data\\gui\\map.ani"/>
	<WINDOW NAME="LA_Frame">
		<WINDOW_PARAMS>
			<GUIRECT PARAMS_X="AS_VERH" PARAMS_Y="AS_VERH"><POS_CC X_REL="0.5" Y_REL="0.5"/><SIZE X_REL="1" Y_REL="1"/><PARAMS X_REL="4 3" Y_REL="3 4"/></GUIRECT>
			<DRAWOPTIONS ALPHA="0"/>
			<OPTIONS VISIBLE="0" INPUT_IGNORE="1"/>
			<ANIMATION_GOAL NAME="AN" SPEED="4" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1" INPUT_IGNORE="1"/></ANIMATION_GOAL>
			<ANIMATION_GOAL NAME="AUS" SPEED="4" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0" INPUT_IGNORE="1"/></ANIMATION_GOAL>
		</WINDOW_PARAMS>
		<WINDOW NAME="LA_Titel" TYPE="LABEL" VORLAGE_PRE="V_TITLE ALL">
			<WINDOW_PARAMS>
				<GUIRECT><POS_TL X_REL="0" Y_REL="16 768"/><SIZE X_REL="1" Y_REL="60 768"/></GUIRECT>
			</WINDOW_PARAMS>
			<LABEL_PARAMS TEXT_ID="LA_TITEL" FLAGS="CENTER VCENTER" INPUT_IGNORE="1"/>
		</WINDOW>
		<WINDOW NAME="LA_AuswahlFrame" TYPE="FRAME" VORLAGE_POST="V_CENTER_FRAME ALL">
			<WINDOW_PARAMS>
				<GUIRECT><POS_TL X_REL="24 1024" Y_REL="84 768"/><SIZE X_REL="976 1024" Y_REL="560 768"/></GUIRECT>
			</WINDOW_PARAMS>
			<FRAME_PARAMS><RAND_SIZE OFF="24"/></FRAME_PARAMS>
"""


def write_level_select():
    lines = [MAP_HEAD.rstrip("\n")]
    lines += [
        '\t\t\t<WINDOW NAME="LA_Karte">',
        '\t\t\t\t<WINDOW_PARAMS>%s<DRAWOPTIONS TEX_NORMAL="MAP_KARTE"/><OPTIONS INPUT_IGNORE="1"/></WINDOW_PARAMS>' %
        rect_xml(MAP_INSET, MAP_SIZE),
        '\t\t\t</WINDOW>',
    ]
    # Drawn in this order: the fog lies under the buttons, which the game
    # hides while their chapter is locked.
    for name, rect, picture in map_objects():
        lines += map_object(name, rect, picture, 3)
    for c, (_, _, levels) in enumerate(CHAPTERS):
        lines += building_window(c, 3)
        for l in range(len(levels)):
            lines += level_button(c, l, 3)
    lines.append("\t\t</WINDOW>")
    with open(MAP_FILE, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n" + REST_OF_MAP)


REST_OF_MAP = """		<WINDOW NAME="LA_PARTIKEL_EBENE">
			<WINDOW_PARAMS>
				<GUIRECT><POS_TL X_REL="24 1024" Y_REL="84 768"/><SIZE X_REL="976 1024" Y_REL="560 768"/></GUIRECT>
				<OPTIONS INPUT_IGNORE="1"/>
			</WINDOW_PARAMS>
		</WINDOW>
		<WINDOW NAME="LA_LEVELAUSWAHL" TYPE="FRAME" VORLAGE_POST="V_PANEL ALL">
			<WINDOW_PARAMS>
				<GUIRECT><POS_TL X_REL="24 1024" Y_REL="652 768"/><SIZE X_REL="700 1024" Y_REL="104 768"/></GUIRECT>
				<OPTIONS VISIBLE="0"/>
				<ANIMATION_GOAL NAME="AN" SPEED="4" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
				<ANIMATION_GOAL NAME="AUS" SPEED="4" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0"/></ANIMATION_GOAL>
			</WINDOW_PARAMS>
			<FRAME_PARAMS><RAND_SIZE OFF="16"/></FRAME_PARAMS>
			<WINDOW NAME="LA_LEVELAUSWAHL_SCORE" VORLAGE_PRE="V_MEDAL ALL">
				<WINDOW_PARAMS INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL">
					<GUIRECT><POS_TL X_REL="16 700" Y_REL="16 104"/><SIZE X_REL="72 700" Y_REL="72 104"/></GUIRECT>
					<DRAWOPTIONS TEX_NORMAL="GUI_MEDAL_NONE"/>
					<OPTIONS INPUT_IGNORE="1"/>
					<ANIMATION_GOAL NAME="NEUTRAL" SPEED="4" INTERPOLATE_GUIRECTS="0" INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL"><DRAWOPTIONS ALPHA="1" TEX_NORMAL="GUI_MEDAL_NONE"/><OPTIONS VISIBLE="1" INPUT_IGNORE="1"/></ANIMATION_GOAL>
					<ANIMATION_GOAL NAME="BRONZE" SPEED="4" INTERPOLATE_GUIRECTS="0" INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL"><DRAWOPTIONS ALPHA="1" TEX_NORMAL="GUI_MEDAL_BRONZE"/><OPTIONS VISIBLE="1" INPUT_IGNORE="1"/></ANIMATION_GOAL>
					<ANIMATION_GOAL NAME="SILBER" SPEED="4" INTERPOLATE_GUIRECTS="0" INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL"><DRAWOPTIONS ALPHA="1" TEX_NORMAL="GUI_MEDAL_SILVER"/><OPTIONS VISIBLE="1" INPUT_IGNORE="1"/></ANIMATION_GOAL>
					<ANIMATION_GOAL NAME="GOLD" SPEED="4" INTERPOLATE_GUIRECTS="0" INTERPOLATE_TEXTURES="STATIC_GOAL STATIC_GOAL"><DRAWOPTIONS ALPHA="1" TEX_NORMAL="GUI_MEDAL_GOLD"/><OPTIONS VISIBLE="1" INPUT_IGNORE="1"/></ANIMATION_GOAL>
				</WINDOW_PARAMS>
			</WINDOW>
			<WINDOW NAME="LA_INFO" TYPE="LABEL" VORLAGE_PRE="V_LABEL ALL">
				<WINDOW_PARAMS>
					<GUIRECT><POS_TL X_REL="100 700" Y_REL="12 104"/><SIZE X_REL="460 700" Y_REL="80 104"/></GUIRECT>
				</WINDOW_PARAMS>
				<LABEL_PARAMS TEXT_ID="LA_INFO" FLAGS="LEFT VCENTER WORDBREAK" INPUT_IGNORE="1"/>
			</WINDOW>
			<WINDOW NAME="LA_CLOSE" TYPE="BUTTON" VORLAGE_PRE="V_BUTTON ALL">
				<WINDOW_PARAMS>
					<GUIRECT><POS_TL X_REL="570 700" Y_REL="30 104"/><SIZE X_REL="114 700" Y_REL="44 104"/></GUIRECT>
				</WINDOW_PARAMS>
				<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID="LA_CLOSE"/></BUTTON_PARAMS>
			</WINDOW>
		</WINDOW>
		<WINDOW NAME="LA_Erfolge" TYPE="BUTTON" VORLAGE_PRE="V_BUTTON ALL">
			<WINDOW_PARAMS>
				<GUIRECT><POS_TL X_REL="740 1024" Y_REL="656 768"/><SIZE X_REL="260 1024" Y_REL="44 768"/></GUIRECT>
			</WINDOW_PARAMS>
			<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID="LA_ERFOLGE"/></BUTTON_PARAMS>
		</WINDOW>
		<WINDOW NAME="LA_Back" TYPE="BUTTON" VORLAGE_PRE="V_BUTTON ALL">
			<WINDOW_PARAMS>
				<GUIRECT><POS_TL X_REL="740 1024" Y_REL="708 768"/><SIZE X_REL="260 1024" Y_REL="44 768"/></GUIRECT>
			</WINDOW_PARAMS>
			<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID="SPIEL_ZURUECK"/></BUTTON_PARAMS>
		</WINDOW>
	</WINDOW>
</GUI>
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    texts = []  # (id, de, en)
    for cat, game, var, table, attrs, de, en, text_de, text_en in VARIANTS:
        with open(os.path.join(OUT, var.lower() + ".var"), "w", encoding="utf-8") as f:
            f.write(variant_file(var, table, attrs))
        texts += [("VAR_" + var, de, en), ("NAME_" + var, de, en), ("HELP_" + var, text_de, text_en)]
    for var, table, attrs in CAMPAIGN_VARIANTS:
        with open(os.path.join(OUT, var.lower() + ".var"), "w", encoding="utf-8") as f:
            f.write(variant_file(var, table, attrs))

    lines = ["<LEVEL>", '\t<TEXT_FILE FILE="data\\level\\texte.lng"/>']
    for cat, de, en in CATEGORIES:
        texts.append(("CAT_" + cat, de, en))
        lines.append('\t<KATEGORIE NAME="%s">' % cat)
        games = []
        for v in VARIANTS:
            if v[0] == cat and v[1] not in games:
                games.append(v[1])
        for game in games:
            texts.append(("GAME_" + game,) + GAMES[game])
            lines.append('\t\t<GAME NAME="%s">' % game)
            for v in VARIANTS:
                if v[0] == cat and v[1] == game:
                    tutorial = START_TUTORIALS.get(v[2])
                    lesson = EXTENDED_TUTORIALS.get(v[2])
                    lines.append('\t\t\t<VARIANTE NAME="%s" FILE="%s"%s%s PREVIEW_FILE="%s" PUNKTE="%s"/>' %
                                 (v[2], file_of(v[2]), ' START_TUTORIAL="%s"' % tutorial if tutorial else "",
                                  ' SHOW_EXTENDEDTUTORIAL="%s"' % lesson if lesson else "",
                                  preview_of(v[2]), points(deck_size(v[4]))))
            lines.append("\t\t</GAME>")
        lines.append("\t</KATEGORIE>")
    lines.append('\t<KATEGORIE NAME="KAMPAGNE" IS_STORY="1" SHOW_IN_AUSWAHL="0">')
    rules = dict((v[2], v[4]) for v in VARIANTS)
    rules.update((name, attrs) for name, _, attrs in CAMPAIGN_VARIANTS)
    for c, (chapter_de, chapter_en, levels) in enumerate(CHAPTERS):
        chapter = "KAPITEL_%d" % c
        lines.append('\t\t<GAME NAME="%s" %s>' % (chapter, CHAPTER_MEDALS))
        texts.append(("GAME_" + chapter, chapter_de, chapter_en))
        for l, (var, de, en, tutorial, *_) in enumerate(levels):
            # Level names repeat in every chapter: the texts carry both numbers.
            text = "%s_LEVEL_%d" % (chapter, l)
            pre, post = level_unlocks(c, l)
            extra = ""
            if tutorial:
                extra += ' START_TUTORIAL="%s"' % tutorial
            if pre:
                extra += ' UNLOCKS_PRE="%s"' % pre
            if post:
                extra += ' UNLOCKS="%s"' % post
            stars = stars_of(rules[var])
            if stars:
                extra += ' EXTRA_CARDS="0 0 0 %d"' % stars
            lines.append('\t\t\t<VARIANTE NAME="LEVEL_%d" FILE="%s" TEXT_ID="VAR_%s" GAMENAME="NAME_%s"%s '
                         'PREVIEW_FILE="%s" PUNKTE="%s"/>' %
                         (l, file_of(var), text, text, extra, preview_of(var), points(deck_size(rules[var]), c)))
            texts += [("VAR_" + text, de, en), ("NAME_" + text, de, en)]
        lines.append("\t\t</GAME>")
    lines.append("\t</KATEGORIE>")
    lines.append("</LEVEL>")
    texts.append(("CAT_KAMPAGNE", "Kampagne", "Campaign"))
    with open(os.path.join(OUT, "level.dat"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    out = ['<TEXTE DEF_LANGUAGE="DE">']
    for tid, de, en in texts:
        for lang, value in (("DE", de), ("EN", en)):
            out.append('\t<TEXT NAME="%s" LANG="%s">\n\t\t"|%s|"\n\t</TEXT>' % (tid, lang, value))
    out.append("</TEXTE>")
    with open(os.path.join(OUT, "texte.lng"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    write_level_select()


if __name__ == "__main__":
    main()
