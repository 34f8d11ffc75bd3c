// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options dialog: play options, the lobby window's fonts and colours, sounds and piece
// pictures with their schemes. It edits only the copy of the settings that its caller hands
// it through the properties; saving a picture scheme is the one thing it writes at once.

#include "dialogs/DialogService.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dorvash {

class frmClientOptions : public QDialog {
    Q_OBJECT

public:
    // appDir is the program directory, ending in "/": the dialogs start there and pictures
    // inside it are stored relative to it.
    frmClientOptions(DialogService& dialogs, std::string appDir, QWidget* parent = nullptr);

    // Font slots: 0 transcript, 1 users list, 2 chat text. Colour slots: 0 your text,
    // 1 your opponent's, 2 system messages, 3 everything else (R + 256 G + 65536 B).
    std::string SampleFontName(int i) const;
    void SetSampleFontName(int i, const std::string& name);
    std::int16_t SampleFontSize(int i) const;
    void SetSampleFontSize(int i, std::int16_t size);
    std::int32_t SampleColor(int i) const;
    void SetSampleColor(int i, std::int32_t colour);

    // Reads the six pictures from the scheme file named by PictureScheme; keys missing from
    // it keep their pictures. False, with the dialog state untouched, when the file cannot
    // be read, with the reason in the error text.
    bool PictureSchemeRead(std::string* error = nullptr);
    // Writes the six pictures into the scheme file named by PictureScheme, keeping its
    // other lines. False, with the reason in the error text, when the file cannot be written.
    bool PictureSchemeWrite(std::string* error = nullptr);

    bool Canceled() const { return Canceled_; }
    void SetCanceled(bool canceled) { Canceled_ = canceled; }
    // Play slots: 0 AnimateMoves, 1 GridLabels, 2 ZOCRight, 3 History, 4 AutoSaveLog.
    std::int16_t PlayOptions(int i) const;
    void SetPlayOptions(int i, std::int16_t flag);
    // Beyond the five play options: slot 0 AskToSaveGame, 1 GameEndDialog, 2 LastMoveOutline,
    // 3 SeeThroughZones, 4 ShowTargets.
    std::int16_t MoreOptions(int i) const;
    void SetMoreOptions(int i, std::int16_t flag);
    // The board's square colours as R + 256 G + 65536 B: slot 0 dark, 1 light.
    std::int32_t BoardColour(int i) const;
    void SetBoardColour(int i, std::int32_t colour);
    // Slot 0: UseNewUserSound.
    std::int16_t PlaySounds(int i) const;
    void SetPlaySounds(int i, std::int16_t flag);
    // Sound slots: 0 new user, 1 win, 2 loss; "" plays the beep.
    std::string Sounds(int i) const;
    void SetSounds(int i, const std::string& file);
    std::string PictureScheme() const { return PictureScheme_; }
    void SetPictureScheme(const std::string& file) { PictureScheme_ = file; }
    // Picture slots 1..3 are the piece kinds; slot 0 is kept but unused.
    std::string BluePics(int i) const;
    void SetBluePics(int i, const std::string& file);
    std::string RedPics(int i) const;
    void SetRedPics(int i, const std::string& file);

    // Fills the controls from the properties; call once they are all set, before showing.
    void Form_Load();

