# SPDX-License-Identifier: GPL-3.0-or-later
"""The two start layouts, as (column, row) squares per side and kind; row 1 is the top row."""

IMPERIAL = {
    "blue": {1: [(4, 8), (5, 8), (6, 8)],
             2: [(4, 7), (5, 7), (6, 7), (5, 6)],
             3: [(3, 6), (4, 6), (6, 6), (7, 6), (4, 5), (6, 5)]},
    "red": {1: [(3, 1), (4, 1), (5, 1)],
            2: [(3, 2), (4, 2), (5, 2), (4, 3)],
            3: [(2, 3), (3, 3), (5, 3), (6, 3), (3, 4), (5, 4)]},
}

OMBREL = {
    "blue": {1: [(3, 8), (5, 8), (7, 8)],
             2: [(4, 8), (6, 8), (5, 7), (5, 6)],
             3: [(3, 7), (4, 7), (6, 7), (7, 7), (2, 6), (8, 6)]},
    "red": {1: [(2, 1), (4, 1), (6, 1)],
            2: [(3, 1), (5, 1), (4, 2), (4, 3)],
            3: [(2, 2), (3, 2), (5, 2), (6, 2), (1, 3), (7, 3)]},
}


def square_name(x, y):
    """Column digit and row letter, A for the top row."""
    return f"{x}{chr(64 + y)}"


def occupant_map(layout):
    """{(x, y): (side, kind)} for one layout."""
    out = {}
    for side, kinds in layout.items():
        for kind, squares in kinds.items():
            for sq in squares:
                out[sq] = (side, kind)
    return out
