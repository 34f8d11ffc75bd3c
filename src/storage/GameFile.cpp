// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/GameFile.h"

#include "storage/NumberText.h"
#include "storage/TextLines.h"

#include <array>
#include <limits>

namespace dorvash {
namespace {

// Turns a game into the text of a saved-game file and back, one value to a line. The order is
// header, name, side to move, piece count and pieces, jail count and jailed pieces, then history
// count and history. Nothing in the text labels a value, so FormatGameFile with AddPiece and Parse
// with ReadPiece must keep the same order. Reading goes through one Reader, whose position
// supplies the line numbers in messages; the first failure stops the parse and its message travels
// up to the caller.
constexpr const char* kHeader = "Dorvash 1.00";

// One line of the file; a line break inside a text would split it and shift every line after.
void AddLine(std::string& out, std::string_view text) {
    // Each break character becomes one space, so "a\r\nb" is written as "a", two spaces and "b".
    for (const char c : text) {
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    out += "\r\n";
}

// Ten lines per piece, in exactly the order ReadPiece takes them.
void AddPiece(std::string& out, const PieceRec& p) {
    AddLine(out, FieldForm(p.Kind));
    AddLine(out, FieldForm(p.Side));
    AddLine(out, FieldFormFixed(p.X));
    AddLine(out, FieldFormFixed(p.Y));
    AddLine(out, FieldForm(p.PrevX));
    AddLine(out, FieldForm(p.PrevY));
    AddLine(out, FieldForm(p.MaxMove));
    AddLine(out, FieldForm(p.MaxDiag));
    AddLine(out, FieldForm(p.CtlMaxMove));
    AddLine(out, FieldForm(p.CtlMaxDiag));
}

std::string Num(std::int64_t v) {
    return std::to_string(v);
}

// Reads the file line by line; every failure names the line it concerns.
class Reader {
public:
    // The lines are views, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : lines_(SplitLines(bytes)) {}

    bool AtEnd() const { return next_ >= lines_.size(); }
    // Number of the line read last, counting from 1.
    std::size_t LineNo() const { return next_; }

    bool Text(std::string_view what, std::string_view& out) {
        if (AtEnd()) {
            error_ = "Line " + Num(static_cast<std::int64_t>(next_ + 1)) +
                     " is missing: the file ends " + std::string(what) + ".";
            return false;
        }
        out = lines_[next_++];
        return true;
    }

    bool Int(std::string_view what, int16& out) {
        std::string_view line;
        if (!Text(what, line)) {
            return false;
        }
        // The value is checked in the wider type before the cast, which would otherwise wrap 40000
        // to a negative number.
        const auto v = LeadingScaled(line, 0);
        if (!v || *v < std::numeric_limits<int16>::min() ||
            *v > std::numeric_limits<int16>::max()) {
            return Fail("holds a number that does not fit in 16 bits");
        }
        out = static_cast<int16>(*v);
        return true;
    }

    bool Coordinate(std::string_view what, Fixed& out) {
        std::string_view line;
        if (!Text(what, line)) {
            return false;
        }
        const auto v = LeadingScaled(line, 4);
        if (!v) {
            return Fail("holds a number that is too large for a coordinate");
        }
        out = *v;
        return true;
    }

    // Records a failure of the line read last.
    bool Fail(const std::string& what) {
        error_ = "Line " + Num(static_cast<std::int64_t>(LineNo())) + " " + what + ".";
        return false;
    }

    // Records a failure of an earlier line.
    bool FailAt(std::size_t lineNo, const std::string& what) {
        error_ = "Line " + Num(static_cast<std::int64_t>(lineNo)) + " " + what + ".";
        return false;
    }

    // Records a failure of the two lines read last.
    bool FailBoth(const std::string& what) {
        error_ = "Lines " + Num(static_cast<std::int64_t>(LineNo() - 1)) + " and " +
                 Num(static_cast<std::int64_t>(LineNo())) + " " + what + ".";
        return false;
    }

    const std::string& Error() const { return error_; }

private:
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    std::string error_;
};

// Both coordinates must be whole and lie on the same side of zero: 1 to 8 for the board, -8 to -1
// for a captured piece. So (3, 5) and (-3, -5) pass, while (3, -5) and (0, 4) do not.
bool IsBoardSquare(Fixed x, Fixed y) {
    return x % kFixedScale == 0 && y % kFixedScale == 0 &&
           ((x >= ToFixed(1) && x <= ToFixed(8) && y >= ToFixed(1) && y <= ToFixed(8)) ||
            (x >= ToFixed(-8) && x <= ToFixed(-1) && y >= ToFixed(-8) && y <= ToFixed(-1)));
}

// One piece block; the rules index their tables by kind, side and square, so values outside
// those ranges are refused here.
bool ReadPiece(Reader& r, std::string_view where, PieceRec& p) {
    if (!r.Int(where, p.Kind)) {
        return false;
    }
    if (p.Kind < kMaster || p.Kind > kPawn) {
        return r.Fail("gives piece kind " + Num(p.Kind) +
                      "; a kind is 1 (Master), 2 (Officer) or 3 (Pawn)");
    }
    if (!r.Int(where, p.Side)) {
        return false;
    }
    if (p.Side != kBlue && p.Side != kRed) {
        return r.Fail("gives side " + Num(p.Side) + "; a side is 1 (Blue) or 2 (Red)");
    }
    if (!r.Coordinate(where, p.X) || !r.Coordinate(where, p.Y)) {
        return false;
    }
    if (!IsBoardSquare(p.X, p.Y)) {
        // A coordinate that is not negative loses the first character of its field form; a
        // negative one is shown whole, with its minus sign.
        return r.FailBoth("give the square (" + FieldFormFixed(p.X).substr(p.X < 0 ? 0 : 1) + ", " +
                          FieldFormFixed(p.Y).substr(p.Y < 0 ? 0 : 1) +
                          "), which is neither on the board nor a captured square");
    }
    return r.Int(where, p.PrevX) && r.Int(where, p.PrevY) && r.Int(where, p.MaxMove) &&
           r.Int(where, p.MaxDiag) && r.Int(where, p.CtlMaxMove) && r.Int(where, p.CtlMaxDiag);
}

// The rules return a jailed piece by finding a captured piece of its side and kind in the
// piece table, so a jail that lists other pieces would leave a return that can never be placed.
bool JailMatchesCapturedPieces(const SavedGame& game) {
    // Indexed by kind 1 to 3 and side 1 to 2, with row and column 0 unused. ReadPiece has already
    // refused other values, so this must run only on pieces it accepted.
    std::array<std::array<int, 3>, 4> balance{};
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        const PieceRec& p = game.Pieces[slot];
        // X alone tells a captured piece, because IsBoardSquare lets no square through with mixed
        // signs.
        if (p.X < 0) {
            ++balance[p.Kind][p.Side];
        }
    }
    // Jailed pieces cancel captured ones, whatever their order. With two captured blue pawns and
    // one in the jail, balance[3][1] ends at 2 - 1 = 1 and the file is refused; a surplus in the
    // jail ends below zero and is refused too.
    for (std::size_t slot = 1; slot < game.Jail.size(); ++slot) {
        --balance[game.Jail[slot].Kind][game.Jail[slot].Side];
    }
    for (const auto& sides : balance) {
        for (int count : sides) {
            if (count != 0) {
                return false;
            }
        }
    }
    return true;
}

// Fills `out` as it goes, so after a failure it holds only part of a game.
bool Parse(Reader& r, SavedGame& out) {
    std::string_view ignored;
    // These two lines must be present, but their text is not examined.
    if (!r.Text("before its header", ignored) || !r.Text("before the game's name", ignored)) {
        return false;
    }
    if (!r.Int("before the side to move", out.CurPlayer)) {
        return false;
    }
    if (out.CurPlayer != kBlue && out.CurPlayer != kRed) {
        return r.Fail("gives side " + Num(out.CurPlayer) +
                      " to move; the side to move is 1 (Blue) or 2 (Red)");
    }
    int16 count = 0;
    if (!r.Int("before the number of pieces", count)) {
        return false;
    }
    if (count != kPieceSlots) {
        return r.Fail("gives " + Num(count) + " pieces; a saved game holds exactly " +
                      Num(kPieceSlots));
    }
    out.Pieces = {};
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (!ReadPiece(r, "inside the piece table", out.Pieces[slot])) {
            return false;
        }
    }
    if (!r.Int("before the number of jailed pieces", count)) {
        return false;
    }
    // A negative count has to be refused before the cast to size_t below turns it into a huge
    // size.
    if (count < 0 || count > kPieceSlots) {
        return r.Fail("gives " + Num(count) + " jailed pieces; the jail holds 0 to " +
                      Num(kPieceSlots));
    }
    // Kept because the mismatch shows only after the whole jail is read, when the reader has moved
    // on by ten lines per piece.
    const std::size_t jailLine = r.LineNo();
    // Slot 0 is a filler, as pieces count from 1; an empty jail therefore has size 1.
    out.Jail.assign(static_cast<std::size_t>(count) + 1, PieceRec{});
    for (int slot = 1; slot <= count; ++slot) {
        if (!ReadPiece(r, "inside the jail", out.Jail[slot])) {
            return false;
        }
    }
    if (!JailMatchesCapturedPieces(out)) {
        return r.FailAt(jailLine, "starts a jail whose pieces are not the captured pieces of the "
                                  "piece table");
    }
    out.History.clear();
    // A file that ends right after the jail has an empty history.
    if (r.AtEnd()) {
        return true;
    }
    std::string_view line;
    // Cannot fail after the AtEnd check, so the result is not tested.
    r.Text("", line);
    const auto lines = LeadingScaled(line, 0);
    if (!lines || *lines < 0 || *lines > std::numeric_limits<std::int32_t>::max()) {
        return r.Fail("does not give a number of history lines");
    }
    // Nothing is reserved from the stated count: a file that promises more lines than it has fails
    // at the first absent one. Lines beyond the count are not read.
    for (std::int64_t i = 0; i < *lines; ++i) {
        if (!r.Text("inside the move history", line)) {
            return false;
        }
        out.History.emplace_back(line);
    }
    return true;
}

} // namespace

