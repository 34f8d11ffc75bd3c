// SPDX-License-Identifier: GPL-3.0-or-later
// The server dialog and its server list.

#include "net/frmEnterIP.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using dorvash::frmEnterIP;

// Opens frmEnterIP on server lists written to a temporary folder and checks what its controls show
// and what it returns when it closes. WriteList puts the bytes of a case on disk, and the path
// then goes to the constructor, so the file must be complete before the dialog is built. The
// methods share one folder and one file name, which each write replaces. Qt Test pairs a method
// with its _data method and runs it once per row, with a new dialog each time.
class ServerDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Truncating lets a short list follow a long one without leftovers, and closing the file
    // flushes it before the dialog gets the path.
    std::string WriteList(const QByteArray& bytes) {
        const QString path = dir_.filePath("servers.txt");
        QFile file(path);
        // Without QIODevice::Text the bytes go out as given on every platform; otherwise the rows
        // that tell CR, LF and CR LF apart could be altered on the way to disk.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        return path.toStdString();
    }

private slots:
    void listEntries_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("address");

        // With no usable line the list stays empty and the address box falls back to localhost.
        QTest::newRow("comments and blank lines only")
            << QByteArray("; my servers\r\n\r\n   \r\n  ; indented comment\r\n") << QStringList{}
            << "localhost";
        // The entry is always name, space, address in parentheses, so a missing name leaves the
        // leading space.
        QTest::newRow("address alone")
            << QByteArray("127.0.0.1\r\n") << QStringList{" (127.0.0.1)"} << "127.0.0.1";
        QTest::newRow("address and name, file order")
            << QByteArray("127.0.0.1,Home\r\nlocalhost,Here\r\n")
            << QStringList{"Home (127.0.0.1)", "Here (localhost)"} << "127.0.0.1";
        QTest::newRow("third item ignored") << QByteArray("127.0.0.1,Home,extra\r\n")
                                            << QStringList{"Home (127.0.0.1)"} << "127.0.0.1";
        // Trimming applies to the whole line and not to its items, so this inner space survives
        // while the outer ones in the next row go.
        QTest::newRow("space after the comma stays in the name")
            << QByteArray("127.0.0.1, Home\r\n") << QStringList{" Home (127.0.0.1)"} << "127.0.0.1";
        QTest::newRow("line trimmed before use") << QByteArray("   127.0.0.1,Home   \r\n")
                                                 << QStringList{"Home (127.0.0.1)"} << "127.0.0.1";
        QTest::newRow("parentheses protect a comma")
            << QByteArray("127.0.0.1,Home (mine, fast)\r\n")
            << QStringList{"Home (mine, fast) (127.0.0.1)"} << "127.0.0.1";
        // Quotes only stop the comma from splitting; unlike in usual CSV reading they are not
        // removed.
        QTest::newRow("quotes protect a comma and stay")
            << QByteArray("127.0.0.1,\"Home, sweet\"\r\n")
            << QStringList{"\"Home, sweet\" (127.0.0.1)"} << "127.0.0.1";
        // The last line has no line end at all and must still count.
        QTest::newRow("lines end at CR, LF and CR LF")
            << QByteArray("a,A\rb,B\nc,C\r\nd,D") << QStringList{"A (a)", "B (b)", "C (c)", "D (d)"}
            << "a";
        // The byte E9 on its own is not valid UTF-8, so reading the file as UTF-8 would lose the
        // letter.
        QTest::newRow("Latin-1 name")
            << QByteArray("127.0.0.1,Caf\xe9\r\n")
            << QStringList{QString::fromLatin1("Caf\xe9 (127.0.0.1)")} << "127.0.0.1";
    }

    void listEntries() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(QString, address);
        frmEnterIP dialog(WriteList(file));
        QStringList shown;
        for (int i = 0; i < dialog.cmbServers->count(); ++i) {
            shown << dialog.cmbServers->itemText(i);
        }
        QCOMPARE(shown, entries);
        QCOMPARE(dialog.txtIP->text(), address);
        // A filled list starts on its first entry, which is also where the expected address comes
        // from; -1 is how QComboBox says that nothing is selected.
        QCOMPARE(dialog.cmbServers->currentIndex(), entries.isEmpty() ? -1 : 0);
    }

    void missingFileLeavesDefaultAddress() {
        // This makes a folder named servers.txt, so the second path exists but cannot be read as a
        // file.
        QDir(dir_.path()).mkpath("folder/servers.txt");
        for (const QString& path :
             {dir_.filePath("no-such-servers.txt"), dir_.filePath("folder/servers.txt")}) {
            frmEnterIP dialog(path.toStdString());
            QCOMPARE(dialog.cmbServers->count(), 0);
            QCOMPARE(dialog.txtIP->text(), QString("localhost"));
        }
    }

    void choosingAServerPutsItsAddressInTheBox() {
        frmEnterIP dialog(WriteList("127.0.0.1,One\r\n127.0.0.2,Two\r\n"));
        dialog.txtIP->setText("typed");
        // Entry 0 is already selected, so the choice has to be another one: QComboBox signals no
        // index change when the same index is set again.
        dialog.cmbServers->setCurrentIndex(1);
        QCOMPARE(dialog.txtIP->text(), QString("127.0.0.2"));
    }

    void answers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("remoteHost");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK trims spaces") << "  127.0.0.1  "
                                         << "ok"
                                         << "127.0.0.1" << true;
        QTest::newRow("Enter is OK") << "localhost"
                                     << "enter"
                                     << "localhost" << true;
        // An empty address is still an acceptance. RemoteHost() is empty here and after Cancel
        // alike, so only result() tells the two apart.
        QTest::newRow("OK with empty address") << "   "
                                               << "ok"
                                               << "" << true;
        QTest::newRow("Cancel") << "127.0.0.1"
                                << "cancel"
                                << "" << false;
        QTest::newRow("Esc cancels") << "127.0.0.1"
                                     << "esc"
                                     << "" << false;
    }

    void answers() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, remoteHost);
        QFETCH(bool, accepted);
        frmEnterIP dialog(WriteList(""));
        dialog.show();
        // The clicks and keys below are meant for a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.txtIP->setText(typed);
        dialog.txtIP->setFocus();
        if (how == "ok") {
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        } else if (how == "cancel") {
            QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
        } else if (how == "enter") {
            // The key goes to the text box, not to the button: QLineEdit passes Return on and
            // QDialog then clicks its default button.
            QTest::keyClick(dialog.txtIP, Qt::Key_Return);
        } else {
            QTest::keyClick(dialog.txtIP, Qt::Key_Escape);
        }
        QCOMPARE(dialog.result(), accepted ? QDialog::Accepted : QDialog::Rejected);
        QCOMPARE(QString::fromStdString(dialog.RemoteHost()), remoteHost);
    }

    void controlsAndCaption() {
        frmEnterIP dialog(WriteList(""));
        QCOMPARE(dialog.windowTitle(), QString("Enter Server IP Address"));
        // Being the default button is what makes Enter in the address box act as OK.
        QVERIFY(dialog.cmdOK->isDefault());
        QCOMPARE(dialog.cmdCancel->text(), QString("Cancel"));
        QVERIFY(!dialog.cmbServers->isEditable());
        // 5685 x 2205 twips at 15 twips to the pixel.
        QCOMPARE(dialog.size(), QSize(379, 147));
        // The note under the list names the file the list came from, and fits.
        QVERIFY(dialog.Label2->text().contains(dir_.filePath("servers.txt")));
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so this holds only
        // if the whole label lies inside the dialog.
        QVERIFY(dialog.rect().contains(dialog.Label2->geometry()));
    }
};

// The main function made here creates the QApplication that widgets need. The include after it
// brings in the moc output, needed because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(ServerDialogTest)
#include "tst_ServerDialog.moc"