    // The controls, named as the rest of the program names them.
    QLabel* Label2 = nullptr;
    QComboBox* cmbOptions = nullptr;
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;
    std::array<QGroupBox*, 4> fraOptions{};
    std::array<QLabel*, 16> Label1{};
    std::array<QCheckBox*, 5> chkPlayOptions{};
    std::array<QCheckBox*, 5> chkMoreOptions{};
    std::array<QLineEdit*, 2> txtBoardColour{};
    std::array<QPushButton*, 2> btnBoardColour{};
    std::array<QLineEdit*, 3> txtSampleFont{};
    std::array<QPushButton*, 3> btnChangeFont{};
    std::array<QLineEdit*, 4> txtSample{};
    std::array<QPushButton*, 4> btnChange{};
    std::array<QLineEdit*, 3> txtSound{};
    std::array<QPushButton*, 3> btnChangeSound{};
    std::array<QCheckBox*, 1> chkSounds{};
    std::array<QLineEdit*, 1> txtInput{};
    QLineEdit* txtPictureScheme = nullptr;
    QPushButton* btnChangePictureScheme = nullptr;
    QPushButton* btnClearScheme = nullptr;
    QPushButton* btnSavePictureScheme = nullptr;
    // The schemes found in schemes/ of the program folder and of the per-user folder, shown
    // beside the Piece Picture page; a click applies one.
    QLabel* lblSchemes = nullptr;
    QListWidget* lstSchemes = nullptr;
    // Slots 1..3 are used, as for the pictures.
    std::array<QLineEdit*, 4> txtBluePicture{};
    std::array<QPushButton*, 4> btnChangeBluePic{};
    std::array<QPushButton*, 4> btnClearBlue{};
    std::array<QLineEdit*, 4> txtRedPicture{};
    std::array<QPushButton*, 4> btnChangeRedPic{};
    std::array<QPushButton*, 4> btnClearRed{};

    int CurrentPage() const { return CurrentPage_; }

private:
    enum class Side { Blue, Red };

    void BuildWindow();
    void WidenCaptions();
    void BuildPlayPage(QGroupBox* frame);
    void BuildChatPage(QGroupBox* frame);
    void BuildSoundPage(QGroupBox* frame);
    void BuildPicturePage(QGroupBox* frame);
    int TwipsToPixels(int twips) const;
    void PlaceTwips(QWidget* widget, int left, int top, int width, int height) const;

    void cmbOptions_Click();
    void chkPlayOptions_Click(int i);
    void chkSounds_Click(int i);
    void chkMoreOptions_Click(int i);
    void btnBoardColour_Click(int i);
    void ShowBoardColour(int i);
    void btnChange_Click(int i);
    void btnChangeFont_Click(int i);
    void btnChangeSound_Click(int i);
    void btnChangePic_Click(Side side, int i);
    void btnClearPic_Click(Side side, int i);
    void btnChangePictureScheme_Click();
    void btnClearScheme_Click();
    void btnSavePictureScheme_Click();
    void btnOkay_Click();
    void btnCancel_Click();

    void ShowSampleFont(int i);
    void ShowTranscriptSamples();
    void ShowSampleColour(int j);
    void ShowSound(int i);
    void ShowPictures();
    void ShowPictureScheme();
    // Long paths are cut off in their boxes; the tool tip shows the whole text.
    static void ShowPath(QLineEdit* box, const QString& text);
    // The program directory without its final "/", where the file dialogs start.
    QString StartFolder() const;
    // Its schemes/ folder when there is one, where the scheme and picture dialogs start.
    QString SchemeFolder() const;
    // Fills lstSchemes from the scheme folders.
    void ListSchemes();
    // Reads the scheme file into the dialog, or says why it cannot.
    void ApplyScheme(const QString& path);
    // Asks for the file behind a sound, picture or scheme button: the chosen path trimmed, or
    // nullopt when cancelled. A name that is not there is allowed: it clears the entry.
    std::optional<QString> AskForFile(const QString& title, const QString& filter,
                                      const QString& folder, const std::string& current);
    // Shows why a chosen file cannot be used; the caller then changes nothing.
    void ReportUnreadable(const QString& path, const QString& reason);

    DialogService& Dialogs_;
    std::string AppDir_;
    double TwipsPerPixel_ = 15.0;

    std::array<std::string, 3> SampleFontName_{};
    std::array<std::int16_t, 3> SampleFontSize_{};
    std::array<std::int32_t, 4> SampleColor_{};
    std::array<std::int16_t, 5> PlayOptions_{};
    std::array<std::int16_t, 1> PlaySounds_{};
    std::array<std::int16_t, 5> MoreOptions_{};
    std::array<std::int32_t, 2> BoardColour_{};
    std::array<std::string, 3> Sounds_{};
    std::string PictureScheme_ = "[none]";
    std::array<std::string, 4> BluePics_{"", "[none]", "[none]", "[none]"};
    std::array<std::string, 4> RedPics_{"", "[none]", "[none]", "[none]"};
    bool Canceled_ = true;
    int CurrentPage_ = 0;
};

} // namespace dorvash
