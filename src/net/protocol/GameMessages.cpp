// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/GameMessages.h"

#include "net/protocol/ItemParser.h"

#include <algorithm>
#include <limits>

namespace dorvash {

// Takes in-game messages off the front of a text, turns the numbers in them into fixed-point or
// integer values, and writes a position out in the same form. PopGameArgs shrinks the caller's
// view by one message at a time, so it can be called in a loop until the view is empty. The
// integer readers both go through ReadFixed and then round and clamp its result. In the other
// direction, BoardMessages builds a whole board from piece records, whose X and Y are written by
// FixedText.
std::optional<std::string> PopGameArgs(std::string_view& data) {
    const std::string_view body = data.substr(std::min<std::size_t>(2, data.size()));
    const std::size_t r = FindCloseParen(body);
    // Positions count from 1, so 0 can only mean no match. For "M(1,2)T(3)" the body is "1,2)T(3)"
    // and r is 4: the arguments are "1,2" and "T(3)" stays in data.
    if (r == 0) {
        data = {};
        return std::nullopt;
    }
    data = body.substr(r);
    return std::string(body.substr(0, r - 1));
}

Fixed ReadFixed(std::string_view text) {
    // Whole parts beyond this saturate; scaled by 10 000 it still fits in 64 bits.
    constexpr Fixed kWholeLimit = std::numeric_limits<Fixed>::max() / kFixedScale - 1;
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    auto isDigit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    Fixed whole = 0;
    for (; isDigit(i); ++i) {
        // Clamping at each digit keeps whole * 10 from overflowing, however long the number is.
        whole = std::min(whole * 10 + (text[i] - '0'), kWholeLimit);
    }
    Fixed fraction = 0; // four decimals
    int decimals = 0;
    int nextDigit = 0;   // the fifth decimal
    bool beyond = false; // any non-zero decimal after the fifth
    if (i < text.size() && text[i] == '.') {
        for (++i; isDigit(i); ++i) {
            const int d = text[i] - '0';
            if (decimals < 4) {
                fraction = fraction * 10 + d;
            } else if (decimals == 4) {
                nextDigit = d;
            } else if (d != 0) {
                beyond = true;
            }
            ++decimals;
        }
    }
    // Pads a short fraction to four digits: "3.25" gives 25, then 2500, so the value is 32500.
    for (int d = decimals; d < 4; ++d) {
        fraction *= 10;
    }
    Fixed value = whole * kFixedScale + fraction;
    // To four decimals, ties to even, as every rounding of the game.
    if (nextDigit > 5 || (nextDigit == 5 && (beyond || value % 2 != 0))) {
        ++value;
    }
    return negative ? -value : value;
}

namespace {

// Rounds first and clamps in 64 bits, so the narrowing cast cannot wrap: "40000" read as int16
// gives 32767.
template <typename Int> Int ReadWhole(std::string_view text) {
    const std::int64_t whole = FixedToWhole(ReadFixed(text));
    return static_cast<Int>(std::clamp<std::int64_t>(whole, std::numeric_limits<Int>::min(),
                                                     std::numeric_limits<Int>::max()));
}

} // namespace

int16 ReadInt16(std::string_view text) {
    return ReadWhole<int16>(text);
}

std::int32_t ReadInt32(std::string_view text) {
    return ReadWhole<std::int32_t>(text);
}

std::string FixedText(Fixed value) {
    const bool negative = value < 0;
    // Unsigned, so that even the most negative value has a magnitude.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / kFixedScale);
    if (const std::uint64_t fraction = magnitude % kFixedScale; fraction != 0) {
        // Adding the scale keeps leading zeros: 500 becomes "10500", then "0500", and without its
        // trailing zeros "05".
        std::string digits = std::to_string(fraction + kFixedScale).substr(1); // four digits
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

std::string PieceRecordMessage(char head, int slot, const PieceRec& rec) {
    std::string text(1, head);
    text += "(" + std::to_string(slot);
    for (const std::string& item :
         {std::to_string(rec.Side), std::to_string(rec.Kind), FixedText(rec.X), FixedText(rec.Y),
          std::to_string(rec.PrevX), std::to_string(rec.PrevY), std::to_string(rec.MaxMove),
          std::to_string(rec.MaxDiag), std::to_string(rec.CtlMaxMove),
          std::to_string(rec.CtlMaxDiag)}) {
        text += "," + item;
    }
    return text + ")";
}

} // namespace dorvash

namespace dorvash {

std::vector<std::string> BoardMessages(const Game& game) {
    std::vector<std::string> board = {"C(board)"};
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        board.push_back(PieceRecordMessage('P', slot, game.Pieces[slot]));
    }
    // Both ends are included, so a jail count of 0 still gives one record.
    for (int slot = 0; slot <= game.JailCount(); ++slot) {
        board.push_back(PieceRecordMessage('J', slot, game.Jail[slot]));
    }
    board.push_back("T(" + std::to_string(game.CurPlayer) + ")");
    board.push_back("C(play)");
    return board;
}

} // namespace dorvash
