// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the options dialog and where they sit, in twips as the dialog was drawn.

#include "ui/options/frmClientOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace dorvash {

namespace {

// Creates the controls of the options dialog, places them and connects their signals. BuildWindow
// makes the shared controls and four group boxes on the same spot, and passes each box to a page
// builder, which stores its controls in member arrays under the slot numbers that the click
// handlers receive. WidenCaptions corrects the sizes once all the captions exist, and the signals
// of the page list, OK and Cancel are connected after that. Positions are given in twips and count
// from the parent, so those on a page are relative to its group box.
QString Indexed(const char* name, int i) {
    // "txtSound" and 2 give "txtSound(2)". The names of chkSounds(0) and txtInput(0) are written
    // out by hand in the same form.
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

// The index goes only into the object name here; the callers store the label in Label1 under the
// same number, and the two have to stay in step.
QLabel* MakeLabel(QWidget* parent, int index, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(Indexed("Label1", index));
    return label;
}

// The dialog's text boxes only show values; nothing typed into them is read.
QLineEdit* MakeShowBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Read-only and not disabled, so the text keeps its normal look and can still be selected and
    // copied.
    box->setReadOnly(true);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text) {
    // The parent widget owns the button and deletes it, as it does with the other controls made
    // here; the member arrays hold plain pointers.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter is OK's, whichever button was used last.
    button->setAutoDefault(false);
    return button;
}

// A button that carries a small picture and says what it does in its tool tip.
QPushButton* MakePictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon,
                               const char* tip) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(QString::fromLatin1(tip));
    // The button has no text of its own, so a screen reader would otherwise have nothing to
    // announce.
    button->setAccessibleName(QString::fromLatin1(tip));
    return button;
}

} // namespace

