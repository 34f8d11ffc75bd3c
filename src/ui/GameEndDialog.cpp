// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GameEndDialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace dorvash {

// Builds the end-of-game dialog and turns each button into a result code of exec(). The buttons
// call done() directly instead of using the box's accepted and rejected signals, because Save Game
// has the action role, which raises neither. kClose is 0, the same value as QDialog::Rejected, so
// Escape gives the same result as Close. The dialog only reports the choice; acting on it is the
// caller's work.
frmGameEnd::frmGameEnd(const QString& announcement, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGameEnd"));
    setWindowTitle(QStringLiteral("Game Over"));
    lblResult = new QLabel(announcement, this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    QFont font = lblResult->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    lblResult->setFont(font);

    auto* buttons = new QDialogButtonBox(this);
    cmdNewGame = buttons->addButton(QStringLiteral("&New Game"), QDialogButtonBox::AcceptRole);
    cmdNewGame->setObjectName(QStringLiteral("cmdNewGame"));
    cmdSaveGame = buttons->addButton(QStringLiteral("&Save Game"), QDialogButtonBox::ActionRole);
    cmdSaveGame->setObjectName(QStringLiteral("cmdSaveGame"));
    cmdClose = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdNewGame->setDefault(true);
    connect(cmdNewGame, &QPushButton::clicked, this, [this] { done(kNewGame); });
    connect(cmdSaveGame, &QPushButton::clicked, this, [this] { done(kSaveGame); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { done(kClose); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblResult);
    layout->addWidget(buttons);
    setAccessibleName(announcement);
}

} // namespace dorvash
