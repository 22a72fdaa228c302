#pragma once

#include <functional>
#include <QString>

class QWidget;

namespace platform {

// A modal message box with one OK button.
void showMessage(QWidget* parent, const QString& text);

// A tooltip or status tip of `text` exactly as written: Qt takes a tip that looks like markup for rich text.
QString plainTip(const QString& text);

// Tests watch the messages without a modal loop; an empty function restores the real box.
using MessageHook = std::function<void(const QString&)>;
void setMessageHook(MessageHook hook);

} // namespace platform
