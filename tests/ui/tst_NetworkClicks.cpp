// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a network game: the local user's clicks reach the opponent, whatever
// opponent input the main loop has just taken off the queues.
#include "WindowFixture.h"

#include <QMouseEvent>

#include <vector>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// The lobby connection as the main window sees it: only what goes out is kept.
class RecordingLink : public NetworkLink {
public:
    std::vector<std::string> GameData;
    int MovesCompleted = 0;

    void SendGameData(const std::string& data) override { GameData.push_back(data); }
    void MoveCompleted() override { ++MovesCompleted; }
    void SendBoard() override {}
    void SendRawText(const std::string&) override {}
    std::string LocalNickName() const override { return "Ann"; }
    void ConnectToInternet() override {}
    void MainWindowClosing() override {}
};

// Press and release queued together, so that one delivery of events hands both to the board.
void PostClick(QWidget& board, QPoint at) {
    const QPointF local(at);
    const QPointF global(board.mapToGlobal(at));
    QCoreApplication::postEvent(&board,
                                new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&board,
                                new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

class NetworkClicksTest : public QObject {
    Q_OBJECT
private slots:
    void localClickAfterDroppedOpponentInputIsSent_data();
    void localClickAfterDroppedOpponentInputIsSent();
};

void NetworkClicksTest::localClickAfterDroppedOpponentInputIsSent_data() {
    QTest::addColumn<QString>("clickX");
    QTest::addColumn<QString>("clickY");
    QTest::addColumn<QString>("returnItems"); // kind, slot, name
    QTest::newRow("click off the board") << "9|"
                                         << "1|"
                                         << "";
    QTest::newRow("click that is no number") << "x|"
                                             << "3|"
                                             << "";
    // Blue has nothing in the jail: the whole return record is dropped.
    QTest::newRow("return record") << "0|2|"
                                   << "0|2|"
                                   << "3|1|Pawn";
}

void NetworkClicksTest::localClickAfterDroppedOpponentInputIsSent() {
    QFETCH(QString, clickX);
    QFETCH(QString, clickY);
    QFETCH(QString, returnItems);
    WindowFixture fixture;
    RecordingLink link;
    fixture.window->SetNetworkLink(&link);
    Game& game = fixture.game;
    game.Connected = game.InGame = true;
    game.OpponentNick = "Bob";
    game.LocalIsBlue = true;

    // Input from an opponent out of step, taken while the local user (Blue) is to move.
    game.NetClickX = clickX.toStdString();
    game.NetClickY = clickY.toStdString();
    if (!returnItems.isEmpty()) {
        const QStringList items = returnItems.split('|');
        game.NetReturnKind = items[0].toStdString() + "|";
        game.NetReturnSlot = items[1].toStdString() + "|";
        game.NetReturnName = items[2].toStdString() + "|";
    }
    fixture.Settle();
    QVERIFY(game.NetClickX.empty());
    QCOMPARE(game.SelPiece, int16(0));
    QVERIFY(link.GameData.empty());

    PostClick(fixture.board(), fixture.Centre(4, 5));
    fixture.Settle();
    QCOMPARE(fixture.Status(), QStringLiteral("Place piece"));
    QCOMPARE(game.SelPiece, int16(12));
    QCOMPARE(link.GameData, std::vector<std::string>{"M(4, 5)"});
    QCOMPARE(link.MovesCompleted, 0);

    // The end of the move reaches the link, for the digest a kept game compares.
    PostClick(fixture.board(), fixture.Centre(4, 4));
    fixture.Settle();
    QCOMPARE(game.CurPlayer, kRed);
    QCOMPARE(link.MovesCompleted, 1);
}

QTEST_MAIN(NetworkClicksTest)
#include "tst_NetworkClicks.moc"
