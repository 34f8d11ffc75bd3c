// Dorvash: a two-player strategy board game, hot-seat or over the Internet.
#include "app/StartUp.h"
#include "ui/Text.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    dorvash::PrepareWindowSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvash"));
    QApplication::setDesktopFileName(QStringLiteral("dorvash"));

    dorvash::QtDialogService dialogs;
    dorvash::Program program(dialogs, dorvash::PathBytes(QApplication::applicationDirPath()));
    program.StartUp();
    program.Run();
    return 0;
}
