#pragma once

#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// A modal question with one button per choice, the first being the default; returns the index of the
// button chosen, or `escapeChoice` when the box is closed without one.
int askChoice(QWidget* parent, const QString& text, const QStringList& choices, int escapeChoice);

// Tests answer without a modal loop: the hook gets the text and the choices and returns an index. An
// empty function restores the real box.
using QuestionHook = std::function<int(const QString&, const QStringList&)>;
void setQuestionHook(QuestionHook hook);

} // namespace platform
