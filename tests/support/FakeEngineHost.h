// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An EngineHost for tests: remembers what the engine showed, sent and asked, and answers
// the return dialog, the board size, the nickname and the file test from fields the test sets.

#include "engine/EngineHost.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace dorvash::testing {

class FakeEngineHost : public EngineHost {
public:
    struct Rect {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Animation {
        int16 Slot, X, Y;
        bool operator==(const Animation&) const = default;
    };
    struct ZoneMark {
        int16 Column, Row, Kind;
        bool operator==(const ZoneMark&) const = default;
    };

    // Answers.
    PixelSize InnerSize{256, 256};
    int16 ReturnAnswer = 1;
    std::string NickName = "me";
    std::set<std::string> ExistingFiles;
    // Runs inside AnimateMove, where the window would pump events.
    std::function<void(int16 slot)> OnAnimate;

    // What the engine did.
    std::string MoveStatus;
    std::string CurPlayerText;
    Colour CurPlayerColour = -1;
    std::string Message;
    // Every text shown after a beep, that is through ShowMessage, in order.
    std::vector<std::string> Notices;
    int Beeps = 0;
    bool SelectionVisible = false;
    Rect Selection;
    BoardPointer Pointer = BoardPointer::Default;
    int Draws = 0;
    std::vector<Animation> Animations;
    std::vector<ZoneMark> ZoneMarks;
    std::vector<int16> ReturnDialogs; // side asked, per dialog shown
    std::vector<std::string> History;
    int HistoryClears = 0;
    std::string Caption;
    std::vector<std::string> GameData;
    int BoardsSent = 0;
    std::vector<std::string> RawTexts;
    std::vector<std::string> SoundsPlayed;
    int GameLogWrites = 0;
    // History lines the engine had shown when it asked for the game log.
    std::size_t HistoryAtLog = 0;

    void SetMoveStatus(const std::string& text) override { MoveStatus = text; }
    void SetCurPlayerLabel(const std::string& text, Colour colour) override {
        CurPlayerText = text;
        CurPlayerColour = colour;
    }
    void SetMessage(const std::string& text) override {
        if (beepPending_) {
            Notices.push_back(text);
        }
        beepPending_ = false;
        Message = text;
    }
    void Beep() override {
        ++Beeps;
        beepPending_ = true;
    }
    void ShowSelection(bool visible) override { SelectionVisible = visible; }
    void PlaceSelection(int left, int top, int width, int height) override {
        Selection = {left, top, width, height};
    }
    void SetBoardPointer(BoardPointer pointer) override { Pointer = pointer; }
    PixelSize BoardInnerSize() const override { return InnerSize; }
    void DrawBoard() override { ++Draws; }
    void AnimateMove(int16 slot, int16 targetX, int16 targetY) override {
        Animations.push_back({slot, targetX, targetY});
        if (OnAnimate) {
            OnAnimate(slot);
        }
    }
    void MarkZoneSquare(int16 column, int16 row, int16 kind) override {
        ZoneMarks.push_back({column, row, kind});
    }
    int16 AskReturnChoice(int16 side) override {
        ReturnDialogs.push_back(side);
        return ReturnAnswer;
    }
    void HistoryAdded(const std::string& line) override { History.push_back(line); }
    void HistoryCleared() override {
        ++HistoryClears;
        History.clear();
    }
    void SetCaption(const std::string& text) override { Caption = text; }
    void SendGameData(const std::string& data) override { GameData.push_back(data); }
    void SendBoard() override { ++BoardsSent; }
    void SendRawText(const std::string& text) override { RawTexts.push_back(text); }
    std::string LocalNickName() const override { return NickName; }
    bool FileExists(const std::string& path) const override {
        return ExistingFiles.count(path) != 0;
    }
    void PlaySound(const std::string& path) override { SoundsPlayed.push_back(path); }
    void WriteGameLog() override {
        ++GameLogWrites;
        HistoryAtLog = History.size();
    }

private:
    bool beepPending_ = false;
};

} // namespace dorvash::testing
