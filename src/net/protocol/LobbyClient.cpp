// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/LobbyClient.h"

#include "engine/PositionDigest.h"
#include "net/protocol/CommandForm.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"
#include "net/protocol/KeptGames.h"

#include <algorithm>
#include <cctype>

namespace dorvash {

namespace {

// Runs the program's side of a lobby session: received data becomes commands, the commands change
// the lobby and game state, and replies go to the sink. ProcessServerData feeds chunks to the
// codec and Dispatch picks a handler by name. An update command starts the greeting, which
// announces the kept-games extension; seat, resumed and board commands are heeded only once the
// server has answered it. The invitation state (idle, pending, in game) decides which invite and
// accept commands count. The window or the connection may go while a question is open, so
// HandleInvite checks for that before it replies.
std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The characters are taken as unsigned char because std::tolower is undefined for the negative
// values a plain char can hold.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string UserEntryFor(const std::string& name, int16 flag) {
    return flag == 1 ? name + kUserMark : name;
}

} // namespace

// UserEntryFor appends kUserMark when the flag is 1, so the text before the first mark is the
// name. An entry without a mark comes back whole, only trimmed.
std::string UserEntryName(const std::string& entry) {
    return Trim(ParseItems(entry, std::string_view(&kUserMark, 1), 0).GetItem(1));
}

ActionsMenuState ActionsMenuFor(const Game& game) {
    const bool opponent = !game.OpponentNick.empty();
    return {!opponent, opponent, opponent};
}

LobbyClient::LobbyClient(LobbyState& lobby, Game& game, Settings& settings, Engine& engine,
                         LobbyView& view, CommandSink& sink, LobbyClock clock)
    : lobby_(lobby), game_(game), settings_(settings), engine_(engine), view_(view), sink_(sink),
      clock_(std::move(clock)) {}

void LobbyClient::WindowLoaded() {
    SetNickName(settings_.Nickname);
    // While this is set HandleUpdate ignores an update command, and no greeting would go out on
    // the new connection.
    lobby_.PrevUpdate = false;
    windowClosed_ = false;
    codec_.Reset();
}

// A fresh connection forgets the extension version and the seat token, so nothing of the extension
// is used until this server answers keep. Reconnecting leaves those fields alone, because the game
// and its token must outlive a drop.
void LobbyClient::ConnectionStarted() {
    game_.LocalIsBlue = true;
    game_.Connected = true;
    lobby_.InviteState = kInviteIdle;
    lobby_.ServerKeepsGames = false;
    lobby_.KeepVersion = 0;
    lobby_.ResumeToken.clear();
    connectionGone_ = false;
    onlyToLeave_ = false;
    codec_.Reset();
}

// The token comes with a seat command, so a server that keeps games but has not yet given a seat
// does not allow a resume either.
bool LobbyClient::CanResume() const {
    return game_.InGame && lobby_.ServerKeepsGames && !lobby_.ResumeToken.empty();
}

// True means the game and its token are left as they are for a reconnection. False means the token
// is gone and the game, if there was one, has been ended here.
bool LobbyClient::ConnectionLost() {
    connectionGone_ = true;
    // Nothing left over from the old stream may be joined to the first data of the next one.
    codec_.Reset();
    if (CanResume()) {
        return true;
    }
    lobby_.ResumeToken.clear();
    if (game_.InGame) {
        EndNetGame();
    }
    return false;
}

void LobbyClient::Reconnecting(bool onlyToLeave) {
    // The same server, which said it keeps games: a try that drops before it has answered
    // again does not end the game.
    lobby_.PrevUpdate = false;
    connectionGone_ = false;
    // With this set, HandleUpdate stops before nick and sendnicks, so the connection takes no name
    // and leaves the user list alone.
    onlyToLeave_ = onlyToLeave;
    codec_.Reset();
}

// CanResume needs both the token and InGame, so the token is copied before either is cleared.
// HandleUpdate sends the copy as a leave command in the next greeting. Below version 2 no leave is
// prepared and the token is simply dropped.
void LobbyClient::GiveUpSeat() {
    if (lobby_.KeepVersion >= 2 && CanResume()) {
        lobby_.LeaveToken = lobby_.ResumeToken;
    }
    lobby_.ResumeToken.clear();
    if (game_.InGame) {
        EndNetGame();
    }
}

