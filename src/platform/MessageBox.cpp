#include "platform/MessageBox.h"

#include <QMessageBox>

namespace platform {

namespace {
MessageHook& hook() {
    static MessageHook h;
    return h;
}
} // namespace

void showMessage(QWidget* parent, const QString& text) {
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageHook(MessageHook h) {
    hook() = std::move(h);
}

} // namespace platform
