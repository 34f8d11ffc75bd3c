// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/frmClient.h"

#include "dialogs/DialogService.h"
#include "dialogs/Twips.h"
#include "engine/GameState.h"
#include "engine/Settings.h"
#include "net/Transcript.h"
#include "net/frmEnterIP.h"
#include "net/protocol/CommandForm.h"
#include "net/protocol/LobbyState.h"
#include "storage/FileExists.h"
#include "storage/IniFile.h"
#include "storage/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace dorvash {

namespace {

// Design geometry, in twips.
constexpr double kTopTranscript = 300;
constexpr double kButtonWidth = 1095;
constexpr double kButtonHeight = 495;
constexpr double kLblTXHeight = 225;
constexpr double kTxtTXHeight = 285;
constexpr double kTxtTXLeft = 60;
constexpr double kBtnPSize = 255;
// The constructor hands both minimums to Qt, and Form_Resize enforces them again. At 15 twips per
// pixel they come to 384 by 220 pixels.
constexpr double kMinOuterWidth = 5760;
constexpr double kMinOuterHeight = 3300;

// The size test must come first: std::equal walks the whole prefix and would read past the end of
// a shorter text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values, and a Latin-1 letter above 127 is
               // negative where char is signed.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Only spaces go; tabs and line ends stay. For "  Bob " first is 2 and the last non-space is 4, so
// three characters from 2 are kept. Text of spaces alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& toolTip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    return button;
}

QFrame* MakeLine(QWidget* parent, const char* name, QFrame::Shape shape) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The header declares env_ and AsyncSocket1 before conversation_, so both are built when
// conversation_ takes references into them; moving the fields would break that. The controls come
// before the menus because menu entries connect to the buttons and transcripts, and Form_Load
// comes last because it uses all of these.
frmClient::frmClient(const ClientEnvironment& environment, QWidget* parent)
    : QMainWindow(parent), env_(environment),
      conversation_(env_.Lobby, env_.State, env_.Options, env_.GameEngine, *this, AsyncSocket1) {
    setObjectName("frmClient");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Dorvash TCP/IP Client");
    CreateControls();
    CreateMenus();
    const double tpp = TwipsPerPixel(this);
    setMinimumSize(TwipsToPixels(kMinOuterWidth, tpp), TwipsToPixels(kMinOuterHeight, tpp));
    // The design height covers only the area under the menu bar, so the bar's height is added. At
    // 15 twips per pixel this is 487 by 311 pixels plus the bar.
    resize(TwipsToPixels(7305, tpp), TwipsToPixels(4665, tpp) + menuBar()->sizeHint().height());

    connect(&AsyncSocket1, &ClientSocket::ConnectFinished, this, &frmClient::AsyncSocket1_Connect);
    connect(&AsyncSocket1, &ClientSocket::HostNotFound, this, &frmClient::ConnectionFailed);
    connect(&AsyncSocket1, &ClientSocket::DataArrived, this, &frmClient::AsyncSocket1_Read);
    connect(&AsyncSocket1, &ClientSocket::ClosedByPeer, this, &frmClient::AsyncSocket1_Close);
    CreateReconnect();
    Form_Load();
}

void frmClient::Form_Load() {
    LoadClientPosition();
    conversation_.WindowLoaded();
    // The fonts go on before SetPrivateMode, which then sets the label texts, the visible
    // transcript and the typing colour to match general mode.
    ApplyClientFonts();
    SetPrivateMode(false);
    // First in the focus order: typing starts in the chat input.
    txtTX->setFocus();
}

void frmClient::Open() {
    show();
    raise();
    activateWindow();
    ConnectToServer();
}

void frmClient::ConnectToServer() {
    frmEnterIP dialog(env_.AppDir + "servers.txt", this);
    const bool accepted = env_.Dialogs.Exec(dialog) == QDialog::Accepted;
    const std::string host = accepted ? dialog.RemoteHost() : std::string();
    // Cancel and an accepted but empty host end the same way: no attempt is started.
    if (host.empty()) {
        env_.State.Connected = false;
        return;
    }
    // A seat given up at this server is given up by this connection's greeting; another
    // server never held it.
    const std::string leave = host == AsyncSocket1.RemoteHost ? env_.Lobby.LeaveToken : "";
    // The token was read above while RemoteHost still named the previous server, and it is written
    // back after StopTelling, so its value does not depend on what StopTelling does to it. The
    // hosts are compared as plain text: another spelling of the same server counts as another
    // server.
    StopTelling();
    env_.Lobby.LeaveToken = leave;
    conversation_.ConnectionStarted();
    AsyncSocket1.RemoteHost = host;
    AsyncSocket1.RemotePort = env_.ServerPort;
    StartConnecting();
}