// Numbers the move before reporting it: HandleSeat sets the count to 0, so the first move after it
// is sent as 1, with the digest of the position at that moment.
void LobbyClient::MoveCompleted() {
    if (!lobby_.ServerKeepsGames || !game_.IsNetworkGame()) {
        return;
    }
    ++lobby_.MovesSinceBoard;
    sink_.SendCommand(CommandText("digest", std::to_string(lobby_.MovesSinceBoard) + "," +
                                                PositionDigestText(game_)));
}

void LobbyClient::AnnounceResult(const std::string& announcement) {
    sink_.SendRawText(announcement);
    view_.WriteTranscript("The game is over.", true);
}

// Stores the token that CanResume and HandleUpdate need after a drop. A missing second item reads
// as 0 seconds.
void LobbyClient::HandleSeat(const std::string& arguments) {
    const ItemList items = ParseItems(arguments, ",", 0);
    lobby_.ResumeToken = Trim(items.GetItem(1));
    lobby_.ResumeSeconds = ReadInt16(items.GetItem(2));
    lobby_.MovesSinceBoard = 0;
}

// The argument is the opponent's name, and an empty one is a refusal. Both outcomes reach the view
// through SeatResumed, but only a name leaves the game running.
void LobbyClient::HandleResumed(const std::string& arguments) {
    const std::string opponent = Trim(arguments);
    if (opponent.empty()) {
        // The seat is gone (the wait was over, or the token was refused).
        lobby_.ResumeToken.clear();
        if (game_.InGame) {
            view_.WriteTranscript(kResumeRefused, true);
            EndNetGame();
        }
        view_.SeatResumed(false);
        return;
    }
    game_.OpponentNick = opponent;
    SetCaption();
    view_.SeatResumed(true);
}

void LobbyClient::HandleAlive(int pingMs, int silentMs) {
    // Numbers out of reason are brought into it rather than refused: the keep-alive is what
    // tells the program of a silent drop.
    const int ping = std::clamp(pingMs, kLeastPingMs, kMostPingMs);
    // A ping of 60000 with a silence of 1000 gives 60000 and 120000. The lower bound is at most
    // 120000, below kMostSilentMs, so the bounds stay in the order std::clamp requires.
    const int silent = std::clamp(silentMs, std::max(kLeastSilentMs, 2 * ping), kMostSilentMs);
    sink_.KeepAlive(std::chrono::milliseconds(ping), std::chrono::milliseconds(silent));
}

void LobbyClient::WindowClosing() {
    // Leaving on purpose: a server that keeps games would otherwise hold the seat and have
    // the opponent wait for a program that is not coming back.
    if (game_.IsNetworkGame() && lobby_.ServerKeepsGames && !connectionGone_) {
        // The command names the opponent, so it has to go out before OpponentNick is cleared
        // below.
        SendEnd();
    }
    windowClosed_ = true;
    // With both tokens gone, a later connection neither resumes this seat nor sends a leave for
    // it.
    lobby_.ResumeToken.clear();
    lobby_.LeaveToken.clear();
    view_.SetSideLabelColour(kColourBlack);
    game_.LocalIsBlue = false;
    game_.Connected = false;
    SetInGame(false);
    game_.OpponentNick.clear();
    codec_.Reset();
}

void LobbyClient::ProcessServerData(std::string_view chunk) {
    for (const FrameEvent& event : codec_.Push(chunk)) {
        if (event.Type == FrameEvent::Kind::Command) {
            // The window closes (an incompatible server, or the server left while a question
            // was open): the rest of the chunk is dropped.
            if (!Dispatch(event.Name, event.Arguments) || windowClosed_ || connectionGone_) {
                codec_.Reset();
                return;
            }
            continue;
        }
        for (const std::string& line : SplitTranscriptLines(event.Text)) {
            view_.WriteTranscript(line, false);
        }
    }
}

