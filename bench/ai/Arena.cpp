// SPDX-License-Identifier: GPL-3.0-or-later
// dorvash-arena: plays the computer's levels against one another (or against a uniformly
// random mover) through the real rules engine, colours alternated and the first moves
// random so that games differ, and prints wins, losses, draws and a 95% interval.
//
//   dorvash-arena --blue hard --red medium --games 200 --seed 1
//
// The first player named (--blue) plays Blue in even games and Red in odd ones.
#include "ai/ComputerInput.h"
#include "ai/Levels.h"
#include "support/FakeEngineHost.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dorvash {
namespace {

// Random takes precedence over Level: PlayGame tests it first and then never reads Level, so a
// random player simply keeps the Medium default.
struct Player {
    std::string Name;
    bool Random = false;
    ai::Level Level = ai::Level::Medium;
};

// Turns a name from the command line into a player. Any name other than the four known ones gives
// nullopt, which Run answers with the usage text.
std::optional<Player> ParsePlayer(const std::string& name) {
    if (name == "random") {
        return Player{name, true};
    }
    if (name == "easy" || name == "medium" || name == "hard") {
        // The level's number follows its strength: easy is 1, medium 2, hard 3. The test above
        // leaves only these three names, so the last branch can only mean hard.
        const int number = name == "easy" ? 1 : name == "medium" ? 2 : 3;
        return Player{name, false, ai::LevelFromNumber(number)};
    }
    return std::nullopt;
}

// Run fills this in before any thread starts, and the workers then only read it, so they share it
// without a lock. A is the player given with --blue, B the one given with --red.
struct Options {
    Player A;
    Player B;
    int Games = 200;
    std::uint64_t Seed = 1;
    double TimeScale = 1.0;
    // Counted in single moves of either player, like MaxMoves, so 4 covers the first four passes
    // of PlayGame's loop.
    int Opening = 4;
    int MaxMoves = 300;
    int Jobs = 1;
    int16 Board = 1;
    bool Verbose = false;
};

// Per player: the longest think, and nodes and seconds for the speed.
struct Thinking {
    double Longest = 0;
    std::uint64_t Nodes = 0;
    double Seconds = 0;
    int Moves = 0;
};

// Sums over all games, changed by the workers under Run's lock. Each game adds one to exactly one
// of AWins, BWins and Draws, and each decided game also adds one to BlueWins or RedWins.
struct Tally {
    int AWins = 0;
    int BWins = 0;
    int Draws = 0;
    int BlueWins = 0;
    int RedWins = 0;
    std::uint64_t Plies = 0;
    Thinking A;
    Thinking B;
};

// One game; 0 draw, 1 A won, 2 B won.
int PlayGame(const Options& o, int index, Thinking& a, Thinking& b, int& plies) {
    Settings settings;
    settings.AnimateMoves = 0;
    settings.GameBoard = o.Board;
    Game game;
    testing::FakeEngineHost host;
    Engine engine(game, settings, host);
    engine.NewGame();
    // A has Blue in games 0, 2, 4 and so on. Run works out the colour again from the index with
    // the same test, so the two must stay alike.
    const bool aIsBlue = index % 2 == 0;
    // One searcher for each player, A's first, so neither side uses what the other's search has
    // stored. Both are new for each game, so nothing carries over from one game to the next.
    ai::Searcher searchers[2] = {ai::Searcher(20), ai::Searcher(20)};
    // Depends on the seed option and the game's index only, not on the thread that plays it. With
    // seed 1, game 0 gets 1000003 and game 5 gets 1000008.
    const std::uint64_t seed = o.Seed * 1000003u + static_cast<std::uint64_t>(index);
    for (plies = 0; plies < o.MaxMoves; ++plies) {
        ai::Position pos;
        // A turn starts only when the engine waits for a piece to be picked. Any other state ends
        // the loop, and the check after the loop tells a finished game from one that counts as a
        // draw.
        if (game.GameState != kStatePickPiece || !ai::PositionFromGame(game, pos)) {
            break;
        }
        // True when both comparisons agree: Blue to move and A is Blue, or Red to move and A is
        // Red.
        const bool aToMove = (game.CurPlayer == kBlue) == aIsBlue;
        const Player& player = aToMove ? o.A : o.B;
        ai::Choice choice;
        const std::uint64_t moveSeed = seed * 7919u + static_cast<std::uint64_t>(plies);
        // Opening moves are random for both players and stay out of the thinking figures, as do
        // all moves of a random player.
        if (plies < o.Opening || player.Random) {
            choice = ai::RandomMove(pos, moveSeed);
        } else {
            choice = ai::ChooseMove(searchers[aToMove ? 0 : 1], pos, player.Level, moveSeed,
                                    nullptr, o.TimeScale);
            Thinking& t = aToMove ? a : b;
            t.Longest = std::max(t.Longest, choice.Stats.Seconds);
            t.Nodes += choice.Stats.Nodes;
            t.Seconds += choice.Stats.Seconds;
            ++t.Moves;
        }
        if (!choice.HasMove) {
            break; // stuck: counted as a draw
        }
        // The move goes in as the window's computer feeds it: queued opponent clicks.
        game.ComputerSide = game.CurPlayer;
        ai::QueueClicks(game, choice.Best);
        // The engine works the clicks off over several passes. The limit of 20 keeps a turn that
        // never settles from hanging the run; the state check at the top of the loop then decides
        // whether play can go on.
        for (int pass = 0; pass < 20 && engine.HasPendingWork(); ++pass) {
            engine.RunPass();
            // A move can lead to a piece being returned, which needs clicks of its own. They are
            // queued only once the earlier clicks are used up, so a later pass does not queue them
            // twice.
            if (game.GameState == kStateReturnPiece && game.NetClickX.empty()) {
                ai::QueueComputerReturn(game, &choice.Best);
            }
        }
        if (game.GameState == kStateGameOver) {
            // The break skips the loop's own increment, so the move that ended the game is counted
            // here.
            ++plies;
            break;
        }
    }
    ai::Position end;
    // Games cut off by the move limit, stuck games and finished games without a winner all end
    // here as draws.
    if (game.GameState != kStateGameOver || !ai::PositionFromGame(game, end) || end.Winner() == 0) {
        return 0;
    }
    // If Red won and A was Red, both sides of the comparison are false, so they are equal and the
    // result is 1.
    return (end.Winner() == kBlue) == aIsBlue ? 1 : 2;
}

// The Wilson score interval of a proportion at 95%.
std::pair<double, double> Wilson(int wins, int n) {
    // Without decided games nothing is known, so the interval is the whole range; this also avoids
    // dividing by zero.
    if (n == 0) {
        return {0, 1};
    }
    const double z = 1.96;
    const double p = static_cast<double>(wins) / n;
    const double d = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / d;
    // For 60 wins in 100, d is 1.0384, centre 0.596 and half 0.094, which gives about 0.502 to
    // 0.691. The 4.0 makes the product a double, so n * n is never computed as an int.
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
    return {centre - half, centre + half};
}

// Prints nothing for a player that never searched, either a random one or one whose games ended
// within the opening; the mean below can therefore divide by Moves.
void PrintThinking(const Player& p, const Thinking& t) {
    if (p.Random || t.Moves == 0) {
        return;
    }
    std::printf("%-7s longest think %.3f s, mean %.3f s, %.0f nodes/s over %d moves\n",
                p.Name.c_str(), t.Longest, t.Seconds / t.Moves,
                t.Seconds > 0 ? static_cast<double>(t.Nodes) / t.Seconds : 0.0, t.Moves);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: dorvash-arena --blue LEVEL --red LEVEL [--games N] [--seed N]\n"
                 "                     [--time-scale F] [--opening N] [--max-moves N]\n"
                 "                     [--board 1|2] [--jobs N] [--verbose]\n"
                 "LEVEL is easy, medium, hard or random. Colours alternate game by game;\n"
                 "the first --opening moves of each game are random; a game reaching\n"
                 "--max-moves moves is a draw. --time-scale multiplies the thinking budgets.\n");
    return 2;
}

