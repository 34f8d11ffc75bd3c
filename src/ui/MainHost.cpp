// SPDX-License-Identifier: GPL-3.0-or-later
// The rules engine's host: what the engine does to the window, the speaker and the files.
#include "ui/MainWindow.h"

#include "storage/FileExists.h"
#include "storage/GameLog.h"
#include "ui/Announcer.h"
#include "ui/BoardAccessible.h"
#include "ui/GameEndDialog.h"
#include "ui/LastMove.h"
#include "ui/ReturnDialog.h"
#include "ui/Text.h"
#include <QPainter>

#include <QApplication>
#include <QTimer>

namespace dorvash {

namespace {

// Colours are R + 256 * G + 65536 * B.
QColor ToQColor(Colour colour) {
    // Red is in the lowest byte, the reverse of Qt's own RGB order, so the number cannot be handed
    // to QColor whole. 33023 is 255 + 256 * 128 and gives red 255, green 128, blue 0.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

void frmMain::SetMoveStatus(const std::string& text) {
    lblMoveStatus->setText(Qs(text));
}

void frmMain::SetCurPlayerLabel(const std::string& text, Colour colour) {
    QPalette palette = lblCurPlayer->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    lblCurPlayer->setPalette(palette);
    lblCurPlayer->setText(Qs(text));
}

void frmMain::SetPlayerIsColour(Colour colour) {
    QPalette palette = Label1[1]->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    Label1[1]->setPalette(palette);
    // The label keeps saying whose turn it is; the side of this machine is said above it.
    lblLocalSide->setText(colour == kColourBlue  ? QStringLiteral("You play Blue")
                          : colour == kColourRed ? QStringLiteral("You play Red")
                                                 : QString());
    lblLocalSide->setPalette(palette);
}

void frmMain::SetMessage(const std::string& text) {
    lblMessage->setText(Qs(text));
    announcer_->Announce(Qs(text));
}

void frmMain::Announce(const QString& text) {
    announcer_->Announce(text);
}

void frmMain::Beep() {
    QApplication::beep();
}

void frmMain::ShowSelection(bool visible) {
    Shape1->setVisible(visible);
}

void frmMain::PlaceSelection(int left, int top, int width, int height) {
    Shape1->setGeometry(left, top, width, height);
}

void frmMain::SetBoardPointer(BoardPointer pointer) {
    if (pointer == BoardPointer::UpArrow) {
        picDisplay->setCursor(Qt::UpArrowCursor);
    } else {
        // Drops the board's own cursor, so it shows its parent's again.
        picDisplay->unsetCursor();
    }
}

PixelSize frmMain::BoardInnerSize() const {
    return {picDisplay->width(), picDisplay->height()};
}

// The outlines and the jail's spoken name are refreshed with the squares, so all three follow the
// same game state.
void frmMain::DrawBoard() {
    display_.DrawChangedSquares();
    ShowLastMove();
    DescribeJail();
}

void frmMain::DescribeJail() {
    QStringList pieces;
    // The jail is counted from 1, so the loop includes JailCount() itself.
    for (int j = 1; j <= game_.JailCount(); ++j) {
        const PieceRec& piece = game_.Jail[j];
        pieces << Qs(SideWord(piece.Side) + " " + KindWord(piece.Kind));
    }
    const QString name = pieces.isEmpty()
                             ? QStringLiteral("Jail, empty")
                             : QStringLiteral("Jail: ") + pieces.join(QStringLiteral(", "));
    // Redraws are frequent and the jail seldom changes; an equal name is not set again.
    if (picDisplayJail->accessibleName() != name) {
        picDisplayJail->setAccessibleName(name);
    }
}

void frmMain::AnimateMove(int16 slot, int16 targetX, int16 targetY) {
    // A new or loaded game must not replace the position under a sliding piece.
    SetGameCommandsEnabled(false);
    animation_.AnimateMove(slot, targetX, targetY);
    SetGameCommandsEnabled(true);
    // A resize during the slide only sets fitPending_, because FitBoardToWindow does not change
    // the squares while the animation runs. The postponed fit is made up for here, once.
    if (fitPending_) {
        fitPending_ = false;
        FitBoardToWindow();
    }
}

void frmMain::MarkZoneSquare(int16 column, int16 row, int16 kind) {
    display_.MarkZoneSquare(column, row, kind);
}

int16 frmMain::AskReturnChoice(int16 side) {
    frmReturn dialog(this);
    dialog.SetPicSize(display_.PieceSize());
    const PiecePictures& pictures = display_.Pictures();
    const int size = display_.PieceSize();
    // Each painter is a temporary that ends with its statement, so both pictures are finished
    // before the dialog is shown.
    QPainter(&dialog.picReturnOfficer->Image())
        .drawImage(0, 0, pictures.Drawn(side, kOfficer, size));
    QPainter(&dialog.picReturnPawn->Image()).drawImage(0, 0, pictures.Drawn(side, kPawn, size));
    dialogs_.Exec(dialog);
    return dialog.ReturnChoice();
}

// The list gets the line as written, assistive technology gets it in words: "B:BP 4E-4D" is
// announced as "Blue Pawn 4E to 4D". The outlines are read from game_.History, not from this line,
// so they show the new move only if it is already stored there.
void frmMain::HistoryAdded(const std::string& line) {
    lstHistory->addItem(Qs(line));
    FollowHistoryEnd();
    ShowLastMove();
    announcer_->Announce(Qs(SpokenMove(line)));
}

void frmMain::FollowHistoryEnd() {
    // Making the new line current moves a screen reader to the list: only while it has the
    // focus already.
    if (lstHistory->hasFocus()) {
        lstHistory->setCurrentRow(lstHistory->count() - 1);
    } else {
        lstHistory->scrollToBottom();
    }
}

void frmMain::HistoryCleared() {
    lstHistory->clear();
    // With the snapshot gone, any moves in game_.History count as unsaved until MarkSaved copies
    // them again.
    savedHistory_.clear();
    ShowLastMove();
}

void frmMain::HistoryReplaced(const std::vector<std::string>& lines) {
    HistoryCleared();
    QStringList items;
    items.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines) {
        items.append(Qs(line));
    }
    lstHistory->addItems(items);
    // With no lines this is row -1, which Qt takes as no current row.
    lstHistory->setCurrentRow(lstHistory->count() - 1);
    ShowLastMove();
}

void frmMain::SetCaption(const std::string& text) {
    caption_ = Qs(text);
    ShowTitle();
}

void frmMain::ShowTitle() {
    // A leading "*" says the game on the board has moves that no file holds.
    const QString title = (HasUnsavedMoves() ? QStringLiteral("*") : QString()) + caption_;
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void frmMain::SendGameData(const std::string& data) {
    // Without a network object this call and the three after it do nothing, so the engine can make
    // them in a local game too.
    if (network_ != nullptr) {
        network_->SendGameData(data);
    }
}

void frmMain::SendBoard() {
    if (network_ != nullptr) {
        network_->SendBoard();
    }
}

void frmMain::MoveCompleted() {
    if (network_ != nullptr) {
        network_->MoveCompleted();
    }
}

void frmMain::SendRawText(const std::string& text) {
    if (network_ != nullptr) {
        network_->SendRawText(text);
    }
}

std::string frmMain::LocalNickName() const {
    return network_ != nullptr ? network_->LocalNickName() : settings_.Nickname;
}

bool frmMain::FileExists(const std::string& path) const {
    // The qualifier is needed: the bare name would find this member first and call itself without
    // end.
    return dorvash::FileExists(path);
}

void frmMain::PlaySound(const std::string& path) {
    if (sound_ != nullptr) {
        sound_->Play(path);
    }
}

void frmMain::WriteGameLog() {
    // A log that cannot be written is not worth stopping a new game for.
    (void)dorvash::WriteGameLog(game_, settings_, appDir_);
}

void frmMain::GameEnded(const std::string& result) {
    announcer_->Announce(Qs(result));
    if (!IsOn(settings_.GameEndDialog)) {
        return;
    }
    // After the pass that ended the game, so the final position is on the screen first.
    QTimer::singleShot(0, this, [this, text = Qs(result)] { ShowGameEnd(text); });
}

void frmMain::ShowGameEnd(const QString& result) {
    // The window may have been closed between GameEnded and this delayed call.
    if (closed_) {
        return;
    }
    frmGameEnd dialog(result, this);
    switch (dialogs_.Exec(dialog)) {
    case frmGameEnd::kNewGame:
        // The game is over and the user chose to leave it: no question about saving.
        engine_.NewGame();
        break;
    case frmGameEnd::kSaveGame:
        MarkSaved(fileCommands_.SaveGame());
        break;
    default:
        break;
    }
}

// Puts an outline on each square of the last move and hides the outlines left over. With the
// option off the list stays empty, so all are hidden. At 32-pixel squares, 4E is column 4, row 5,
// and its outline starts at (96, 128).
void frmMain::ShowLastMove() {
    std::vector<BoardSquare> squares;
    if (IsOn(settings_.LastMoveOutline)) {
        squares = LastMoveSquares(game_.History);
    }
    const int size = display_.SquareSize();
    for (std::size_t i = 0; i < shpLastMove.size(); ++i) {
        if (i < squares.size()) {
            shpLastMove[i]->setGeometry((squares[i].X - 1) * size, (squares[i].Y - 1) * size, size,
                                        size);
        }
        shpLastMove[i]->setVisible(i < squares.size());
    }
}

QString frmMain::SquareAccessibleName(int column, int row) const {
    // Slot 0 means that no piece stands on the square.
    const int16 slot = engine_.FindPieceAt(int16(column), int16(row));
    std::string name = SquareName(column, row) + ", ";
    if (slot == 0) {
        name += "empty";
    } else {
        const PieceRec& piece = game_.Pieces[slot];
        name += SideWord(piece.Side) + " " + KindWord(piece.Kind);
    }
    return Qs(name);
}

// Compares the whole history with the copy taken at the last save or load, not just its length. A
// game without moves has nothing to save.
bool frmMain::HasUnsavedMoves() const {
    return !game_.History.empty() && game_.History != savedHistory_;
}

void frmMain::OpenGame(const std::string& path) {
    MarkSaved(fileCommands_.LoadGameFile(path));
}

// Takes the success of a save or load. On false the old snapshot stays, so the moves still count
// as unsaved; the title is brought up to date either way.
void frmMain::MarkSaved(bool saved) {
    if (saved) {
        savedHistory_ = game_.History;
    }
    ShowTitle();
}

bool frmMain::OfferToSaveGame() {
    // True tells the caller to go on. No question is asked when the option is off, nothing is
    // unsaved, or a piece is still sliding.
    if (!IsOn(settings_.AskToSaveGame) || !HasUnsavedMoves() || game_.Animating) {
        return true;
    }
    switch (dialogs_.MessageBox(this, QStringLiteral("Save the current game first?"),
                                DialogService::Buttons::SaveDiscardCancel,
                                DialogService::Icon::Question)) {
    case DialogService::Answer::Yes: {
        const bool saved = fileCommands_.SaveGame();
        MarkSaved(saved);
        // A save that did not succeed returns false, so the caller does not go on and lose the
        // moves.
        return saved;
    }
    case DialogService::Answer::No:
        return true;
    default:
        return false;
    }
}

void frmMain::AskToClearZone() {
    // The board's rectangle in screen coordinates, because the message box is placed relative to
    // the screen and not to this window.
    const QRect board(picDisplay->mapToGlobal(QPoint(0, 0)), picDisplay->size());
    dialogs_.MessageBoxBeside(this, QStringLiteral("Click OK to clear the zone and continue"),
                              board);
}

void frmMain::ShowSelectedZone() {
    ZOCGrid grid{};
    engine_.AddZOCIfCurrent(game_.SelPiece, grid);
    // A selection outside 1..kPieceSlots must not index Pieces; it gives kind 0 instead.
    const int16 kind = game_.SelPiece >= 1 && game_.SelPiece <= kPieceSlots
                           ? game_.Pieces[game_.SelPiece].Kind
                           : int16{0};
    for (int16 column = 1; column <= 8; ++column) {
        for (int16 row = 1; row <= 8; ++row) {
            if (grid[column][row] != 0) {
                MarkZoneSquare(column, row, kind);
            }
        }
    }
    // The redraw comes after the box, so the marks are still on the board while the question is
    // shown.
    AskToClearZone();
    DrawBoard();
}

void frmMain::ShowAllZones() {
    ZOCGrid grid{};
    engine_.CurrentSideZOC(grid);
    for (int16 column = 1; column <= 8; ++column) {
        for (int16 row = 1; row <= 8; ++row) {
            // Unlike ShowSelectedZone, this passes every square on, zeros included, with the
            // grid's own value as the kind.
            MarkZoneSquare(column, row, grid[column][row]);
        }
    }
    AskToClearZone();
    DrawBoard();
}

} // namespace dorvash
