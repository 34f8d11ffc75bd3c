// SPDX-License-Identifier: GPL-3.0-or-later
// A second yardstick for the start-up: the least a window with a menu bar and one line of
// text costs, which is what the game's first window is made of before its own work.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Menu"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.menuBar()->addMenu(QStringLiteral("&Options"));
    window.setCentralWidget(new QLabel(QStringLiteral("Player is...")));
    window.resize(460, 410);
    window.show();
    return QApplication::exec();
}