// Returns false only when the window is being closed over an incompatible server. An unknown
// command, or an extension command before keep was answered, is passed over and still gives true.
// The items are split at every comma, so sys, alert and end use the raw arguments, where commas
// can belong to the text.
bool LobbyClient::Dispatch(const std::string& name, const std::string& arguments) {
    const ItemList items = ParseItems(arguments, ",", 0);
    const auto item = [&](int n) { return items.GetItem(n); };
    if (name == "update") {
        return HandleUpdate(arguments);
    }
    if (name == "oldver") {
        view_.ShowMessageBox("I'm not compatible with that version of Dorvash Server. You need to "
                             "upgrade your Dorvash to a newer version.",
                             "Incompatible", MessageIcon::Critical);
        view_.CloseWindow();
        return false;
    }
    if (name == "addnick") {
        AddNick(Trim(item(1)), ReadInt16(item(2)));
    } else if (name == "removenick") {
        RemoveNick(arguments);
    } else if (name == "changenick") {
        ChangeNick(Trim(item(1)), Trim(item(2)), ReadInt16(item(3)));
    } else if (name == "invite") {
        HandleInvite(arguments);
    } else if (name == "accept") {
        HandleAccept(arguments);
    } else if (name == "refuse") {
        lobby_.InviteState = kInviteIdle;
        view_.WriteTranscript(Trim(item(2)), true);
    } else if (name == "end") {
        HandleEnd(arguments);
    } else if (name == "play") {
        // The second item is game data with commas of its own. With parentheses protected,
        // "x,M(1,2)" yields "M(1,2)" and not "M(1".
        ProcessGameData(
            Trim(ParseItems(arguments, ",", kProtectParens | kProtectQuotes).GetItem(2)));
    } else if (name == "sys") {
        view_.WriteTranscript(arguments, true);
    } else if (name == "alert") {
        view_.ShowMessageBox(arguments, "Alert", MessageIcon::Critical);
    } else if (name == "keep") {
        // A server may answer only a version we announced.
        const int version = ReadInt32(arguments);
        // An answer outside 1 to kKeepVersion switches the extension off: keep(3) leaves version
        // 0, and so does an argument without a number.
        lobby_.ServerKeepsGames = version >= 1 && version <= kKeepVersion;
        lobby_.KeepVersion = lobby_.ServerKeepsGames ? version : 0;
    } else if (name == "seat" && lobby_.ServerKeepsGames) {
        HandleSeat(arguments);
    } else if (name == "resumed" && lobby_.ServerKeepsGames) {
        HandleResumed(arguments);
    } else if (name == "alive" && lobby_.KeepVersion >= 2) {
        HandleAlive(ReadInt32(item(1)), ReadInt32(item(2)));
    } else if (name == "board" && lobby_.ServerKeepsGames) {
        // Our board transfer was cut by the drop: the server asks for it again.
        SendBoard();
    }
    return true;
}

// Checks the server's version, then sends the greeting in a fixed order: clientver and keep, then
// resume or leave for a seat, and last the name and the request for the user list. PrevUpdate
// makes a second update on the same connection do nothing.
bool LobbyClient::HandleUpdate(const std::string& arguments) {
    if (lobby_.PrevUpdate) {
        return true;
    }
    // "3.2.15" gives 30000 + 2000 + 15 = 32015. A missing part is an empty item and counts as 0.
    const ItemList parts = ParseItems(arguments, ".", 0);
    // 64-bit sum of 32-bit parts: no version can wrap round to a passing number.
    const std::int64_t version = std::int64_t{ReadInt32(parts.GetItem(1))} * 10000 +
                                 std::int64_t{ReadInt32(parts.GetItem(2))} * 1000 +
                                 ReadInt32(parts.GetItem(3));
    if (version < kOldestServerVersion) {
        view_.ShowMessageBox("The Dorvash Server to which you are connecting is too old, and will "
                             "not work properly with this version of Dorvash. You need to connect "
                             "to a newer server.",
                             "Incompatible", MessageIcon::Critical);
        view_.CloseWindow();
        return false;
    }
    sink_.SendCommand(CommandText("clientver", std::to_string(kClientMajor) + "." +
                                                   std::to_string(kClientMinor) + "." +
                                                   std::to_string(kClientRevision)));
    // Our servers answer keep(N); the original servers ignore a command they do not know.
    sink_.SendCommand(CommandText("keep", std::to_string(kKeepVersion)));
    // After resume, nick changes nothing at a server that gave the seat back, and is the
    // ordinary greeting at one that does not know the command.
    if (game_.InGame && !lobby_.ResumeToken.empty()) {
        // An unmatched parenthesis in the name would upset the pairing of the command's own.
        sink_.SendCommand(CommandText("resume", WithoutUnmatchedParens(lobby_.NickName) + "," +
                                                    lobby_.ResumeToken));
    }
    // The seat given up, then the name, which the seat held until now, is free again.
    if (!lobby_.LeaveToken.empty()) {
        sink_.SendCommand(CommandText("leave", WithoutUnmatchedParens(lobby_.NickName) + "," +
                                                   lobby_.LeaveToken));
        // Cleared once sent, so a later greeting does not give up the same seat again.
        lobby_.LeaveToken.clear();
    }
    if (onlyToLeave_) {
        lobby_.PrevUpdate = true;
        return true;
    }
    sink_.SendCommand(CommandText("nick", WithoutUnmatchedParens(lobby_.NickName)));
    // Emptied before the names are asked for, or those left from an earlier connection would be
    // listed twice.
    view_.ClearUsers();
    sink_.SendCommand(CommandText("sendnicks", ""));
    lobby_.PrevUpdate = true;
    return true;
}

