// The events between nodes survive the trip byte for byte; malformed ones are dropped.
#include "LobbySubjects.h"

#include <gtest/gtest.h>

namespace dorvash::cluster::test {
namespace {

using Kind = LobbyEvent::Kind;

TEST(LobbySubjects, EveryKindRoundTrips) {
    const LobbyEvent events[] = {
        {Kind::Join, "vm:9090/ab12", "Ann Lee", "", ""},
        {Kind::Rename, "n/1", "Ann", "Anna", ""},
        {Kind::InGame, "n/1", "Ann", "Bob", ""},
        {Kind::Idle, "n/1", "Ann", "", ""},
        {Kind::Chat, "n/1", "Ann", "", "a|b|c, with (brackets) \xA9 and \xAE"},
        {Kind::Chat, "n/1", "Ann", "", ""},
        {Kind::Private, "n/1", "Ann", "Bob", "|starts with a bar"},
        {Kind::Game, "n/1", "Ann", "Bob", "\x01\x02 binary\r\n"},
        {Kind::Break, "n/1", "Ann", "Bob", ""},
    };
    for (const LobbyEvent& event : events) {
        const std::string wire = EncodeEvent(event);
        EXPECT_EQ(DecodeEvent(wire), event) << wire;
    }
}

TEST(LobbySubjects, MalformedEventsAreDropped) {
    for (const char* wire :
         {"", "join", "join|n/1", "join|n/1|Ann|extra", "join||Ann", "hello|n/1|Ann",
          "rename|n/1|Ann", "rename|n/1|Ann|Bad(name)", "join|n/1|", "join|n/1|(Ann)",
          "chat|n/1|Ann", "private|n/1|Ann|Bob", "game|n/1|Ann"}) {
        EXPECT_EQ(DecodeEvent(wire), std::nullopt) << wire;
    }
}

TEST(LobbySubjects, UserSubjectsIgnoreLetterCase) {
    EXPECT_EQ(UserSubject("Ann"), UserSubject("aNN"));
    EXPECT_NE(UserSubject("Ann"), UserSubject("Anna"));
    EXPECT_EQ(UserSubject("A b"), "dorvash.user.612062");
}

} // namespace
} // namespace dorvash::cluster::test
