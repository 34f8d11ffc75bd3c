// Dorvash: a two-player strategy board game, hot-seat or over the Internet.
#include "app/ModuleServices.h"
#include "app/StartUp.h"
#include "ui/Text.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    dorvash::PrepareWindowSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvash"));
    QApplication::setDesktopFileName(QStringLiteral("dorvash"));

    const std::string folder = dorvash::PathBytes(QApplication::applicationDirPath());
    dorvash::QtDialogService dialogs;
    dorvash::ModuleServices services(folder);
    dorvash::Program program(dialogs, folder, services);
    program.StartUp();
    program.Run();
    return 0;
}