void LobbyClient::HandleInvite(const std::string& arguments) {
    const std::string inviter = Trim(ParseItems(arguments, ",", 0).GetItem(2));
    const std::string& me = lobby_.NickName;
    // An invitation of our own that is still pending counts as negotiating too, so when two users'
    // invitations cross, each side refuses the other automatically.
    if (lobby_.InviteState != kInviteIdle) {
        const char* reason = lobby_.InviteState == kInviteInGame ? " is in a game already."
                                                                 : " is negotiating a game.";
        sink_.SendCommand(CommandText("refuse", inviter + ", [Auto] " + me + reason));
        view_.WriteTranscript(inviter + " tried to invite you to a game.", true);
        return;
    }
    bool yes = view_.AskYesNo(inviter + " is inviting you to a game.", "Join Game?");
    // MayReplaceGame is asked only after a yes on a live connection. The flags are tested again
    // below, so neither an acceptance nor a refusal is sent once the connection is gone.
    yes = yes && !windowClosed_ && !connectionGone_ && view_.MayReplaceGame();
    if (windowClosed_ || connectionGone_) {
        return; // the connection went while the user thought it over
    }
    if (!yes) {
        sink_.SendCommand(
            CommandText("refuse", inviter + ", " + me + " has turned down your invitation."));
        view_.WriteTranscript("You have refused the invitation from " + inviter, true);
        return;
    }
    sink_.SendCommand(CommandText("accept", inviter + "," + me + "," + me +
                                                " has accepted your invitation. Play may begin."));
    // InGame is still false here, so the new game sends no board.
    engine_.NewGame();
    SetLocalRed();
    lobby_.InviteState = kInviteInGame;
    SetInGame(true);
    game_.OpponentNick = inviter;
    SetCaption();
    view_.WriteTranscript("You have accepted the invitation from " + inviter, true);
}

// Counts only as the answer to our own pending invitation, from the user who was invited. A late
// or unasked accept changes nothing. The inviter takes blue here, as the accepter took red in
// HandleInvite.
void LobbyClient::HandleAccept(const std::string& arguments) {
    const ItemList items = ParseItems(arguments, ",", 0);
    const std::string accepter = Trim(items.GetItem(2));
    if (lobby_.InviteState != kInvitePending || !EqualsNoCase(accepter, lobby_.InvitedNick)) {
        return;
    }
    lobby_.InviteState = kInviteInGame;
    SetInGame(true);
    SetLocalBlue();
    view_.WriteTranscript(Trim(items.GetItem(3)), true);
    game_.OpponentNick = accepter;
    SetCaption();
    // The inviter's position becomes the shared one: the accepter starts a new game in
    // HandleInvite and sends no board. InGame and the opponent's name are already set at this
    // point.
    SendBoard();
}

void LobbyClient::Invite() {
    view_.FocusChatInput();
    if (lobby_.InviteState == kInviteInGame) {
        return; // the button is disabled during a game; a second game cannot be agreed
    }
    const int selected = view_.SelectedUser();
    if (selected < 0) {
        view_.ShowMessageBox("You must select a user to invite into a game.", "",
                             MessageIcon::None);
        return;
    }
    // The list entry may carry the user mark, which has to go before the name is compared or sent.
    const std::string target = UserEntryName(view_.UserEntry(selected));
    if (EqualsNoCase(target, lobby_.NickName)) {
        view_.ShowMessageBox("You can't invite yourself to a game.", "", MessageIcon::None);
        return;
    }
    sink_.SendCommand(CommandText("invite", target + "," + lobby_.NickName));
    view_.WriteTranscript("Invitation sent to " + target + ".", true);
    // A pending invitation does not block another one. The newer name replaces the older, and from
    // then on HandleAccept ignores the user invited first.
    lobby_.InvitedNick = target;
    lobby_.InviteState = kInvitePending;
}

// A blank answer leaves everything as it was. Otherwise the name is also kept in the settings,
// from which WindowLoaded takes it the next time.
void LobbyClient::Nickname() {
    view_.FocusChatInput();
    const std::string answer =
        Trim(view_.AskText("Enter your preferred nickname:", "Nickname", settings_.Nickname));
    if (answer.empty()) {
        return;
    }
    settings_.Nickname = answer;
    SetNickName(answer);
    sink_.SendCommand(CommandText("nick", WithoutUnmatchedParens(lobby_.NickName)));
}

