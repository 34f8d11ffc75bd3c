// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board transfer judged as it arrives: each record against what the programs send, then the
// whole position against the rules' invariants, before any of it reaches the kept game or
// the opponent.

#include "engine/GameState.h"

#include <array>
#include <string>

namespace dorvash::server {

class TransferCheck {
public:
    TransferCheck();

    // One record of the transfer (P, J, S or T and its arguments). The first problem found
    // is kept; later records are still read but change nothing.
    void Add(char head, const std::string& arguments);
    // At the transfer's end: "" for a legal position, else why not, in words for the sender.
    std::string Problem() const;
    // The position the records give (meaningful when there is no problem).
    const Game& Position() const { return position_; }

private:
    void AddPiece(const std::string& arguments);
    void AddJail(const std::string& arguments);
    void AddSide(const std::string& arguments);
    void Fail(std::string problem);

    Game position_;
    std::array<bool, kPieceSlots + 1> placed_{};
    // The next jail slot expected; the receiver resizes its jail to each slot it writes.
    int nextJail_ = 0;
    bool sideGiven_ = false;
    std::string problem_;
};

// The position a new game sets up on either board variant, Blue to move.
bool IsStartPosition(const Game& game);
// Both hold the same pieces, squares left, jail and side to move.
bool SamePosition(const Game& a, const Game& b);

} // namespace dorvash::server
