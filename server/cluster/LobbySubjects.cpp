/*
 * Turns lobby events into "|"-separated text and back, and builds the subjects they are sent on.
 * One table says for each kind which word stands for it and whether a second user and a text
 * follow; encoding and decoding both go by it, so they agree on the fields. Decoding gives none
 * for a payload that does not fit its kind's row, while encoding checks nothing and relies on
 * valid names.
 */
#include "LobbySubjects.h"

#include "NickRules.h"
#include "NodeMembership.h"

#include <array>
#include <vector>

namespace dorvash::cluster {

namespace {

using Kind = LobbyEvent::Kind;

struct KindInfo {
    Kind What;
    std::string_view Word;
    bool HasOther;
    bool HasText;
};

// Each Kind needs a row: EncodeEvent counts on InfoOf finding one.
constexpr std::array<KindInfo, 12> kKinds = {{
    {Kind::Join, "join", false, false},
    {Kind::Leave, "leave", false, false},
    {Kind::Rename, "rename", true, false},
    {Kind::InGame, "ingame", true, false},
    {Kind::Idle, "idle", false, false},
    {Kind::Chat, "chat", false, true},
    {Kind::Invite, "invite", true, false},
    {Kind::Accept, "accept", true, false},
    {Kind::Refuse, "refuse", true, false},
    {Kind::Break, "break", true, false},
    {Kind::Private, "private", true, true},
    {Kind::Game, "game", true, true},
}};

const KindInfo* InfoOf(Kind what) {
    for (const KindInfo& info : kKinds) {
        if (info.What == what) {
            return &info;
        }
    }
    return nullptr;
}

} // namespace

std::string UserSubject(std::string_view nick) {
    // Folding gives every spelling of a nickname the same subject, and hex keeps out characters
    // that mean something in a NATS subject, such as "." and "*".
    return "dorvash.user." + HexKey(server::FoldCase(nick));
}

std::string NodeSubject(std::string_view node) {
    return "dorvash.node." + HexKey(node);
}

std::string EncodeEvent(const LobbyEvent& event) {
    const KindInfo* info = InfoOf(event.What);
    std::string payload = std::string(info->Word) + "|" + event.Node + "|" + event.Name;
    if (info->HasOther) {
        payload += "|" + event.Other;
    }
    if (info->HasText) {
        payload += "|" + event.Text;
    }
    return payload;
}

std::optional<LobbyEvent> DecodeEvent(std::string_view payload) {
    const std::string_view word = payload.substr(0, payload.find('|'));
    const KindInfo* info = nullptr;
    for (const KindInfo& candidate : kKinds) {
        if (candidate.Word == word) {
            info = &candidate;
        }
    }
    if (info == nullptr) {
        return std::nullopt;
    }
    // Every field splits at "|" but text, which is last and takes the rest.
    const std::size_t count = 3 + (info->HasOther ? 1 : 0) + (info->HasText ? 1 : 0);
    std::vector<std::string> fields;
    std::string_view rest = payload;
    bool ended = false;
    // With a text, this stops one field early: "chat|n/1|Ann|a|b" gives three fields here and
    // leaves "a|b" as the text. Without one it splits to the end, so a surplus field shows in the
    // count.
    while (!ended && (fields.size() + 1 < count || !info->HasText)) {
        const auto bar = rest.find('|');
        fields.emplace_back(rest.substr(0, bar));
        ended = bar == std::string_view::npos;
        rest = ended ? std::string_view() : rest.substr(bar + 1);
    }
    // "chat|n/1|Ann" ended too soon and is refused by the count below; "chat|n/1|Ann|" has an
    // empty text and is taken.
    if (info->HasText && !ended) {
        fields.emplace_back(rest);
    }
    // The count is compared first, which keeps the indexes after it in range.
    if (fields.size() != count || fields[1].empty() || !server::IsValidNick(fields[2]) ||
        (info->HasOther && !server::IsValidNick(fields[3]))) {
        return std::nullopt;
    }
    LobbyEvent event;
    event.What = info->What;
    event.Node = fields[1];
    event.Name = fields[2];
    if (info->HasOther) {
        event.Other = fields[3];
    }
    if (info->HasText) {
        event.Text = fields.back();
    }
    return event;
}

} // namespace dorvash::cluster
