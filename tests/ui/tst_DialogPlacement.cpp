// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box of the zone commands: it stands beside the area it must leave visible.
#include "dialogs/DialogService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace dorvash;

// Runs the real QtDialogService message box against three rectangles laid out on the primary
// screen and checks where the box ends up. MessageBoxBeside does not return until the box is
// answered, so a timer callback armed beforehand finds the open box, notes its geometry and text,
// and clicks OK. The assertions follow once the call has returned.
class DialogPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void boxLeavesTheAreaVisible_data();
    void boxLeavesTheAreaVisible();
};

void DialogPlacementTest::boxLeavesTheAreaVisible_data() {
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<bool>("fitsBeside");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With a screen starting at (0, 0) this rectangle covers x 16 to 271 and y 34 to 289.
    QTest::newRow("board at the left, room on its right")
        << QRect(screen.topLeft() + QPoint(16, 34), QSize(256, 256)) << true;
    QTest::newRow("board across the screen, room below")
        << QRect(screen.topLeft(), QSize(screen.width(), screen.height() / 3)) << true;
    // No spot can avoid this rectangle, so the row expects only that the box still opens with its
    // text and returns Ok.
    QTest::newRow("board over the whole screen") << screen << false;
}

void DialogPlacementTest::boxLeavesTheAreaVisible() {
    QFETCH(QRect, keepClear);
    QFETCH(bool, fitsBeside);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.setGeometry(screen.left(), screen.top(), 600, 430);
    parent.show();
    QRect seen;
    QString text;
    // Reads the open box and clicks its OK button from inside its own event loop.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, answer);
            return;
        }
        // Geometry and text have to be read before the click, which ends the box.
        seen = box->geometry();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, answer);
    QtDialogService dialogs;
    const auto result = dialogs.MessageBoxBeside(&parent, QStringLiteral("Look"), keepClear);
    QCOMPARE(result, DialogService::Answer::Ok);
    QCOMPARE(text, QStringLiteral("Look"));
    QVERIFY(!seen.isEmpty());
    if (fitsBeside) {
        QVERIFY2(!seen.intersects(keepClear),
                 qPrintable(QStringLiteral("box at %1,%2").arg(seen.x()).arg(seen.y())));
        QVERIFY(screen.contains(seen));
    }
}

QTEST_MAIN(DialogPlacementTest)
#include "tst_DialogPlacement.moc"
