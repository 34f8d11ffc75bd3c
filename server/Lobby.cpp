#include "Lobby.h"

#include "ChatText.h"
#include "net/protocol/CommandForm.h"

#include <algorithm>
#include <vector>

namespace dorvash::server {

Lobby::Lobby(LobbyOutput& output, ServerLimits limits, std::function<Clock::time_point()> now,
             EventLog& log)
    : output_(output), limits_(limits), now_(std::move(now)), log_(log) {}

void Lobby::Connected(ConnectionId id, std::string address) {
    const Clock::time_point now = now_();
    // The codec may hold more than our caps: Received closes the connection instead, so
    // that an unfinished command is never silently dropped.
    FrameCodecOptions framing{FramingMode::Server, static_cast<std::size_t>(-1)};
    User& user = users_.Add(
        std::make_unique<User>(id, std::move(address), framing,
                               TokenBucket(limits_.CommandBurst, limits_.CommandsPerSecond, now),
                               TokenBucket(limits_.ChatBurst, limits_.ChatLinesPerSecond, now)));
    Send(user, "update", "2.6.4");
}

void Lobby::Received(ConnectionId id, std::string_view bytes) {
    User* user = users_.Find(id);
    // The codec gives a chunk's commands before its plain text. Fed one piece at a time,
    // each beginning at a separator, chat and commands keep the order they were sent in
    // (a result line before an end, say). While a cut command is held, the rest goes in
    // one piece, so that a command full of separators costs one pass, not one per byte.
    // Plain text between two commands is one text, however many pieces it came in.
    std::string text;
    while (user != nullptr && !user->Closing && !bytes.empty()) {
        std::size_t piece = bytes.size();
        if (user->Input.HeldBytes() == 0) {
            piece = std::min(bytes.find(kCommandSeparator, 1), bytes.size());
        }
        HandleInput(*user, bytes.substr(0, piece), text);
        bytes.remove_prefix(piece);
    }
    if (user != nullptr && !user->Closing) {
        HandleText(*user, text);
    }
}

void Lobby::HandleText(User& user, std::string& text) {
    for (const std::string& line : SplitTranscriptLines(text)) {
        if (user.Closing) {
            break;
        }
        HandleChatLine(user, line);
    }
    text.clear();
}

void Lobby::HandleInput(User& user, std::string_view bytes, std::string& text) {
    const std::vector<FrameEvent> events = user.Input.Push(bytes);
    const std::size_t held = user.Input.HeldBytes();
    if (held > limits_.MaxCommandBytes) {
        CloseUser(user, CloseMode::Now, "command over the size limit");
        return;
    }
    if (held > limits_.MaxPendingBytes) {
        CloseUser(user, CloseMode::Now, "unfinished input over the limit");
        return;
    }
    for (const FrameEvent& event : events) {
        if (event.Type == FrameEvent::Kind::Command) {
            // Separator, name, "(", arguments, ")".
            if (event.Name.size() + event.Arguments.size() + 3 > limits_.MaxCommandBytes) {
                CloseUser(user, CloseMode::Now, "command over the size limit");
                return;
            }
            HandleText(user, text);
            HandleCommand(user, event.Name, event.Arguments);
        } else {
            text += event.Text;
        }
        if (user.Closing) {
            return;
        }
    }
}

void Lobby::Disconnected(ConnectionId id) {
    User* leaving = users_.Find(id);
    if (leaving == nullptr) {
        return;
    }
    if (!leaving->Named()) {
        users_.Remove(id);
        return;
    }
    if (HoldSeat(*leaving)) {
        return;
    }
    const std::string nick = leaving->Nick;
    User* opponent =
        leaving->Status == UserStatus::Playing ? users_.Find(leaving->OpponentId) : nullptr;
    if (opponent != nullptr && opponent->Seat.Absent) {
        log_.Write("game end " + opponent->Nick + " vs " + nick + ": both left");
        RemoveAbsent(*leaving);
        RemoveAbsent(*opponent);
        return;
    }
    if (opponent != nullptr) {
        Send(*opponent, "end", opponent->Nick + "," + nick);
    }
    RefuseInvitationsTo(*leaving);
    if (opponent != nullptr) {
        log_.Write("game end " + opponent->Nick + " vs " + nick + ": " + nick + " left");
    }
    users_.Remove(id);
    SendToNamed(FrameCommand(CommandText("removenick", nick)));
    if (opponent != nullptr) {
        SetStatus(*opponent, UserStatus::InLobby);
        AnnounceFlag(*opponent);
    }
}

void Lobby::RefuseInvitationsTo(const User& leaving) {
    users_.ForEachNamed([&](User& other) {
        if (HasPendingInvitation(&other, leaving)) {
            Send(other, "refuse", other.Nick + ", " + leaving.Nick + " has left the server.");
            SetStatus(other, UserStatus::InLobby);
        }
    });
}

bool Lobby::HasPendingInvitation(const User* inviter, const User& invited) const {
    return inviter != nullptr && inviter->Status == UserStatus::Inviting &&
           inviter->InvitedId == invited.Id;
}

void Lobby::StartGame(User& a, User& b) {
    SetStatus(a, UserStatus::Playing);
    SetStatus(b, UserStatus::Playing);
    a.OpponentId = b.Id;
    b.OpponentId = a.Id;
    log_.Write("game start " + a.Nick + " vs " + b.Nick);
    KeepGame(a, b);
    AnnounceFlag(a);
    AnnounceFlag(b);
}

void Lobby::EndGame(User& a, User& b, std::string_view why) {
    log_.Write("game end " + a.Nick + " vs " + b.Nick + ": " + std::string(why));
    SetStatus(a, UserStatus::InLobby);
    SetStatus(b, UserStatus::InLobby);
    AnnounceFlag(a);
    AnnounceFlag(b);
    if (b.Seat.Absent) {
        RemoveAbsent(b);
    }
}

void Lobby::SetStatus(User& user, UserStatus status) {
    user.Status = status;
    if (status != UserStatus::Inviting) {
        user.InvitedId = 0;
    }
    if (status != UserStatus::Playing) {
        user.OpponentId = 0;
        user.ResultShown = false;
        user.Seat.Game.reset();
        user.Seat.Token.clear();
    }
}

void Lobby::AnnounceFlag(const User& user) {
    const char* flag = user.Status == UserStatus::Playing ? "1" : "0";
    SendToNamed(FrameCommand(CommandText("changenick", user.Nick + "," + user.Nick + "," + flag)));
}

void Lobby::Send(const User& user, std::string_view commandName, std::string_view arguments) {
    output_.Send(user.Id, FrameCommand(CommandText(commandName, arguments)), Delivery::Now);
}

void Lobby::SendToNamed(std::string_view bytes) {
    users_.ForEachNamed([&](User& user) { output_.Send(user.Id, bytes, Delivery::Batched); });
}

void Lobby::CloseUser(User& user, CloseMode mode, std::string_view reason) {
    user.Closing = true;
    output_.Close(user.Id, mode, reason);
}

bool Lobby::TakenByOther(std::string_view nick, const User& user) {
    const User* owner = users_.FindByNick(nick);
    return owner != nullptr && owner != &user;
}

} // namespace dorvash::server
