// SPDX-License-Identifier: GPL-3.0-or-later
// The terms every node of a cluster shares: the first node's limits and the token secret.
#include "ClusterLobby.h"

#include <gtest/gtest.h>

namespace dorvash::cluster::test {
namespace {

TEST(LobbyTermsTest, LimitsAndSecretReadBackExactly) {
    LobbyTerms terms;
    terms.Secret = "0123456789abcdef0123456789abcdef";
    terms.Limits.MaxCommandBytes = 4096;
    terms.Limits.MaxPendingBytes = 70000;
    terms.Limits.CommandBurst = 1e6;
    terms.Limits.CommandsPerSecond = 0.1;
    terms.Limits.FloodSeconds = 60;
    terms.Limits.ChatBurst = 8;
    terms.Limits.ChatLinesPerSecond = 1.0 / 3;
    terms.Limits.ResumeSeconds = 0;
    const std::optional<LobbyTerms> read = DecodeTerms(EncodeTerms(terms));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Secret, terms.Secret);
    EXPECT_EQ(read->Limits.MaxCommandBytes, 4096u);
    EXPECT_EQ(read->Limits.MaxPendingBytes, 70000u);
    EXPECT_EQ(read->Limits.CommandBurst, 1e6);
    EXPECT_EQ(read->Limits.CommandsPerSecond, 0.1);
    EXPECT_EQ(read->Limits.ChatLinesPerSecond, 1.0 / 3) << "to the last bit";
    EXPECT_EQ(read->Limits.ResumeSeconds, 0);
}

TEST(LobbyTermsTest, TermsThatDoNotReadAreNone) {
    const std::string good = EncodeTerms({{}, "secret"});
    for (const std::string& bad :
         {std::string(), std::string("2") + good.substr(1), good + "|1",
          good.substr(0, good.rfind('|')), std::string("1||8192|65536|192|64|60|8|0.5|120"),
          std::string("1|s|x|65536|192|64|60|8|0.5|120"),
          std::string("1|s|8192|65536|192|64|60|8|half|120"),
          std::string("1|s|8192|65536|192|0|60|8|0.5|120"),
          std::string("1|s|8192|65536|0.5|64|60|8|0.5|120"),
          std::string("1|s|8192|65536|192|64|60|8|0.5|-1"),
          std::string("1|s|8192|65536|192|64|60|8|inf|120"),
          std::string("1|s|8|65536|192|64|60|8|0.5|120")}) {
        EXPECT_FALSE(DecodeTerms(bad)) << bad;
    }
    EXPECT_TRUE(DecodeTerms(good));
}

} // namespace
} // namespace dorvash::cluster::test
