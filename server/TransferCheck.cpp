// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferCheck.h"

#include "engine/Engine.h"
#include "engine/PositionDigest.h"
#include "engine/StartLayout.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"

#include <map>
#include <optional>
#include <utility>

namespace dorvash::server {

namespace {

// A piece record has eleven items: slot, Side, Kind, X, Y, PrevX, PrevY and the four limits.
constexpr int kRecordItems = 11;

// One P or J record as parsed, before its contents are judged; both use the same eleven items.
struct Record {
    int16 Slot = 0;
    PieceRec Piece;
};

// The items as the receiving program reads them; nullopt when there are not eleven.
std::optional<Record> ReadRecord(const std::string& arguments) {
    const ItemList items = ParseItems(arguments, ",", 0);
    if (items.ItemCount() != kRecordItems) {
        return std::nullopt;
    }
    const auto number = [&](int n) { return ReadInt16(items.GetItem(n)); };
    Record r;
    // Items are numbered from 1, in the order given at kRecordItems. Only X and Y are read as
    // fixed-point values.
    r.Slot = number(1);
    r.Piece.Side = number(2);
    r.Piece.Kind = number(3);
    r.Piece.X = ReadFixed(items.GetItem(4));
    r.Piece.Y = ReadFixed(items.GetItem(5));
    r.Piece.PrevX = number(6);
    r.Piece.PrevY = number(7);
    r.Piece.MaxMove = number(8);
    r.Piece.MaxDiag = number(9);
    r.Piece.CtlMaxMove = number(10);
    r.Piece.CtlMaxDiag = number(11);
    return r;
}

// Both ends are included, and a value between two squares fails because it is not a multiple of
// kFixedScale.
bool IsWhole(Fixed value, int from, int to) {
    return value % kFixedScale == 0 && value >= ToFixed(from) && value <= ToFixed(to);
}

bool OnBoard(const PieceRec& p) {
    return IsWhole(p.X, 1, 8) && IsWhole(p.Y, 1, 8);
}

// Both coordinates must be negative: (-3, -5) is a jail square, while (3, -5) is neither captured
// nor on the board.
bool Captured(const PieceRec& p) {
    return IsWhole(p.X, -8, -1) && IsWhole(p.Y, -8, -1);
}

// A piece left a square of the board, the jail's negated square, or none yet (0).
bool PreviousSquareExists(const PieceRec& p) {
    return p.PrevX >= -8 && p.PrevX <= 8 && p.PrevY >= -8 && p.PrevY <= 8;
}

bool LimitsOfItsKind(const PieceRec& p) {
    return Limits{p.MaxMove, p.MaxDiag, p.CtlMaxMove, p.CtlMaxDiag} == LimitsOf(p.Kind);
}

std::string SquareText(const PieceRec& p) {
    return "(" + FixedText(p.X) + ", " + FixedText(p.Y) + ")";
}

} // namespace

TransferCheck::TransferCheck() {
    // Side, Kind and the limits depend on the slot alone: a P( record leaves them in place.
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        PieceRec& p = position_.Pieces[slot];
        p.Side = SideOfSlot(slot);
        p.Kind = KindOfSlot(slot);
        const Limits limits = LimitsOf(p.Kind);
        p.MaxMove = limits.MaxMove;
        p.MaxDiag = limits.MaxDiag;
        p.CtlMaxMove = limits.CtlMaxMove;
        p.CtlMaxDiag = limits.CtlMaxDiag;
    }
}

// Does not stop the transfer: records after a failure are still judged, but the text kept here is
// what Problem returns.
void TransferCheck::Fail(std::string problem) {
    if (problem_.empty()) {
        problem_ = std::move(problem);
    }
}

void TransferCheck::Add(char head, const std::string& arguments) {
    switch (head) {
    case 'P':
        AddPiece(arguments);
        break;
    case 'J':
        AddJail(arguments);
        break;
    case 'T':
        AddSide(arguments);
        break;
    default:
        // S( would give a slot another kind or other limits; no program of ours sends it.
        Fail("it holds a record that changes what a piece is");
        break;
    }
}

void TransferCheck::AddPiece(const std::string& arguments) {
    const std::optional<Record> r = ReadRecord(arguments);
    // Tested before the slot serves as an index into placed_ and Pieces.
    if (!r || !IsPieceSlot(r->Slot)) {
        return Fail("a piece record is not one of the 26 pieces");
    }
    const std::string name = "piece " + std::to_string(r->Slot);
    const PieceRec& p = r->Piece;
    if (placed_[r->Slot]) {
        return Fail(name + " is given twice");
    }
    placed_[r->Slot] = true;
    if (p.Side != SideOfSlot(r->Slot) || p.Kind != KindOfSlot(r->Slot) || !LimitsOfItsKind(p)) {
        return Fail(name + " is not the piece a new game puts in its slot");
    }
    if (!OnBoard(p) && !Captured(p)) {
        return Fail(name + " stands on " + SquareText(p) +
                    ", neither on the board nor in the jail");
    }
    if (!PreviousSquareExists(p)) {
        return Fail(name + " left a square that does not exist");
    }
    // Only the squares are copied; side, kind and limits have just been found equal to what the
    // constructor stored.
    PieceRec& kept = position_.Pieces[r->Slot];
    kept.X = p.X;
    kept.Y = p.Y;
    kept.PrevX = p.PrevX;
    kept.PrevY = p.PrevY;
}

