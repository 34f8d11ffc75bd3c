# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks of the help pages: links, anchors and pictures resolve, only markup that Qt's rich
text understands is used, the diagrams agree with the rules, and every command is explained.

    python3 -m unittest discover -s tools/art
"""

import os
import re
import unittest
from html.parser import HTMLParser

import make_art

HELP = os.path.join(make_art.DEFAULT_ASSETS, "help")
PAGES = ("index.html", "rules.html", "hotseat.html", "internet.html", "options.html")

# Tags of the HTML subset that Qt's rich text engine renders.
QT_TAGS = {
    "html", "head", "title", "body", "h1", "h2", "h3", "h4", "p", "br", "hr", "a", "b", "i",
    "u", "em", "strong", "small", "big", "tt", "code", "pre", "ul", "ol", "li", "dl", "dt",
    "dd", "table", "tr", "td", "th", "img", "font", "span", "div", "blockquote", "sub", "sup",
}
VOID_TAGS = {"br", "hr", "img"}


class Page(HTMLParser):
    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.tags, self.links, self.images, self.anchors = [], [], [], set()
        self.open, self.errors, self.text = [], [], []
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append(tag)
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if tag == "a" and "name" in a:
            self.anchors.add(a["name"])
        if tag == "img":
            self.images.append(a.get("src", ""))
        if tag in ("td", "th", "tr", "li", "p", "br", "h1", "h2", "h3", "pre"):
            self.text.append(" ")
        if tag not in VOID_TAGS:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in VOID_TAGS:
            return
        # Paragraph-like elements may be left open in HTML; everything else must nest.
        while self.open and self.open[-1] != tag and self.open[-1] in ("p", "li", "td", "th"):
            self.open.pop()
        if not self.open or self.open[-1] != tag:
            self.errors.append(f"</{tag}> closes <{self.open[-1] if self.open else None}>")
            return
        self.open.pop()

    def handle_data(self, data):
        self.text.append(data)

    def plain(self):
        return re.sub(r"\s+", " ", "".join(self.text))


def read(name):
    with open(os.path.join(HELP, name), encoding="utf-8") as f:
        return f.read()


def parsed(name):
    return Page(read(name))


class DiagramCells(HTMLParser):
    """The rows of one diagram table: each cell as (background, picture or label text)."""

    def __init__(self, text):
        super().__init__()
        self.rows, self.cell = [], None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = [a.get("bgcolor"), ""]
            self.rows[-1].append(self.cell)
        elif tag == "img" and self.cell is not None:
            self.cell[1] = a["src"][:-len(".png")]

    def handle_data(self, data):
        if self.cell is not None and data.strip():
            self.cell[1] += data.strip()


def diagram(name):
    text = read("rules.html")
    start = text.index(f"<!-- diagram {name} -->")
    end = text.index("<!-- end diagram -->", start)
    return DiagramCells(text[start:end]).rows


def labelled_board(name):
    """{square name: picture} of a board diagram with grid labels, read from its labels."""
    rows = diagram(name)
    columns = [c[1] for c in rows[0][1:]]
    board = {}
    for row in rows[1:]:
        letter = row[0][1].replace("\xa0", "")
        for column, (_, picture) in zip(columns, row[1:]):
            board[column + letter] = picture
    return board


class PagesHangTogether(unittest.TestCase):
    def test_every_page_uses_only_qt_rich_text_tags_and_nests_them(self):
        for name in PAGES:
            with self.subTest(page=name):
                page = parsed(name)
                self.assertEqual(sorted(set(page.tags) - QT_TAGS), [])
                self.assertEqual(page.errors, [])
                self.assertIn("title", page.tags)

    def test_links_lead_to_existing_pages_and_anchors(self):
        anchors = {name: parsed(name).anchors for name in PAGES}
        for name in PAGES:
            for link in parsed(name).links:
                with self.subTest(page=name, link=link):
                    self.assertNotIn("://", link, "help links stay inside the help")
                    target, _, anchor = link.partition("#")
                    target = target or name
                    self.assertIn(target, PAGES)
                    if anchor:
                        self.assertIn(anchor, anchors[target])

    def test_every_page_links_to_every_other_page(self):
        for name in PAGES:
            with self.subTest(page=name):
                targets = {link.partition("#")[0] for link in parsed(name).links}
                self.assertLessEqual(set(PAGES) - {name}, targets)

    def test_pictures_exist_beside_the_pages(self):
        for name in PAGES:
            for src in parsed(name).images:
                with self.subTest(page=name, src=src):
                    self.assertNotIn("/", src)
                    self.assertTrue(os.path.isfile(os.path.join(HELP, src)))


class DiagramsFollowTheRules(unittest.TestCase):
    START = {
        "imperial": {
            "blue1": "4H 5H 6H", "blue2": "4G 5G 6G 5F", "blue3": "3F 4F 6F 7F 4E 6E",
            "red1": "3A 4A 5A", "red2": "3B 4B 5B 4C", "red3": "2C 3C 5C 6C 3D 5D"},
        "ombrel": {
            "blue1": "3H 5H 7H", "blue2": "4H 6H 5G 5F", "blue3": "3G 4G 6G 7G 2F 8F",
            "red1": "2A 4A 6A", "red2": "3A 5A 4B 4C", "red3": "2B 3B 5B 6B 1C 7C"},
    }

    def test_start_diagrams_put_every_piece_on_its_start_square(self):
        for name, pieces in self.START.items():
            with self.subTest(layout=name):
                expected = {sq: pic for pic, squares in pieces.items() for sq in squares.split()}
                board = labelled_board(name)
                self.assertEqual(len(board), 64)
                self.assertEqual({sq: p for sq, p in board.items() if p != "blank"}, expected)

    def test_start_tables_beside_the_diagrams_name_the_same_squares(self):
        text = Page(read("rules.html")).plain()
        kinds = {"1": "Masters", "2": "Officers", "3": "Pawns"}
        for name, pieces in self.START.items():
            for kind, label in kinds.items():
                with self.subTest(layout=name, kind=label):
                    row = f"{label} {pieces['blue' + kind]} {pieces['red' + kind]}"
                    self.assertTrue(row in text, row)

    def test_dark_squares_are_those_whose_column_and_row_agree_in_parity(self):
        rows = diagram("imperial")
        for y, row in enumerate(rows[1:], start=1):
            for x, (colour, _) in enumerate(row[1:], start=1):
                with self.subTest(square=(x, y)):
                    self.assertEqual(colour, "#000000" if x % 2 == y % 2 else "#ffffff")

    def marked(self, name, colour):
        rows = diagram(name)
        centre = next((x, y) for y, row in enumerate(rows) for x, c in enumerate(row)
                      if c[1] != "blank")
        return centre, {(x - centre[0], y - centre[1]) for y, row in enumerate(rows)
                        for x, c in enumerate(row) if c[0] == colour}

    def test_zone_diagrams_mark_exactly_the_controlled_squares(self):
        cases = [
            ("master-zone", "#ff0000",
             {(1, 1), (1, -1), (-1, 1), (-1, -1), (0, 2), (0, -2), (2, 0), (-2, 0)}),
            ("officer-zone", "#ffff00",
             {(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - {(0, 0)}),
        ]
        for name, colour, offsets in cases:
            with self.subTest(diagram=name):
                _, marked = self.marked(name, colour)
                self.assertEqual(marked, offsets)

    def test_move_diagrams_mark_the_reachable_squares(self):
        straight = [(0, 1), (0, -1), (1, 0), (-1, 0)]
        diagonal = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        cases = [
            ("master-moves", straight, 3),
            ("officer-moves", straight, 2),
            ("pawn-moves", straight + diagonal, 1),
            ("controlled-pawn-moves", straight + diagonal, 3),
        ]
        for name, directions, reach in cases:
            with self.subTest(diagram=name):
                _, marked = self.marked(name, "#7fb2ff")
                expected = {(dx * n, dy * n) for dx, dy in directions for n in range(1, reach + 1)}
                self.assertEqual(marked, expected)


class EveryCommandIsExplained(unittest.TestCase):
    # The program's own captions (without accelerator marks), by the page that explains them.
    REQUIRED = {
        "hotseat.html": [
            "New Game", "Load Game", "Save Game", "Save Game As", "Connect to Internet", "Exit",
            "Imperial Board", "Ombrel Crown Board", "Options...", "Help on Dorvash", "Show ZOC",
            "Show ZOC All", "About Dorvash", "Ctrl+N", "Ctrl+L", "Ctrl+S", "Ctrl+I", "F1",
            "Pick piece", "Place piece", "Return piece", "Allow Return", "Game Over",
            "Click OK to clear the zone and continue", "This file already exists. Overwrite it?",
            "lastgame.log", ".dsg.log", "Computer Plays Blue", "Computer Plays Red",
            "Computer Off", "Easy", "Medium", "Hard", "Take Back Move", "Hint", "Ctrl+Z",
            "Ctrl+H", "Thinking...", "No legal move", "Not your turn.",
        ],
        "internet.html": [
            "dorvash-server", "servers.txt", "9090", "Enter Server IP Address",
            "Server IP Address:", "Invite Player", "Break Invite", "Change Nickname",
            "Swap Blue & Red", "Clear Transcript", "Clear Private Transcript",
            "Transcript (General)", "Transcript (Private)", "/p", "/g", "Invite", "Break",
            "Nickname", "Enter your preferred nickname:", "Join Game?",
            "Messages you type will be seen only by your opponent!", "Could not connect to",
            "Not your turn.", "Waiting for opponent's piece to be returned to the board.",
            "Reconnect", "Disconnected from the server.", "Connection lost. Reconnecting in",
            "lost the connection; waiting up to", "is back.",
            "did not come back; the game is over.", "The game could not be resumed.",
            "lost the connection too often; the game is over.", "--resume-drops",
            "--resume-seconds", "You play Blue", "You play Red", "Invitation sent to",
            "You now play Red.", "keep(N)", "keep(V)", "resume(NAME,TOKEN)", "digest(MOVES,HEX)",
            "seat(TOKEN,SECONDS)", "resumed(OPPONENT)", "board()", "A(SLOT)",
        ],
        "options.html": [
            "Dorvash Options", "Current Options", "Play Options", "Chat Font & Color Options",
            "Sound Options", "Piece Picture Options", "Animate Moves", "Show Grid Labels",
            "Show ZOC On Right Click", "Show Move History",
            "Auto-Save Move History At Game End", "Your current transcript font",
            "Text that you wrote", "Text that your opponent wrote",
            "Text of most system messages", "Everything else (other chatters, etc.)",
            "Your current users list font", "Your current chat text font",
            "Sound to play when you win a game", "Sound to play when you lose a game",
            "Play sound when new user logs on to server", "Sound to play when new user logs on",
            "<beep>", "Current Picture Scheme", "Change picture scheme...", "Clear scheme",
            "Save As...", "Load a new picture...", "Clear picture", "[none]", ".dps",
            "schemes/classic.dps", "schemes/stone.dps", "dorvash.ini", "[BoardBlack]",
            "[BoardWhite]", "NewUserSoundDelay",
        ],
        "rules.html": [
            "Master", "Officer", "Pawn", "Lost Power", "Rule of Reflection", "Imperial Board",
            "Ombrel Crown Board", "Not in a valid zone of control",
            "Can't control opposing pieces (Lost Power rule).",
            "Illegal move (diagonal not allowed).", "Illegal move (bad diagonal).",
            "Illegal move (too many squares).", "Illegal move (Rule of Reflection).",
            "You can't capture that piece.", "That position is not free.",
            "Return Piece to Play", "B:BP 4F-4E", "B:RP 5D-5F", "B:BO 4G-4F cRP",
        ],
    }

    def test_each_page_names_its_commands_and_texts_exactly(self):
        for name, texts in self.REQUIRED.items():
            plain = Page(read(name)).plain()
            for text in texts:
                with self.subTest(page=name, text=text):
                    self.assertTrue(text in plain, f"{text!r} missing")

    def test_no_page_shows_an_accelerator_mark(self):
        for name in PAGES:
            with self.subTest(page=name):
                plain = Page(read(name)).plain()
                self.assertIsNone(re.search(r"&[A-Za-z]", plain))


if __name__ == "__main__":
    unittest.main()