void frmClient::AsyncSocket1_Read(const std::string& text) {
    // Text can still arrive between closing and deletion; it must not reach the conversation of a
    // closed window. A lone carriage return carries nothing to process.
    if (closed_ || text == "\r") {
        return;
    }
    conversation_.ProcessServerData(text);
    if (telling_ && env_.Lobby.PrevUpdate) {
        // The greeting has been answered with leave: the server knows.
        AsyncSocket1.CloseAfterSending();
        // The purpose of the background tries is fulfilled, so the schedule stops as well;
        // otherwise it could go on connecting just to say the same thing.
        telling_ = false;
        reconnect_.Stop();
    }
}

void frmClient::LoadClientPosition() {
    if (env_.IniErrors == nullptr) {
        return;
    }
    IniFile ini(*env_.IniErrors);
    const double tpp = TwipsPerPixel(this);
    // The present geometry goes in as the starting value, so whatever the call leaves unchanged
    // keeps the window where it is.
    WindowGeometry geometry{PixelsToTwips(pos().x(), tpp), PixelsToTwips(pos().y(), tpp),
                            PixelsToTwips(width(), tpp), PixelsToTwips(height(), tpp)};
    // The namespace is spelled out because the member of the same name hides the free function.
    dorvash::LoadClientPosition(ini, SettingsDir(), geometry);
    move(TwipsToPixels(geometry.Left, tpp), TwipsToPixels(geometry.Top, tpp));
    resize(TwipsToPixels(geometry.Width, tpp), TwipsToPixels(geometry.Height, tpp));
}

void frmClient::SaveClientPosition() {
    if (env_.IniErrors == nullptr) {
        return;
    }
    IniFile ini(*env_.IniErrors);
    const double tpp = TwipsPerPixel(this);
    // pos() includes the window frame while width() and height() do not. move() and resize() in
    // LoadClientPosition follow the same split, so a saved window comes back without drifting by
    // the size of its frame.
    const WindowGeometry geometry{PixelsToTwips(pos().x(), tpp), PixelsToTwips(pos().y(), tpp),
                                  PixelsToTwips(width(), tpp), PixelsToTwips(height(), tpp)};
    dorvash::SaveClientPosition(ini, SettingsDir(), geometry);
}

// Defined here, where QSoundEffect is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
frmClient::~frmClient() = default;

