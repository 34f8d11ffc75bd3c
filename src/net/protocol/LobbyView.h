// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the lobby conversation shows or asks: the lobby window implements it (texts
// are single-byte, convert with QString::fromLatin1 at the Qt boundary); tests fake it.

#include "engine/EngineHost.h"

#include <string>

namespace dorvash {

enum class MessageIcon { None, Critical };

class LobbyView {
public:
    virtual ~LobbyView() = default;

    // --- Transcripts
    // Appends one line to the transcripts; system lines take the system colour.
    virtual void WriteTranscript(const std::string& text, bool system) = 0;

    // --- lstUsers; indices count from 0
    // Number of entries in the users list.
    virtual int UserCount() const = 0;
    // Text of entry `index`: the nickname, followed by byte 174 for a marked user.
    virtual std::string UserEntry(int index) const = 0;
    // Adds one entry; where it goes (order of arrival or sorted) is the window's choice.
    virtual void AddUser(const std::string& entry) = 0;
    // Removes entry `index`.
    virtual void RemoveUser(int index) = 0;
    // Index of the first entry whose name (UserEntryName) is exactly `name`, or -1.
    virtual int FindUser(const std::string& name) const = 0;
    // Empties the users list.
    virtual void ClearUsers() = 0;
    // Index of the selected entry, -1 when none is selected.
    virtual int SelectedUser() const = 0;
    // Selects entry `index`; -1 (or an index past the end) selects nothing.
    virtual void SelectUser(int index) = 0;

    // --- Modal questions; each returns when the user has answered
    // Message box with an OK button; the title is "Dorvash" when `title` is empty.
    virtual void ShowMessageBox(const std::string& text, const std::string& title,
                                MessageIcon icon) = 0;
    // Yes/No message box without icon; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
    // The one-line input box; "" when cancelled.
    virtual std::string AskText(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) = 0;
    // Before an accepted invitation replaces the game on the board; the user may save it
    // first. False keeps the game, and the invitation is turned down.
    virtual bool MayReplaceGame() { return true; }

    // --- Window
    // Puts the keyboard focus into the chat input txtTX.
    virtual void FocusChatInput() = 0;
    // The lobby window's caption.
    virtual void SetWindowCaption(const std::string& text) = 0;
    // Enable states of btnInvite and btnBreak.
    virtual void SetInviteEnabled(bool enabled) = 0;
    virtual void SetBreakEnabled(bool enabled) = 0;
    // Closes the lobby window (the server is incompatible); its close handler runs as usual.
    // Called from inside ProcessServerData: the LobbyClient must outlive the call (deleteLater).
    virtual void CloseWindow() = 0;
    // Text colour of the main window's side label Label1(1) ("Player is...").
    virtual void SetSideLabelColour(Colour colour) = 0;
    // After a reconnection, the server has answered for the seat: back in the game, or not.
    virtual void SeatResumed(bool /*back*/) {}

    // --- Sounds
    // The system beep.
    virtual void Beep() = 0;
    // True when a file of exactly that path exists; false on any error.
    virtual bool FileExists(const std::string& path) const = 0;
    // Starts playing a wave file and returns at once; plays nothing when the device is busy.
    virtual void PlaySound(const std::string& path) = 0;
};

} // namespace dorvash