// The end command and the transcript line both need the opponent's name, so EndNetGame, which
// clears it, comes last. HandleEnd keeps the same order.
void LobbyClient::Break() {
    view_.FocusChatInput();
    SendEnd();
    view_.WriteTranscript("You have broken the connection with " + game_.OpponentNick + ".", true);
    EndNetGame();
}

void LobbyClient::SendEnd() {
    sink_.SendCommand(CommandText("end", game_.OpponentNick + "," + lobby_.NickName));
}

void LobbyClient::HandleEnd(const std::string& arguments) {
    // Version 2: the server may say why, from the third item on, in place of our line.
    std::string why;
    // Cut from the raw arguments so that commas in the reason survive: "a,b,Lost, sorry" gives
    // "Lost, sorry". With fewer than two commas the reason stays empty and the usual line is
    // shown.
    if (lobby_.KeepVersion >= 2) {
        const std::size_t first = arguments.find(',');
        const std::size_t second =
            first == std::string::npos ? first : arguments.find(',', first + 1);
        why = second == std::string::npos ? std::string() : Trim(arguments.substr(second + 1));
    }
    view_.WriteTranscript(
        why.empty() ? game_.OpponentNick + " has broken the connection with you." : why, true);
    EndNetGame();
}

void LobbyClient::AddNick(const std::string& name, int16 flag) {
    view_.AddUser(UserEntryFor(name, flag));
    if (IsOn(settings_.UseNewUserSound)) {
        PlayNewUserSound();
    }
}

// The delay holds back only the sound file. With no file set or found, each call beeps.
void LobbyClient::PlayNewUserSound() {
    const std::string& sound = settings_.NewUserSound;
    if (sound.empty() || !view_.FileExists(sound)) {
        view_.Beep();
        return;
    }
    // A burst of arrivals (the list refilled after the greeting) gives one sound per delay.
    const auto now = clock_();
    // With a delay of 5 seconds, a sound at second 10 sets the next time to 15: arrivals at 12 and
    // 15 are silent, one at 16 is heard.
    if (lobby_.NextUserSoundTime < now) {
        lobby_.NextUserSoundTime = now + std::chrono::seconds(settings_.NewUserSoundDelay);
        view_.PlaySound(sound);
    }
}

void LobbyClient::ChangeNick(const std::string& oldName, const std::string& newName, int16 flag) {
    const int found = view_.FindUser(oldName);
    // A user who is not in the list is not added under the new name either.
    if (found < 0) {
        return;
    }
    // The same position is selected again, whoever stands there now.
    const int selected = view_.SelectedUser();
    view_.RemoveUser(found);
    view_.AddUser(UserEntryFor(newName, flag));
    view_.SelectUser(selected);
}

void LobbyClient::RemoveNick(const std::string& text) {
    if (const int found = view_.FindUser(text); found >= 0) {
        view_.RemoveUser(found);
    }
}

// Keeps the flag and the two buttons in step: inviting is off and breaking on while a game runs.
// Setting InGame directly would leave the buttons showing the old state.
void LobbyClient::SetInGame(bool flag) {
    game_.InGame = flag;
    view_.SetInviteEnabled(!flag);
    view_.SetBreakEnabled(flag);
}

// The common end of a network game, whether by Break, an end command, a refused resume, a lost
// connection or a seat given up. It sends nothing, so a caller that wants the server told must
// call SendEnd first. The opponent's name is cleared before SetCaption, which then shows
// "<nobody>".
void LobbyClient::EndNetGame() {
    lobby_.InviteState = kInviteIdle;
    lobby_.ResumeToken.clear();
    SetInGame(false);
    game_.LocalIsBlue = true;
    view_.SetSideLabelColour(kColourBlack);
    game_.OpponentNick.clear();
    SetCaption();
}

void LobbyClient::SetNickName(const std::string& name) {
    lobby_.NickName = name;
    SetCaption();
}

// The caption is built from both names and does not follow them by itself, so code that changes
// OpponentNick calls this afterwards to show it.
void LobbyClient::SetCaption() {
    const std::string opponent = game_.OpponentNick.empty() ? "<nobody>" : game_.OpponentNick;
    view_.SetWindowCaption("Internet Dorvash (" + lobby_.NickName + " vs. " + opponent + ")");
}

} // namespace dorvash
