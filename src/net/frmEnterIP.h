// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server dialog: the user types an address or picks one from "servers.txt".

#include "net/ServerList.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorvash {

class frmEnterIP : public QDialog {
    Q_OBJECT
public:
    // `serverListPath` is the "servers.txt" to offer.
    explicit frmEnterIP(const std::string& serverListPath, QWidget* parent = nullptr);

    // The address to connect to; "" when the dialog was cancelled or left empty.
    const std::string& RemoteHost() const { return remoteHost_; }

    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* Label1;
    QLineEdit* txtIP;
    QComboBox* cmbServers;
    QLabel* Label2;

    std::vector<std::string> ServerAddresses;
    std::vector<std::string> ServerNames;

private:
    void Form_Load(const std::string& serverListPath);
    void cmbServers_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    bool loading_ = false;
    std::string remoteHost_;
};

} // namespace dorvash
