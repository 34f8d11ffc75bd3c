#include "net/Transcript.h"

#include <QTextCursor>

namespace dorvash {

QColor ColourFromSetting(std::int32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void AppendTranscriptLine(QTextEdit& view, const QString& text, const QColor& colour,
                          const QColor& typingColour) {
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text, format);
    format.setForeground(typingColour);
    cursor.insertText(QStringLiteral("\n"), format);
    CaretToEnd(view, typingColour);
}

void CaretToEnd(QTextEdit& view, const QColor& colour) {
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    view.setTextColor(colour);
    view.ensureCursorVisible();
}

void SetTranscriptFont(QTextEdit& view, const QFont& font) {
    view.setFont(font);
    view.document()->setDefaultFont(font);
    QTextCursor cursor(view.document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    cursor.mergeCharFormat(format);
    view.setCurrentFont(font);
    QTextCursor end = view.textCursor();
    end.movePosition(QTextCursor::End);
    view.setTextCursor(end);
}

} // namespace dorvash