int Run(int argc, char** argv) {
    Options o;
    std::optional<Player> a;
    std::optional<Player> b;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, so it may be called once per option and only after hasValue has
        // been checked.
        const auto value = [&] { return std::string(argv[++i]); };
        // Tested before hasValue because it takes no value and may stand last. Any other argument
        // in last place leads to the usage text.
        if (arg == "--verbose") {
            o.Verbose = true;
        } else if (!hasValue) {
            return Usage();
        } else if (arg == "--blue") {
            a = ParsePlayer(value());
        } else if (arg == "--red") {
            b = ParsePlayer(value());
        } else if (arg == "--games") {
            // atoi gives 0 for text that is not a number, which the check after the loop rejects.
            o.Games = std::atoi(value().c_str());
        } else if (arg == "--seed") {
            o.Seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--time-scale") {
            o.TimeScale = std::atof(value().c_str());
        } else if (arg == "--opening") {
            o.Opening = std::atoi(value().c_str());
        } else if (arg == "--max-moves") {
            o.MaxMoves = std::atoi(value().c_str());
        } else if (arg == "--board") {
            o.Board = static_cast<int16>(std::atoi(value().c_str()));
        } else if (arg == "--jobs") {
            o.Jobs = std::max(1, std::atoi(value().c_str()));
        } else {
            return Usage();
        }
    }
    if (!a || !b || o.Games <= 0 || o.TimeScale <= 0 || o.MaxMoves <= 0) {
        return Usage();
    }
    o.A = *a;
    o.B = *b;

    Tally tally;
    std::mutex lock;
    // Hands out game indexes, each to one worker. With 2 games and 3 jobs the workers draw 0, 1
    // and 2, and the one that drew 2 stops at once.
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int index = next++; index < o.Games; index = next++) {
            Thinking ta;
            Thinking tb;
            int plies = 0;
            // Played outside the lock, so that games run side by side; only the adding up and
            // printing below take turns.
            const int result = PlayGame(o, index, ta, tb, plies);
            std::lock_guard<std::mutex> guard(lock);
            const bool aIsBlue = index % 2 == 0;
            tally.AWins += result == 1;
            tally.BWins += result == 2;
            tally.Draws += result == 0;
            tally.BlueWins += (result == 1 && aIsBlue) || (result == 2 && !aIsBlue);
            tally.RedWins += (result == 1 && !aIsBlue) || (result == 2 && aIsBlue);
            tally.Plies += static_cast<std::uint64_t>(plies);
            // Adds this game's figures to the totals of the same player: the longest think is a
            // maximum, the rest are sums.
            for (auto [from, to] : {std::pair{&ta, &tally.A}, std::pair{&tb, &tally.B}}) {
                to->Longest = std::max(to->Longest, from->Longest);
                to->Nodes += from->Nodes;
                to->Seconds += from->Seconds;
                to->Moves += from->Moves;
            }
            if (o.Verbose) {
                // The game's longest thinks and node counts, so that an interrupted run still
                // tells them.
                std::printf("game %d: %s as %s, %s after %d moves; longest think %.3f s / %.3f s,"
                            " nodes %llu / %llu in %.2f s / %.2f s\n",
                            index, o.A.Name.c_str(), aIsBlue ? "Blue" : "Red",
                            result == 0   ? "draw"
                            : result == 1 ? (o.A.Name + " won").c_str()
                                          : (o.B.Name + " won").c_str(),
                            plies, ta.Longest, tb.Longest,
                            static_cast<unsigned long long>(ta.Nodes),
                            static_cast<unsigned long long>(tb.Nodes), ta.Seconds, tb.Seconds);
                std::fflush(stdout);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < o.Jobs; ++j) {
        threads.emplace_back(worker);
    }
    // After the joins no worker is left, so the tally can be read below without the lock.
    for (std::thread& t : threads) {
        t.join();
    }

    // Draws are left out of the win rate: 60 wins, 40 losses and 100 draws give 60% of 100 decided
    // games.
    const int decided = tally.AWins + tally.BWins;
    const auto [low, high] = Wilson(tally.AWins, decided);
    std::printf("%s vs %s: %d games, board %d, colours alternated, %d random opening moves, "
                "draw at %d moves, time scale %g\n",
                o.A.Name.c_str(), o.B.Name.c_str(), o.Games, o.Board, o.Opening, o.MaxMoves,
                o.TimeScale);
    std::printf("%s: %d wins, %d losses, %d draws (Blue won %d, Red won %d; %.1f moves a game)\n",
                o.A.Name.c_str(), tally.AWins, tally.BWins, tally.Draws, tally.BlueWins,
                tally.RedWins, static_cast<double>(tally.Plies) / o.Games);
    std::printf("%s wins %.1f%% of decided games, 95%% interval %.1f%%..%.1f%%\n", o.A.Name.c_str(),
                decided ? 100.0 * tally.AWins / decided : 0.0, 100 * low, 100 * high);
    PrintThinking(o.A, tally.A);
    PrintThinking(o.B, tally.B);
    return 0;
}

} // namespace
} // namespace dorvash

int main(int argc, char** argv) {
    return dorvash::Run(argc, argv);
}
