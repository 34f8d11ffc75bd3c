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
    ASSERT_EQ(written_.size(), 3u);
    EXPECT_EQ(DecodeEntry(written_[2])->Data, std::string(1500, 'y'));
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
    feed.Tick();
    ASSERT_EQ(written_.size(), 4u);
    EXPECT_EQ(DecodeEntry(written_[0])->What, LogEntry::Kind::Beat);
    for (std::uint64_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(DecodeEntry(written_[i])->Sequence, i);
    }
    feed.Confirm(3, false);
    EXPECT_EQ(feed.Pending(), 0u);
    EXPECT_EQ(feed.PendingBytes(), 0u);
}

} // namespace
} // namespace dorvash::cluster::test
