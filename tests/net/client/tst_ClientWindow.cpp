// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby window: caption, transcripts and their colours, chat input, users list, menus,
// fonts and resizing.

#include "ClientFixture.h"

#include "dialogs/Twips.h"
#include "engine/Settings.h"
#include "net/Transcript.h"
#include "net/protocol/CommandForm.h"
#include "storage/IniErrorSink.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// Puts the byte 0xA9 in front of a command, so "end(Ann,Bob)" becomes one framed command. Results
// can be joined with + to make a chunk of several commands. The parameter is a C string, so the
// text ends at its first NUL.
QByteArray Framed(const char* command) {
    return QByteArray("\xA9") + command;
}

// Hands the bytes straight to the window's conversation, past the socket, so a test that only
// looks at the window's reaction needs no server. The reaction has happened by the time this
// returns. The size is passed along, so the length does not depend on a terminating NUL.
void Feed(frmClient& client, const QByteArray& bytes) {
    client.Conversation().ProcessServerData(std::string(bytes.constData(), bytes.size()));
}

// A transcript ends in a newline, which split() turns into one empty last piece: "a\n" gives {"a",
// ""} and comes back as {"a"}. An empty view gives {""} and comes back as an empty list. Only one
// such piece is taken off, so a blank line before it would still show up in a comparison.
QStringList Lines(const QPlainTextEdit* view) {
    QStringList lines = view->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Colour of the text of line `n` (0-based) of a transcript.
QColor LineColour(const QPlainTextEdit* view, int n) {
    const QTextBlock block = view->document()->findBlockByNumber(n);
    QTextCursor cursor(block);
    // charFormat() describes the character just before the cursor, so the cursor steps over the
    // first character to read that character's own format.
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().foreground().color();
}

// Counts the reports instead of showing them, so a test can demand that both saving and loading an
// ini file went without any.
struct RecordedIniErrors : IniErrorSink {
    int Errors = 0;
    void ShowIniError(const std::string&, const std::string&) override { ++Errors; }
};

} // namespace

