#pragma once
// The transcripts are rich-text views: each line is appended at the end in its own colour,
// and the view follows the newest line.

#include <QColor>
#include <QFont>
#include <QTextEdit>

namespace dorvash {

// A settings colour, R + 256 * G + 65536 * B.
QColor ColourFromSetting(std::int32_t value);

// Appends `text` in `colour` and a line break, then leaves the caret at the end with
// `typingColour` as the current colour.
void AppendTranscriptLine(QTextEdit& view, const QString& text, const QColor& colour,
                          const QColor& typingColour);

// Leaves the caret at the end with `colour` as the colour of text typed there.
void CaretToEnd(QTextEdit& view, const QColor& colour);

// Gives the whole text, and what is written later, the font; colours stay.
void SetTranscriptFont(QTextEdit& view, const QFont& font);

} // namespace dorvash
