// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "ui/Announcer.h"
#include "ui/BoardAccessible.h"
#include "ui/MainDesign.h"
#include "ui/TargetMarks.h"
#include "ui/computer/ComputerCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include <algorithm>

namespace dorvash {

namespace {

using design::kInnerHeight;
using design::kInnerWidth;
using design::kStatusWidth;

// The window's fonts.
constexpr double kWindowFontPoints = 8.25;
constexpr double kStatusFontPoints = 9.75;

// Changes only the point size of the font the label already has. The bold weight set on the window
// in the constructor therefore carries over, which is why lblMessage has to turn it off
// explicitly.
QLabel* StatusLabel(QWidget* parent, const QString& text, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSizeF(kStatusFontPoints);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// No frame shape is set: the line is a thin widget filled with its own background. A child widget
// does not paint its background unless autoFillBackground is on, and the palette is a copy that
// must be set back to take effect.
QFrame* Line(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
    line->setPalette(palette);
    return line;
}

MouseButton ToMouseButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return MouseButton::Other;
    }
}

} // namespace

// picDisplay, picDisplayJail and Shape1 are declared before the members that refer to them,
// so they exist when the board display is built; CreateControls gives them their parent.
frmMain::frmMain(Game& game, Settings& settings, DialogService& dialogs, ProgramFolders folders,
                 QWidget* parent)
    : QMainWindow(parent), picDisplay(new PictureBox), picDisplayJail(new PictureBox),
      Shape1(new SelectionOutline(picDisplay)), game_(game), settings_(settings), dialogs_(dialogs),
      appDir_(std::move(folders.AppDir)), settingsDir_(std::move(folders.SettingsDir)),
      scale_(TwipScale::Of(*this)), engine_(game, settings, *this),
      display_(game, settings, *picDisplay, *picDisplayJail, *Shape1), animation_(game, display_),
      fileUi_(dialogs, this), fileCommands_(engine_, fileUi_, appDir_), iniErrors_(dialogs, this),
      ini_(iniErrors_) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Dorvash"));
    // Set before CreateControls, because the controls start from the window's font and the helpers
    // copy it to change the size alone.
    QFont font = this->font();
    font.setPointSizeF(kWindowFontPoints);
    font.setBold(true);
    setFont(font);

    CreateControls();
    CreateMenus();
    CreateFullScreenCommand();
    // ComputerCommands receives the whole window, so it is built only once the controls and menus
    // exist. The accessor Computer(), AfterPass and SetGameCommandsEnabled all dereference it
    // without a test.
    computer_ = std::make_unique<ComputerCommands>(*this);
    display_.JailBackground = palette().color(QPalette::Window);
    display_.LayoutAroundBoard = [this] { LayoutAroundBoard(); };
    // kInnerHeight covers only the area below the menu bar, so the bar's height is added. Its size
    // hint depends on its entries, another reason for CreateMenus to run earlier.
    resize(scale_.PixelsX(kInnerWidth),
           scale_.PixelsY(kInnerHeight) + menuBar()->sizeHint().height());
    display_.DrawBoard();
    LayoutHistory(); // Form_Load
}

// This body runs first, then the members are destroyed, and only then does the QMainWindow base
// delete the child widgets. The loop also cuts the lambda connections, since they were made with
// this window as their receiver.
frmMain::~frmMain() {
    // The controls outlive the window's members: what they signal while they go (the board
    // losing the focus as the window closes) must not reach code that uses those members.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
    animation_.Stop();
    // The help window was created without a parent, so Qt would not delete it along with this one.
    // If the user has closed it and it is gone, help_ is null and nothing is left to do.
    if (help_) {
        delete help_;
    }
}

