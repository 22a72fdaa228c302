#pragma once

#include <optional>
#include <QString>

namespace platform {

// The clipboard's plain text, or nothing when it holds no text (empty, or a picture only).
std::optional<QString> clipboardText();

// Replaces the clipboard's contents with plain text.
void setClipboardText(const QString& text);

} // namespace platform