// Every control is a child of form, which belongs to the window, so Qt deletes them and the raw
// pointers in the header own nothing. The two transcripts share one rectangle and one of them is
// hidden.
void frmClient::CreateControls() {
    auto* form = new QWidget(this);
    form->setObjectName("form");
    setCentralWidget(form);

    lblRX = new QLabel("Transcript:", form);
    lblRX->setObjectName("lblRX");
    for (int i = 0; i < 2; ++i) {
        txtRX[i] = new QPlainTextEdit(form);
        txtRX[i]->setObjectName(QStringLiteral("txtRX%1").arg(i));
        SetUpTranscript(*txtRX[i]);
    }
    txtRX[1]->hide();
    lblUsers = new QLabel("Users:", form);
    lblUsers->setObjectName("lblUsers");
    lstUsers = new QListWidget(form);
    lstUsers->setObjectName("lstUsers");
    // One line of text per entry: the list lays itself out from one entry's size instead of
    // measuring every entry again whenever one comes or goes.
    lstUsers->setUniformItemSizes(true);
    btnP = MakeButton(form, "btnP", "P", "");
    btnInvite = MakeButton(form, "btnInvite", "&Invite", "Invite the selected user to play a game");
    btnBreak = MakeButton(form, "btnBreak", "&Break", "Break the current game connection");
    btnBreak->setEnabled(false);
    btnNickname = MakeButton(form, "btnNickname", "&Nickname", "Change your nickname");
    btnExit = MakeButton(form, "btnExit", "E&xit", "Close this window");
    txtTX = new QLineEdit(form);
    txtTX->setObjectName("txtTX");
    // The window sees the input's key presses before the line edit does; eventFilter picks Enter
    // out of them.
    txtTX->installEventFilter(this);
    lblTX = new QLabel("Type a short message then press Enter to send it", form);
    lblTX->setObjectName("lblTX");
    linHoriz = MakeLine(form, "linHoriz", QFrame::HLine);
    linVert = MakeLine(form, "linVert", QFrame::VLine);

    // These are starting places from the design; Form_Resize works all of them out again from the
    // window's size. The two lines get their places only there.
    PlaceInTwips(lblRX, 60, 60, 3720, 225);
    PlaceInTwips(txtRX[0], 60, kTopTranscript, 3735, 3375);
    PlaceInTwips(txtRX[1], 60, kTopTranscript, 3735, 3375);
    PlaceInTwips(lblUsers, 4020, 60, 900, 225);
    PlaceInTwips(lstUsers, 4020, kTopTranscript, 1635, 3345);
    PlaceInTwips(btnP, 3540, 60, kBtnPSize, kBtnPSize);
    PlaceInTwips(btnInvite, 6120, 300, kButtonWidth, kButtonHeight);
    PlaceInTwips(btnBreak, 6120, 780, kButtonWidth, kButtonHeight);
    PlaceInTwips(btnNickname, 6120, 1320, kButtonWidth, kButtonHeight);
    PlaceInTwips(btnExit, 6120, 1860, kButtonWidth, kButtonHeight);
    PlaceInTwips(txtTX, kTxtTXLeft, 3900, 5595, kTxtTXHeight);
    PlaceInTwips(lblTX, 60, 4260, 5595, kLblTXHeight);

    // Each call puts its second widget right after its first, so the chain has to be built from
    // the front.
    QWidget::setTabOrder(txtTX, lstUsers);
    QWidget::setTabOrder(lstUsers, txtRX[0]);
    QWidget::setTabOrder(txtRX[0], btnExit);
    QWidget::setTabOrder(btnExit, btnInvite);
    QWidget::setTabOrder(btnInvite, btnNickname);
    QWidget::setTabOrder(btnNickname, btnBreak);
    QWidget::setTabOrder(btnBreak, txtRX[1]);
    QWidget::setTabOrder(txtRX[1], btnP);

    connect(btnP, &QPushButton::clicked, this, &frmClient::btnP_Click);
    connect(btnInvite, &QPushButton::clicked, this, [this] { conversation_.Invite(); });
    connect(btnBreak, &QPushButton::clicked, this, &frmClient::btnBreak_Click);
    connect(btnNickname, &QPushButton::clicked, this, [this] { conversation_.Nickname(); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
}

void frmClient::CreateMenus() {
    mnuFile = menuBar()->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFileReconnect = mnuFile->addAction("&Reconnect", this, &frmClient::Reconnect);
    mnuFileReconnect->setObjectName("mnuFileReconnect");
    mnuFileReconnect->setEnabled(false);
    mnuFileExit = mnuFile->addAction("E&xit", this, &QWidget::close);
    mnuFileExit->setObjectName("mnuFileExit");

    mnuActions = menuBar()->addMenu("&Actions");
    mnuActions->setObjectName("mnuActions");
    // The entry clicks the button, so menu and button share one path. Qt ignores a click on a
    // disabled button, so the entry does nothing while btnInvite is disabled, even if the entry
    // itself is enabled.
    mnuActionsInvite = mnuActions->addAction("&Invite Player", btnInvite, &QPushButton::click);
    mnuActionsInvite->setObjectName("mnuActionsInvite");
    mnuActionsBreak = mnuActions->addAction("&Break Invite", btnBreak, &QPushButton::click);
    mnuActionsBreak->setObjectName("mnuActionsBreak");
    mnuActionsNickname =
        mnuActions->addAction("Change &Nickname", btnNickname, &QPushButton::click);
    mnuActionsNickname->setObjectName("mnuActionsNickname");
    mnuActions->addSeparator()->setObjectName("mnuActionsSpacer1");
    // The doubled ampersand shows as a single one; a single one would mark a shortcut letter.
    mnuActionsSwap =
        mnuActions->addAction("&Swap Blue && Red", this, [this] { conversation_.Swap(); });
    mnuActionsSwap->setObjectName("mnuActionsSwap");
    mnuActions->addSeparator()->setObjectName("mnuActionsSpacer2");
    mnuActionsClearTranscript =
        mnuActions->addAction("Clear Transcript", txtRX[0], &QPlainTextEdit::clear);
    mnuActionsClearTranscript->setObjectName("mnuActionsClearTranscript");
    mnuActionsClearPrivateTranscript =
        mnuActions->addAction("Clear Private Transcript", txtRX[1], &QPlainTextEdit::clear);
    mnuActionsClearPrivateTranscript->setObjectName("mnuActionsClearPrivateTranscript");
    connect(mnuActions, &QMenu::aboutToShow, this, &frmClient::mnuActions_Open);

    mnuView = menuBar()->addMenu("&View");
    mnuView->setObjectName("mnuView");
    mnuViewTranscript =
        mnuView->addAction("Transcript (&General)", this, [this] { SetPrivateMode(false); });
    mnuViewTranscript->setObjectName("mnuViewTranscript");
    mnuViewTranscript->setCheckable(true);
    mnuViewTranscript->setChecked(true);
    mnuViewTranscriptPrivate =
        mnuView->addAction("Transcript (&Private)", this, [this] { SetPrivateMode(true); });
    mnuViewTranscriptPrivate->setObjectName("mnuViewTranscriptPrivate");
    mnuViewTranscriptPrivate->setCheckable(true);
    connect(mnuView, &QMenu::aboutToShow, this, &frmClient::mnuView_Open);
}

void frmClient::mnuActions_Open() {
    // The entries are brought up to date only when the menu is about to open, so a change of the
    // game state need not touch them.
    const ActionsMenuState state = ActionsMenuFor(env_.State);
    mnuActionsInvite->setEnabled(state.Invite);
    mnuActionsBreak->setEnabled(state.Break);
    mnuActionsSwap->setEnabled(state.Swap);
}

void frmClient::mnuView_Open() {
    // Clicking a checkable entry flips its own mark, even on the mode already in force. Setting
    // both marks from privateMode_ before the menu shows undoes that and keeps exactly one
    // checked.
    mnuViewTranscriptPrivate->setChecked(privateMode_);
    mnuViewTranscript->setChecked(!privateMode_);
}

// Switching only changes which view is visible. WriteTranscript feeds both views in either mode,
// so no lines are missed while one is hidden.
void frmClient::SetPrivateMode(bool on) {
    privateMode_ = on;
    const QColor typing = ColourFromSetting(env_.Options.TranscriptColor);
    lblRX->setText(on ? "Transcript: (private mode)" : "Transcript:");
    txtRX[0]->setVisible(!on);
    txtRX[1]->setVisible(on);
    // Only the view now shown has its caret moved, which brings its newest line into sight.
    CaretToEnd(*txtRX[on ? 1 : 0], typing);
    lblTX->setText(on ? "Messages you type will be seen only by your opponent!"
                      : "Type a short message then press Enter to send it");
}

void frmClient::WriteTranscript(const std::string& text, bool system) {
    // The server confirms or imposes a nickname with this notice.
    static const std::string kNickNotice = "nickname set to ";
    // This runs before the tests below, so they already compare with the new nickname. The notice
    // is shown as a system line whatever the caller passed.
    if (StartsWithNoCase(text, kNickNotice)) {
        SetNickName(Trimmed(text.substr(kNickNotice.size())));
        system = true;
    }
    // The later test wins: 0 is any other line, 1 starts with the user's own name, 2 with the
    // opponent's, 3 is a system line. A system line that happens to start with a nickname
    // therefore stays 3.
    int kind = 0;
    // rfind with position 0 can match only at the start, so a name further along the line does not
    // count. The colon keeps "Bob" from matching a line by "Bobby".
    if (text.rfind(NickName() + ":", 0) == 0) {
        kind = 1;
    }
    if (text.rfind(env_.State.OpponentNick + ":", 0) == 0) {
        kind = 2;
    }
    if (system) {
        kind = 3;
    }
    // The order must match the numbers of kind, which is the index.
    const std::int32_t colours[] = {env_.Options.TranscriptColor, env_.Options.TranscriptMyColor,
                                    env_.Options.TranscriptOppColor,
                                    env_.Options.TranscriptSysColor};
    const QColor colour = ColourFromSetting(colours[kind]);
    const QColor typing = ColourFromSetting(env_.Options.TranscriptColor);
    // The cut is made by bytes, and Latin-1 turns each byte into one character, so no character is
    // split by it.
    const QString line = QString::fromLatin1(TranscriptLineText(text));
    AppendTranscriptLine(*txtRX[0], line, colour, typing);
    // Ordinary lobby talk stays out of the private transcript; the user's own lines, the
    // opponent's and system lines go into both.
    if (kind != 0) {
        AppendTranscriptLine(*txtRX[1], line, colour, typing);
    }
}

// Sizes below 1 are raised to 1, since QFont replaces a size of zero or less with a default of its
// own. May be called again after a settings change: SetTranscriptFont also restyles the text
// already there.
void frmClient::ApplyClientFonts() {
    const QFont transcript(QString::fromLatin1(env_.Options.TranscriptFontName),
                           std::max<int>(1, env_.Options.TranscriptFontSize));
    SetTranscriptFont(*txtRX[0], transcript);
    SetTranscriptFont(*txtRX[1], transcript);
    lstUsers->setFont(QFont(QString::fromLatin1(env_.Options.UserListFontName),
                            std::max<int>(1, env_.Options.UserListFontSize)));
    txtTX->setFont(QFont(QString::fromLatin1(env_.Options.ChatTextFontName),
                         std::max<int>(1, env_.Options.ChatTextFontSize)));
}

void frmClient::btnP_Click() {
    // The click took the focus to the button; giving it back lets the user go on typing.
    txtTX->setFocus();
    SetPrivateMode(!privateMode_);
}

bool frmClient::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtTX && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true keeps the key
        // from the line edit; all other events go on as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtTX_Enter();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmClient::txtTX_Enter() {
    // The protocol text is one byte per character, so characters outside Latin-1 do not survive
    // this step.
    const std::string text = txtTX->text().toLatin1().toStdString();
    if (text.empty()) {
        return;
    }
    bool isPrivate = false;
    std::string body = text;
    // A prefix overrides the mode for one message. "/p hi" sends "hi" privately in either mode;
    // "/g hi" sends "hi" to everyone in private mode. In general mode "/g " is not looked for and
    // is sent as typed.
    if (StartsWithNoCase(text, "/p ")) {
        isPrivate = true;
        body = text.substr(3);
    } else if (privateMode_) {
        if (StartsWithNoCase(text, "/g ")) {
            body = text.substr(3);
        } else {
            isPrivate = true;
        }
    }
    if (isPrivate) {
        // Shown as the opponent will see it.
        body = WithoutUnmatchedParens(body);
        // The line starts with the user's nickname and a colon, which WriteTranscript recognises,
        // so it shows in both transcripts.
        WriteTranscript(NickName() + ":[p] " + body, false);
        // The body travels between the parentheses of X( ), so one without a partner inside it
        // would upset the pairing; that is why they were removed above.
        conversation_.SendGameData("X(" + body + ")");
    } else {
        // A separator typed into the message would split it, so it is taken out. Unlike a private
        // message, this one is not written to the transcript here.
        std::erase(body, kCommandSeparator);
        AsyncSocket1.SendRawText(body);
    }
    txtTX->clear();
}

void frmClient::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmClient::Form_Resize() {
    // A minimised window has no useful size to lay out.
    if (isMinimized()) {
        return;
    }
    const double tpp = TwipsPerPixel(this);
    const int minWidth = TwipsToPixels(kMinOuterWidth, tpp);
    const int minHeight = TwipsToPixels(kMinOuterHeight, tpp);
    if (width() < minWidth || height() < minHeight) {
        // Growing the window brings another resize event, and that one does the layout, so nothing
        // is placed for a size about to change.
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
        return;
    }
    const QWidget* form = centralWidget();
    const double W = PixelsToTwips(form->width(), tpp);
    const double H = PixelsToTwips(form->height(), tpp);

    // B is the left edge of the button column. At the design width of 7305 it is 6120, leaving 90
    // twips to the right of the 1095 wide buttons.
    const double B = std::round(W - 1185);
    PlaceInTwips(btnInvite, B, 300, kButtonWidth, kButtonHeight);
    PlaceInTwips(btnBreak, B, 780, kButtonWidth, kButtonHeight);
    PlaceInTwips(btnNickname, B, 1320, kButtonWidth, kButtonHeight);
    // U is the left edge of the users list and V the middle of the vertical line beside it. With B
    // at 6120 they are 4320 and 4200, and the transcript is 4020 wide.
    const double U = B - 1800;
    const double V = U - 120;
    const double transcriptWidth = V - 180;
    PlaceInTwips(lblRX, 60, 60, transcriptWidth, 225);
    PlaceInTwips(lblUsers, U, 60, 900, 225);
    // Lines the button's right edge up with the transcript's: with V at 4200 it starts at 3825 and
    // ends at 4080, which is 60 + 4020.
    PlaceInTwips(btnP, V - kBtnPSize - 120, 60, kBtnPSize, kBtnPSize);

    // The vertical places are worked out from the bottom up. For H = 4665 the hint starts at 4380,
    // the input at 4095, the horizontal line is centred on 3975, and the lists are 3555 high.
    const double lblTXTop = H - kLblTXHeight - 60;
    const double txtTXTop = lblTXTop - kTxtTXHeight;
    PlaceInTwips(lblTX, 60, lblTXTop, 5595, kLblTXHeight);
    PlaceInTwips(txtTX, kTxtTXLeft, txtTXTop, B - kTxtTXLeft - 180, kTxtTXHeight);
    const double Y = std::round(txtTXTop - 120);
    PlaceInTwips(linHoriz, 180, Y - 15, (B - 300) - 180, 30);

    const double listHeight = Y - 120 - kTopTranscript;
    PlaceInTwips(txtRX[0], 60, kTopTranscript, transcriptWidth, listHeight);
    PlaceInTwips(txtRX[1], 60, kTopTranscript, transcriptWidth, listHeight);
    PlaceInTwips(lstUsers, U, kTopTranscript, 1635, listHeight);
    PlaceInTwips(linVert, V - 15, kTopTranscript + 120, 30, listHeight - 240);
    // The lower edge of the button meets that of the chat input, both 285 twips above the bottom.
    PlaceInTwips(btnExit, B, H - 60 - kLblTXHeight - kButtonHeight, kButtonWidth, kButtonHeight);
}

void frmClient::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        // Set first, so that a second close event skips this block and AsyncSocket1_Read drops
        // text that still arrives.
        closed_ = true;
        SaveClientPosition();
        StopTelling();
        // Stopped before the farewell, so that no new try starts from a window on its way out.
        reconnect_.Stop();
        conversation_.WindowClosing();
        // What WindowClosing sent reaches the server before the connection ends.
        AsyncSocket1.CloseAfterSending();
    }
    // The server may leave while a question is open; the question returns into this window,
    // so it goes only when the last one has been answered.
    if (modalDepth_ > 0) {
        // Qt looks at this attribute after the close event returns, so clearing it here is in
        // time. Modal then takes over the deletion.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    QMainWindow::closeEvent(event);
}