void frmMain::CreateControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->installEventFilter(this);

    // Before anything asks for the board's accessible interface, which is then kept.
    InstallBoardAccessible(
        picDisplay, [this](int column, int row) { return SquareAccessibleName(column, row); });
    // The pictures were created in the constructor without a parent. From here on the widget tree
    // owns them and deletes them with the window.
    picDisplay->setParent(central);
    picDisplay->setObjectName(QStringLiteral("picDisplay"));
    picDisplayJail->setParent(central);
    picDisplayJail->setObjectName(QStringLiteral("picDisplayJail"));
    for (std::size_t i = 0; i < shpLastMove.size(); ++i) {
        shpLastMove[i] = new SelectionOutline(picDisplay, kLastMoveColour);
        shpLastMove[i]->setObjectName(QStringLiteral("shpLastMove%1").arg(i));
        shpLastMove[i]->hide();
    }
    shpCursor = new SelectionOutline(picDisplay, kCursorColour);
    shpCursor->setObjectName(QStringLiteral("shpCursor"));
    shpTargets = new TargetMarks(picDisplay);
    shpCursor->hide();
    picDisplay->setFocusPolicy(Qt::StrongFocus);
    picDisplay->setAccessibleName(QStringLiteral("Board"));
    picDisplayJail->setAccessibleName(QStringLiteral("Jail"));

    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->hide();
    // Shape1 was created in the constructor, before the other marks on the board. Later siblings
    // lie on top, so without this the last-move outlines and the cursor would cover the selection.
    Shape1->raise();

    linLeft = Line(central, "linLeft");
    linRight = Line(central, "linRight");
    linTop = Line(central, "linTop");
    linBottom = Line(central, "linBottom");

    // Labels 0 to 7 are the letters A to H down the left side, 8 to 15 the digits 1 to 8 along the
    // top. The step of 480 twips is one square, 3840 / 8. Label 3 is "D" at top 300 + 480 * 3 =
    // 1740; label 12 is "5" at left 480 * 5 = 2400.
    for (int i = 0; i < 16; ++i) {
        const QString caption = i < 8 ? QString(QChar('A' + i)) : QString::number(i - 7);
        auto* label = new QLabel(caption, central);
        label->setObjectName(QStringLiteral("lblGrid%1").arg(i));
        QFont font = label->font();
        font.setPointSizeF(kWindowFontPoints);
        label->setFont(font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->resize(scale_.PixelsX(135), scale_.PixelsY(255));
        if (i < 8) {
            label->move(scale_.PixelsX(60), scale_.PixelsY(300 + 480 * i));
        } else {
            label->move(scale_.PixelsX(480 * (i - 7)), 0);
        }
        lblGrid[i] = label;
    }

    // Takes its numbers in twips and converts each to pixels, so the calls below can all use the
    // design's units.
    const auto place = [this](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(scale_.PixelsX(left), scale_.PixelsY(top), scale_.PixelsX(width),
                            scale_.PixelsY(height));
    };
    lblLocalSide = StatusLabel(central, QString(), "lblLocalSide");
    place(lblLocalSide, 4260, 0, kStatusWidth, 240);
    Label1[1] = StatusLabel(central, QStringLiteral("Player is..."), "Label1_1");
    place(Label1[1], 4260, 240, kStatusWidth, 255);
    lblCurPlayer = StatusLabel(central, QStringLiteral("Label1"), "lblCurPlayer");
    place(lblCurPlayer, 4260, 540, kStatusWidth, 255);
    Line1[0] = Line(central, "Line1_0");
    place(Line1[0], 4260, 900, kStatusWidth, 15);
    Label1[0] = StatusLabel(central, QStringLiteral("waiting to..."), "Label1_0");
    place(Label1[0], 4260, 1020, kStatusWidth, 255);
    lblMoveStatus = StatusLabel(central, QStringLiteral("Label1"), "lblMoveStatus");
    place(lblMoveStatus, 4260, 1320, kStatusWidth, 255);
    Line1[1] = Line(central, "Line1_1");
    place(Line1[1], 4260, 1680, kStatusWidth, 15);
    lblMessage = StatusLabel(central, QString(), "lblMessage");
    lblMessage->setWordWrap(true);
    // Long instructions read better in the regular weight.
    QFont messageFont = lblMessage->font();
    messageFont.setBold(false);
    lblMessage->setFont(messageFont);
    place(lblMessage, 4260, 1800, kStatusWidth, 3795);

    announcer_ = new Announcer(central);
    lstHistory = new QListWidget(central);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->setAccessibleName(QStringLiteral("Move history"));
    // One text line per entry: the list lays out millions of them without measuring each.
    lstHistory->setUniformItemSizes(true);
    QFont listFont = lstHistory->font();
    listFont.setPointSizeF(kWindowFontPoints);
    lstHistory->setFont(listFont);
    // Starts at the design width itself, so in a window of that width the list lies just beyond
    // the right edge. LayoutHistory runs at the end of the constructor.
    place(lstHistory, kInnerWidth, 180, kStatusWidth, 5520);

    place(picDisplay, 240, 240, 3840, 3840);
    place(picDisplayJail, 240, 4140, 3900, 1515);

    connect(picDisplay, &PictureBox::MousePressed, this,
            [this](Qt::MouseButton button, QPointF at) {
                // Cleared before ShowCursor, which reads it to decide whether the keyboard's
                // square shows. The click then reaches the engine with that square already dealt
                // with.
                keyboardUser_ = false;
                ShowCursor();
                engine_.BoardMouseDown(ToMouseButton(button), at.x(), at.y());
            });
    // The answer travels back through the pointer. That works because sender and receiver share a
    // thread: the lambda runs directly and has filled in the value before the emit returns.
    connect(picDisplay, &PictureBox::KeyPressed, this, [this](int key, bool repeated, bool* taken) {
        *taken = BoardKeyPressed(key, repeated);
    });
    connect(picDisplay, &PictureBox::KeyReleased, this, &frmMain::BoardKeyReleased);
    // A click gives the board the focus too, but the cursor square only shows for the keyboard:
    // after Tab, an arrow key, or the return of the focus to a board last used by keys.
    connect(picDisplay, &PictureBox::FocusChanged, this, [this](bool focused, bool byKeyboard) {
        // Focus gained by other means, and any loss of focus, leave keyboardUser_ as it was; only
        // a mouse press clears it. ShowCursor runs either way, as losing the focus must hide the
        // square too.
        if (focused && byKeyboard) {
            keyboardUser_ = true;
        }
        ShowCursor();
    });
    connect(picDisplay, &PictureBox::MouseReleased, this,
            [this](Qt::MouseButton button, QPointF at) {
                engine_.BoardMouseUp(ToMouseButton(button), at.x(), at.y());
            });
}

