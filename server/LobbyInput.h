// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the connections' input goes: straight into this server's lobby, or, in a cluster,
// into the log from which every node's copy of the lobby is fed.

#include "UserRegistry.h"

#include <string>
#include <string_view>

namespace dorvash::server {

class LobbyInput {
public:
    virtual ~LobbyInput() = default;
    virtual void Connected(ConnectionId id, std::string address) = 0;
    virtual void Received(ConnectionId id, std::string_view bytes) = 0;
    // Goes on with input held back by LobbyOutput::HoldInput; `unread` bytes the client sent
    // are still in the kernel.
    virtual void ResumeInput(ConnectionId id, std::size_t unread) = 0;
    // Everything the client sent has been read: it is within its rate again.
    virtual void InputCaughtUp(ConnectionId id) = 0;
    virtual void Disconnected(ConnectionId id) = 0;
    // The time asked for by LobbyOutput::WakeAt has come.
    virtual void Expire() = 0;
};

} // namespace dorvash::server
