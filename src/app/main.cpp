// SPDX-License-Identifier: GPL-3.0-or-later
// Dorvash: a two-player strategy board game, hot-seat or over the Internet.
#include "app/ModuleServices.h"
#include "app/StartUp.h"
#include "ui/Text.h"

#include "version/Version.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>
#include <iostream>

namespace {

// --help and --version, answered before any window exists, so that they work without a
// display; true when one was asked for. Other options are Qt's, for QApplication.
bool AnsweredCommandLine(int argc, char* argv[]) {
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        // Only whole arguments match: "-v" is answered here, while "-version" goes on to the
        // window program.
        for (const char* option : {"--help", "-h", "-?", "--help-all", "--version", "-v"}) {
            asked = asked || std::strcmp(argv[i], option) == 0;
        }
    }
    if (!asked) {
        return false;
    }
    // QCoreApplication connects to no display, and arguments() below needs an application object
    // to exist.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dorvash"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Dorvash, a two-player strategy board game with zones of control,\n"
                       "played at one machine or over the Internet through a lobby server."));
    parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A saved game (.dsg) to open."),
                                 QStringLiteral("[file]"));
    // Unlike process(), parse() neither prints nor exits on an unknown option, so "--help --other"
    // still gets the help text.
    parser.parse(QCoreApplication::arguments());
    // The version wins when both are asked for.
    if (parser.isSet(version)) {
        std::cout << dorvash::VersionLine("dorvash") << "\n";
    } else {
        std::cout << parser.helpText().toStdString();
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (AnsweredCommandLine(argc, argv)) {
        return 0;
    }
    // The variable has to be set before the constructor below starts the platform plugin, which
    // reads it.
    dorvash::PrepareWindowSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvash"));
    QApplication::setDesktopFileName(QStringLiteral("org.dorvash.Dorvash"));

    const std::string folder = dorvash::PathBytes(QApplication::applicationDirPath());
    // The program holds references to the dialogs and services. Locals are destroyed in reverse
    // order, so declaring these first lets them outlive it, and the application object outlives
    // all three.
    dorvash::QtDialogService dialogs;
    dorvash::ModuleServices services(folder);
    dorvash::Program program(dialogs, folder, services);
    program.StartUp(QApplication::arguments());
    // StartUp makes the window that Run dereferences, so it has to come first.
    program.Run();
    return 0;
}