// Questions can nest, so only the return of the outermost one deletes a closed window. deleteLater
// waits for the event loop, because the callers still on the stack go on using this object. The
// return type is deduced, so the definition must stand above its uses.
template <typename Ask> auto frmClient::Modal(Ask ask) {
    ++modalDepth_;
    const auto answer = ask();
    if (--modalDepth_ == 0 && closed_) {
        deleteLater();
    }
    return answer;
}

// --- LobbyView

int frmClient::UserCount() const {
    return lstUsers->count();
}

std::string frmClient::UserEntry(int index) const {
    // item() gives null for an index out of range, which becomes an empty string.
    const QListWidgetItem* item = lstUsers->item(index);
    return item ? item->text().toLatin1().toStdString() : std::string();
}

void frmClient::AddUser(const std::string& entry) {
    // Entries go at the end only, so each name's items stay in list order.
    auto* item = new QListWidgetItem(QString::fromLatin1(entry));
    lstUsers->addItem(item);
    usersByName_[UserEntryName(entry)].push_back(item);
}

void frmClient::RemoveUser(int index) {
    QListWidgetItem* item = lstUsers->item(index);
    if (item == nullptr) {
        return;
    }
    // The index by name is cleaned while the item still exists: its text supplies the key and its
    // pointer is what is erased. One name may have several entries, so only this item goes.
    const auto named = usersByName_.find(UserEntryName(UserEntry(index)));
    if (named != usersByName_.end()) {
        std::erase(named->second, item);
        if (named->second.empty()) {
            // No empty queue is left behind; FindUser takes front() without checking.
            usersByName_.erase(named);
        }
    }
    // Removing the selected entry leaves nothing selected; Qt would move to a neighbour.
    const int selected = SelectedUser();
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lstUsers->takeItem(index);
    // With entry 3 selected, removing entry 1 selects 2, the same user in the new place. Removing
    // 3 itself gives -1, and removing 5 leaves 3.
    SelectUser(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

// Gives the first entry in list order when a name occurs more than once, and -1 when it is
// unknown. Upper and lower case differ.
int frmClient::FindUser(const std::string& name) const {
    const auto named = usersByName_.find(name);
    return named == usersByName_.end() ? -1 : lstUsers->row(named->second.front());
}

void frmClient::ClearUsers() {
    // Both go together: clear() on the list deletes the items that the index points to.
    usersByName_.clear();
    lstUsers->clear();
}

int frmClient::SelectedUser() const {
    const QListWidgetItem* item = lstUsers->currentItem();
    // Qt can keep a current item that is not selected, so both are checked before a row is
    // reported.
    return item && item->isSelected() ? lstUsers->row(item) : -1;
}

void frmClient::SelectUser(int index) {
    // Any index outside the list, such as -1, means no selection. The current row and the
    // selection are separate in Qt, so both are reset.
    if (index < 0 || index >= lstUsers->count()) {
        lstUsers->setCurrentRow(-1);
        lstUsers->clearSelection();
        return;
    }
    lstUsers->setCurrentRow(index);
}

void frmClient::ShowMessageBox(const std::string& text, const std::string& title,
                               MessageIcon icon) {
    // Run through Modal because events go on while the box is open and the window may be closed
    // under it. An empty title falls back to the program's name.
    Modal([&] {
        return env_.Dialogs.MessageBox(this, QString::fromLatin1(text), DialogService::Buttons::Ok,
                                       icon == MessageIcon::Critical ? DialogService::Icon::Critical
                                                                     : DialogService::Icon::None,
                                       title.empty() ? QStringLiteral("Dorvash")
                                                     : QString::fromLatin1(title));
    });
}

bool frmClient::AskYesNo(const std::string& text, const std::string& title) {
    return Modal([&] {
               return env_.Dialogs.MessageBox(
                   this, QString::fromLatin1(text), DialogService::Buttons::YesNo,
                   DialogService::Icon::None, QString::fromLatin1(title));
           }) == DialogService::Answer::Yes;
}

bool frmClient::MayReplaceGame() {
    // Without a callback the answer is yes and no question is counted as open.
    return !mayReplaceGame_ || Modal([&] { return mayReplaceGame_(); });
}

std::string frmClient::AskText(const std::string& prompt, const std::string& title,
                               const std::string& defaultText) {
    const std::optional<QString> answer = Modal([&] {
        return env_.Dialogs.InputBox(this, QString::fromLatin1(prompt), QString::fromLatin1(title),
                                     QString::fromLatin1(defaultText));
    });
    // Cancel and an empty answer both come back as an empty string; the caller cannot tell them
    // apart.
    return answer ? answer->toLatin1().toStdString() : std::string();
}

void frmClient::FocusChatInput() {
    txtTX->setFocus();
}

void frmClient::SetWindowCaption(const std::string& text) {
    setWindowTitle(QString::fromLatin1(text));
}

void frmClient::SetInviteEnabled(bool enabled) {
    btnInvite->setEnabled(enabled);
}

void frmClient::SetBreakEnabled(bool enabled) {
    btnBreak->setEnabled(enabled);
}

void frmClient::CloseWindow() {
    close();
}

void frmClient::SetSideLabelColour(Colour colour) {
    // The callback is optional; without one the colour is dropped.
    if (env_.SideLabelColour) {
        env_.SideLabelColour(colour);
    }
}

void frmClient::Beep() {
    QApplication::beep();
}

bool frmClient::FileExists(const std::string& path) const {
    // Without the namespace this would call the member itself, without end.
    return dorvash::FileExists(path);
}

void frmClient::PlaySound(const std::string& path) {
    // Made at the first sound and kept, so isPlaying below can see the sound started by an earlier
    // call.
    if (!sound_) {
        sound_ = std::make_unique<QSoundEffect>();
    }
    // A sound still playing is not interrupted, and nothing is queued behind it.
    if (sound_->isPlaying()) {
        return;
    }
    sound_->setSource(QUrl::fromLocalFile(QString::fromLatin1(path)));
    sound_->play();
}

} // namespace dorvash
