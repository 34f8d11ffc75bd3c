// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lobby.h"

#include "ChatText.h"
#include "ResumeTokens.h"
#include "net/protocol/CommandForm.h"

#include <algorithm>
#include <vector>

namespace dorvash::server {

// Turns the bytes of a connection into commands and chat lines, and keeps the status of two paired
// users in step. Input runs from Received through HandleBytes, HandleInput and HandleEvents; when
// a command must wait for the rate, the rest is parked in user.Held and ResumeInput takes it up at
// that same event. Closing a user only marks it, so the loops test Closing as they go and the
// record stays until Disconnected deals with it. Status changes here go through SetStatus, which
// also drops whatever belonged to the status being left.
Lobby::Lobby(LobbyOutput& output, ServerLimits limits, std::function<Clock::time_point()> now,
             EventLog& log, std::function<std::string()> newToken)
    : output_(output), limits_(limits), now_(std::move(now)), log_(log),
      newToken_(newToken ? std::move(newToken) : std::function<std::string()>(NewResumeToken)) {}

void Lobby::Connected(ConnectionId id, std::string address) {
    const Clock::time_point now = now_();
    // The codec may hold more than our caps: Received closes the connection instead, so
    // that an unfinished command is never silently dropped.
    FrameCodecOptions framing{FramingMode::Server, static_cast<std::size_t>(-1)};
    User& user = users_.Add(
        std::make_unique<User>(id, std::move(address), framing,
                               TokenBucket(limits_.CommandBurst, limits_.CommandsPerSecond, now),
                               TokenBucket(limits_.ChatBurst, limits_.ChatLinesPerSecond, now)));
    user.Flood.CaughtUp(now);
    Send(user, "update", "2.6.4");
    if (!greeting_.empty()) {
        output_.Send(id, greeting_, Delivery::Now);
    }
}

// StartGame marks both players Playing, so the sum counts a game twice: six playing users are
// three games.
std::size_t Lobby::GamesInProgress() const {
    std::size_t playing = 0;
    users_.ForEachNamed([&](const User& user) { playing += user.Status == UserStatus::Playing; });
    return playing / 2;
}

void Lobby::Received(ConnectionId id, std::string_view bytes) {
    User* user = users_.Find(id);
    if (user == nullptr || user->Closing) {
        return;
    }
    // Earlier input is still waiting. Handling these bytes now would let them overtake it, so they
    // join the end of the queue.
    if (user->Held) {
        user->Held->Bytes.append(bytes);
        return;
    }
    // What the kernel still holds is not known here.
    user->Unread = 0;
    std::string text;
    if (HandleBytes(*user, bytes, text)) {
        // All of a read handled at once: the client is within its rate.
        user->Flood.CaughtUp(now_());
    } else {
        JudgeFlood(*user);
    }
}

void Lobby::ResumeInput(ConnectionId id, std::size_t unread) {
    User* user = users_.Find(id);
    if (user == nullptr || user->Closing || !user->Held) {
        return;
    }
    user->Unread = unread;
    // Taken out of the user first, because HandleEvents may hold again and create a new HeldInput.
    // The raw bytes, which come after the events, then move on to that new one.
    const std::unique_ptr<HeldInput> held = std::move(user->Held);
    std::string text;
    if (!HandleEvents(*user, held->Events, held->Next, text)) {
        if (user->Held) {
            user->Held->Bytes = std::move(held->Bytes);
        }
    } else if (!user->Closing) {
        // The result can be ignored: if a command has to wait again, HandleBytes has already
        // stored the remainder in user.Held, which JudgeFlood looks at next.
        HandleBytes(*user, held->Bytes, text);
    }
    JudgeFlood(*user);
}

// While input is held the client is still behind, so its flood record must not be reset.
void Lobby::InputCaughtUp(ConnectionId id) {
    User* user = users_.Find(id);
    if (user != nullptr && !user->Held) {
        user->Flood.CaughtUp(now_());
    }
}

void Lobby::JudgeFlood(User& user) {
    if (!user.Held || user.Closing) {
        return;
    }
    const Clock::duration over = user.Flood.Over(now_(), UnhandledBytes(user), limits_.CommandBurst,
                                                 limits_.CommandsPerSecond);
    if (over > std::chrono::duration<double>(limits_.FloodSeconds)) {
        CloseUser(user, CloseMode::Now, "flooding");
    }
}

namespace {

std::size_t EventBytes(const FrameEvent& event) {
    // Separator, name, "(", arguments, ")".
    return event.Type == FrameEvent::Kind::Command ? event.Name.size() + event.Arguments.size() + 3
                                                   : event.Text.size();
}

} // namespace

// Adds up four places where input can wait: the codec, the kernel, the raw held bytes, and the
// held events. The event at Next counts too, since it was put back without being carried out.
std::size_t Lobby::UnhandledBytes(const User& user) {
    std::size_t bytes = user.Input.HeldBytes() + user.Unread;
    if (user.Held) {
        bytes += user.Held->Bytes.size();
        for (std::size_t i = user.Held->Next; i < user.Held->Events.size(); ++i) {
            bytes += EventBytes(user.Held->Events[i]);
        }
    }
    return bytes;
}

bool Lobby::HandleBytes(User& user, std::string_view bytes, std::string& text) {
    // The codec gives a chunk's commands before its plain text. Fed one piece at a time,
    // each beginning at a separator, chat and commands keep the order they were sent in
    // (a result line before an end, say). While a cut command is held, the rest goes in
    // one piece, so that a command full of separators costs one pass, not one per byte.
    // Plain text between two commands is one text, however many pieces it came in.
    while (!user.Closing && !bytes.empty()) {
        std::size_t piece = bytes.size();
        if (user.Input.HeldBytes() == 0) {
            // The search starts at 1 to skip the separator that opens the piece. For a separator,
            // nick(Ann) and another separator it finds 10, so the first piece is those 10 bytes;
            // with no further separator, npos is cut down to the whole size.
            piece = std::min(bytes.find(kCommandSeparator, 1), bytes.size());
        }
        if (!HandleInput(user, bytes.substr(0, piece), text)) {
            if (user.Held) {
                // The codec has not seen these bytes yet. They are copied because `bytes` only
                // views a buffer owned by the caller, which in ResumeInput is the old HeldInput
                // that goes away on return.
                user.Held->Bytes.assign(bytes.substr(piece));
            }
            return false;
        }
        bytes.remove_prefix(piece);
    }
    // Chat at the end of the input has no command after it to send it on, so it is handled here.
    if (!user.Closing) {
        HandleText(user, text);
    }
    return true;
}

void Lobby::HandleText(User& user, std::string& text) {
    for (const std::string& line : SplitTranscriptLines(text)) {
        if (user.Closing) {
            break;
        }
        HandleChatLine(user, line);
    }
    // The caller goes on collecting into the same string; left in place, these lines would be
    // handled again before the next command.
    text.clear();
}

bool Lobby::HandleInput(User& user, std::string_view bytes, std::string& text) {
    std::vector<FrameEvent> events = user.Input.Push(bytes);
    const std::size_t held = user.Input.HeldBytes();
    if (held > limits_.MaxCommandBytes) {
        CloseUser(user, CloseMode::Now, kCommandTooLong);
        // True means only that nothing was held back; the caller's loop ends on Closing.
        return true;
    }
    return HandleEvents(user, events, 0, text);
}

bool Lobby::HandleEvents(User& user, std::vector<FrameEvent>& events, std::size_t from,
                         std::string& text) {
    for (std::size_t i = from; i < events.size(); ++i) {
        const FrameEvent& event = events[i];
        if (event.Type == FrameEvent::Kind::Command) {
            // A command that arrives complete is never held in the codec, so the check in
            // HandleInput would miss it.
            if (EventBytes(event) > limits_.MaxCommandBytes) {
                CloseUser(user, CloseMode::Now, kCommandTooLong);
                return true;
            }
            // Chat sent before the command goes first. It also leaves `text` empty if the command
            // is then held, so ResumeInput can start with an empty string and lose nothing.
            HandleText(user, text);
            if (!HandleCommand(user, event.Name, event.Arguments)) {
                HoldInput(user, events, i);
                return false;
            }
        } else {
            text += event.Text;
        }
        // Reached only by events that were taken in. A held command returns above and is counted
        // once, when it finally runs.
        user.Flood.Handled(EventBytes(event), false);
        if (user.Closing) {
            return true;
        }
    }
    return true;
}

// Empties `events`, so the caller must return without using them again. The wait is for at most
// the burst: a CommandBurst of 5 waits for 5 tokens, one of 20 for 8.
void Lobby::HoldInput(User& user, std::vector<FrameEvent>& events, std::size_t next) {
    const Clock::time_point now = now_();
    user.Held = std::make_unique<HeldInput>();
    user.Held->Events = std::move(events);
    user.Held->Next = next;
    // A few tokens at a time rather than a wake-up for each.
    const double tokens = std::min(limits_.CommandBurst, 8.0);
    output_.HoldInput(user.Id, user.Commands.TimeUntil(tokens, now));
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
    // The seat waits for its program: the user keeps its record and name, and the opponent is not
    // told here that the game ended.
    if (HoldSeat(*leaving)) {
        return;
    }
    // Copied, because the name is still needed after Remove has taken the record away.
    const std::string nick = leaving->Nick;
    User* opponent =
        leaving->Status == UserStatus::Playing ? users_.Find(leaving->OpponentId) : nullptr;
    // The opponent's connection has gone too, so nobody is left to send an end to and both records
    // are removed.
    if (opponent != nullptr && opponent->Seat.Absent) {
        log_.Write("game end " + opponent->Nick + " vs " + nick + ": both left");
        RemoveAbsent(*leaving);
        RemoveAbsent(*opponent);
        return;
    }
    if (opponent != nullptr) {
        SendEnd(*opponent, nick, leaving->Seat.EndLine);
    }
    // Must come before Remove: it looks up inviters by the leaver's id and puts its name in their
    // refusals.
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
    for (const ConnectionId id : users_.InvitersOf(leaving.Id)) {
        User* other = users_.Find(id);
        if (HasPendingInvitation(other, leaving)) {
            // The first item is the inviter's own name: if Ann invited Bob, Ann gets refuse(Ann,
            // Bob has left the server.).
            Send(*other, "refuse", other->Nick + ", " + leaving.Nick + " has left the server.");
            SetStatus(*other, UserStatus::InLobby);
        }
    }
}

bool Lobby::HasPendingInvitation(const User* inviter, const User& invited) const {
    return inviter != nullptr && inviter->Status == UserStatus::Inviting &&
           inviter->InvitedId == invited.Id;
}

// `a` must be the inviter, since KeepGame takes the inviter first. The flags are announced after
// the status is set because AnnounceFlag reads it.
void Lobby::StartGame(User& a, User& b) {
    SetStatus(a, UserStatus::Playing);
    SetStatus(b, UserStatus::Playing);
    a.OpponentId = b.Id;
    b.OpponentId = a.Id;
    log_.Write("game start " + a.Nick + " vs " + b.Nick);
    ++counters_.GamesStarted;
    KeepGame(a, b);
    AnnounceFlag(a);
    AnnounceFlag(b);
}

// Only `b` may be a seat whose connection has gone. It is removed at the end, so the caller must
// not use `b` afterwards in that case.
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

// Any status but Inviting drops the outstanding invitation, and any but Playing lets go of the
// game. The game is shared by both seats, so it lives until the last holder releases it.
void Lobby::SetStatus(User& user, UserStatus status) {
    user.Status = status;
    if (status != UserStatus::Inviting) {
        users_.SetInvited(user, 0);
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
    // Old and new name are the same, so only the flag changes: Ann starting a game gives
    // changenick(Ann,Ann,1).
    SendToNamed(FrameCommand(CommandText("changenick", user.Nick + "," + user.Nick + "," + flag)));
}

void Lobby::Send(const User& user, std::string_view commandName, std::string_view arguments) {
    output_.Send(user.Id, FrameCommand(CommandText(commandName, arguments)), Delivery::Now);
}

// Expects bytes that are already framed, unlike Send, which frames the command itself.
void Lobby::SendToNamed(std::string_view bytes) {
    const SharedBytes notice = notices_.Add(bytes);
    users_.ForEachListener([&](User& user) { output_.SendShared(user.Id, notice); });
}

// Does not remove the user, so references held by the calling handlers stay valid; Received and
// ResumeInput ignore it from here on.
void Lobby::CloseUser(User& user, CloseMode mode, std::string_view reason) {
    user.Closing = true;
    output_.Close(user.Id, mode, reason);
}

bool Lobby::TakenByOther(std::string_view nick, const User& user) {
    const User* owner = users_.FindByNick(nick);
    // Finding `user` itself does not count as taken.
    return owner != nullptr && owner != &user;
}

} // namespace dorvash::server