std::string FormatGameFile(const Game& game) {
    std::string out;
    AddLine(out, kHeader);
    AddLine(out, game.GameFileName);
    AddLine(out, ListForm(game.CurPlayer));
    AddLine(out, ListForm(kPieceSlots));
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        AddPiece(out, game.Pieces[slot]);
    }
    // JailCount() gives both the number written and the loop's limit, so the count always agrees
    // with the blocks after it.
    AddLine(out, ListForm(game.JailCount()));
    for (int slot = 1; slot <= game.JailCount(); ++slot) {
        AddPiece(out, game.Jail[slot]);
    }
    AddLine(out, ListForm(static_cast<std::int64_t>(game.History.size())));
    for (const std::string& line : game.History) {
        AddLine(out, line);
    }
    return out;
}

// Returns the problem, or nullopt on success; `out` is to be used only in the second case.
std::optional<std::string> ParseGameFile(std::string_view bytes, SavedGame& out) {
    Reader reader(bytes);
    if (!Parse(reader, out)) {
        return reader.Error();
    }
    return std::nullopt;
}

// Tells a file that could not be read from one whose content was refused, with the detail after a
// blank line.
std::optional<std::string> ReadGameFile(const std::string& path, SavedGame& out) {
    FileError error;
    const auto bytes = ReadFileBytes(path, &error);
    if (!bytes) {
        return "The saved game could not be opened.\n\n" + error.Description;
    }
    if (auto problem = ParseGameFile(*bytes, out)) {
        return "The saved game " + path + " could not be loaded; nothing was changed.\n\n" +
               *problem;
    }
    return std::nullopt;
}

// The whole text is built in memory before ReplaceFile touches the disk.
std::optional<FileError> WriteGameFile(const Game& game) {
    return ReplaceFile(game.GameFilePath, FormatGameFile(game));
}

} // namespace dorvash
