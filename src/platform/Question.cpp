/*
 * Asks a modal question with one button per choice, or passes it to a test hook when one is set;
 * askChoice and setQuestionHook share that hook through a function-local static.
 */
#include "platform/Question.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
QuestionHook& hook() {
    static QuestionHook theHook;
    return theHook;
}
} // namespace

int askChoice(QWidget* parent, const QString& text, const QStringList& choices, int escapeChoice) {
    if (hook())
        return hook()(text, choices);
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText); // the text names templates and files: markup in them is shown as is
    box.setText(text);
    QList<QPushButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::ActionRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());
    // An out-of-range escapeChoice sets no escape button, yet a close without a click still
    // returns it.
    if (escapeChoice >= 0 && escapeChoice < buttons.size())
        box.setEscapeButton(buttons.at(escapeChoice));
    box.exec();
    // A close without a button gives a null clickedButton, so index -1, which maps to
    // escapeChoice.
    const auto chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen < 0 ? escapeChoice : int(chosen);
}

void setQuestionHook(QuestionHook newHook) {
    hook() = std::move(newHook);
}

} // namespace platform
