// SPDX-License-Identifier: GPL-3.0-or-later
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
//
// Extension "kept games". A program announces its newest version right after the greeting;
// the server answers the lower of that and its own, and both speak the answered version. A
// program that does not announce it sees nothing of it and is served as above; one that
// announced version 1 sees nothing that version 2 adds.
//
// Version 1:
//   client to server                       server to client
//   SEP keep(N)        after clientver     SEP keep(V)                answer: games are kept
//   SEP resume(NAME,TOKEN) in place of     SEP seat(TOKEN,SECONDS)    at game start and after a
//                      nick, after a drop                             resume, to announcers
//   SEP digest(MOVES,HEX) after each move  SEP resumed(OPPONENT)      the seat is back (no
//                                                                     nickname notice with it)
//                                          SEP resumed()              no such seat, or too many
//                                            failed tries from the address: the connection stays
//                                            without a name until its own nick
//                                          SEP sys(TEXT)              NAME lost the connection;
//                                            waiting up to N seconds. / NAME is back. / NAME
//                                            did not come back; the game is over. / NAME lost
//                                            the connection too often; the game is over.
//                                          SEP board()                after a resume: send your
//                                            board again, your transfer was cut short
//                                          SEP play(NAME,DATA)        the kept board, one
//                                            message each: C(board) P(..)x26 J(..)x(jail+1)
//                                            T(SIDE) C(play), then M(X, Y) when a piece is
//                                            picked, or A(SLOT) when the capture of SLOT waits
//                                            for its return
//
// TOKEN: 32 hexadecimal digits (128 bits from getrandom), good for one seat of one game,
// once. SECONDS: how long a dropped seat waits. MOVES: moves completed since the last board
// the program sent or received; HEX: 16 hexadecimal digits, PositionDigestText.
//
// The server keeps the game of every pairing with the rules engine. When both programs
// announced, a click or return out of turn, one the engine refuses without any change, one
// that does not parse, and board records outside a board transfer are not relayed (one log
// line each); several messages in one play command are judged and relayed one by one. A
// digest that differs from the kept game's after the same move is answered with the kept
// board, once until the next move or board. While a seat is away its opponent plays on: the
// opponent's game data goes into the kept game as always and is kept for the seat. The
// returning program alone gets a board: the kept board as it was when it dropped, then that
// game data as it would have been relayed (the kept board as it is now, when more than
// 64 KiB came meanwhile or the position was under transfer). The opponent's board is never
// sent again, so nothing of the extension reaches a program without it. When the wait is
// over the opponent gets the sys line and end(OPPONENT,NAME), as after a Break; so it does
// when one seat drops more often than --resume-drops (5) times within five minutes.
//
// Version 2 adds:
//   client to server                       server to client
//   SEP ping()         after PING ms       SEP alive(PING,SILENT)     right after keep(2):
//                      without output                                 the keep-alive, in ms
//                                          SEP ping()                 after PING ms without
//                                                                     output
// From alive on, a connection that brings nothing for SILENT ms counts as dropped on both
// ends, and the server holds the seat as for any drop. A ping read on its own goes no further
// than the socket. Programs without version 2 are never pinged nor dropped for silence.
//   SEP leave(NAME,TOKEN) in place of      SEP end(OPPONENT,NAME,TEXT) the game is over and
//          resume, after a drop: the seat    TEXT says why, written in place of the
//          is given up, the opponent gets    program's own line: the seat did not come back
//          end(OPPONENT,NAME) as after a
//          Break; a program that only came
//          to say so sends no nick after it
// When a seat's wait is over, a version 2 opponent gets end(OPPONENT,NAME,TEXT) in place of
// the sys line and end(OPPONENT,NAME).
//
//   client to server                       server to client
//   SEP loadanswer(1|0)  1: play on from   SEP loadask(NAME)          NAME sent a position that
//                        the asked board     is neither a new game nor the kept one: may it
//                                            replace the game? Answer with loadanswer
//                                          SEP sys(TEXT)              to the sender of a board:
//                                            Your board was not passed on: WHY. / Waiting for
//                                            NAME to agree to play on from your board. / NAME
//                                            agreed to play on from your board. / NAME did not
//                                            agree to play on from your board; the game goes on
//                                            as it was.
//   When both speak version 2 a board transfer is held until its C(play) and judged whole: 26
//   P( with each slot's own side, kind and limits on a square of the board or a captured
//   square, J( slots 0, 1, 2 ... holding exactly the captured pieces, one T(, one piece a
//   square; an S( record refuses it. A refused board is not relayed; its sender gets the line
//   and the kept board. A new game, or the kept position itself, is relayed at its end; any
//   other position waits for loadanswer(1) from the opponent (clicks of both are refused
//   meanwhile); loadanswer(0) gives the sender the line and the kept board. Version-1 and
//   original pairs get every board relayed record by record, as before.
//
// Status of a user: in the lobby -> inviting (invite sent) -> playing (accepted) -> in the
// lobby (end, or the opponent left).

