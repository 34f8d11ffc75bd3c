// SPDX-License-Identifier: GPL-3.0-or-later
// Reassembly of cut commands, and the limits that close a connection: only the offender's.
#include "LobbyFixture.h"

#include <thread>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;

TEST_F(LobbyTest, CommandsCutIntoSingleBytesAreReassembled) {
    auto bob = Join("Bob");
    TestClient ann(server_->Port());
    ASSERT_TRUE(ann.Expect(Cmd("update(2.6.4)")));
    const std::string greeting = Cmd("clientver(2.6.4)") + Cmd("nick(Ann)") + Cmd("sendnicks()");
    for (char byte : greeting) {
        ann.Send(std::string(1, byte));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(
        ann.Expect("nickname set to Ann\r\n" + Cmd("addnick(Bob,0)") + Cmd("addnick(Ann,0)")));
    EXPECT_TRUE(bob->Expect(Cmd("addnick(Ann,0)")));
}

// The offender is closed; the others hear it leave and go on as before.
void ExpectOnlyOffenderClosed(TestClient& offender, TestClient& ann, TestClient& bob) {
    EXPECT_TRUE(offender.ExpectClosed());
    EXPECT_TRUE(ann.Expect(Cmd("removenick(" + offender.Nick() + ")")));
    ann.Send("still talking");
    EXPECT_TRUE(bob.Expect("Ann: still talking\r\n"));
}

TEST_F(LobbyTest, OversizedCommandClosesOnlyItsSender) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    // Separator, "nick(", name, ")": 8192 bytes in all is the most a command may have.
    auto fits = Join("Fits");
    const std::string longest(8192 - 7, 'n');
    EXPECT_EQ(fits->Rename(longest), longest.substr(0, 16));

    const std::string tooLong(8192, 'x');
    const std::string offences[] = {
        Cmd("play(Bob," + tooLong + ")"),
        // Unfinished, but already longer than any command may be.
        Cmd("play(Bob," + tooLong),
    };
    for (const std::string& offence : offences) {
        auto mallory = Join("Mallory");
        mallory->Send(offence);
        ExpectOnlyOffenderClosed(*mallory, *ann, *bob);
    }
    EXPECT_EQ(fits->Rename("Fits"), "Fits");
}

class LongCommandsTest : public LobbyTest {
protected:
    std::vector<std::string> ServerOptions() const override { return {"--max-command", "65536"}; }
};

// An unfinished command counts against max-command, as a finished one does.
TEST_F(LongCommandsTest, UnfinishedInputOverTheCapClosesOnlyItsSender) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    // Under the cap, a command cut anywhere is waited for.
    auto patient = Join("Patient");
    patient->Send(Cmd("nick(" + std::string(60000, 'p')));
    patient->Send(")");
    EXPECT_TRUE(patient->Expect("nickname set to pppppppppppppppp\r\n"));

    auto mallory = Join("Mallory");
    mallory->Send(Cmd("play(Bob," + std::string(70000, 'x')));
    ExpectOnlyOffenderClosed(*mallory, *ann, *bob);
    EXPECT_EQ(patient->Rename("Patient"), "Patient");
}

class SlowReaderTest : public LobbyTest {
protected:
    // A queue small enough to overflow quickly, and a burst big enough to fill it.
    std::vector<std::string> ServerOptions() const override {
        return {"--max-queued", "65536", "--command-burst", "1000"};
    }
};

TEST_F(SlowReaderTest, ReaderThatFallsBehindIsClosedAlone) {
    auto ann = Join("Ann");
    auto carl = Join("Carl");
    auto slow = std::make_unique<TestClient>(server_->Port(), nullptr, 4096);
    ASSERT_EQ(slow->Join("Slow"), "Slow");
    Pair(*ann, *slow);

    // About 1.6 MB for a reader that reads nothing.
    const std::string data(8000, 'd');
    std::string burst;
    for (int i = 0; i < 200; ++i) {
        burst += Cmd("play(Slow,X(" + data + "))");
    }
    ann->Send(burst);
    EXPECT_TRUE(ann->Expect(Cmd("end(Ann,Slow)")));
    EXPECT_TRUE(carl->Expect(Cmd("removenick(Slow)")));
    EXPECT_TRUE(slow->ExpectClosed());
    ann->Send("still talking");
    EXPECT_TRUE(carl->Expect("Ann: still talking\r\n"));
}

class ConnectionCapsTest : public LobbyTest {
protected:
    std::vector<std::string> ServerOptions() const override {
        return {"--max-clients", "3", "--max-per-address", "2"};
    }
};

TEST_F(ConnectionCapsTest, ConnectionsBeyondTheCapsAreClosedUngreeted) {
    auto first = Join("First");
    auto second = Join("Second");
    TestClient thirdFromSameAddress(server_->Port());
    EXPECT_TRUE(thirdFromSameAddress.ExpectClosed());
    EXPECT_EQ(thirdFromSameAddress.Pending(), "");

    auto other = std::make_unique<TestClient>(server_->Port(), "127.0.0.2");
    EXPECT_TRUE(other->Expect(Cmd("update(2.6.4)")));
    TestClient overTheTotal(server_->Port(), "127.0.0.3");
    EXPECT_TRUE(overTheTotal.ExpectClosed());
    EXPECT_EQ(overTheTotal.Pending(), "");

    // A place that is given back can be taken again.
    first.reset();
    ASSERT_TRUE(second->Expect(Cmd("removenick(First)")));
    TestClient again(server_->Port());
    EXPECT_TRUE(again.Expect(Cmd("update(2.6.4)")));
}

} // namespace
} // namespace dorvash::server::test
