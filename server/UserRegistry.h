// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one owning registry of the lobby's users, found by connection and by name.

#include "FloodJudge.h"
#include "KeptGame.h"
#include "TokenBucket.h"
#include "net/protocol/FrameCodec.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dorvash::server {

using ConnectionId = std::uint64_t;

enum class UserStatus {
    InLobby,
    // Has invited someone and waits for the answer.
    Inviting,
    Playing,
};

// Input of a connection held back for its command rate: what is left of the codec's
// events, and the bytes read behind them.
struct HeldInput {
    std::vector<FrameEvent> Events;
    std::size_t Next = 0;
    std::string Bytes;
};

// One connection and what the lobby knows about it.
struct User {
    User(ConnectionId id, std::string address, FrameCodecOptions framing, TokenBucket commands,
         TokenBucket chat)
        : Id(id), Address(std::move(address)), Input(framing), Commands(commands), Chat(chat) {}

    ConnectionId Id;
    std::string Address;
    // Empty until the first nick command.
    std::string Nick;
    UserStatus Status = UserStatus::InLobby;
    // Inviting: the user whose answer is awaited.
    ConnectionId InvitedId = 0;
    // Playing: the other user of the pairing.
    ConnectionId OpponentId = 0;
    // Playing: the result line of the current game has gone to the lobby.
    bool ResultShown = false;
    // The lobby has asked for the connection to be closed; its input is ignored.
    bool Closing = false;
    // Named by resume: the program's nick that follows it is answered already.
    bool NickAnswered = false;
    // The keep-alive of kept games version 2 runs on this connection.
    bool KeptAlive = false;
    FrameCodec Input;
    TokenBucket Commands;
    TokenBucket Chat;
    // Set while input waits for the command rate; kept only then.
    std::unique_ptr<HeldInput> Held;
    // What the kernel held of the client's input when the hold last ended: sent, not read.
    std::size_t Unread = 0;
    FloodJudge Flood{Clock::time_point{}};
    // The kept game of a pairing and this user's seat in it.
    SeatState Seat;

    bool Named() const { return !Nick.empty(); }
};

// Every lookup and change costs what it changes, not the number of users: seats that wait
// in their thousands are never walked for a join, a drop or an expiry.
class UserRegistry {
public:
    User& Add(std::unique_ptr<User> user);
    // Also ends the user's wait, if it was a waiting seat, and its invitation.
    void Remove(ConnectionId id);
    User* Find(ConnectionId id);
    // Without regard to letter case; only named users.
    User* FindByNick(std::string_view nick);
    // Gives a user its (first or new) name; the name must not belong to another user.
    void SetNick(User& user, std::string nick);

    // The user's connection has gone and its seat waits until `until`; it hears nothing
    // meanwhile.
    void HoldSeat(User& user, Clock::time_point until);
    // The waiting seat whose wait ends first, if it has ended by `now`.
    User* NextExpired(Clock::time_point now);
    // When the first wait ends.
    std::optional<Clock::time_point> NextExpiry() const;
    std::size_t HeldSeatsFrom(const std::string& address) const;

    // The user `inviter` has invited, 0 for none.
    void SetInvited(User& inviter, ConnectionId invited);
    // Those whose invitation waits for `invited` to answer, in order of arrival.
    std::vector<ConnectionId> InvitersOf(ConnectionId invited) const;

    // Named users in order of arrival, waiting seats among them.
    void ForEachNamed(const std::function<void(User&)>& visit);
    void ForEachNamed(const std::function<void(const User&)>& visit) const;
    // Named users whose connection is there: those who hear the lobby's notices.
    void ForEachListener(const std::function<void(User&)>& visit);
    std::size_t Size() const { return users_.size(); }
    std::size_t NamedSize() const { return byNick_.size(); }

private:
    std::unordered_map<ConnectionId, std::unique_ptr<User>> users_;
    // Folded name to connection.
    std::unordered_map<std::string, ConnectionId> byNick_;
    // Connection ids grow, so these orders are the order of arrival.
    std::map<ConnectionId, User*> named_;
    std::map<ConnectionId, User*> listeners_;
    // Waiting seats by the end of their wait, and their count by address.
    std::set<std::pair<Clock::time_point, ConnectionId>> expiries_;
    std::unordered_map<std::string, std::size_t> heldFrom_;
    // Invited user to the users whose invitation waits for its answer.
    std::unordered_map<ConnectionId, std::set<ConnectionId>> inviters_;
};

} // namespace dorvash::server
