#pragma once
// The lobby window: the general and private transcripts, the users list, the chat input and
// the buttons and menus of the lobby commands. It owns the connection to the server.

#include "net/ClientSocket.h"

#include <QMainWindow>

#include <array>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;

namespace dorvash {

class DialogService;
struct Game;
struct Settings;

class frmClient : public QMainWindow {
    Q_OBJECT
public:
    frmClient(Game& game, Settings& settings, DialogService& dialogs, QWidget* parent = nullptr);
    ~frmClient() override;

    // --- Properties of the window
    const std::string& NickName() const { return nickName_; }
    void SetNickName(const std::string& name);
    bool PrivateMode() const { return privateMode_; }
    void SetPrivateMode(bool on);
    void SetCaption();

    void WriteTranscript(const std::string& text, bool system);
    // Puts the three font settings on the transcripts, the users list and the chat input.
    void ApplyClientFonts();

    // --- Controls
    QLabel* lblRX;
    std::array<QTextEdit*, 2> txtRX;
    QLabel* lblUsers;
    QListWidget* lstUsers;
    QPushButton* btnP;
    QPushButton* btnInvite;
    QPushButton* btnBreak;
    QPushButton* btnNickname;
    QPushButton* btnExit;
    QLineEdit* txtTX;
    QLabel* lblTX;
    QFrame* linHoriz;
    QFrame* linVert;
    ClientSocket AsyncSocket1;

    QMenu* mnuFile;
    QAction* mnuFileExit;
    QMenu* mnuActions;
    QAction* mnuActionsInvite;
    QAction* mnuActionsBreak;
    QAction* mnuActionsNickname;
    QAction* mnuActionsSwap;
    QAction* mnuActionsClearTranscript;
    QAction* mnuActionsClearPrivateTranscript;
    QMenu* mnuView;
    QAction* mnuViewTranscript;
    QAction* mnuViewTranscriptPrivate;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void Form_Resize();
    void txtTX_Enter();
    void btnP_Click();
    void mnuActions_Open();
    void mnuView_Open();

    Game& game_;
    Settings& settings_;
    DialogService& dialogs_;
    std::string nickName_;
    bool privateMode_ = false;
    bool prevUpdate_ = false;
};

} // namespace dorvash
