// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserRegistry.h"

#include "NickRules.h"

namespace dorvash::server {

// Owns each user in users_ and keeps the other indexes, which hold only ids or plain pointers, in
// step with it. Names, waits and invitations have to change through SetNick, HoldSeat and
// SetInvited, because Remove finds the entries to drop by the user's current fields. NextExpired
// only looks, so the same seat comes back until it is removed or held anew.
User& UserRegistry::Add(std::unique_ptr<User> user) {
    const ConnectionId id = user->Id;
    // A user already under this id goes first with its index entries; emplace alone would keep the
    // old one.
    Remove(id);
    return *users_.emplace(id, std::move(user)).first->second;
}

void UserRegistry::Remove(ConnectionId id) {
    const auto it = users_.find(id);
    if (it == users_.end()) {
        return;
    }
    User& user = *it->second;
    if (user.Named()) {
        byNick_.erase(FoldCase(user.Nick));
    }
    if (user.Seat.Absent) {
        expiries_.erase({user.Seat.Until, id});
        const auto held = heldFrom_.find(user.Address);
        if (held != heldFrom_.end() && --held->second == 0) {
            heldFrom_.erase(held);
        }
    }
    SetInvited(user, 0);
    inviters_.erase(id);
    named_.erase(id);
    listeners_.erase(id);
    // Comes last, since it destroys the object that `user` refers to.
    users_.erase(it);
}

User* UserRegistry::Find(ConnectionId id) {
    const auto it = users_.find(id);
    return it == users_.end() ? nullptr : it->second.get();
}

User* UserRegistry::FindByNick(std::string_view nick) {
    const auto it = byNick_.find(FoldCase(nick));
    return it == byNick_.end() ? nullptr : Find(it->second);
}

void UserRegistry::SetNick(User& user, std::string nick) {
    // The old key goes before the new one is written, so a change of letter case alone keeps its
    // entry.
    if (user.Named()) {
        byNick_.erase(FoldCase(user.Nick));
    }
    byNick_[FoldCase(nick)] = user.Id;
    user.Nick = std::move(nick);
    named_.emplace(user.Id, &user);
    if (!user.Seat.Absent) {
        listeners_.emplace(user.Id, &user);
    }
}

void UserRegistry::HoldSeat(User& user, Clock::time_point until) {
    // A seat held again swaps its expiry entry for a new one, but counts only once for its
    // address.
    if (user.Seat.Absent) {
        expiries_.erase({user.Seat.Until, user.Id});
    } else {
        ++heldFrom_[user.Address];
    }
    user.Seat.Absent = true;
    user.Seat.Until = until;
    expiries_.emplace(until, user.Id);
    listeners_.erase(user.Id);
}

User* UserRegistry::NextExpired(Clock::time_point now) {
    if (expiries_.empty() || expiries_.begin()->first > now) {
        return nullptr;
    }
    return Find(expiries_.begin()->second);
}

std::optional<Clock::time_point> UserRegistry::NextExpiry() const {
    if (expiries_.empty()) {
        return std::nullopt;
    }
    return expiries_.begin()->first;
}

std::size_t UserRegistry::HeldSeatsFrom(const std::string& address) const {
    const auto it = heldFrom_.find(address);
    return it == heldFrom_.end() ? 0 : it->second;
}

void UserRegistry::SetInvited(User& inviter, ConnectionId invited) {
    if (inviter.InvitedId == invited) {
        return;
    }
    if (inviter.InvitedId != 0) {
        const auto it = inviters_.find(inviter.InvitedId);
        // The set can be gone already: Remove drops it with the invited user, while the inviters'
        // InvitedId still names that user.
        if (it != inviters_.end()) {
            it->second.erase(inviter.Id);
            if (it->second.empty()) {
                inviters_.erase(it);
            }
        }
    }
    inviter.InvitedId = invited;
    if (invited != 0) {
        inviters_[invited].insert(inviter.Id);
    }
}

std::vector<ConnectionId> UserRegistry::InvitersOf(ConnectionId invited) const {
    const auto it = inviters_.find(invited);
    if (it == inviters_.end()) {
        return {};
    }
    return {it->second.begin(), it->second.end()};
}

void UserRegistry::ForEachNamed(const std::function<void(User&)>& visit) {
    // `visit` must not remove the user it is given, as that would invalidate the loop's iterator.
    for (const auto& [id, user] : named_) {
        visit(*user);
    }
}

void UserRegistry::ForEachNamed(const std::function<void(const User&)>& visit) const {
    for (const auto& [id, user] : named_) {
        visit(*user);
    }
}

void UserRegistry::ForEachListener(const std::function<void(User&)>& visit) {
    for (const auto& [id, user] : listeners_) {
        visit(*user);
    }
}

} // namespace dorvash::server
