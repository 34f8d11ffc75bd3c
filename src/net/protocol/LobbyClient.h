// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client's side of the lobby conversation and of the in-game messages: it cuts what the
// server sends into commands, answers the greeting, keeps the users list, runs the
// invitation handshake, and keeps the two boards of a network game in step.
//
// It shows and asks everything through the LobbyView, sends through the CommandSink and
// calls the engine only through NewGame, SetPlayer, SetGameState and the record setters.

#include "engine/Engine.h"
#include "engine/GameState.h"
#include "engine/Settings.h"
#include "net/protocol/CommandSink.h"
#include "net/protocol/FrameCodec.h"
#include "net/protocol/GameData.h"
#include "net/protocol/LobbyState.h"
#include "net/protocol/LobbyView.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace dorvash {

// The client's own version, sent as clientver(2.6.4); servers below 1.0.37 are refused.
inline constexpr int kClientMajor = 2;
inline constexpr int kClientMinor = 6;
inline constexpr int kClientRevision = 4;
inline constexpr std::int64_t kOldestServerVersion = 10037;

using LobbyClock = std::function<std::chrono::system_clock::time_point()>;

// Enable states of the Actions menu, computed when it opens.
struct ActionsMenuState {
    bool Invite = true;
    bool Break = false;
    bool Swap = false;
};
ActionsMenuState ActionsMenuFor(const Game& game);

// The name of a users-list entry: its text up to the mark, trimmed.
std::string UserEntryName(const std::string& entry);

class LobbyClient : private GameDataEffects {
public:
    LobbyClient(
        LobbyState& lobby, Game& game, Settings& settings, Engine& engine, LobbyView& view,
        CommandSink& sink, LobbyClock clock = [] { return std::chrono::system_clock::now(); });

    // --- Window and socket events
    // The lobby window loads: NickName from the Nickname setting, greeting not yet handled.
    void WindowLoaded();
    // A connection is being made: LocalIsBlue and Connected true, InviteState idle.
    void ConnectionStarted();
    // The lobby window closes: leaves the network game and the connection flags.
    void WindowClosing();
    // One chunk received from the server: commands in order, then its plain text lines.
    void ProcessServerData(std::string_view chunk);
    // The server connection has gone while the window stays. True when the server keeps
    // the game and holds the seat: the program should come back (see Reconnecting). Else
    // the network game ends here.
    bool ConnectionLost();
    // A new connection to the same server, to take the seat back: the greeting is answered
    // again, and with the seat's token instead of a plain nickname. `onlyToLeave`: the
    // connection is made only to give a seat up; the greeting answer ends with leave.
    void Reconnecting(bool onlyToLeave = false);
    // The program gives up coming back: the game ends as a Break would end it. A server
    // that speaks version 2 is to be told (LeaveToken).
    void GiveUpSeat();
    bool CanResume() const;
    // A move has been completed on the board: a server that keeps games gets its digest.
    void MoveCompleted();
    // The game on the board has been won: the announcement goes to the lobby, and the
    // transcript says the game is over.
    void AnnounceResult(const std::string& announcement);

    // --- User actions of the lobby window
    void Invite();
    void Nickname();
    void Break();
    // Exchanges the colours with the opponent.
    void Swap();

    // --- Users list
    void AddNick(const std::string& name, int16 flag);
    void ChangeNick(const std::string& oldName, const std::string& newName, int16 flag);
    void RemoveNick(const std::string& text);

    // --- Game agreement
    void SetInGame(bool flag);
    void EndNetGame();

    // --- Nickname and caption
    const std::string& NickName() const { return lobby_.NickName; }
    // Stores the nickname and renews the caption.
    void SetNickName(const std::string& name);
    void SetCaption();

    // --- In-game messages
    // Wraps `data` as play(OpponentNick,data); only in a network game.
    void SendGameData(const std::string& data);
    // Carries out the messages at the front of `data` until one has an unknown head.
    void ProcessGameData(std::string_view data);
    // Sends the whole position; only in a network game.
    void SendBoard();
    void SetLocalBlue();
    void SetLocalRed();

private:
    // Handles one command; false when the lobby window closes and the chunk must stop.
    bool Dispatch(const std::string& name, const std::string& arguments);
    bool HandleUpdate(const std::string& arguments);
    void HandleInvite(const std::string& arguments);
    void HandleAccept(const std::string& arguments);
    void HandleRefuse(const std::string& arguments);
    void HandleEnd(const std::string& arguments);
    // Tells the server the game is over: end(OpponentNick,NickName).
    void SendEnd();
    void HandlePlay(const std::string& arguments);
    void PlayNewUserSound();
    void ToggleSide();
    // --- GameDataEffects
    void PrivateText(const std::string& text) override;
    void SwapSides() override;
    void BoardReceived() override;
    bool TakesKeptGameMessages() const override { return lobby_.ServerKeepsGames; }
    void HandleSeat(const std::string& arguments);
    void HandleResumed(const std::string& arguments);
    void HandleAlive(int pingMs, int silentMs);

    LobbyState& lobby_;
    Game& game_;
    Settings& settings_;
    Engine& engine_;
    LobbyView& view_;
    CommandSink& sink_;
    LobbyClock clock_;
    FrameCodec codec_;
    // The lobby window has closed; a question it was showing may still return.
    bool windowClosed_ = false;
    // The connection has gone under the window; the same goes for a question still open.
    bool connectionGone_ = false;
    // This connection only gives a seat up: no nickname, no users list.
    bool onlyToLeave_ = false;
};

} // namespace dorvash