// Qt Test runs each private slot as a test and, where a slot of the same name with _data exists,
// runs the test once for each row. Each run builds its own ClientFixture, so settings, game state
// and recorded dialogs do not carry over from one row to the next.
class ClientWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionFollowsTheGame() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        QCOMPARE(client.windowTitle(), QString("Internet Dorvash (Ann vs. <nobody>)"));

        // The answer has to be queued before the invitation is fed, because the question is asked
        // and answered inside Feed().
        f.Dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
        Feed(client, Framed("invite(Ann,Bob)"));
        QCOMPARE(f.Dialogs.Boxes.back().Text, QString("Bob is inviting you to a game."));
        QCOMPARE(client.windowTitle(), QString("Internet Dorvash (Ann vs. Bob)"));
        QVERIFY(!client.btnInvite->isEnabled());
        QVERIFY(client.btnBreak->isEnabled());
        // The signal is emitted by hand in place of opening the menu. The menu entries are checked
        // only after it, while the buttons above are checked without it.
        emit client.mnuActions->aboutToShow();
        QVERIFY(!client.mnuActionsInvite->isEnabled());
        QVERIFY(client.mnuActionsBreak->isEnabled());
        QVERIFY(client.mnuActionsSwap->isEnabled());

        Feed(client, Framed("end(Ann,Bob)"));
        QCOMPARE(client.windowTitle(), QString("Internet Dorvash (Ann vs. <nobody>)"));
        QVERIFY(client.btnInvite->isEnabled());
        QVERIFY(!client.btnBreak->isEnabled());
        emit client.mnuActions->aboutToShow();
        QVERIFY(client.mnuActionsInvite->isEnabled());
        QVERIFY(!client.mnuActionsSwap->isEnabled());
        QCOMPARE(Lines(client.txtRX[0]).last(), QString("Bob has broken the connection with you."));
    }

    void lineColours_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("privateToo");
        // Colours: other 0x000001, own 0x000002, opponent 0x000003, system 0x000004.
        QTest::newRow("other user") << QByteArray("Carl: hi") << "Carl: hi" << 1 << false;
        // Lines from the user or the opponent and system notices are expected in both transcripts;
        // a line from a third user goes to the general one only.
        QTest::newRow("own line") << QByteArray("Ann: hi") << "Ann: hi" << 2 << true;
        QTest::newRow("opponent line") << QByteArray("Bob: hi") << "Bob: hi" << 3 << true;
        QTest::newRow("server notice command")
            << Framed("sys(Server restarts soon)") << "Server restarts soon" << 4 << true;
        QTest::newRow("nickname notice, any case")
            << QByteArray("Nickname set to Anna") << "Nickname set to Anna" << 4 << true;
        // "Annabel" begins with "Ann", but the character after that is not a colon, so the line
        // counts as another user's: colour 1 and no copy in the private transcript.
        QTest::newRow("own name needs the colon")
            << QByteArray("Annabel: hi") << "Annabel: hi" << 1 << false;
    }

    void lineColours() {
        QFETCH(QByteArray, chunk);
        QFETCH(QString, line);
        QFETCH(int, colour);
        QFETCH(bool, privateToo);
        ClientFixture f;
        // Four different values, so that a line drawn in the wrong role's colour cannot pass. They
        // are set before the window is opened.
        f.Options.TranscriptColor = 1;
        f.Options.TranscriptMyColor = 2;
        f.Options.TranscriptOppColor = 3;
        f.Options.TranscriptSysColor = 4;
        // Without this name "Bob: hi" would be a line from just another user. InGame is not set
        // here, so the name alone has to be enough for the opponent's colour.
        f.State.OpponentNick = "Bob";
        frmClient& client = f.OpenWindow();
        Feed(client, chunk);
        QCOMPARE(Lines(client.txtRX[0]), QStringList{line});
        QCOMPARE(LineColour(client.txtRX[0], 0), ColourFromSetting(colour));
        QCOMPARE(Lines(client.txtRX[1]), privateToo ? QStringList{line} : QStringList{});
        if (privateToo) {
            QCOMPARE(LineColour(client.txtRX[1], 0), ColourFromSetting(colour));
        }
        // The caret waits at the end in the plain transcript colour.
        QCOMPARE(client.txtRX[0]->textCursor().position(),
                 client.txtRX[0]->document()->characterCount() - 1);
        QCOMPARE(client.txtRX[0]->currentCharFormat().foreground().color(), ColourFromSetting(1));
    }

    void transcriptKeepsTheNewestLines() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        QByteArray flood;
        // All 10050 lines arrive in one chunk, 50 more than the 10000 the transcript may hold, so
        // the oldest have to go during a single call.
        for (int i = 1; i <= 10050; ++i) {
            flood += Framed(QByteArray("sys(line ") + QByteArray::number(i) + ")");
        }
        Feed(client, flood);
        for (const QPlainTextEdit* view : client.txtRX) {
            const QStringList lines = Lines(view);
            // Lines() leaves out the empty block after the last newline. If that block takes one
            // of the 10000 places, 9999 lines of text remain, so both counts are accepted.
            QVERIFY(lines.size() <= 10000 && lines.size() >= 9999);
            QCOMPARE(lines.last(), QString("line 10050"));
            QVERIFY(!lines.contains("line 1"));
        }
    }

    // A line past the limit keeps its start and its colour and says how much was left out.
    void longLinesAreCutAndMarked_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("colour");
        const QByteArray full(int(kTranscriptLineLimit), 'A');
        QTest::newRow("system line at the limit")
            << Framed("sys(" + full + ")") << QStringList{full} << 4;
        // With L as the limit, the text is L + 1 characters long: the first L stay and the marker
        // reports 1. The row above has exactly L and must stay unmarked, which fixes the boundary.
        QTest::newRow("system line one past it")
            << Framed("sys(" + full + "B)") << QStringList{full + " [cut: 1 more characters]"} << 4;
        // The limit covers the whole line, name included. "Carl: " takes 6 of the L characters, so
        // L - 6 of the A's stay; the 6 left over and the 5000 C's make the 5006 in the marker. The
        // line "next" shows that the cut ends with its own line.
        QTest::newRow("chat line far past it, then a short one")
            << ("Carl: " + full + QByteArray(5000, 'C') + "\r\nnext")
            << QStringList{"Carl: " + full.left(full.size() - 6) + " [cut: 5006 more characters]",
                           "next"}
            << 1;
    }

    void longLinesAreCutAndMarked() {
        QFETCH(QByteArray, chunk);
        QFETCH(QStringList, lines);
        QFETCH(int, colour);
        ClientFixture f;
        f.Options.TranscriptColor = 1;
        f.Options.TranscriptSysColor = 4;
        frmClient& client = f.OpenWindow();
        Feed(client, chunk);
        QCOMPARE(Lines(client.txtRX[0]), lines);
        QCOMPARE(LineColour(client.txtRX[0], 0), ColourFromSetting(colour));
    }

    // Also when the lines wrap again because the scroll bar has just come.
    void viewFollowsTheNewestLine() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        // The view needs its real size on screen before wrapping and scrolling mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(f.Client));
        QPlainTextEdit* view = client.txtRX[0];
        // Pending events run first, because layout and scroll bar changes may still be waiting in
        // the queue. cursorRect() is in viewport coordinates, so it can be compared with the
        // viewport's rectangle directly; the whole caret must lie inside it.
        const auto caretShown = [view] {
            QApplication::processEvents();
            return view->viewport()->rect().contains(view->cursorRect());
        };
        // One unbroken line of 3000 characters wraps into many rows, so the view has to scroll
        // within a single line. The 50 short lines that follow test the same thing over many
        // lines.
        Feed(client, Framed("sys(" + QByteArray(3000, 'A') + ")"));
        QVERIFY(caretShown());
        for (int i = 0; i < 50; ++i) {
            Feed(client, "Carl: line " + QByteArray::number(i) + "\r\n");
        }
        QVERIFY(caretShown());
        QCOMPARE(Lines(view).last(), QString("Carl: line 49"));
    }

    void nicknameNoticeRenamesWithoutTouchingTheSetting() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        // The lower-case wording and the spaces around the name are deliberate input: the notice
        // is recognised in any case and the name is trimmed to "Anna".
        Feed(client, "nickname set to   Anna  ");
        QCOMPARE(client.NickName(), std::string("Anna"));
        QCOMPARE(client.windowTitle(), QString("Internet Dorvash (Anna vs. <nobody>)"));
        // The new name lives in the window, as NickName() and the caption show; the settings
        // object keeps the name the user chose.
        QCOMPARE(f.Options.Nickname, std::string("Ann"));
    }

    void chatInput_data() {
        QTest::addColumn<bool>("privateMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QStringList>("privateLines");

        QTest::newRow("general line goes out as it is")
            << false << "hello all" << QByteArray("hello all") << QStringList{};
        // 0xA9 is the byte that introduces a command, so it may not travel inside chat text. The
        // literal is written in two pieces because b is a hex digit and would otherwise be read as
        // part of the escape.
        QTest::newRow("separator byte removed from a general line")
            << false
            << QString::fromLatin1("a\xA9"
                                   "b")
            << QByteArray("ab") << QStringList{};
        QTest::newRow("/P is private in general mode")
            << false << "/P hello" << QByteArray("\xA9play(Bob,X(hello))")
            << QStringList{"Ann:[p] hello"};
        // The comma goes out unchanged, although commas also separate the arguments of a command.
        QTest::newRow("private mode sends privately")
            << true << "well, ok" << QByteArray("\xA9play(Bob,X(well, ok))")
            << QStringList{"Ann:[p] well, ok"};
        // After "/p " is taken off, "(see)" is a matched pair and stays. The ")" of the smiley has
        // no opening partner and the "(" before "later" is never closed, so both are dropped,
        // leaving "(see) you : later". The text travels inside X(...) within play(...), where
        // parentheses mark the nesting.
        QTest::newRow("unmatched parentheses left out of a private line")
            << false << "/p (see) you :) (later" << QByteArray("\xA9play(Bob,X((see) you : later))")
            << QStringList{"Ann:[p] (see) you : later"};
        QTest::newRow("/g in private mode is general")
            << true << "/G hello" << QByteArray("hello") << QStringList{};
        QTest::newRow("empty input sends nothing") << false << "" << QByteArray() << QStringList{};
    }

    void chatInput() {
        QFETCH(bool, privateMode);
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, privateLines);
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        frmClient& client = *f.Client;
        // Set by hand in place of an accepted invitation. A private line goes to the opponent's
        // name, here as play(Bob,...), and is sent only during a game.
        f.State.InGame = true;
        f.State.OpponentNick = "Bob";
        client.SetPrivateMode(privateMode);

        client.txtTX->setText(typed);
        // The typed line is sent with the main Return key and the marker with the keypad's Enter,
        // so both keys are covered.
        QTest::keyClick(client.txtTX, Qt::Key_Return);
        QVERIFY(client.txtTX->text().isEmpty());
        // A marker line shows where the answer to the typed line ends.
        client.txtTX->setText(privateMode ? "/g marker" : "marker");
        QTest::keyClick(client.txtTX, Qt::Key_Enter);
        // General lines carry no terminator, so the two sends run together: "hello all" and the
        // marker arrive as "hello allmarker". TCP keeps the order, so once the marker is there
        // nothing sent earlier can still be on its way. This is how the empty input is shown to
        // send nothing.
        const QByteArray expected = sent + "marker";
        QTRY_COMPARE_WITH_TIMEOUT(server.Received, expected, 5000);
        QCOMPARE(Lines(client.txtRX[1]), privateLines);
        // Private lines are echoed into both transcripts at once. General lines, the marker among
        // them, are not echoed by the window, so neither view shows them here.
        QCOMPARE(Lines(client.txtRX[0]), privateLines);
    }

    void privateLineOutsideAGameIsShownButNotSent() {
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        frmClient& client = *f.Client;
        client.txtTX->setText("/p psst");
        QTest::keyClick(client.txtTX, Qt::Key_Return);
        client.txtTX->setText("marker");
        QTest::keyClick(client.txtTX, Qt::Key_Return);
        // The marker was typed second. Had the private line been sent, its bytes would stand in
        // front of the marker and the comparison would fail.
        QTRY_COMPARE_WITH_TIMEOUT(server.Received, QByteArray("marker"), 5000);
        QCOMPARE(Lines(client.txtRX[1]), QStringList{"Ann:[p] psst"});
    }

    void privateModeSwitchesTheView() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        QVERIFY(client.txtRX[0]->isVisible());
        QVERIFY(!client.txtRX[1]->isVisible());
        // Both views occupy the same rectangle, so visibility alone decides which transcript the
        // user sees.
        QCOMPARE(client.txtRX[1]->geometry(), client.txtRX[0]->geometry());

        QTest::mouseClick(client.btnP, Qt::LeftButton);
        QVERIFY(client.PrivateMode());
        QVERIFY(!client.txtRX[0]->isVisible());
        QVERIFY(client.txtRX[1]->isVisible());
        QCOMPARE(client.lblRX->text(), QString("Transcript: (private mode)"));
        QCOMPARE(client.lblTX->text(),
                 QString("Messages you type will be seen only by your opponent!"));
        emit client.mnuView->aboutToShow();
        QVERIFY(client.mnuViewTranscriptPrivate->isChecked());
        QVERIFY(!client.mnuViewTranscript->isChecked());

        client.mnuViewTranscript->trigger();
        QVERIFY(!client.PrivateMode());
        QCOMPARE(client.lblRX->text(), QString("Transcript:"));
        QCOMPARE(client.lblTX->text(), QString("Type a short message then press Enter to send it"));

        // A window closed in private mode opens again in general mode.
        client.mnuViewTranscriptPrivate->trigger();
        client.close();
        // OpenWindow() points f.Client at a new window, so the old reference is not used after
        // close(). The settings and game state are shared by both windows, which shows that the
        // private mode is not carried over through them.
        frmClient& again = f.OpenWindow();
        QVERIFY(!again.PrivateMode());
        QVERIFY(again.txtRX[0]->isVisible());
    }

    void clearingOneTranscriptKeepsTheOther() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        // A system line lands in both transcripts, so each clearing has a copy on the other side
        // that must survive: first "one" in the general view, then "two" in the private one.
        Feed(client, Framed("sys(one)"));
        client.mnuActionsClearPrivateTranscript->trigger();
        QCOMPARE(Lines(client.txtRX[0]), QStringList{"one"});
        QVERIFY(Lines(client.txtRX[1]).isEmpty());
        Feed(client, Framed("sys(two)"));
        client.mnuActionsClearTranscript->trigger();
        QVERIFY(Lines(client.txtRX[0]).isEmpty());
        QCOMPARE(Lines(client.txtRX[1]), QStringList{"two"});
    }

    void usersListKeepsMarksAndSelectionPosition() {
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        frmClient& client = *f.Client;
        Feed(client,
             Framed("addnick(Ann,0)") + Framed("addnick(Bob,1)") + Framed("addnick(Carl,0)"));
        QCOMPARE(client.lstUsers->count(), 3);
        QCOMPARE(client.lstUsers->item(1)->text(), QString::fromLatin1("Bob\xAE"));

        client.lstUsers->setCurrentRow(1);
        // A rename removes the old entry and appends the new one. Ann, Bob, Carl becomes Ann,
        // Carl, Robert, and the selection stays on row 1, which is now Carl. The second argument 0
        // also means that Robert has no mark.
        Feed(client, Framed("changenick(Bob,Robert,0)"));
        QCOMPARE(client.lstUsers->item(2)->text(), QString("Robert"));
        QCOMPARE(client.lstUsers->currentItem()->text(), QString("Carl"));

        QTest::mouseClick(client.btnInvite, Qt::LeftButton);
        // The invited user comes first and the inviting one second, the same order as in the
        // invitation received from Bob in captionFollowsTheGame.
        QTRY_COMPARE_WITH_TIMEOUT(server.Received, QByteArray("\xA9invite(Carl,Ann)"), 5000);

        Feed(client, Framed("removenick(Carl)"));
        QCOMPARE(client.lstUsers->count(), 2);
        // Removing the selected user leaves nothing selected; the selection does not pass to a
        // neighbour, so the next click cannot invite somebody the user did not choose.
        QCOMPARE(client.lstUsers->selectedItems().size(), 0);
        QTest::mouseClick(client.btnInvite, Qt::LeftButton);
        QCOMPARE(f.Dialogs.Boxes.size(), 1u);
        QCOMPARE(f.Dialogs.Boxes.back().Text,
                 QString("You must select a user to invite into a game."));
    }

    // Renames and removals find the first entry of exactly that name, marked or not, also
    // after earlier renames, removals and a refill of the list.
    void usersAreFoundByName_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("entries");
        const QString marked = QString::fromLatin1("\xAE");
        QTest::newRow("marked entry by its plain name")
            << QStringList{"addnick(Ann,0)", "addnick(Bob,1)", "addnick(Carl,0)", "removenick(Bob)"}
            << QStringList{"Ann", "Carl"};
        // Arguments are compared as they stand: " Bob" keeps its space and "bob" its case, so
        // neither removes Bob. The mark is display only and plays no part in the match.
        QTest::newRow("leading space, other case: no match")
            << QStringList{"addnick(Bob,1)", "removenick( Bob)", "removenick(bob)"}
            << QStringList{"Bob" + marked};
        QTest::newRow("first of two of one name, then the other")
            << QStringList{"addnick(Bob,0)", "addnick(Ann,0)", "addnick(Bob,1)", "removenick(Bob)"}
            << QStringList{"Ann", "Bob" + marked};
        QTest::newRow("both of one name")
            << QStringList{"addnick(Bob,0)", "addnick(Ann,0)", "addnick(Bob,1)", "removenick(Bob)",
                           "removenick(Bob)"}
            << QStringList{"Ann"};
        // Step by step: Bob, Ann; then Ann, Rob with a mark; removing Bob finds nothing; then Ann,
        // Robert; Carl is appended; removing Ann leaves Robert, Carl.
        QTest::newRow("renamed: found under the new name only")
            << QStringList{"addnick(Bob,0)",  "addnick(Ann,0)",           "changenick(Bob,Rob,1)",
                           "removenick(Bob)", "changenick(Rob,Robert,0)", "addnick(Carl,0)",
                           "removenick(Ann)"}
            << QStringList{"Robert", "Carl"};
        QTest::newRow("list refilled after the greeting")
            << QStringList{"addnick(Bob,0)",  "update(1.1.0)",  "addnick(Ann,0)",
                           "removenick(Bob)", "addnick(Bob,0)", "changenick(Ann,Anna,0)",
                           "removenick(Bob)"}
            << QStringList{"Anna"};
    }

    void usersAreFoundByName() {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, entries);
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        for (const QString& command : commands) {
            Feed(client, Framed(command.toLatin1().constData()));
        }
        QStringList shown;
        for (int i = 0; i < client.lstUsers->count(); ++i) {
            shown << client.lstUsers->item(i)->text();
        }
        QCOMPARE(shown, entries);
    }

    void fontsComeFromTheSettingsAndKeepColours() {
        ClientFixture f;
        f.Options.TranscriptSysColor = 255;
        f.Options.TranscriptFontName = "DejaVu Sans";
        f.Options.TranscriptFontSize = 9;
        frmClient& client = f.OpenWindow();
        QCOMPARE(client.txtRX[1]->font().pointSize(), 9);
        Feed(client, Framed("sys(red line)"));

        f.Options.TranscriptFontSize = 14;
        f.Options.UserListFontSize = 11;
        f.Options.ChatTextFontSize = 12;
        // Lines already in the transcript carry a format of their own, so changing the widget's
        // font is not enough. The line written at 9 points must come out at 14 in both views with
        // its colour untouched.
        client.ApplyClientFonts();
        for (QPlainTextEdit* view : client.txtRX) {
            QTextCursor cursor(view->document()->findBlockByNumber(0));
            cursor.movePosition(QTextCursor::NextCharacter);
            QCOMPARE(cursor.charFormat().font().pointSize(), 14);
            // The setting 255 is pure red because the red component sits in the lowest byte of the
            // number.
            QCOMPARE(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
        }
        QCOMPARE(client.lstUsers->font().pointSize(), 11);
        QCOMPARE(client.txtTX->font().pointSize(), 12);
    }

    void resizingRespectsTheMinimum_data() {
        QTest::addColumn<QSize>("requested");
        QTest::newRow("far below") << QSize(50, 40);
        // Each dimension is limited separately: 100 x 600 becomes 384 x 600, and the next row's
        // 700 x 60 becomes 700 x 220.
        QTest::newRow("narrow only") << QSize(100, 600);
        QTest::newRow("low only") << QSize(700, 60);
        QTest::newRow("large") << QSize(900, 700);
    }

    void resizingRespectsTheMinimum() {
        QFETCH(QSize, requested);
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        client.resize(requested);
        QApplication::processEvents();
        // 5760 x 3300 twips at 15 twips to the pixel.
        QCOMPARE(client.width(), std::max(requested.width(), 384));
        QCOMPARE(client.height(), std::max(requested.height(), 220));

        const QWidget* form = client.centralWidget();
        const QList<QWidget*> controls{
            client.lblRX, client.txtRX[0],  client.txtRX[1], client.lblUsers,    client.lstUsers,
            client.btnP,  client.btnInvite, client.btnBreak, client.btnNickname, client.btnExit,
            client.txtTX, client.lblTX,     client.linHoriz, client.linVert};
        // The private transcript is hidden at this point but is checked with the rest, since it
        // must already have a usable place when the mode is switched.
        for (const QWidget* control : controls) {
            QVERIFY2(control->width() > 0 && control->height() > 0,
                     qPrintable(control->objectName()));
            QVERIFY2(control->x() >= 0 && control->y() >= 0, qPrintable(control->objectName()));
        }
        // The buttons stand 1185 twips from the right edge; the exit button's bottom is level
        // with the chat input's.
        const int b = static_cast<int>(std::lround((form->width() * 15.0 - 1185) / 15.0));
        // 1185 twips are 79 pixels, so in a form 900 pixels wide the buttons start at 821.
        QCOMPARE(client.btnInvite->x(), b);
        QCOMPARE(client.btnExit->x(), b);
        QCOMPARE(client.btnExit->geometry().bottom(), client.txtTX->geometry().bottom());
        QCOMPARE(client.lblTX->y() + client.lblTX->height(), form->height() - 4);
        // QRect::right() is x + width - 1, so "less than the neighbour's x" allows the two to
        // touch but not to overlap.
        QVERIFY(client.lstUsers->geometry().right() < client.btnInvite->x());
        QVERIFY(client.txtRX[0]->geometry().right() < client.lstUsers->x());
        QCOMPARE(client.txtRX[0]->height(), client.lstUsers->height());
    }

    // In the program's folder, or in the settings folder of an installed copy.
    void positionIsKeptBetweenOpenings_data() {
        QTest::addColumn<bool>("ownSettingsFolder");
        QTest::newRow("program folder") << false;
        QTest::newRow("settings folder") << true;
    }
    void positionIsKeptBetweenOpenings() {
        QFETCH(bool, ownSettingsFolder);
        QTemporaryDir folder;
        QTemporaryDir settingsFolder;
        ClientFixture f("Ann", QFile::encodeName(folder.path()).toStdString() + "/");
        RecordedIniErrors errors;
        ClientEnvironment environment = f.Environment();
        environment.IniErrors = &errors;
        const QString settingsPath = ownSettingsFolder ? settingsFolder.path() : folder.path();
        // SettingsDir is left as it is for the program folder row, so the window has to fall back
        // on AppDir. The slash is added because QTemporaryDir::path() comes without one.
        if (ownSettingsFolder) {
            environment.SettingsDir = QFile::encodeName(settingsFolder.path()).toStdString() + "/";
        }

        auto* first = new frmClient(environment);
        first->show();
        first->move(90, 60);
        first->resize(600, 450);
        // Taken before close(), while the window surely exists, and measured with pos() and size()
        // just as the second window is below.
        const QRect placed(first->pos(), first->size());
        first->close();
        QFile ini(QDir(settingsPath).filePath("dorvash.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // The file holds twips: 600 pixels x 15 = 9000 and 450 x 15 = 6750. The space after the
        // equals sign belongs to the stored form.
        QVERIFY2(text.contains("[ClientPosition]") && text.contains("W= 9000") &&
                     text.contains("H= 6750"),
                 text.constData());
        // With a settings folder of its own, the program folder must not receive an ini file at
        // all; without one, it must.
        QCOMPARE(QFile::exists(folder.filePath("dorvash.ini")), !ownSettingsFolder);

        f.Client = new frmClient(environment);
        // The second window is never shown, so its place must have been restored by the
        // constructor.
        QCOMPARE(QRect(f.Client->pos(), f.Client->size()), placed);
        QCOMPARE(errors.Errors, 0);
    }

    // Typing goes into the chat input as soon as the window is there, and Tab then walks
    // the controls in their order.
    void keyboardStartsInTheChatInput() {
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        QApplication::setActiveWindow(f.Client);
        QVERIFY(QTest::qWaitForWindowActive(f.Client));
        QCOMPARE(f.Client->focusWidget(), f.Client->txtTX);
        QStringList order;
        QWidget* widget = f.Client->txtTX;
        // The focus chain is a ring, so the walk ends when it is back at the chat input; testing
        // at the bottom lets the first widget be counted. Disabled controls are skipped, which is
        // why btnBreak is absent outside a game. Visibility is not tested, so the hidden txtRX1 is
        // listed.
        do {
            if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
                order << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != f.Client->txtTX);
        QCOMPARE(order, (QStringList{"txtTX", "lstUsers", "txtRX0", "btnExit", "btnInvite",
                                     "btnNickname", "txtRX1", "btnP"}));
    }

    void controlsCarryTheirTextsAndTips() {
        ClientFixture f;
        frmClient& client = f.OpenWindow();
        QCOMPARE(client.btnInvite->text(), QString("&Invite"));
        QCOMPARE(client.btnInvite->toolTip(), QString("Invite the selected user to play a game"));
        QCOMPARE(client.btnBreak->toolTip(), QString("Break the current game connection"));
        QCOMPARE(client.btnNickname->toolTip(), QString("Change your nickname"));
        QCOMPARE(client.btnExit->toolTip(), QString("Close this window"));
        QCOMPARE(client.btnExit->text(), QString("E&xit"));
        QVERIFY(!client.btnBreak->isEnabled());
        // In Qt a single & marks the shortcut letter and && stands for a visible ampersand, so the
        // user reads "Swap Blue & Red" with S as the shortcut.
        QCOMPARE(client.mnuActionsSwap->text(), QString("&Swap Blue && Red"));
        QStringList actions;
        for (const QAction* action : client.mnuActions->actions()) {
            // Separators have no text of their own worth comparing, so a dash stands for each and
            // the expected list fixes the grouping as well as the order.
            actions << (action->isSeparator() ? QString("-") : action->text());
        }
        QCOMPARE(actions, (QStringList{"&Invite Player", "&Break Invite", "Change &Nickname", "-",
                                       "&Swap Blue && Red", "-", "Clear Transcript",
                                       "Clear Private Transcript"}));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ClientWindowTest)
#include "tst_ClientWindow.moc"
