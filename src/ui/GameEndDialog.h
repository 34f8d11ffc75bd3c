// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmGameEnd: the small dialog at the end of a game that announces the winner and offers a
// new game, saving this one, or just closing.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace dorvash {

class frmGameEnd : public QDialog {
    Q_OBJECT
public:
    // The result codes of exec().
    enum Choice { kClose = 0, kNewGame = 1, kSaveGame = 2 };

    frmGameEnd(const QString& announcement, QWidget* parent = nullptr);

    QLabel* lblResult;
    QPushButton* cmdNewGame;
    QPushButton* cmdSaveGame;
    QPushButton* cmdClose;
};

} // namespace dorvash
