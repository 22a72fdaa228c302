#pragma once

#include <optional>
#include <QString>

namespace platform {

// The clipboard's plain text, or nothing when it holds no text (empty, or a picture only).
std::optional<QString> clipboardText();

// How the clipboard's owner answered a bounded reading.
enum class ClipboardReading {
    Text,     // the text is there
    NoText,   // the clipboard holds no text
    NoAnswer, // its owner did not answer in time: taken as no text
};
struct BoundedClipboardText {
    ClipboardReading outcome = ClipboardReading::NoText;
    QString text;
};

// The clipboard's text as the program that put it there meant it, waiting on that program no longer than
// timeoutMs at a time. On X11 another program's text is taken in its UTF8_STRING form where it offers one
// (GTK programs serve Qt's first choice, text/plain;charset=utf-8, with CR+LF in place of their own line
// breaks), read here rather than by Qt, which waits 5 s for each request to a silent owner.
BoundedClipboardText clipboardTextWithin(int timeoutMs);

// Replaces the clipboard's contents with plain text.
void setClipboardText(const QString& text);

} // namespace platform