void TransferCheck::AddJail(const std::string& arguments) {
    const std::optional<Record> r = ReadRecord(arguments);
    // The slot must be exactly the next one, so a gap, a repeat or a start other than 0 fails:
    // after slots 0 and 1, slot 3 is refused. The upper bound allows at most kPieceSlots slots
    // behind slot 0.
    if (!r || r->Slot != nextJail_ || nextJail_ > kPieceSlots) {
        return Fail("the jail records are not slots 0, 1, 2 ... in turn");
    }
    ++nextJail_;
    const PieceRec& p = r->Piece;
    const std::string name = "jail slot " + std::to_string(r->Slot);
    if (r->Slot == 0) {
        if (p != PieceRec{}) {
            Fail(name + " is not empty");
        }
        // Slot 0 is an empty placeholder that keeps a jail slot's number equal to its index, so
        // the first push_back below lands at index 1.
        position_.Jail.assign(1, PieceRec{});
        return;
    }
    // The range of the kind is tested before LimitsOfItsKind, so limits are looked up only for a
    // kind within it. Unlike in AddPiece, the slot does not dictate side and kind; whether this
    // piece was really captured is settled by the balance in Problem.
    if ((p.Side != kBlue && p.Side != kRed) || p.Kind < kMaster || p.Kind > kPawn ||
        !LimitsOfItsKind(p) || !Captured(p) || !PreviousSquareExists(p)) {
        return Fail(name + " does not hold a captured piece");
    }
    position_.Jail.push_back(p);
}

void TransferCheck::AddSide(const std::string& arguments) {
    const int16 side = ReadInt16(arguments);
    if (side != kBlue && side != kRed) {
        return Fail("the side to move is neither Blue nor Red");
    }
    if (sideGiven_) {
        return Fail("the side to move is given twice");
    }
    sideGiven_ = true;
    position_.CurPlayer = side;
}

// Reports a failed record first, then anything missing, and only then compares the pieces with
// each other and with the jail. That order matters: the comparisons read position_, which is
// complete only when every piece, the jail and the side to move have been given.
std::string TransferCheck::Problem() const {
    if (!problem_.empty()) {
        return problem_;
    }
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (!placed_[slot]) {
            return "piece " + std::to_string(slot) + " is missing";
        }
    }
    // An empty jail still needs its slot 0 record, so 0 here means that no jail record was
    // accepted, not that nothing was captured.
    if (nextJail_ == 0) {
        return "the jail is missing";
    }
    if (!sideGiven_) {
        return "the side to move is missing";
    }
    std::map<std::pair<Fixed, Fixed>, int> standing;
    // Captured pieces and jail slots, counted up and down by side and kind.
    std::map<std::pair<int16, int16>, int> balance;
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        const PieceRec& p = position_.Pieces[slot];
        if (OnBoard(p)) {
            // Reported as soon as a square's count reaches 2.
            if (++standing[{p.X, p.Y}] == 2) {
                return "two pieces stand on " + SquareText(p);
            }
        } else {
            // AddPiece has accepted each piece as on the board or captured, so one that is not on
            // the board is captured.
            ++balance[{p.Side, p.Kind}];
        }
    }
    for (int slot = 1; slot <= position_.JailCount(); ++slot) {
        --balance[{position_.Jail[slot].Side, position_.Jail[slot].Kind}];
    }
    // Pieces are matched by side and kind, not by slot, so the order of the jail does not matter.
    // Two captured red pawns with one in the jail leave 1; a jailed piece that no captured piece
    // accounts for leaves -1. Either way the position is refused.
    for (const auto& [piece, count] : balance) {
        if (count != 0) {
            return "its jail does not hold the captured pieces";
        }
    }
    return {};
}

// Compares squares, jail and side to move; the side, kind and limits stored in each piece are not
// looked at.
bool IsStartPosition(const Game& game) {
    if (game.JailCount() != 0 || game.CurPlayer != kBlue) {
        return false;
    }
    for (const auto* layout : {&kImperialBoard, &kOmbrelCrownBoard}) {
        // Starts afresh for each layout, because one layout has to match in all slots; a mixture
        // of the two is no start position.
        bool all = true;
        for (int slot = 1; slot <= kPieceSlots && all; ++slot) {
            const PieceRec& p = game.Pieces[slot];
            // A piece on its first square with a previous square recorded does not match, as a new
            // game has 0 for both coordinates.
            all = p.X == ToFixed((*layout)[slot].X) && p.Y == ToFixed((*layout)[slot].Y) &&
                  p.PrevX == 0 && p.PrevY == 0;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

bool SamePosition(const Game& a, const Game& b) {
    // Equal digests are not taken as enough: the squares the pieces left are compared one by one
    // below.
    if (PositionDigest(a) != PositionDigest(b)) {
        return false;
    }
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (a.Pieces[slot].PrevX != b.Pieces[slot].PrevX ||
            a.Pieces[slot].PrevY != b.Pieces[slot].PrevY) {
            return false;
        }
    }
    return true;
}

} // namespace dorvash::server
