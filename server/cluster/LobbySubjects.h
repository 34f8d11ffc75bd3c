#pragma once
// What nodes tell each other about their lobbies, over plain NATS subjects.
//
//   subject  = "dorvash.lobby"                 ; every node publishes and subscribes
//            | "dorvash.user." HEXNAME          ; to the node holding that user
//            | "dorvash.node." HEXNODE          ; to one node
//            | "dorvash.nodes"                  ; heartbeats (see NodeMembership.h)
//   event    = kind "|" node "|" name [ "|" other ] [ "|" text ]
//   kind     = "join" | "leave" | "rename" | "ingame" | "idle"      ; on dorvash.lobby
//            | "chat"                                               ; general chat, text last
//            | "invite" | "accept" | "refuse" | "break"             ; on dorvash.user.*
//            | "private" | "game"                                   ; text last, any bytes
//   node     = the sender's NodeId text (name "/" incarnation)
//   name     = the user the event is about (or from); other = the second user, if any
//   HEXNAME  = the case-folded nickname as lowercase hex; HEXNODE = the node name as hex
//
// Nicknames never hold "|" and node names are refused with it, so every field but the
// last splits at "|"; text is last and kept byte for byte. One publisher's events on one
// subject arrive in the order sent, which keeps a node's joins, renames and leaves in order.

#include <optional>
#include <string>
#include <string_view>

namespace dorvash::cluster {

inline constexpr const char* kLobbySubject = "dorvash.lobby";
std::string UserSubject(std::string_view nick);
std::string NodeSubject(std::string_view node);

struct LobbyEvent {
    enum class Kind {
        Join,
        Leave,
        Rename,
        InGame,
        Idle,
        Chat,
        Invite,
        Accept,
        Refuse,
        Break,
        Private,
        Game
    };
    Kind What = Kind::Join;
    std::string Node;
    std::string Name;
    std::string Other;
    std::string Text;

    bool operator==(const LobbyEvent&) const = default;
};

std::string EncodeEvent(const LobbyEvent& event);
// None for anything that is not a well-formed event (dropped by the receiver).
std::optional<LobbyEvent> DecodeEvent(std::string_view payload);

} // namespace dorvash::cluster