#include "FailedResumes.h"
#include "LobbyInput.h"
#include "Log.h"
#include "Metrics.h"
#include "OutputQueue.h"
#include "ServerLimits.h"
#include "UserRegistry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    // A lobby-wide notice, stored once for all its recipients; batched.
    virtual void SendShared(ConnectionId id, const SharedBytes& notice) {
        Send(id, notice.View(), Delivery::Batched);
    }
    // Reads no more input of the connection for `wait`, then calls Lobby::ResumeInput.
    virtual void HoldInput(ConnectionId id, Clock::duration wait) = 0;
    // The connection goes away later; Lobby::Disconnected follows.
    virtual void Close(ConnectionId id, CloseMode mode, std::string_view reason) = 0;
    // From now on the connection gets a ping after `ping` without output, and counts as
    // dropped (Lobby::Disconnected follows) after `silent` without input.
    virtual void KeepAlive(ConnectionId /*id*/, Clock::duration /*ping*/,
                           Clock::duration /*silent*/) {}
    // Lobby::Expire is to run at `when` (or soon after); a later call replaces the time.
    virtual void WakeAt(Clock::time_point /*when*/) {}
    // The connection as the server's log names it.
    virtual std::string LogName(ConnectionId id) const { return "#" + std::to_string(id); }
};

class Lobby : public LobbyInput {
public:
    // `newToken` gives the resume tokens (NewResumeToken when empty).
    Lobby(LobbyOutput& output, ServerLimits limits, std::function<Clock::time_point()> now,
          EventLog& log, std::function<std::string()> newToken = {});

    void Connected(ConnectionId id, std::string address) override;
    void Received(ConnectionId id, std::string_view bytes) override;
    void ResumeInput(ConnectionId id, std::size_t unread) override;
    void InputCaughtUp(ConnectionId id) override;
    void Disconnected(ConnectionId id) override;
    // Ends the kept games whose absent seats did not come back in time.
    void Expire() override;

    std::size_t UserCount() const { return users_.Size(); }
    std::size_t NamedCount() const { return users_.NamedSize(); }
    // Seats of kept games whose connection from `address` has gone and that wait for it.
    std::size_t HeldSeatsFrom(const std::string& address) const {
        return users_.HeldSeatsFrom(address);
    }
    std::size_t GamesInProgress() const;
    const LobbyCounters& Counters() const { return counters_; }
    // Framed commands every connection gets right after the greeting (the message of the day).
    void SetGreeting(std::string commands) { greeting_ = std::move(commands); }
    const std::string& Greeting() const { return greeting_; }

private:
    using Handler = void (Lobby::*)(User&, std::string_view arguments);

