// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmSplash: the about box with the program's picture, name, version and credits.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace dorvash {

// The program's version as "major.minor.revision", plain decimal numbers.
QString VersionText();

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* Picture1;
    QPushButton* btnOkay;
    QLabel* Label1;
    // The licence the program and its artwork come under.
    QLabel* lblLicence;

private:
    void Form_Load();
};

} // namespace dorvash
