// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary chunks from the server into a lobby client with a real engine, the way
// the socket would, and runs the main loop on what the chunks queued. Checks that nothing
// grows without bound: the held command, the jail and the opponent queues.

#include "engine/Engine.h"
#include "net/protocol/FakeLobbyWindow.h"
#include "net/protocol/FrameCodec.h"
#include "net/protocol/ItemParser.h"
#include "net/protocol/LobbyClient.h"
#include "support/FakeEngineHost.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace dorvash;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view data(reinterpret_cast<const char*>(bytes), size);
    if (data.empty()) {
        return 0;
    }
    // The first byte sets the scene: invitation state, answers and sound settings.
    const auto scene = static_cast<unsigned char>(data[0]);
    data.remove_prefix(1);

    Game game;
    Settings settings;
    settings.Nickname = "Ann";
    settings.UseNewUserSound = (scene & 0x10) ? -1 : 0;
    settings.NewUserSound = "new.wav";
    testing::FakeEngineHost host;
    Engine engine(game, settings, host);
    LobbyState lobby;
    testing::FakeLobbyWindow window;
    window.ExistingFiles = {"new.wav"};
    window.TextAnswer = "Zed";
    for (int i = 0; i < 8; ++i) {
        window.YesNoAnswers.push_back(((scene >> 5) & 1) != 0);
    }
    auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
    LobbyClient client(lobby, game, settings, engine, window, window, [&] { return now; });

    engine.NewGame();
    client.WindowLoaded();
    client.ConnectionStarted();
    if (scene & 0x01) {
        window.Users = {"Bob", "Carl\xAE"};
        window.Selected = 0;
        client.Invite();
    }
    if (scene & 0x02) {
        client.ProcessServerData("\xA9"
                                 "accept(Ann,Bob,ok)");
    }

    FrameCodec stream; // the client's framing on the same chunks, to watch what it holds
    // Each chunk is a length byte and that many bytes, so cuts fall anywhere.
    while (!data.empty() && !window.Closed) {
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(data[0]), data.size() - 1);
        const std::string_view chunk = data.substr(1, length);
        data.remove_prefix(1 + length);
        client.ProcessServerData(chunk);
        if (scene & 0x04) {
            client.ProcessGameData(chunk);
        }
        // The same bytes through the other users of the parser and codec.
        FrameCodec server({FramingMode::Server});
        for (const FrameEvent& event : server.Push(chunk)) {
            Check(event.Type == FrameEvent::Kind::Text || !event.Name.empty());
        }
        Check(ParseItems(chunk, ",", kProtectParens | kProtectQuotes).ItemCount() >= 1);

        for (int pass = 0; pass < 64 && engine.HasPendingWork(); ++pass) {
            engine.RunPass();
        }
        now += std::chrono::milliseconds(300);
        if (scene & 0x08) {
            client.Swap();
        }

        stream.Push(chunk);
        Check(stream.HeldBytes() <= 64 * 1024);
        Check(game.JailCount() <= kPieceSlots);
        // Each queued item comes from at least a few bytes of input.
        Check(game.NetClickX.Pending().size() <= 4 * size + 8);
        Check(game.NetReturnName.Pending().size() <= 8 * size + 8);
    }
    if (!window.Closed && game.InGame) {
        client.Break();
    }
    client.WindowClosing();
    return 0;
}