void frmMain::LoadPiecePictures() {
    display_.Pictures().LoadPiecePictures(settings_, appDir_);
}

WindowGeometry frmMain::GeometryTwips() const {
    // Full screen or maximised, the settings keep the window's own place and size.
    if (isFullScreen() || isMaximized()) {
        const QRect normal = normalGeometry();
        return {scale_.TwipsX(normal.left()), scale_.TwipsY(normal.top()),
                scale_.TwipsX(normal.width()), scale_.TwipsY(normal.height())};
    }
    // The position includes the window frame while the size does not, matching move() and resize()
    // in ApplyGeometryTwips. Storing the frame's size instead would make the window grow by its
    // borders each time it was saved and restored.
    const QRect frame = frameGeometry();
    return {scale_.TwipsX(frame.left()), scale_.TwipsY(frame.top()), scale_.TwipsX(width()),
            scale_.TwipsY(height())};
}

// Raises a size that is too small, zero and negative included, to the minimum size hint; a larger
// one is kept. The position is applied as given.
void frmMain::ApplyGeometryTwips(const WindowGeometry& geometry) {
    // A width or height of nothing would leave no window to see.
    const int width = std::max(scale_.PixelsX(geometry.Width), minimumSizeHint().width());
    const int height = std::max(scale_.PixelsY(geometry.Height), minimumSizeHint().height());
    move(scale_.PixelsX(geometry.Left), scale_.PixelsY(geometry.Top));
    resize(width, height);
}

// Asks first, so a refusal ignores the event with nothing written or stopped. The settings are
// saved before Form_Unload begins to take things down. Form_Unload sets closed_, so a later close
// event is accepted without asking or saving again.
void frmMain::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        if (!OfferToSaveGame()) {
            event->ignore();
            return;
        }
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

// Does nothing once the window is closed, so a pass that comes after Form_Unload cannot start the
// computer's turn again or touch the title.
void frmMain::AfterPass() {
    if (!closed_) {
        computer_->AfterPass();
        ShowTargets();
        ShowTitle();
    }
}

void frmMain::Form_QueryUnload() {
    // Lives until the method returns, so both saves fall within one batch. An unnamed temporary
    // would end it before the first save.
    const IniFile::Batch batch(ini_);
    SaveSettings(ini_, settingsDir_, settings_, GeometryTwips());
    SaveComputerOptions(ini_, settingsDir_, settings_);
}

// closed_ is set first, so whatever the later steps set off already finds the window closed. The
// computer player and the slide are stopped before the game state is reset and the network link is
// told.
void frmMain::Form_Unload() {
    closed_ = true;
    computer_->Player().Cancel();
    animation_.Stop();
    game_.GameState = kStateNone;
    if (network_ != nullptr) {
        network_->MainWindowClosing();
    }
    // topLevelWidgets returns a list of its own, so closing windows does not disturb the loop. A
    // window with WA_DeleteOnClose is deleted later, from the event loop, so the pointers still to
    // come stay valid. This window is skipped because it is already closing.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) {
            window->close();
        }
    }
}

// False means a slide is running, so the computer's commands get the opposite value. Only the
// entries that could replace the game under the moving piece are switched off; saving and leaving
// are not touched here.
void frmMain::SetGameCommandsEnabled(bool enabled) {
    for (QAction* action : {mnuFileNew, mnuFileLoad, mnuFileInternet}) {
        action->setEnabled(enabled);
    }
    computer_->SetSliding(!enabled);
}

} // namespace dorvash