    // Input in pieces through the codec and on to the handlers, until it is all handled
    // (true) or the rest is held back for the command rate.
    bool HandleBytes(User& user, std::string_view bytes, std::string& text);
    // One piece of a connection's input; plain text is collected in `text` until the next
    // command or the end of the input. False when held back.
    bool HandleInput(User& user, std::string_view bytes, std::string& text);
    bool HandleEvents(User& user, std::vector<FrameEvent>& events, std::size_t from,
                      std::string& text);
    void HandleText(User& user, std::string& text);
    // False when the command has to wait for the rate.
    bool HandleCommand(User& user, const std::string& name, std::string_view arguments);
    // Keeps events from `next` on for later and asks for the connection to be held back.
    void HoldInput(User& user, std::vector<FrameEvent>& events, std::size_t next);
    // Closes a held-back connection that has been over its rate for the flood time.
    void JudgeFlood(User& user);
    // The client's input not handled yet: held, in the codec, and still in the kernel.
    static std::size_t UnhandledBytes(const User& user);
    void HandleChatLine(User& user, std::string_view line);
    void HandleClientVer(User& user, std::string_view arguments);
    void HandleNick(User& user, std::string_view arguments);
    void HandleSendNicks(User& user, std::string_view arguments);
    void HandleInvite(User& user, std::string_view arguments);
    void HandleAccept(User& user, std::string_view arguments);
    void HandleRefuse(User& user, std::string_view arguments);
    void HandleEnd(User& user, std::string_view arguments);
    void HandlePlay(User& user, std::string_view arguments);
    // The kept-games extension (LobbyKeeping.cpp).
    void HandleKeep(User& user, std::string_view arguments);
    void HandleResume(User& user, std::string_view arguments);
    void HandleDigest(User& user, std::string_view arguments);
    // A program that dropped gives its seat up (LobbyLeaving.cpp).
    void HandleLeave(User& user, std::string_view arguments);
    // Version 2's keep-alive, once both have answered it (LobbyLiveness.cpp).
    void StartKeepAlive(User& user);
    void KeepGame(User& inviter, User& invited);
    // Game data from `user` on its way to `opponent`, through the kept game; `data` is the
    // game data item of the play command's `arguments`.
    void RelayGameData(User& user, User& opponent, std::string_view arguments,
                       const std::string& data);
    // A playing user's connection has gone: true when its seat now waits for it.
    bool HoldSeat(User& user);
    // Puts the waiting `seat` on the connection of `fresh`, a user without a name yet.
    void RestoreSeat(User& fresh, User& seat);
    void SendKeptBoard(User& to);
    // Game data for `to`, or kept for it while its program is away.
    void SendGameData(User& to, std::string arguments);
    // Writes down the position an absent seat left, before game data kept for it changes it.
    void KeepMissedPosition(User& absent);
    // Judged board transfers (LobbyTransfers.cpp).
    void RelayJudged(User& opponent, const std::vector<std::string>& messages);
    // A judged transfer from `sender` was refused or now waits for `opponent` to agree.
    void EndTransfer(User& sender, User& opponent, const GameKeeper::Judged& judged);
    void HandleLoadAnswer(User& user, std::string_view arguments);
    // `asked` has gone before answering about the board of `sender`: the board is dropped.
    void DropQuestionTo(User& asked, User& sender);
    // The board that waits for `asked` goes back to `sender` as refused, with `why`.
    void RefuseWaitingBoard(User& asked, User& sender, const std::string& why);
    void GiveToken(User& user);
    // Removes a seat whose connection has gone, with its name.
    void RemoveAbsent(User& user);

    // The invitation `inviter` has out to `invited`, if that is what it awaits.
    bool HasPendingInvitation(const User* inviter, const User& invited) const;
    // Those who wait for `leaving` to answer their invitation are told it has gone.
    void RefuseInvitationsTo(const User& leaving);
    void StartGame(User& a, User& b);
    void EndGame(User& a, User& b, std::string_view why);
    // Tells `to` that `leaver` ended the game, with `line` saying why when it is not empty:
    // one end that carries the line in version 2, the line and a plain end before it.
    void SendEnd(User& to, const std::string& leaver, const std::string& line);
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
    std::function<std::string()> newToken_;
    UserRegistry users_;
    NoticeBuffer notices_;
    LobbyCounters counters_;
    std::string greeting_;
    FailedResumes failedResumes_;
};

} // namespace dorvash::server
