// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transcripts are text views in which every line carries its own colour: each line is
// appended at the end, and the view follows the newest line.

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>

#include <string>

namespace dorvash {

// A transcript keeps this many newest lines, so that a long session or a flood from the
// server cannot fill the memory.
inline constexpr int kTranscriptLines = 10000;
// The longest line a transcript shows whole; one longer line from the server would hold
// the window up while it is laid out.
inline constexpr std::size_t kTranscriptLineLimit = 4096;

// A settings colour, R + 256 * G + 65536 * B.
QColor ColourFromSetting(std::int32_t value);

// `text` as a transcript shows it: beyond kTranscriptLineLimit bytes it is cut, and the cut
// is marked with the number of bytes left out.
std::string TranscriptLineText(const std::string& text);

// A view that keeps the newest kTranscriptLines lines.
void SetUpTranscript(QPlainTextEdit& view);

// Appends `text` in `colour` and a line break, then leaves the caret at the end with
// `typingColour` as the current colour.
void AppendTranscriptLine(QPlainTextEdit& view, const QString& text, const QColor& colour,
                          const QColor& typingColour);

// Leaves the caret at the end with `colour` as the colour of text typed there.
void CaretToEnd(QPlainTextEdit& view, const QColor& colour);

// Gives the whole text, and what is written later, the font; colours stay.
void SetTranscriptFont(QPlainTextEdit& view, const QFont& font);

} // namespace dorvash
