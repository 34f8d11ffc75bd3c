// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Transcript.h"

#include <QScrollBar>
#include <QTextCursor>

namespace dorvash {

QColor ColourFromSetting(std::int32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::string TranscriptLineText(const std::string& text) {
    if (text.size() <= kTranscriptLineLimit) {
        return text;
    }
    return text.substr(0, kTranscriptLineLimit) +
           " [cut: " + std::to_string(text.size() - kTranscriptLineLimit) + " more characters]";
}

void SetUpTranscript(QPlainTextEdit& view) {
    view.setReadOnly(true);
    // The plain text view lays out line by line: dropping the oldest line when a new one
    // comes does not lay out every line again, as a rich-text view would.
    view.setMaximumBlockCount(kTranscriptLines);
    // The lines wrap again when the scroll bar comes or the window is resized, after the view
    // has followed the caret; a caret still at the end is followed again.
    QObject::connect(view.verticalScrollBar(), &QScrollBar::rangeChanged, &view, [&view] {
        if (view.textCursor().atEnd()) {
            view.ensureCursorVisible();
        }
    });
}

void AppendTranscriptLine(QPlainTextEdit& view, const QString& text, const QColor& colour,
                          const QColor& typingColour) {
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    // One edit, so that the view lays the new line out once.
    cursor.beginEditBlock();
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text, format);
    format.setForeground(typingColour);
    cursor.insertText(QStringLiteral("\n"), format);
    cursor.endEditBlock();
    CaretToEnd(view, typingColour);
}

void CaretToEnd(QPlainTextEdit& view, const QColor& colour) {
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    QTextCharFormat format;
    format.setForeground(colour);
    view.mergeCurrentCharFormat(format);
    view.ensureCursorVisible();
}

void SetTranscriptFont(QPlainTextEdit& view, const QFont& font) {
    view.setFont(font);
    view.document()->setDefaultFont(font);
    QTextCursor cursor(view.document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    cursor.mergeCharFormat(format);
    view.mergeCurrentCharFormat(format);
    QTextCursor end = view.textCursor();
    end.movePosition(QTextCursor::End);
    view.setTextCursor(end);
}

} // namespace dorvash
