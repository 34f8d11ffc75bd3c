// SPDX-License-Identifier: GPL-3.0-or-later
// The feed of the lobby's log alone: what it writes, what it writes again, and when it
// holds a connection's reading back.
#include "ClusterBus.h"
#include "MemoryCluster.h"

#include <gtest/gtest.h>

namespace dorvash::cluster::test {
namespace {

class ClusterFeedTest : public ::testing::Test {
protected:
    ClusterFeed Feed(FeedSettings settings) {
        return ClusterFeed(
            "n/1",
            [this](const std::string& entry) {
                if (away_) {
                    throw ClusterError("NATS is away");
                }
                written_.push_back(entry);
            },
            server_, settings, [this] { return now_; });
    }

    // The entries of everything written, in order.
    std::vector<LogEntry> Entries() const {
        std::vector<LogEntry> entries;
        for (const std::string& message : written_) {
            EXPECT_TRUE(ForEachEntry(message, [&](std::string_view entry) {
                entries.push_back(DecodeEntry(entry).value_or(LogEntry{}));
            }));
        }
        return entries;
    }

    RecordingServer server_;
    std::vector<std::string> written_;
    bool away_ = false;
    Clock::time_point now_{std::chrono::seconds(100)};
};

TEST_F(ClusterFeedTest, AClientOverItsByteBudgetIsReadNoFurtherForAWhile) {
    FeedSettings settings;
    settings.BytesPerSecond = 1000;
    settings.ByteBurst = 2000;
    ClusterFeed feed = Feed(settings);
    feed.Connected(7, "192.0.2.1");
    feed.Received(7, std::string(1500, 'x'));
    EXPECT_EQ(server_.Held.count(7), 0u);
    feed.Received(7, std::string(1500, 'y'));
    EXPECT_EQ(server_.Held.count(7), 1u);
    // Nothing read is lost for it: both pieces are in the log.
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].Data, std::string(1500, 'y'));
}

TEST_F(ClusterFeedTest, WhileNatsIsAwayEntriesWaitAndReadingStopsPastTheCap) {
    FeedSettings settings;
    settings.MaxPendingBytes = 4096;
    ClusterFeed feed = Feed(settings);
    away_ = true;
    feed.Connected(1, "192.0.2.1");
    feed.Received(1, std::string(3000, 'a'));
    EXPECT_EQ(server_.Held.count(1), 0u);
    feed.Received(1, std::string(3000, 'b'));
    EXPECT_EQ(server_.Held.count(1), 1u);
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(feed.Pending(), 3u);
    // Back: the heartbeat writes everything again, in order, once it has waited.
    away_ = false;
    now_ += settings.ResendAfter;
    feed.Beat();
    feed.Tick();
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].What, LogEntry::Kind::Beat);
    for (std::uint64_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(entries[i].Sequence, i);
    }
    feed.Confirm(3, false);
    EXPECT_EQ(feed.Pending(), 0u);
    EXPECT_EQ(feed.PendingBytes(), 0u);
}

TEST_F(ClusterFeedTest, WhatComesInOneTurnGoesOutAsOneMessage) {
    int flushes = 0;
    ClusterFeed feed(
        "n/1", [this](const std::string& message) { written_.push_back(message); }, server_,
        FeedSettings{}, [this] { return now_; }, [&flushes] { ++flushes; });
    feed.Connected(1, "192.0.2.1");
    feed.Received(1, "a|b\r\n");
    feed.Connected(2, "192.0.2.2");
    EXPECT_EQ(flushes, 1) << "asked once per message";
    EXPECT_TRUE(written_.empty());
    feed.Flush();
    ASSERT_EQ(written_.size(), 1u);
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Data, "a|b\r\n");
    EXPECT_EQ(entries[2].Connection, 2u);
    feed.Flush();
    EXPECT_EQ(written_.size(), 1u) << "nothing more to write";
}

TEST(LogMessageTest, EntriesReadBackInOrderAndABrokenMessageStopsAtTheFault) {
    std::string message;
    for (const std::string_view entry :
         {std::string_view("x"), std::string_view(""), std::string_view("12 34\xA9")}) {
        AddToMessage(message, entry);
    }
    std::vector<std::string> read;
    EXPECT_TRUE(ForEachEntry(message, [&](std::string_view e) { read.emplace_back(e); }));
    EXPECT_EQ(read, (std::vector<std::string>{"x", "", "12 34\xA9"}));
    for (const char* broken : {"5 abc", "x abc", "3abc", "-1 a", "2 ab9"}) {
        read.clear();
        EXPECT_FALSE(ForEachEntry(broken, [&](std::string_view e) { read.emplace_back(e); }))
            << broken;
    }
    EXPECT_EQ(read, std::vector<std::string>{"ab"}) << "what came before the fault";
}

} // namespace
} // namespace dorvash::cluster::test
