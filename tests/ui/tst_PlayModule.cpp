// SPDX-License-Identifier: GPL-3.0-or-later
// The program's sounds and Internet play from the play module: loaded once the first window
// has been painted, and a clear message instead of Internet play when the module is missing.
#include "FakeDialogService.h"
#include "FakeEngineHost.h"
#include "app/DeferredPlay.h"
#include "app/ModuleServices.h"
#include "engine/Settings.h"

#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// What Internet play is made with; nothing here is ever connected.
struct PlayFixture {
    Game game;
    Settings settings;
    FakeEngineHost host;
    Engine engine{game, settings, host};
    FakeDialogService dialogs;

    InternetPlayContext Context() {
        return {game, settings, engine, dialogs, "/nonexistent/", nullptr, nullptr};
    }
};

} // namespace

class PlayModuleTest : public QObject {
    Q_OBJECT
private slots:
    void moduleLoadsAfterTheFirstPaint() {
        ModuleServices services(DORVASH_PLAY_MODULE_FOLDER);
        const QLibrary probe(QStringLiteral(DORVASH_PLAY_MODULE_FOLDER "/dorvash_play.so"));
        QWidget window;
        services.WindowShown(window);
        QVERIFY(!probe.isLoaded());
        // The paint starts the load on a thread of its own; nobody has asked for it yet.
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(probe.isLoaded(), 5000);
        QVERIFY(services.Loaded() != nullptr);
        QCOMPARE(services.Failure(), std::string());
        QVERIFY(services.Sound() != nullptr);
        PlayFixture f;
        std::string failure;
        QVERIFY(services.NewInternetPlay(f.Context(), failure) != nullptr);
    }

    void missingModuleSaysInternetPlayIsNotAvailable() {
        QTemporaryDir empty;
        ModuleServices services(empty.path().toStdString());
        PlayFixture f;
        f.settings.Nickname = "Ann";
        DeferredInternetPlay play(services, f.Context());
        DeferredSound sound(services);
        sound.Play("/nonexistent/victory.wav");
        play.ConnectToInternet();
        QCOMPARE(f.dialogs.Boxes.size(), size_t{1});
        QVERIFY(f.dialogs.Boxes[0].Text.startsWith("Internet play is not available: "));
        QVERIFY(f.dialogs.Boxes[0].Text.contains("dorvash_play"));
        // Without a connection the window still knows its player's name, and sends go nowhere.
        QCOMPARE(play.LocalNickName(), std::string("Ann"));
        play.SendGameData("M(4, 5)");
        play.MainWindowClosing();
    }
};

QTEST_MAIN(PlayModuleTest)
#include "tst_PlayModule.moc"
