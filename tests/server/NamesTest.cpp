// SPDX-License-Identifier: GPL-3.0-or-later
// Nicknames, renames and the users list.
#include "LobbyFixture.h"

namespace dorvash::server::test {
namespace {

// Each client stays connected in `clients`, so a name given in one row is taken for the rows after
// it: "ann" becomes ann2 because Ann and ANN1 are both in use by then. Reordering the rows changes
// the expected names.
TEST_F(LobbyTest, InvalidOrTakenNamesBecomeValidUniqueOnes) {
    auto ann = Join("Ann");
    // A name holds at most 16 characters, and a suffix counts towards them: SEVENTEENLETTERS
    // already has 16, so its last letter gives way to the 1. The literal ending in \xCB is split
    // because a hex escape would otherwise take the following 1 as another digit.
    const struct {
        const char* wanted;
        const char* given;
    } cases[] = {
        {"  Cleo  ", "Cleo"},
        {"Da,n(i)e:l|\"", "Daniel"},
        {"Tab\tName\x7F", "TabName"},
        {"Mark\xAE\xA9", "Mark"},
        {"SeventeenLetters!", "SeventeenLetters"},
        {"", "Guest1"},
        {"(),", "Guest2"},
        {"ANN", "ANN1"},
        {"ann", "ann2"},
        {"Zo\xEB", "Zo\xEB"},
        // Latin-1 capitals count as the same letters.
        {"ZO\xCB", "ZO\xCB"
                   "1"},
        {"SEVENTEENLETTERS", "SEVENTEENLETTER1"},
    };
    std::vector<std::unique_ptr<TestClient>> clients;
    for (const auto& c : cases) {
        clients.push_back(std::make_unique<TestClient>(server_->Port()));
        EXPECT_EQ(clients.back()->Join(c.wanted), c.given) << c.wanted;
        EXPECT_TRUE(ann->Expect(Cmd(std::string("addnick(") + c.given + ",0)"))) << c.wanted;
    }
}

TEST_F(LobbyTest, RenamesGoToEveryoneAndKeepNamesUnique) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    ASSERT_TRUE(ann->Expect(Cmd("addnick(Bob,0)")));

    // The rows run in order and depend on it: Ann is already Anna when Bob asks for ANNA, so he
    // gets ANNA1.
    const struct {
        TestClient* who;
        const char* wanted;
        const char* announced;
    } renames[] = {
        {ann.get(), "Anna", "changenick(Ann,Anna,0)"},
        {bob.get(), "ANNA", "changenick(Bob,ANNA1,0)"},
        // Only the case changes: the name is not taken by anyone else.
        {ann.get(), " anna ", "changenick(Anna,anna,0)"},
    };
    for (const auto& r : renames) {
        r.who->Rename(r.wanted);
        EXPECT_TRUE(ann->Expect(Cmd(r.announced))) << r.wanted;
        EXPECT_TRUE(bob->Expect(Cmd(r.announced))) << r.wanted;
    }
    // The same name again is confirmed to the asker and announced to nobody.
    EXPECT_EQ(ann->Rename("anna"), "anna");
    EXPECT_EQ(bob->Sync().find("changenick"), std::string::npos);
}

TEST_F(LobbyTest, UsersListComesInOrderOfArrivalWithPlayingFlags) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");
    Pair(*ann, *bob);
    // Dan does not go through the fixture's Join, which waits for his own addnick; here the whole
    // list before it has to be checked too.
    auto dan = std::make_unique<TestClient>(server_->Port());
    dan->Join("Dan");
    EXPECT_TRUE(dan->Expect(Cmd("addnick(Ann,1)") + Cmd("addnick(Bob,1)") + Cmd("addnick(Carl,0)") +
                            Cmd("addnick(Dan,0)")));

    // Carl and Dan are not in the game, yet both must see the two flags cleared. Asking for the
    // list again then shows that the stored flags changed as well.
    ann->Send(Cmd("end(Bob,Ann)"));
    const std::string cleared = Cmd("changenick(Ann,Ann,0)") + Cmd("changenick(Bob,Bob,0)");
    EXPECT_TRUE(dan->Expect(cleared));
    EXPECT_TRUE(carl->Expect(cleared));
    dan->Send(Cmd("sendnicks()"));
    EXPECT_TRUE(dan->Expect(Cmd("addnick(Ann,0)") + Cmd("addnick(Bob,0)") + Cmd("addnick(Carl,0)") +
                            Cmd("addnick(Dan,0)")));
}

TEST_F(LobbyTest, ConnectionsWithoutANameAreIgnored) {
    auto ann = Join("Ann");
    TestClient stranger(server_->Port());
    ASSERT_TRUE(stranger.Expect(Cmd("update(2.6.4)")));
    // One stream, handled in order: nothing before the nick may have reached anyone.
    stranger.Send(Cmd("sendnicks()") + Cmd("invite(Ann,x)") + "hello all\r\n" + Cmd("nick(Zed)") +
                  Cmd("sendnicks()"));
    // One list after the confirmation and nothing pending means that the first sendnicks got no
    // answer. Ann's input, compared as a whole, rules out a relayed invitation or chat line.
    EXPECT_TRUE(
        stranger.Expect("nickname set to Zed\r\n" + Cmd("addnick(Ann,0)") + Cmd("addnick(Zed,0)")));
    EXPECT_EQ(stranger.Pending(), "");
    EXPECT_EQ(ann->Sync(), Cmd("addnick(Zed,0)"));
}

} // namespace
} // namespace dorvash::server::test
