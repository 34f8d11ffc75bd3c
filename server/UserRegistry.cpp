#include "UserRegistry.h"

#include "NickRules.h"

namespace dorvash::server {

User& UserRegistry::Add(std::unique_ptr<User> user) {
    const ConnectionId id = user->Id;
    auto [it, added] = users_.insert_or_assign(id, std::move(user));
    return *it->second;
}

void UserRegistry::Remove(ConnectionId id) {
    const auto it = users_.find(id);
    if (it == users_.end()) {
        return;
    }
    if (it->second->Named()) {
        byNick_.erase(FoldCase(it->second->Nick));
    }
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
    if (user.Named()) {
        byNick_.erase(FoldCase(user.Nick));
    }
    byNick_[FoldCase(nick)] = user.Id;
    user.Nick = std::move(nick);
}

void UserRegistry::ForEachNamed(const std::function<void(User&)>& visit) {
    for (auto& [id, user] : users_) {
        if (user->Named()) {
            visit(*user);
        }
    }
}

void UserRegistry::ForEachNamed(const std::function<void(const User&)>& visit) const {
    for (const auto& [id, user] : users_) {
        if (user->Named()) {
            visit(*user);
        }
    }
}

} // namespace dorvash::server