void frmClientOptions::BuildWindow() {
    setWindowTitle(QStringLiteral("Dorvash Options"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The controls sit at fixed places without a layout manager, so they would not follow a change
    // of the window's size.
    setFixedSize(TwipsToPixels(6585), TwipsToPixels(5655));

    Label2 = new QLabel(QStringLiteral("Current Options"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    PlaceTwips(Label2, 180, 180, 1215, 255);

    cmbOptions = new QComboBox(this);
    cmbOptions->setObjectName(QStringLiteral("cmbOptions"));
    // The entries stand in the same order as the four frames made below; a page added to one list
    // needs its place in the other.
    cmbOptions->addItems(
        {QStringLiteral("Play Options"), QStringLiteral("Chat Font & Color Options"),
         QStringLiteral("Sound Options"), QStringLiteral("Piece Picture Options")});
    PlaceTwips(cmbOptions, 1500, 120, 3555, 315);
    Label2->setBuddy(cmbOptions);

    btnOkay = MakeButton(this, QStringLiteral("btnOkay"), QStringLiteral("&OK"));
    btnOkay->setDefault(true);
    PlaceTwips(btnOkay, 5280, 120, 1215, 495);
    btnCancel = MakeButton(this, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"));
    PlaceTwips(btnCancel, 5280, 660, 1215, 495);

    // A group box title takes a single & as the mark of a shortcut letter, so the sign itself is
    // written twice here, unlike in the page list.
    const char* const captions[4] = {"Play Options", "Chat Font && Color Options", "Sound Options",
                                     "Piece Picture Options"};
    for (int i = 0; i < 4; ++i) {
        auto* frame = new QGroupBox(QString::fromLatin1(captions[i]), this);
        frame->setObjectName(Indexed("fraOptions", i));
        // All four frames cover the same rectangle, so no more than one can usefully be visible at
        // a time.
        PlaceTwips(frame, 60, 600, 4995, 4995);
        frame->hide();
        // Each page starts both hidden and disabled, and no page is shown by this function.
        // Bringing one up takes both show and setEnabled.
        frame->setEnabled(false);
        fraOptions[static_cast<std::size_t>(i)] = frame;
    }
    BuildPlayPage(fraOptions[0]);
    BuildChatPage(fraOptions[1]);
    BuildSoundPage(fraOptions[2]);
    BuildPicturePage(fraOptions[3]);
    // Beside the Piece Picture page, below OK and Cancel.
    lblSchemes = new QLabel(QStringLiteral("&Schemes"), this);
    lblSchemes->setObjectName(QStringLiteral("lblSchemes"));
    PlaceTwips(lblSchemes, 5280, 1260, 1215, 255);
    lstSchemes = new QListWidget(this);
    lstSchemes->setObjectName(QStringLiteral("lstSchemes"));
    lstSchemes->setAccessibleName(QStringLiteral("Schemes"));
    // With the buddy set, the shortcut letter of the label moves the focus to the list.
    lblSchemes->setBuddy(lstSchemes);
    PlaceTwips(lstSchemes, 5280, 1560, 1215, 3630);
    lblSchemes->hide();
    lstSchemes->hide();
    // This signal covers the mouse, and itemActivated below covers the Enter key. Both pass the
    // value kept under Qt::UserRole, so the text shown in the list need not be what ApplyScheme
    // receives.
    connect(lstSchemes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ApplyScheme(item->data(Qt::UserRole).toString()); });
    connect(lstSchemes, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ApplyScheme(item->data(Qt::UserRole).toString()); });

    // Runs after the page builders because it looks for existing children; a caption made later
    // would keep its drawn width.
    WidenCaptions();

    // Connected only now: addItems on an empty combo box selects the first entry and signals the
    // change, which would call cmbOptions_Click before the pages exist.
    connect(cmbOptions, &QComboBox::currentIndexChanged, this, [this] { cmbOptions_Click(); });
    connect(btnOkay, &QPushButton::clicked, this, [this] { btnOkay_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmClientOptions::WidenCaptions() {
    // The captions were measured for a narrower font than Linux desktops use: let each
    // label and check box take the width its text needs, as far as its frame allows.
    for (QWidget* caption : findChildren<QWidget*>()) {
        // The search goes through all descendants, so it reaches the captions inside the frames;
        // text boxes, buttons and the frames themselves are passed over.
        if (!qobject_cast<QLabel*>(caption) && !qobject_cast<QCheckBox*>(caption)) {
            continue;
        }
        // The space from the caption's left edge to the parent's right edge, less a small margin.
        // In a parent 333 pixels wide, a caption at 12 with a margin of 4 has room for 317.
        const int room = caption->parentWidget()->width() - caption->x() - TwipsToPixels(60);
        const int wanted = std::min(caption->sizeHint().width(), room);
        // Captions only grow. With room for 317, a caption 273 wide that wants 340 becomes 317
        // wide, while one that is already wide enough, or has no more room, keeps its size.
        if (wanted > caption->width()) {
            caption->resize(wanted, caption->height());
        }
    }
    // The page list moves over to make room for its label, keeping its right edge.
    const int left = Label2->x() + Label2->width() + TwipsToPixels(60);
    if (left > cmbOptions->x()) {
        const int right = cmbOptions->x() + cmbOptions->width();
        // A list reaching from 100 to 337 with its label now ending at 120, margin included,
        // starts at 120 and is 217 wide.
        cmbOptions->setGeometry(left, cmbOptions->y(), right - left, cmbOptions->height());
    }
}

void frmClientOptions::BuildPlayPage(QGroupBox* frame) {
    // The index of a caption is its slot number and has to match kPlayOptions in ApplyOptions.cpp,
    // or a box would edit another setting. The shortcut letters of this page differ from each
    // other and from those of OK and Cancel; a new caption needs a free one.
    const char* const captions[5] = {"&Animate Moves", "Show &Grid Labels",
                                     "Show ZOC On &Right Click", "Show Move &History",
                                     "A&uto-Save Move History At Game End"};
    for (int i = 0; i < 5; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(captions[i]), frame);
        box->setObjectName(Indexed("chkPlayOptions", i));
        PlaceTwips(box, 180, 360 + 300 * i, 4095, 255);
        // The clicked signal comes from the user's action and not from setChecked, so filling the
        // boxes from code does not run the handler. The index is captured by value because the
        // loop variable is gone when the click comes.
        connect(box, &QCheckBox::clicked, this, [this, i] { chkPlayOptions_Click(i); });
        chkPlayOptions[static_cast<std::size_t>(i)] = box;
    }
    // Same order as kMoreOptions in ApplyOptions.cpp.
    const char* const more[5] = {"O&ffer To Save A Game Before It Is Replaced",
                                 "Show A &Dialog At The End Of A Game", "Outline The &Last Move",
                                 "See-Through &Zones With Patterns",
                                 "Mark The Legal &Targets Of A Picked Piece"};
    for (int i = 0; i < 5; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(more[i]), frame);
        box->setObjectName(Indexed("chkMoreOptions", i));
        // Continues the spacing of the first group: its five rows start at 360 and end with 1560,
        // so the sixth falls on 1860.
        PlaceTwips(box, 180, 1860 + 300 * i, 4095, 255);
        connect(box, &QCheckBox::clicked, this, [this, i] { chkMoreOptions_Click(i); });
        chkMoreOptions[static_cast<std::size_t>(i)] = box;
    }
    // The square colours kept in [BoardBlack] and [BoardWhite].
    const char* const squares[2] = {"Colour of the dark squares", "Colour of the light squares"};
    for (int i = 0; i < 2; ++i) {
        // The two rows start at 3480 and 4140. The second box ends at 4140 + 240 + 375 = 4755,
        // just inside the frame's height of 4995.
        const int top = 3480 + 660 * i;
        auto* label = new QLabel(QString::fromLatin1(squares[i]), frame);
        label->setObjectName(Indexed("lblBoardColour", i));
        PlaceTwips(label, 180, top, 4755, 240);
        QLineEdit* box = MakeShowBox(frame, Indexed("txtBoardColour", i));
        PlaceTwips(box, 180, top + 240, 3375, 375);
        txtBoardColour[static_cast<std::size_t>(i)] = box;
        QPushButton* button =
            MakeButton(frame, Indexed("btnBoardColour", i), QStringLiteral("Change"));
        PlaceTwips(button, 3660, top + 240, 1215, 375);
        // Both buttons read "Change", so the accessible name tells which squares each one is for.
        button->setAccessibleName(QString::fromLatin1(squares[i]));
        connect(button, &QPushButton::clicked, this, [this, i] { btnBoardColour_Click(i); });
        btnBoardColour[static_cast<std::size_t>(i)] = button;
    }
}

void frmClientOptions::BuildChatPage(QGroupBox* frame) {
    const int labelWidth = 4755;
    const int labelHeight = 240;
    // Builds one font row. The slot numbers the box, the button and the click handler, while the
    // label number is a separate index into Label1. The helper is used only within this function,
    // but the click handler outlives it and so captures the slot by value.
    const auto fontRow = [&](int slot, int label, const char* text, int top) {
        Label1[static_cast<std::size_t>(label)] = MakeLabel(frame, label, text);
        PlaceTwips(Label1[static_cast<std::size_t>(label)], 120, top, labelWidth, labelHeight);
        QLineEdit* box = MakeShowBox(frame, Indexed("txtSampleFont", slot));
        box->setFont(QFont(QStringLiteral("Times New Roman"), 14));
        box->setText(QStringLiteral("14pt Times New Roman"));
        PlaceTwips(box, 120, top + 240, 3435, 375);
        txtSampleFont[static_cast<std::size_t>(slot)] = box;
        QPushButton* button =
            MakeButton(frame, Indexed("btnChangeFont", slot), QStringLiteral("Change"));
        PlaceTwips(button, 3660, top + 240, 1215, 375);
        connect(button, &QPushButton::clicked, this, [this, slot] { btnChangeFont_Click(slot); });
        btnChangeFont[static_cast<std::size_t>(slot)] = button;
    };
    fontRow(0, 2, "Your current transcript font", 360);

    Label1[0] = MakeLabel(frame, 0, "Your current transcript colors");
    PlaceTwips(Label1[0], 120, 1140, labelWidth, labelHeight);
    // Same order as kColours in ApplyOptions.cpp: own text, the opponent's, system messages, then
    // the rest.
    const char* const samples[4] = {"Text that you wrote", "Text that your opponent wrote",
                                    "Text of most system messages",
                                    "Everything else (other chatters, etc.)"};
    for (int j = 0; j < 4; ++j) {
        // Rows start at 1380, 1860, 2340 and 2820; the last ends at 2820 + 375 = 3195, above the
        // font row at 3360.
        const int top = 1380 + 480 * j;
        QLineEdit* box = MakeShowBox(frame, Indexed("txtSample", j));
        box->setText(QString::fromLatin1(samples[j]));
        PlaceTwips(box, 120, top, 3435, 375);
        txtSample[static_cast<std::size_t>(j)] = box;
        QPushButton* button = MakeButton(frame, Indexed("btnChange", j), QStringLiteral("Change"));
        PlaceTwips(button, 3660, top, 1215, 375);
        connect(button, &QPushButton::clicked, this, [this, j] { btnChange_Click(j); });
        btnChange[static_cast<std::size_t>(j)] = button;
    }

    fontRow(1, 3, "Your current users list font", 3360);
    fontRow(2, 4, "Your current chat text font", 4140);
}

void frmClientOptions::BuildSoundPage(QGroupBox* frame) {
    // Works like the font rows: the slot selects the sound, and the label number only its place in
    // Label1.
    const auto soundRow = [&](int slot, int label, const char* text, int top) {
        Label1[static_cast<std::size_t>(label)] = MakeLabel(frame, label, text);
        PlaceTwips(Label1[static_cast<std::size_t>(label)], 120, top, 4755, 240);
        QLineEdit* box = MakeShowBox(frame, Indexed("txtSound", slot));
        PlaceTwips(box, 120, top + 240, 3435, 315);
        txtSound[static_cast<std::size_t>(slot)] = box;
        QPushButton* button = MakePictureButton(frame, Indexed("btnChangeSound", slot),
                                                QStyle::SP_MediaVolume, "Set new sound...");
        PlaceTwips(button, 3660, top + 240, 1215, 315);
        connect(button, &QPushButton::clicked, this, [this, slot] { btnChangeSound_Click(slot); });
        btnChangeSound[static_cast<std::size_t>(slot)] = button;
    };
    // The rows are not drawn in slot order: 1 and 2 are the win and loss sounds, and slot 0
    // follows below its check box. The slots have to match kSounds in ApplyOptions.cpp.
    soundRow(1, 7, "Sound to play when you win a game", 360);
    soundRow(2, 8, "Sound to play when you lose a game", 1020);

    // The only check box made for chkSounds, matching CopyIn and CopyBackClientOptions, which pass
    // only slot 0.
    chkSounds[0] =
        new QCheckBox(QStringLiteral("Play sound when ne&w user logs on to server"), frame);
    chkSounds[0]->setObjectName(QStringLiteral("chkSounds(0)"));
    PlaceTwips(chkSounds[0], 120, 2040, 4095, 255);
    connect(chkSounds[0], &QCheckBox::clicked, this, [this] { chkSounds_Click(0); });

    soundRow(0, 1, "Sound to play when new user logs on", 2400);

    // The repeat delay is kept only in the settings file; its controls never show.
    Label1[5] = MakeLabel(frame, 5, "Delay before sound can play again");
    PlaceTwips(Label1[5], 120, 3120, 3435, 240);
    txtInput[0] = new QLineEdit(QStringLiteral("1"), frame);
    txtInput[0]->setObjectName(QStringLiteral("txtInput(0)"));
    PlaceTwips(txtInput[0], 3660, 3120, 315, 315);
    Label1[6] = MakeLabel(frame, 6, "seconds");
    PlaceTwips(Label1[6], 4020, 3120, 855, 240);
    // Hidden and disabled one by one, not just through the frame: Qt then keeps them so when the
    // frame is shown and enabled with the rest of the page.
    for (QWidget* hidden : {static_cast<QWidget*>(Label1[5]), static_cast<QWidget*>(txtInput[0]),
                            static_cast<QWidget*>(Label1[6])}) {
        hidden->hide();
        hidden->setEnabled(false);
    }
}

void frmClientOptions::BuildPicturePage(QGroupBox* frame) {
    Label1[15] = MakeLabel(frame, 15, "Current Picture Scheme");
    PlaceTwips(Label1[15], 120, 360, 4755, 240);
    txtPictureScheme = MakeShowBox(frame, QStringLiteral("txtPictureScheme"));
    PlaceTwips(txtPictureScheme, 120, 600, 3435, 315);
    btnChangePictureScheme = MakePictureButton(frame, QStringLiteral("btnChangePictureScheme"),
                                               QStyle::SP_DirOpenIcon, "Change picture scheme...");
    // Each button in this row starts 15 twips before the one to its left ends: 3660 + 615 = 4275
    // against 4260, then 4260 + 315 = 4575 against 4560.
    PlaceTwips(btnChangePictureScheme, 3660, 600, 615, 315);
    btnClearScheme = MakePictureButton(frame, QStringLiteral("btnClearScheme"),
                                       QStyle::SP_LineEditClearButton, "Clear scheme");
    PlaceTwips(btnClearScheme, 4260, 600, 315, 315);
    btnSavePictureScheme = MakePictureButton(frame, QStringLiteral("btnSavePictureScheme"),
                                             QStyle::SP_DialogSaveButton, "Save As...");
    PlaceTwips(btnSavePictureScheme, 4560, 600, 315, 315);
    connect(btnChangePictureScheme, &QPushButton::clicked, this,
            [this] { btnChangePictureScheme_Click(); });
    connect(btnClearScheme, &QPushButton::clicked, this, [this] { btnClearScheme_Click(); });
    connect(btnSavePictureScheme, &QPushButton::clicked, this,
            [this] { btnSavePictureScheme_Click(); });

    // One picture row: its side and slot select the arrays and the handler arguments, and the
    // label number and top only the drawing.
    struct Row {
        Side Colour;
        int Slot;
        int Label;
        const char* Text;
        int Top;
    };
    // Slots 1 to 3 are the indexes used in BluePics and RedPics, with element 0 unused here. The
    // label numbers do not follow the drawn order, but over the chat, sound and picture pages each
    // number from 0 to 15 occurs once; a repeated one would overwrite another label's pointer.
    const Row rows[6] = {
        {Side::Blue, 1, 10, "Picture for the Blue Masters", 1140},
        {Side::Blue, 2, 9, "Picture for the Blue Officers", 1740},
        {Side::Blue, 3, 11, "Picture for the Blue Pawns", 2340},
        {Side::Red, 1, 13, "Picture for the Red Masters", 3060},
        {Side::Red, 2, 12, "Picture for the Red Officers", 3660},
        {Side::Red, 3, 14, "Picture for the Red Pawns", 4260},
    };
    for (const Row& row : rows) {
        const bool blue = row.Colour == Side::Blue;
        const auto slot = static_cast<std::size_t>(row.Slot);
        Label1[static_cast<std::size_t>(row.Label)] = MakeLabel(frame, row.Label, row.Text);
        PlaceTwips(Label1[static_cast<std::size_t>(row.Label)], 120, row.Top, 4755, 240);
        QLineEdit* box =
            MakeShowBox(frame, Indexed(blue ? "txtBluePicture" : "txtRedPicture", row.Slot));
        PlaceTwips(box, 120, row.Top + 240, 3435, 315);
        QPushButton* load = MakePictureButton(
            frame, Indexed(blue ? "btnChangeBluePic" : "btnChangeRedPic", row.Slot),
            QStyle::SP_DirOpenIcon, "Load a new picture...");
        PlaceTwips(load, 3660, row.Top + 240, 915, 315);
        QPushButton* clear =
            MakePictureButton(frame, Indexed(blue ? "btnClearBlue" : "btnClearRed", row.Slot),
                              QStyle::SP_LineEditClearButton, "Clear picture");
        PlaceTwips(clear, 4560, row.Top + 240, 315, 315);
        // Plain copies for the click handlers to capture: the rows array is local and is gone by
        // the time a button is clicked.
        const Side side = row.Colour;
        const int i = row.Slot;
        connect(load, &QPushButton::clicked, this,
                [this, side, i] { btnChangePic_Click(side, i); });
        connect(clear, &QPushButton::clicked, this,
                [this, side, i] { btnClearPic_Click(side, i); });
        (blue ? txtBluePicture : txtRedPicture)[slot] = box;
        (blue ? btnChangeBluePic : btnChangeRedPic)[slot] = load;
        (blue ? btnClearBlue : btnClearRed)[slot] = clear;
    }
}

} // namespace dorvash
