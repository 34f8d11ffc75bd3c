// SPDX-License-Identifier: GPL-3.0-or-later
// The real open dialog: a name of no existing file gets through only when the caller allows it.
// The real save question: each of its buttons has an access key of its own.
#include "dialogs/DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dorvash;

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void openDialogAndMissingNames_data();
    void openDialogAndMissingNames();
    void saveQuestionButtonsHaveAccessKeys_data();
    void saveQuestionButtonsHaveAccessKeys();
};

void FileDialogsTest::saveQuestionButtonsHaveAccessKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("save") << "&Save" << int(DialogService::Answer::Yes);
    QTest::newRow("discard") << "&Discard" << int(DialogService::Answer::No);
    QTest::newRow("cancel") << "&Cancel" << int(DialogService::Answer::Cancel);
}

// The buttons' texts name their access keys (S, D, C); the button so named gives the answer.
void FileDialogsTest::saveQuestionButtonsHaveAccessKeys() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !texts.isEmpty()) {
            return;
        }
        QAbstractButton* named = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            texts << b->text();
            named = b->text() == button ? b : named;
        }
        if (named != nullptr) {
            named->click();
        } else {
            box->done(-1);
        }
    });
    poll.start(20);
    QtDialogService real;
    DialogService& dialogs = real;
    const DialogService::Answer got = dialogs.MessageBox(
        nullptr, QStringLiteral("Save the current game first?"),
        DialogService::Buttons::SaveDiscardCancel, DialogService::Icon::Question);
    poll.stop();
    texts.sort();
    QCOMPARE(texts, (QStringList{"&Cancel", "&Discard", "&Save"}));
    QCOMPARE(int(got), answer);
}

void FileDialogsTest::openDialogAndMissingNames_data() {
    QTest::addColumn<bool>("mustExist");
    QTest::newRow("file must exist: the name is refused") << true;
    QTest::newRow("file may be missing: the name is handed back") << false;
}

void FileDialogsTest::openDialogAndMissingNames() {
    QFETCH(bool, mustExist);
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("gone.wav"));

    // Types the missing name into the open dialog and presses its accept button; a dialog
    // that refuses the name shows a warning, which is closed, and is then cancelled.
    bool typed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog != nullptr && !typed) {
            typed = true;
            QTimer::singleShot(0, dialog, [dialog] {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name != nullptr);
                QTest::keyClicks(name, QStringLiteral("gone.wav"));
                // The accept button's slot; QFileDialog keeps its own override protected.
                static_cast<QDialog*>(dialog)->accept();
            });
        } else if (dialog != nullptr) {
            dialog->reject();
        } else if (modal != nullptr) {
            modal->close();
        }
    });
    poll.start(20);

    QtDialogService dialogs;
    DialogService::FileRequest request;
    request.Title = QStringLiteral("Specify Sound File");
    request.Filter = QStringLiteral("WAV files (*.WAV *.wav)");
    request.Directory = folder.path();
    request.FileMustExist = mustExist;
    const auto chosen = dialogs.OpenFile(nullptr, request);
    poll.stop();

    QVERIFY(typed);
    if (mustExist) {
        QCOMPARE(chosen, std::optional<QString>{});
    } else {
        QCOMPARE(chosen, std::optional<QString>(missing));
    }
}

QTEST_MAIN(FileDialogsTest)
#include "tst_FileDialogs.moc"
