// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/frmEnterIP.h"

#include "dialogs/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace dorvash {

// Builds the server dialog, fills its list from the server file and hands back the chosen address.
// The constructor connects the controls before it loads the list, so the first server is already
// in the address box when the dialog opens. Picking a server only copies its address into that
// box; OK reads the box alone, so typed and picked addresses take the same path.
frmEnterIP::frmEnterIP(const std::string& serverListPath, QWidget* parent) : QDialog(parent) {
    setObjectName("frmEnterIP");
    setWindowTitle("Enter Server IP Address");
    const double tpp = TwipsPerPixel(this);
    // At 15 twips per pixel this gives 379 by 147 pixels.
    setFixedSize(TwipsToPixels(5685, tpp), TwipsToPixels(2205, tpp));

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    Label1 = new QLabel("Server IP Address:", this);
    Label1->setObjectName("Label1");
    txtIP = new QLineEdit("localhost", this);
    txtIP->setObjectName("txtIP");
    cmbServers = new QComboBox(this);
    cmbServers->setObjectName("cmbServers");
    cmbServers->setEditable(false);
    // Where the list really is: beside a program run from its folder, in the per-user data
    // folder for an installed one.
    const QString listPath =
        QDir::toNativeSeparators(QString::fromLocal8Bit(serverListPath.c_str()));
    Label2 = new QLabel(this);
    Label2->setText(QStringLiteral("The servers displayed in the drop down list come from the "
                                   "file:\n") +
                    listPath);
    Label2->setToolTip(listPath);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);

    PlaceInTwips(cmdOK, 4200, 240, 1335, 375);
    PlaceInTwips(cmdCancel, 4200, 720, 1335, 375);
    PlaceInTwips(Label1, 180, 120, 1575, 255);
    PlaceInTwips(txtIP, 180, 360, 3555, 285);
    PlaceInTwips(cmbServers, 180, 780, 3555, 315);
    PlaceInTwips(Label2, 120, 1380, 5415, 735);
    // The design widths were measured in another font; a caption is never cut short.
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, txtIP);
    setTabOrder(txtIP, cmbServers);

    connect(cmdOK, &QPushButton::clicked, this, &frmEnterIP::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEnterIP::cmdCancel_Click);
    connect(cmbServers, &QComboBox::currentIndexChanged, this, &frmEnterIP::cmbServers_Click);
    // Picking the current entry again changes no index, so only this signal brings its address
    // back over typed text.
    connect(cmbServers, &QComboBox::activated, this, &frmEnterIP::cmbServers_Click);

    Form_Load(serverListPath);
    txtIP->setFocus();
}

void frmEnterIP::Form_Load(const std::string& serverListPath) {
    // Adding the first item to an empty combo box makes it current and emits currentIndexChanged;
    // the flag keeps that from filling the address box during loading.
    loading_ = true;
    ServerAddresses.clear();
    ServerNames.clear();
    for (const ServerEntry& server : ReadServerList(serverListPath)) {
        // Entry i of the combo box and index i of both vectors must stay the same server.
        ServerAddresses.push_back(server.Address);
        ServerNames.push_back(server.Name);
        cmbServers->addItem(QString::fromLatin1(ServerDisplayText(server)));
    }
    loading_ = false;
    if (!ServerAddresses.empty()) {
        cmbServers->setCurrentIndex(0);
        // Index 0 is already current by now, so the line above emits no signal and the copy is
        // made directly. An empty list leaves "localhost" in the box.
        cmbServers_Click();
    }
}

void frmEnterIP::cmbServers_Click() {
    const int index = cmbServers->currentIndex();
    if (loading_ || index < 0 || index >= static_cast<int>(ServerAddresses.size())) {
        return;
    }
    txtIP->setText(QString::fromLatin1(ServerAddresses[static_cast<std::size_t>(index)]));
}

void frmEnterIP::cmdOK_Click() {
    // A box holding only spaces is trimmed to "", the same result as Cancel.
    remoteHost_ = txtIP->text().trimmed().toLatin1().toStdString();
    accept();
}

void frmEnterIP::cmdCancel_Click() {
    remoteHost_.clear();
    reject();
}

} // namespace dorvash
