// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lobby window and socket for tests: keeps the users list, answers the questions from
// fields the test sets, and logs what was shown and sent in one ordered list.

#include "net/protocol/CommandSink.h"
#include "net/protocol/LobbyClient.h"
#include "net/protocol/LobbyView.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace dorvash::testing {

class FakeLobbyWindow : public LobbyView, public CommandSink {
public:
    struct Box {
        std::string Text, Title;
        MessageIcon Icon;
        bool operator==(const Box&) const = default;
    };

    // Answers.
    std::deque<bool> YesNoAnswers;
    // Whether an accepted invitation may replace the game on the board; counted when asked.
    bool ReplaceAnswer = true;
    int ReplaceAsked = 0;
    std::string TextAnswer;
    std::set<std::string> ExistingFiles;

    // State the window shows.
    std::vector<std::string> Users;
    int Selected = -1;
    std::string Caption;
    bool InviteEnabled = true;
    bool BreakEnabled = false;
    bool Closed = false;
    Colour SideLabel = kColourBlack;

    // What happened, in order: "send X", "raw X", "line X", "sys X", "clear users".
    std::vector<std::string> Log;
    // The server's answers for the seat after a reconnection.
    std::vector<bool> Resumed;
    std::vector<Box> Boxes;
    std::vector<std::string> Questions;
    int Beeps = 0;
    std::vector<std::string> Sounds;

    // Only the commands sent, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const std::string& entry : Log) {
            if (entry.rfind("send ", 0) == 0) {
                sent.push_back(entry.substr(5));
            }
        }
        return sent;
    }

    void WriteTranscript(const std::string& text, bool system) override {
        Log.push_back((system ? "sys " : "line ") + text);
    }
    int UserCount() const override { return static_cast<int>(Users.size()); }
    std::string UserEntry(int index) const override { return Users.at(index); }
    void AddUser(const std::string& entry) override { Users.push_back(entry); }
    void RemoveUser(int index) override {
        Users.erase(Users.begin() + index);
        if (Selected == index) {
            Selected = -1;
        } else if (Selected > index) {
            --Selected;
        }
    }
    int FindUser(const std::string& name) const override {
        for (int i = 0; i < UserCount(); ++i) {
            if (UserEntryName(Users[i]) == name) {
                return i;
            }
        }
        return -1;
    }
    void ClearUsers() override {
        Users.clear();
        Selected = -1;
        Log.push_back("clear users");
    }
    int SelectedUser() const override { return Selected; }
    void SelectUser(int index) override { Selected = index < UserCount() ? index : -1; }
    void ShowMessageBox(const std::string& text, const std::string& title,
                        MessageIcon icon) override {
        Boxes.push_back({text, title, icon});
    }
    bool MayReplaceGame() override {
        ++ReplaceAsked;
        return ReplaceAnswer;
    }
    bool AskYesNo(const std::string& text, const std::string& title) override {
        Questions.push_back(title + ": " + text);
        if (YesNoAnswers.empty()) {
            return false;
        }
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& defaultText) override {
        Questions.push_back(title + ": " + prompt + " [" + defaultText + "]");
        return TextAnswer;
    }
    void FocusChatInput() override {}
    void SetWindowCaption(const std::string& text) override { Caption = text; }
    void SetInviteEnabled(bool enabled) override { InviteEnabled = enabled; }
    void SetBreakEnabled(bool enabled) override { BreakEnabled = enabled; }
    void CloseWindow() override { Closed = true; }
    void SetSideLabelColour(Colour colour) override { SideLabel = colour; }
    void SeatResumed(bool back) override { Resumed.push_back(back); }
    void Beep() override { ++Beeps; }
    bool FileExists(const std::string& path) const override {
        return ExistingFiles.count(path) != 0;
    }
    void PlaySound(const std::string& path) override { Sounds.push_back(path); }

    void SendCommand(const std::string& commandText) override {
        Log.push_back("send " + commandText);
    }
    void SendRawText(const std::string& text) override { Log.push_back("raw " + text); }
    void KeepAlive(std::chrono::milliseconds ping, std::chrono::milliseconds silent) override {
        KeepAlives.emplace_back(static_cast<int>(ping.count()), static_cast<int>(silent.count()));
    }
    // The keep-alives asked of the socket: ping and silence in milliseconds.
    std::vector<std::pair<int, int>> KeepAlives;
};

} // namespace dorvash::testing
