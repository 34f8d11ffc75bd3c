// SPDX-License-Identifier: GPL-3.0-or-later
// Two people at one machine: a whole short game played with real mouse presses and releases
// on the board, and the zone displays of the right button and the Help menu.
#include "WindowFixture.h"
#include "ui/ReturnDialog.h"

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kZoneRed = 0xFFFF0000;
constexpr QRgb kZoneYellow = 0xFFFFFF00;

// A tenth of a second of silence as a wave file.
void WriteSilence(const QString& path) {
    const quint32 rate = 8000;
    const quint32 samples = rate / 10;
    QByteArray wave("RIFF");
    const auto le32 = [&wave](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            wave.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    const auto le16 = [&wave](quint16 v) {
        wave.append(char(v & 0xFF));
        wave.append(char(v >> 8));
    };
    le32(36 + samples);
    wave.append("WAVEfmt ");
    le32(16);
    le16(1); // PCM
    le16(1); // mono
    le32(rate);
    le32(rate);
    le16(1);
    le16(8);
    wave.append("data");
    le32(samples);
    wave.append(QByteArray(int(samples), char(0x80)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wave);
}

void Place(WindowFixture& fixture, int16 slot, int column, int row) {
    fixture.engine().SetPiecePosition(slot, ToFixed(column), ToFixed(row), int16(column),
                                      int16(row));
}

} // namespace

// The sounds the window started.
struct RecordedSounds : SoundOutput {
    std::vector<std::string> Played;
    void Play(const std::string& path) override { Played.push_back(path); }
};

class HotSeatGameTest : public QObject {
    Q_OBJECT
private slots:
    void wholeGameToAWin();
    void rightPressShowsTheZoneUntilRelease_data();
    void rightPressShowsTheZoneUntilRelease();
    void zoneCommandsMarkUntilOk();
};

void HotSeatGameTest::wholeGameToAWin() {
    WindowFixture fixture(true);
    frmMain& window = *fixture.window;
    RecordedSounds sounds;
    window.SetSoundOutput(&sounds);
    const QString victory = fixture.folder.filePath("victory.wav");
    WriteSilence(victory);
    fixture.settings.SoundVictor = victory.toStdString();
    fixture.settings.SoundLoser = fixture.folder.filePath("missing.wav").toStdString();
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Blue"));
    QCOMPARE(window.lblCurPlayer->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(fixture.Status(), QStringLiteral("Pick piece"));

    // Blue picks the Pawn on (4, 5), tries two squares, then goes one.
    fixture.Click(4, 5);
    QCOMPARE(fixture.Status(), QStringLiteral("Place piece"));
    fixture.Click(4, 3);
    QCOMPARE(fixture.Message(), QStringLiteral("Illegal move (too many squares)."));
    QCOMPARE(fixture.Status(), QStringLiteral("Place piece"));
    QCOMPARE(fixture.game.Pieces[12].Y, ToFixed(5));
    fixture.Click(4, 4);
    QCOMPARE(fixture.game.Pieces[12].Y, ToFixed(4));
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Red"));
    QCOMPARE(window.lblCurPlayer->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // Red's Pawn on (3, 4) takes it; it shows in the jail's first place.
    fixture.Click(3, 4);
    fixture.Click(4, 4);
    QCOMPARE(fixture.Message(), QStringLiteral("Red captured the piece."));
    QCOMPARE(fixture.game.JailCount(), 1);
    QCOMPARE(window.picDisplayJail->Image().pixel(16, 16),
             window.Display().Pictures().picBlue(kPawn).pixel(16, 16));
    QCOMPARE(window.lstHistory->count(), 2);
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Blue"));

    // Later in the game: Blue has lost an Officer too, Red a Master, and a second Red Master
    // has come within reach of the Blue Officer on (6, 7).
    fixture.engine().SendToJail(4);
    fixture.engine().SendToJail(14);
    Place(fixture, 15, 7, 7);
    window.DrawBoard();

    // Taking the Master earns a return; Blue chooses the Officer in the dialog.
    QImage officerOffered;
    fixture.dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        auto* ask = qobject_cast<frmReturn*>(&dialog);
        officerOffered = ask->picReturnOfficer->Image();
        QTest::mouseClick(ask->picReturnOfficer, Qt::LeftButton);
        return ask->result();
    });
    fixture.Click(6, 7);
    fixture.Click(7, 7);
    QCOMPARE(fixture.dialogs.DialogsRun, std::vector<QString>{"frmReturn"});
    QCOMPARE(officerOffered.pixel(16, 16),
             window.Display().Pictures().picBlue(kOfficer).pixel(16, 16));
    QCOMPARE(fixture.Status(), QStringLiteral("Return piece"));
    QCOMPARE(fixture.Message(), QStringLiteral("Please click on the position where you'd like "
                                               "to return your Officer to play."));
    QCOMPARE(window.picDisplay->cursor().shape(), Qt::UpArrowCursor);

    // An occupied square is refused, a free one takes the Officer.
    fixture.Click(5, 8);
    QCOMPARE(fixture.Message(),
             QStringLiteral("That position is not free. Please click on the position where "
                            "you'd like to return your Officer to play."));
    QCOMPARE(fixture.Status(), QStringLiteral("Return piece"));
    fixture.Click(8, 8);
    QCOMPARE(fixture.Message(), QStringLiteral("Blue Officer returned to play."));
    QCOMPARE(fixture.game.Pieces[4].X, ToFixed(8));
    QCOMPARE(fixture.game.Pieces[4].Y, ToFixed(8));
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Red"));
    QCOMPARE(window.picDisplay->cursor().shape(), Qt::ArrowCursor);

    // Red moves a Pawn; then Blue's Officer takes the last Red Master and wins at once.
    fixture.Click(5, 4);
    fixture.Click(5, 5);
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Blue"));
    Place(fixture, 16, 8, 7);
    window.DrawBoard();
    fixture.Click(7, 7);
    fixture.Click(8, 7);
    QCOMPARE(fixture.Message(), QStringLiteral("Blue has captured all Red's Masters, and wins!"));
    QCOMPARE(fixture.Status(), QStringLiteral("Game Over"));
    QVERIFY(!window.Shape1->isVisible());
    QCOMPARE(fixture.dialogs.DialogsRun.size(), size_t{1});
    QCOMPARE(window.lstHistory->count(), int(fixture.game.History.size()));
    // Blue is the local side at one machine: its victory sound, and only that, was started.
    QCOMPARE(sounds.Played, std::vector<std::string>{victory.toStdString()});

    // The board takes no more clicks.
    const PieceRec before = fixture.game.Pieces[13];
    fixture.Click(6, 5);
    fixture.Click(6, 4);
    QCOMPARE(fixture.game.Pieces[13], before);
    QCOMPARE(fixture.Status(), QStringLiteral("Game Over"));
    QCOMPARE(fixture.Message(), QStringLiteral("Blue has captured all Red's Masters, and wins!"));
    QCOMPARE(fixture.dialogs.Unanswered, 0);
}

void HotSeatGameTest::rightPressShowsTheZoneUntilRelease_data() {
    QTest::addColumn<QPoint>("square");
    QTest::addColumn<bool>("zoneRight");
    QTest::addColumn<QList<QPoint>>("marked");
    QTest::addColumn<QRgb>("colour");
    // The Blue Master on (5, 8): the diagonal neighbours and two squares straight away.
    QTest::newRow("Master, red") << QPoint(5, 8) << true
                                 << QList<QPoint>{{4, 7}, {6, 7}, {5, 6}, {3, 8}, {7, 8}}
                                 << kZoneRed;
    // The Red Officer on (4, 3): its eight neighbours, whichever side is to move.
    QTest::newRow("Officer, yellow")
        << QPoint(4, 3) << true
        << QList<QPoint>{{3, 2}, {4, 2}, {5, 2}, {3, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}}
        << kZoneYellow;
    QTest::newRow("Pawn, no zone") << QPoint(4, 5) << true << QList<QPoint>{} << kZoneRed;
    QTest::newRow("empty square") << QPoint(1, 1) << true << QList<QPoint>{} << kZoneRed;
    QTest::newRow("switched off") << QPoint(5, 8) << false << QList<QPoint>{} << kZoneRed;
}

void HotSeatGameTest::rightPressShowsTheZoneUntilRelease() {
    QFETCH(QPoint, square);
    QFETCH(bool, zoneRight);
    QFETCH(QList<QPoint>, marked);
    QFETCH(QRgb, colour);
    WindowFixture fixture;
    fixture.settings.ZOCRight = zoneRight ? -1 : 0;
    const QPoint at = fixture.Centre(square.x(), square.y());
    QTest::mousePress(&fixture.board(), Qt::RightButton, {}, at);
    const QImage& shown = fixture.board().Image();
    const QImage& board = fixture.window->Display().picBoard();
    for (int column = 1; column <= 8; ++column) {
        for (int row = 1; row <= 8; ++row) {
            const QString name = QStringLiteral("(%1, %2)").arg(column).arg(row);
            // A mark covers its whole square under the piece on it, which stays as drawn;
            // elsewhere the board shows as drawn.
            for (const QPoint& offset : {QPoint(0, 0), QPoint(16, 16), QPoint(31, 31)}) {
                const QPoint at((column - 1) * 32 + offset.x(), (row - 1) * 32 + offset.y());
                const bool onPiece = board.pixel(at) != kBlack && board.pixel(at) != kWhite;
                const QRgb expected =
                    marked.contains(QPoint(column, row)) && !onPiece ? colour : board.pixel(at);
                QVERIFY2(shown.pixel(at) == expected, qPrintable(name));
            }
        }
    }
    QCOMPARE(fixture.game.ZOCShown, zoneRight);
    QTest::mouseRelease(&fixture.board(), Qt::RightButton, {}, at);
    fixture.Settle();
    QCOMPARE(fixture.board().Image(), fixture.window->Display().picBoard());
    QVERIFY(!fixture.game.ZOCShown);
    QCOMPARE(fixture.Status(), QStringLiteral("Pick piece"));
}

void HotSeatGameTest::zoneCommandsMarkUntilOk() {
    WindowFixture fixture;
    QList<QImage> shownWithBox;
    fixture.observed.BeforeMessageBox = [&](const QString& text) {
        QCOMPARE(text, QStringLiteral("Click OK to clear the zone and continue"));
        shownWithBox.append(fixture.board().Image());
    };
    // All of Blue's zones: (5, 6) lies in a Master's and in Officers' zones and is red;
    // (3, 6) lies in an Officer's zone only; (8, 1) in none.
    fixture.window->mnuOptionsShowZOCAll->trigger();
    QCOMPARE(shownWithBox.size(), 1);
    // Beside the pieces on them, in the squares' corners.
    QCOMPARE(shownWithBox[0].pixel(fixture.Centre(5, 6) - QPoint(15, 15)), kZoneRed);
    QCOMPARE(shownWithBox[0].pixel(fixture.Centre(3, 6) - QPoint(15, 15)), kZoneYellow);
    QCOMPARE(shownWithBox[0].pixel(fixture.Centre(8, 1)),
             fixture.window->Display().picBoard().pixel(fixture.Centre(8, 1)));
    QCOMPARE(fixture.board().Image(), fixture.window->Display().picBoard());

    // The selected Officer on (5, 7): its neighbours only, in yellow.
    fixture.Click(5, 7);
    fixture.window->mnuOptionsShowZOC->trigger();
    QCOMPARE(shownWithBox.size(), 2);
    QCOMPARE(shownWithBox[1].pixel(fixture.Centre(4, 6) - QPoint(15, 15)), kZoneYellow);
    QCOMPARE(shownWithBox[1].pixel(fixture.Centre(5, 5)),
             fixture.window->Display().picBoard().pixel(fixture.Centre(5, 5)));
    QCOMPARE(fixture.board().Image(), fixture.window->Display().picBoard());
    // The commands never change the game.
    QCOMPARE(fixture.Status(), QStringLiteral("Place piece"));
    QCOMPARE(fixture.dialogs.Boxes.size(), size_t{2});
    // Both boxes keep off the board they are about.
    const QRect board(fixture.board().mapToGlobal(QPoint(0, 0)), fixture.board().size());
    QCOMPARE(fixture.dialogs.KeptClear, (std::vector<QRect>{board, board}));
}

QTEST_MAIN(HotSeatGameTest)
#include "tst_HotSeatGame.moc"
