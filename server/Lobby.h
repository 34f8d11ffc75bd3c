#pragma once
// The lobby: users, names, invitations, pairings and the relay of chat and game data.
// No sockets: the server feeds it connections and bytes, and it answers through LobbyOutput.
//
// Wire protocol (SEP is byte 169; commands have no terminator, chat lines may end in CR LF):
//
//   client to server                       server to client
//   SEP clientver(MAJOR.MINOR.REV)         SEP update(2.6.4)          on connect
//   SEP nick(NAME)                         SEP oldver()               clientver below 2.0.0
//   SEP sendnicks()                        nickname set to NAME CR LF
//   SEP invite(TARGET,SENDER)              SEP addnick(NAME,FLAG)     FLAG 1 while playing
//   SEP accept(INVITER,SENDER,TEXT)        SEP changenick(OLD,NEW,FLAG)
//   SEP refuse(INVITER,TEXT)               SEP removenick(NAME)
//   SEP end(OPPONENT,SENDER)               SEP invite(TARGET,SENDER)
//   SEP play(OPPONENT,DATA)                SEP accept(INVITER,SENDER,TEXT)
//   chat text                              SEP refuse(TARGET,TEXT)
//                                          SEP end(OPPONENT,SENDER)
//                                          SEP play(OPPONENT,DATA)
//                                          SEP sys(TEXT)              a game's result line
//                                          NAME: TEXT CR LF           relayed chat
//
// The server writes SENDER itself; a client's own SENDER item is never trusted.
// Status of a user: in the lobby -> inviting (invite sent) -> playing (accepted) -> in the
// lobby (end, or the opponent left).

#include "Log.h"
#include "Metrics.h"
#include "ServerLimits.h"
#include "UserRegistry.h"

#include <functional>
#include <string>
#include <string_view>

namespace dorvash::server {

enum class CloseMode {
    // Drop the connection at once (a limit was broken).
    Now,
    // Send what is queued, then close (the client was told why).
    AfterFlush,
};

enum class Delivery {
    // Answers and game data: written on the next turn of the loop.
    Now,
    // Lobby-wide notices (users list, chat): may wait a few milliseconds, so that a burst
    // of them, such as many users joining at once, leaves in few writes per client.
    Batched,
};

// Where the lobby's output goes: the server's connections, or a test's recorder. Output
// to one connection keeps its order whatever its delivery.
class LobbyOutput {
public:
    virtual ~LobbyOutput() = default;
    virtual void Send(ConnectionId id, std::string_view bytes, Delivery delivery) = 0;
    // The connection goes away later; Lobby::Disconnected follows.
    virtual void Close(ConnectionId id, CloseMode mode, std::string_view reason) = 0;
};

class Lobby {
public:
    Lobby(LobbyOutput& output, ServerLimits limits, std::function<Clock::time_point()> now,
          EventLog& log);

    void Connected(ConnectionId id, std::string address);
    void Received(ConnectionId id, std::string_view bytes);
    void Disconnected(ConnectionId id);

    std::size_t UserCount() const { return users_.Size(); }
    std::size_t NamedCount() const { return users_.NamedSize(); }
    std::size_t GamesInProgress();
    const LobbyCounters& Counters() const { return counters_; }
    // Framed commands every connection gets right after the greeting (the message of the day).
    void SetGreeting(std::string commands) { greeting_ = std::move(commands); }

private:
    using Handler = void (Lobby::*)(User&, std::string_view arguments);

    // One piece of a connection's input, through the codec and on to the handlers; plain
    // text is collected in `text` until the next command or the end of the input.
    void HandleInput(User& user, std::string_view bytes, std::string& text);
    void HandleText(User& user, std::string& text);
    void HandleCommand(User& user, const std::string& name, std::string_view arguments);
    void HandleChatLine(User& user, std::string_view line);
    void HandleClientVer(User& user, std::string_view arguments);
    void HandleNick(User& user, std::string_view arguments);
    void HandleSendNicks(User& user, std::string_view arguments);
    void HandleInvite(User& user, std::string_view arguments);
    void HandleAccept(User& user, std::string_view arguments);
    void HandleRefuse(User& user, std::string_view arguments);
    void HandleEnd(User& user, std::string_view arguments);
    void HandlePlay(User& user, std::string_view arguments);

    // The invitation `inviter` has out to `invited`, if that is what it awaits.
    bool HasPendingInvitation(const User* inviter, const User& invited) const;
    void StartGame(User& a, User& b);
    void EndGame(User& a, User& b, std::string_view why);
    void SetStatus(User& user, UserStatus status);
    // Tells every named user whether `user` is playing.
    void AnnounceFlag(const User& user);

    void Send(const User& user, std::string_view commandName, std::string_view arguments);
    void SendToNamed(std::string_view bytes);
    void CloseUser(User& user, CloseMode mode, std::string_view reason);
    bool TakenByOther(std::string_view nick, const User& user);

    LobbyOutput& output_;
    ServerLimits limits_;
    std::function<Clock::time_point()> now_;
    EventLog& log_;
    UserRegistry users_;
    LobbyCounters counters_;
    std::string greeting_;
};

} // namespace dorvash::server
