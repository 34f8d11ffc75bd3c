# SPDX-License-Identifier: GPL-3.0-or-later
"""HTML tables for the diagrams of the help pages: start layouts, zones and moves.

    python3 tools/art/help_diagrams.py

prints the tables. make_art.py writes them into the marked blocks of assets/help/rules.html,
and the checks in test_assets.py read them back, so a diagram that disagrees with the rules
is caught.
Squares are drawn as table cells in the board's default colours; pieces are the pictures
that make_art.py writes into assets/help/.
"""

from layouts import IMPERIAL, OMBREL, occupant_map

DARK, LIGHT = "#000000", "#ffffff"
ZONE = {1: "#ff0000", 2: "#ffff00"}  # the colours of the zone display on the board
REACH = "#7fb2ff"


def is_dark(x, y):
    return (x % 2) == (y % 2)


def cell(colour, picture="blank", title=""):
    alt = f' alt="{title}"' if title else ""
    return (f'<td bgcolor="{colour}" width="32" height="32">'
            f'<img src="{picture}.png" width="32" height="32"{alt}></td>')


def piece_picture(side, kind):
    return f"{side}{kind}"


NAMES = {1: "Master", 2: "Officer", 3: "Pawn"}


def board_table(layout, columns=range(1, 9), rows=range(1, 9), marks=None, labels=True):
    """A board section; marks maps squares to a background colour.

    With labels, the column numbers stand above and the row letters left of the squares,
    as the program's grid labels do. Labels share the squares' table so that they line up.
    """
    marks = marks or {}
    occupants = occupant_map(layout) if layout else {}
    lines = ['<table border="0" cellspacing="0" cellpadding="0">']
    if labels:
        head = "".join(f'<td align="center"><b>{x}</b></td>' for x in columns)
        lines.append(f"<tr><td></td>{head}</tr>")
    for y in rows:
        cells = []
        if labels:
            cells.append(f'<td valign="middle"><b>{chr(64 + y)}</b>&nbsp;</td>')
        for x in columns:
            colour = marks.get((x, y), DARK if is_dark(x, y) else LIGHT)
            if (x, y) in occupants:
                side, kind = occupants[(x, y)]
                cells.append(cell(colour, piece_picture(side, kind),
                                  f"{side.capitalize()} {NAMES[kind]}"))
            else:
                cells.append(cell(colour))
        lines.append("<tr>" + "".join(cells) + "</tr>")
    lines.append("</table>")
    return "\n".join(lines)


def zone_marks(kind, x, y):
    if kind == 1:
        offsets = [(0, -2), (1, -1), (2, 0), (1, 1), (0, 2), (-1, 1), (-2, 0), (-1, -1)]
    else:
        offsets = [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]
    return {(x + dx, y + dy): ZONE[kind] for dx, dy in offsets}


def reach_marks(x, y, steps, diagonal):
    marks = {}
    directions = [(0, -1), (1, 0), (0, 1), (-1, 0)]
    if diagonal:
        directions += [(1, -1), (1, 1), (-1, 1), (-1, -1)]
    for dx, dy in directions:
        for n in range(1, steps + 1):
            marks[(x + dx * n, y + dy * n)] = REACH
    return marks


def single(side, kind, x, y):
    return {side: {kind: [(x, y)]}}


def diagrams():
    """Every diagram of the help pages by name."""
    window = dict(columns=range(2, 9), rows=range(2, 9), labels=False)
    return {
        "imperial": board_table(IMPERIAL),
        "ombrel": board_table(OMBREL),
        "master-zone": board_table(single("blue", 1, 5, 5), marks=zone_marks(1, 5, 5), **window),
        "officer-zone": board_table(single("blue", 2, 5, 5), marks=zone_marks(2, 5, 5),
                                    **window),
        "master-moves": board_table(single("blue", 1, 5, 5), marks=reach_marks(5, 5, 3, False),
                                    **window),
        "officer-moves": board_table(single("blue", 2, 5, 5),
                                     marks=reach_marks(5, 5, 2, False), **window),
        "pawn-moves": board_table(single("blue", 3, 5, 5), marks=reach_marks(5, 5, 1, True),
                                  **window),
        "controlled-pawn-moves": board_table(single("red", 3, 5, 5),
                                             marks=reach_marks(5, 5, 3, True), **window),
    }


def main():
    for name, table in diagrams().items():
        print(f"<!-- diagram {name} -->\n{table}\n<!-- end diagram -->")


if __name__ == "__main__":
    main()
