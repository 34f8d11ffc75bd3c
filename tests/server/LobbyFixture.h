// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh server per test and clients that have joined its lobby.

#include "ServerProcess.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dorvash::server::test {

class LobbyTest : public ::testing::Test {
protected:
    // Options for the server, for tests that tighten or loosen a limit.
    virtual std::vector<std::string> ServerOptions() const { return {}; }

    void SetUp() override { server_ = std::make_unique<ServerProcess>(ServerOptions()); }

    // A client that has had the greeting and taken `nick`.
    std::unique_ptr<TestClient> Join(const std::string& nick) {
        auto client = std::make_unique<TestClient>(server_->Port());
        EXPECT_TRUE(client->Expect(Cmd("update(2.6.4)")));
        EXPECT_EQ(client->Join(nick), nick);
        // Its own sendnicks answer ends with itself, the newest user.
        EXPECT_TRUE(client->Expect(Cmd("addnick(" + nick + ",0)")));
        return client;
    }

    // Ann invites Bob and Bob accepts; both have seen the two flags change.
    void Pair(TestClient& inviter, TestClient& invited) {
        inviter.Send(Cmd("invite(" + invited.Nick() + "," + inviter.Nick() + ")"));
        ASSERT_TRUE(invited.Expect(Cmd("invite(" + invited.Nick() + "," + inviter.Nick() + ")")));
        invited.Send(Cmd("accept(" + inviter.Nick() + "," + invited.Nick() + ",ok)"));
        const std::string flags =
            Cmd("changenick(" + inviter.Nick() + "," + inviter.Nick() + ",1)") +
            Cmd("changenick(" + invited.Nick() + "," + invited.Nick() + ",1)");
        ASSERT_TRUE(inviter.Expect(flags));
        ASSERT_TRUE(invited.Expect(flags));
    }

    std::unique_ptr<ServerProcess> server_;
};

} // namespace dorvash::server::test
