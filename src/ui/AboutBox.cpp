// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"

#include "dialogs/Twips.h"
#include "display/Resources.h"
#include "version/Version.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace dorvash {

// Builds the about box and gives it the version as its title. The constructor creates the widgets
// and places them from measurements in twips, which TwipScale turns into pixels for this dialog.
// Form_Load runs last because it centres by the dialog's final size.
QString VersionText() {
    return QString::fromStdString(VersionNumber());
}

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    // Comes before the pixmap below is loaded from the resource path.
    InitResources();
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("About Dorvash"));
    setModal(true);
    const TwipScale scale = TwipScale::Of(*this);
    const auto place = [&scale](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(scale.PixelsX(left), scale.PixelsY(top), scale.PixelsX(width),
                            scale.PixelsY(height));
    };

    Picture1 = new QLabel(this);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/splash.png")));
    place(Picture1, 60, 60, 4500, 3375);
    // The label takes the picture's own size, so only the corner from the placement above remains.
    Picture1->resize(Picture1->pixmap().size());

    btnOkay = new QPushButton(QStringLiteral("&OK"), this);
    place(btnOkay, 1620, 3540, 1215, 495);
    btnOkay->setDefault(true);
    connect(btnOkay, &QPushButton::clicked, this, &QDialog::accept);

    Label1 = new QLabel(this);
    Label1->setText(QStringLiteral("The game \u00A9 2026 the Dorvash authors. "
                                   "This program \u00A9 2026 the Dorvash developers."));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont font = Label1->font();
    font.setPointSizeF(8.25);
    Label1->setFont(font);
    // Down to the licence line: two lines of the fonts on hand need the room.
    place(Label1, 120, 4140, 4335, 555);

    lblLicence = new QLabel(this);
    lblLicence->setText(QStringLiteral("Free software under the GNU General Public License, "
                                       "version 3 or later; it comes with no warranty."));
    lblLicence->setAlignment(Qt::AlignCenter);
    lblLicence->setWordWrap(true);
    lblLicence->setFont(font);
    place(lblLicence, 120, 4695, 4335, 555);

    // The height matches the end of the licence text: 4695 + 555 = 5250.
    setFixedSize(scale.PixelsX(4590), scale.PixelsY(5250));
    Form_Load();
}

void frmSplash::Form_Load() {
    // Without a primary screen the dialog is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Adding the area's corner matters when the screen does not start at 0,0.
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    // Centres the button on the real width and keeps its height in the dialog; the placed left
    // edge of 1620 is not the exact middle.
    btnOkay->move((width() - btnOkay->width()) / 2, btnOkay->y());
    setWindowTitle(QStringLiteral("Dorvash") + QStringLiteral(" ") + VersionText());
}

} // namespace dorvash
