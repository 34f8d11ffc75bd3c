// Dorvash: a two-player strategy board game, hot-seat or over the Internet.
#include "app/ModuleServices.h"
#include "app/StartUp.h"
#include "ui/Text.h"

#include "version/Version.h"

#include <QApplication>

#include <cstring>
#include <iostream>

int main(int argc, char* argv[]) {
    // Answered before any window exists, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << dorvash::VersionLine("dorvash") << "\n";
        return 0;
    }
    dorvash::PrepareWindowSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvash"));
    QApplication::setDesktopFileName(QStringLiteral("org.dorvash.Dorvash"));

    const std::string folder = dorvash::PathBytes(QApplication::applicationDirPath());
    dorvash::QtDialogService dialogs;
    dorvash::ModuleServices services(folder);
    dorvash::Program program(dialogs, folder, services);
    program.StartUp();
    program.Run();
    return 0;
}
